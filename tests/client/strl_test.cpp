#include "client/strl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct copy_case {
    const char *src;
    size_t size;
    const char *want;
    size_t result;
};

TEST(Strl, CopyKeepsWhatFitsAndReportsItsLength)
{
    const copy_case cases[] = {
        {"abcdef", 4, "abc", 3},
        {"", 4, "", 0},
        {"abc", 4, "abc", 3},
        {"ab", 4, "ab", 2},
        {"abcdef", 1, "", 0},
    };
    for (const auto &c : cases) {
        char dst[8];
        memset(dst, 'z', sizeof(dst));
        EXPECT_EQ(strlcpy(dst, c.src, c.size), c.result) << c.src << " size " << c.size;
        EXPECT_STREQ(dst, c.want);
        EXPECT_EQ(dst[c.size], 'z') << "wrote past size";
    }
}

struct cat_case {
    const char *dst;
    const char *src;
    size_t size;
    const char *want;
    size_t result;
};

TEST(Strl, CatAppendsWhatFitsAndReportsTheNewLength)
{
    const cat_case cases[] = {
        {"ab", "def", 4, "abd", 3},
        {"abc", "def", 4, "abc", 3},
        {"", "def", 4, "def", 3},
        {"ab", "", 4, "ab", 2},
        {"a", "b", 8, "ab", 2},
    };
    for (const auto &c : cases) {
        char dst[8];
        memset(dst, 'z', sizeof(dst));
        memcpy(dst, c.dst, strlen(c.dst) + 1);
        EXPECT_EQ(strlcat(dst, c.src, c.size), c.result) << c.dst << "+" << c.src;
        EXPECT_STREQ(dst, c.want);
    }
}

TEST(Strl, SizeZeroWritesNothing)
{
    char dst[4] = {'x', 'y', 'z', 'w'};

    EXPECT_EQ(strlcpy(dst, "abc", 0), 0u);
    strlcat(dst, "abc", 0);
    strlcat(dst, "abc", 2); /* no NUL within size: not ours to touch */
    EXPECT_EQ(memcmp(dst, "xyzw", 4), 0);
}

TEST(Strl, CleanupMediaIdClosesTheGaps)
{
    char id[] = "x\t\r\ny";

    EXPECT_STREQ(utils_cleanup_mediaid(id), "xy");
    EXPECT_EQ(utils_cleanup_mediaid(id), id);
}

TEST(Strl, Utf8CopyCutsOnAWholeCharacter)
{
    struct Case {
        const char *src;
        size_t size;
        const char *result;
    } cases[] = {
        {"a\xC3\xA9", 2, "a"},                 /* 2-byte: one byte would fit */
        {"a\xC3\xA9", 3, "a"},                 /* 2-byte: still short by the NUL */
        {"a\xC3\xA9", 4, "a\xC3\xA9"},         /* fits whole */
        {"a\xE2\x82\xAC" "b", 3, "a"},             /* 3-byte cut after its first byte */
        {"a\xE2\x82\xAC" "b", 4, "a"},             /* ... after its second */
        {"a\xE2\x82\xAC" "b", 5, "a\xE2\x82\xAC"},  /* the plain byte after it is cut */
        {"\xF0\x9F\x98\x80z", 4, "\xF0\x9F\x98"}, /* no whole character fits: byte limit */
        {"\xF0\x9F\x98\x80z", 5, "\xF0\x9F\x98\x80"},
        {"plain", 3, "pl"},
        {"\x97\x97\x97\x97\x97", 4, "\x97\x97\x97"},   /* no UTF-8 at all: byte limit */
        {"a\x97\x97\x97\x97", 4, "a\x97\x97"},          /* stray continuation bytes */
        {"ab\xC3\xA9\x97\x97", 6, "ab\xC3\xA9\x97"},   /* one too many after a whole one */
    };
    for (const Case &c : cases) {
        char dst[16];
        EXPECT_EQ(strlcpy_utf8(dst, c.src, c.size), strlen(c.result)) << c.src << " size " << c.size;
        EXPECT_STREQ(dst, c.result) << c.src << " size " << c.size;
    }
}

TEST(Strl, Utf8EndInsideACharacterIsTold)
{
    const struct {
        std::string text;
        bool inside;
    } cases[] = {
        {"", false},
        {"plain", false},
        {"caf\xC3\xA9", false},
        {"caf\xC3", true},                 /* 2-byte, its lead alone */
        {"\xE2\x82", true},                /* 3-byte, one byte short */
        {"a\xE2\x82\xAC", false},
        {"\xF0\x9F\x98", true},            /* 4-byte, one byte short */
        {"\xF0\x9F\x98\x80", false},
        {"\x97\x97", false},                /* continuation bytes without a lead */
        {"a\xC3\xA9\x97", false},          /* one too many after a whole one: no cut */
        {"\xFF", false},                    /* no lead byte at all */
    };
    for (const auto &c : cases)
        EXPECT_EQ(utf8_ends_inside_char(c.text.data(), c.text.size()), c.inside) << c.text;
}

/* What the bytes of a last line without its line end tell: a lead byte
 * with some of its continuation bytes is a cut inside a character; a lone
 * lead byte ("caf\xE9") may be Latin-1 as well, and a sequence UTF-8 does
 * not allow is none: both are no valid UTF-8. */
TEST(Strl, Utf8EndTellsACutFromBytesThatAreNoUtf8)
{
    const struct {
        std::string text;
        enum utf8_end end;
    } cases[] = {
        {"", UTF8_END_WHOLE},
        {"plain", UTF8_END_WHOLE},
        {"caf\xC3\xA9", UTF8_END_WHOLE},
        {"a\xC3\xA9\x97", UTF8_END_WHOLE}, /* no lead byte left waiting */
        {"\xE2\x82", UTF8_END_CUT_CHAR},
        {"N\xF0\x9F\x98", UTF8_END_CUT_CHAR},
        {"\xF0\x9F", UTF8_END_CUT_CHAR},
        {"caf\xE9", UTF8_END_NOT_UTF8}, /* Latin-1 "e" with its accent */
        {"N\xC3", UTF8_END_NOT_UTF8},
        {"\xF0", UTF8_END_NOT_UTF8},
        {"\xE0\x80", UTF8_END_NOT_UTF8},  /* an overlong form */
        {"\xED\xA0", UTF8_END_NOT_UTF8},  /* a surrogate */
        {"\xF4\x90", UTF8_END_NOT_UTF8},  /* past U+10FFFF */
        {"\xE9\x80", UTF8_END_CUT_CHAR},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utf8_end_of(c.text.data(), c.text.size()), c.end) << c.text;
}

} // namespace
