// A typed number is taken whole within its range, or refused with words
// naming the field and the range; never wrapped into another number.

#include "common/typed_number.h"

#include <errno.h>
#include <limits.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row runs typed_number_int over the range -1000 to 1000. An out-of-range number is clamped
// to the nearer bound: "1001" stores 1000 and "-1001" stores -1000, both returning -ERANGE. Text
// that is not a whole decimal number, such as "", "1.5", "0x10" or "1 2", returns -EINVAL and
// leaves v as it was.
TEST(TypedNumber, WholeNumbersWithinTheirRange)
{
    const struct {
        const char *text;
        int result, value;
        // told is looked for as a substring of msg, so a row checks only the telling part. An
        // empty told instead demands that msg be exactly "".
        const char *told; /* a part of the message, "" for none */
    } cases[] = {
        {"42", 0, 42, ""},
        {"  -7 ", 0, -7, ""},
        {"+100", 0, 100, ""},
        {"-1000", 0, -1000, ""}, /* the bounds themselves */
        {"1000", 0, 1000, ""},
        {"1001", -ERANGE, 1000, "Rotation takes a number from -1000 to 1000; 1001 is outside"},
        {"-1001", -ERANGE, -1000, "1000; -1001 is outside"},
        {"99999999999", -ERANGE, 1000, "99999999999 is outside"}, /* wraps to 1215752191 as an int */
        {"-99999999999999999999999", -ERANGE, -1000, "is outside"}, /* past long long too */
        {"", -EINVAL, 5, "\"\" is not one"},
        {"   ", -EINVAL, 5, "is not one"},
        {"abc", -EINVAL, 5, "\"abc\" is not one"},
        {"12abc", -EINVAL, 5, "\"12abc\" is not one"},
        {"1.5", -EINVAL, 5, "is not one"},
        {"0x10", -EINVAL, 5, "is not one"},
        {"-", -EINVAL, 5, "is not one"},
        {"1 2", -EINVAL, 5, "is not one"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Starting at 5, which no row stores, tells apart a refusal that leaves v alone (-EINVAL)
        // from one that clamps it (-ERANGE).
        int v = 5;
        // The "stale" pre-fill makes the success rows prove that msg is cleared to "" rather than
        // left untouched.
        char msg[256] = "stale";
        EXPECT_EQ(typed_number_int("Rotation", c.text, -1000, 1000, &v, msg, sizeof(msg)), c.result);
        EXPECT_EQ(v, c.value);
        if (c.told[0])
            EXPECT_NE(std::string(msg).find(c.told), std::string::npos) << msg;
        else
            EXPECT_STREQ(msg, "");
    }
}

// The bounds may be the full int range. "3000000000" lies past INT_MAX, so it clamps to INT_MAX,
// and the message prints both bounds in decimal.
TEST(TypedNumber, TheIntRangeItself)
{
    int v = 0;
    char msg[256];
    EXPECT_EQ(typed_number_int("X position", "2147483647", INT_MIN, INT_MAX, &v, msg, sizeof(msg)), 0);
    EXPECT_EQ(v, INT_MAX);
    EXPECT_EQ(typed_number_int("X position", "-2147483648", INT_MIN, INT_MAX, &v, msg, sizeof(msg)), 0);
    EXPECT_EQ(v, INT_MIN);
    EXPECT_EQ(typed_number_int("X position", "3000000000", INT_MIN, INT_MAX, &v, msg, sizeof(msg)),
              -ERANGE);
    EXPECT_EQ(v, INT_MAX);
    EXPECT_NE(std::string(msg).find("X position takes a number from -2147483648 to 2147483647"),
              std::string::npos)
        << msg;
}

// The same contract holds for fractional numbers over -12 to 12. "inf", "nan" and hex floats are
// refused as -EINVAL, while "1e999" counts as out of range and clamps to 12.
TEST(TypedNumber, Fractions)
{
    const struct {
        const char *text;
        int result;
        double value;
        const char *told;
    } cases[] = {
        {"-3.5", 0, -3.5, ""},
        {"12", 0, 12, ""},
        {"-12.0", 0, -12, ""},
        {".5", 0, 0.5, ""},
        {"12.5", -ERANGE, 12, "Gain takes a number from -12.0 to 12.0; 12.5 is outside"},
        {"-1e9", -ERANGE, -12, "is outside"},
        {"1e999", -ERANGE, 12, "is outside"},
        {"3,5", -EINVAL, 7, "\"3,5\" is not one"},
        {"inf", -EINVAL, 7, "is not one"},
        {"nan", -EINVAL, 7, "is not one"},
        {"0x1p3", -EINVAL, 7, "is not one"},
        {"", -EINVAL, 7, "is not one"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        double v = 7;
        char msg[256] = "stale";
        // With the bound arguments -12, 12 and 1, the expected message shows the bounds as "-12.0"
        // and "12.0".
        EXPECT_EQ(typed_number_double("Gain", c.text, -12, 12, 1, &v, msg, sizeof(msg)), c.result);
        // EXPECT_DOUBLE_EQ allows a few ULPs of difference, so a parsed "-12.0" compares equal to
        // -12.
        EXPECT_DOUBLE_EQ(v, c.value);
        if (c.told[0])
            EXPECT_NE(std::string(msg).find(c.told), std::string::npos) << msg;
        else
            EXPECT_STREQ(msg, "");
    }
}

} // namespace
