// A typed name is kept whole or refused with a message that says why.

#include "common/name_field.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameField, KeptWholeOrRefused)
{
    // 140 two-byte pieces make 280 bytes and "clip_01.mxf" adds 11, so 291 bytes pass the 260-byte
    // limit while the character count stays under it; only a count of bytes refuses this case.
    std::string wide; /* 151 characters, 291 bytes */
    for (int i = 0; i < 140; i++)
        wide += "\xc3\xa9";
    wide += "clip_01.mxf";
    const struct {
        const char *what;
        std::string text;
        int flags;
        int result;
        const char *told; /* a part of the message, "" for none */
    } cases[] = {
        {"empty", "", NAME_FIELD_LINE_START, 0, ""},
        {"at the limit", std::string(259, 'a'), NAME_FIELD_LINE_START, 0, ""},
        {"one byte over", std::string(260, 'a'), 0, -22, "The ID is 260 bytes long; an item holds at most 259."},
        {"more bytes than characters", wide, 0, -22, "291 bytes long"},
        {"# first, starting a line", "#promo", NAME_FIELD_LINE_START, -22, "begins with \"#\""},
        {"# first, inside a line", "#promo", 0, 0, ""},
        {"# inside", "news#2", NAME_FIELD_LINE_START, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Seeded with "stale" so a case expecting no message proves the call emptied the buffer
        // rather than leaving it untouched.
        char msg[512] = "stale";
        // With a limit of 260, 259 bytes pass and 260 give -22; the flags decide only whether a
        // leading "#" is refused.
        EXPECT_EQ(name_field_check("ID", c.text.c_str(), 260, c.flags, msg, sizeof(msg)), c.result);
        if (c.told[0])
            EXPECT_NE(std::string(msg).find(c.told), std::string::npos) << msg;
        else
            EXPECT_STREQ(msg, "");
    }
}

} // namespace
