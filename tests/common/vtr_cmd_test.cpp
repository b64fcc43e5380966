/*
 * Tests the frame codec. vtr_cmd_create builds a frame from a command id and its arguments.
 * vtr_cmd_probe decides from received bytes whether a whole frame has arrived and which command it
 * is. vtr_cmd_parse reads the frame's data back. Expected frames are compared as hex text. A round
 * trip over every table row ties the three calls together, and status data parsing is checked to
 * write only inside the caller's status bytes.
 */
#include "common/vtr/vtr_cmd.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> bytes;

// Formats n bytes as upper-case two-digit hex separated by single spaces, so {0x20, 0x01} gives
// "20 01". Four chars hold " XX" and its terminator, and n of zero or less gives an empty string.
std::string hex(const unsigned char *b, int n)
{
    std::string s;
    char two[4];
    for (int i = 0; i < n; i++) {
        snprintf(two, sizeof(two), i ? " %02X" : "%02X", b[i]);
        s += two;
    }
    return s;
}

} // namespace

TEST(VtrCmd, BuildsTheFramesDecksExpect)
{
    // Only the first five bytes are set and the rest are zero. Only bytes 2 to 4 (A1 B2 C3) should
    // reach the STATUS DATA frame.
    const unsigned char status[VTR_STATUS_LEN] = {0, 0, 0xA1, 0xB2, 0xC3};
    struct built {
        int r;
        unsigned char frame[VTR_CMD_BUF_LEN];
        int len;
    };
    // Forwards any argument list to vtr_cmd_create. The zeroed struct leaves len at 0 if the call
    // never sets it.
    auto build = [](int id, auto... args) {
        built b = {};
        b.r = vtr_cmd_create(id, b.frame, &b.len, args...);
        return b;
    };
    const struct {
        const char *what;
        built got;
        const char *want;
    } cases[] = {
        {"PLAY", build(VTR_CMD_PLAY), "20 01 21"},
        {"STOP", build(VTR_CMD_STOP), "20 00 20"},
        {"DEVICE TYPE REQUEST", build(VTR_CMD_DEVICE_TYPE_REQUEST), "00 11 11"},
        {"CUE UP 10:20:30:40", build(VTR_CMD_CUE_UP_WITH_DATA, 0x10203040), "24 31 40 30 20 10 F5"},
        {"STATUS SENSE(4,2)", build(VTR_CMD_STATUS_SENSE, 4, 2), "61 20 42 C3"},
        {"CURRENT TIME SENSE(3)", build(VTR_CMD_CURRENT_TIME_SENSE, 3), "61 0C 03 70"},
        /* The status bytes only, as decks send them and parsing reads them. */
        {"STATUS DATA bytes 2..4", build(VTR_CMD_STATUS_DATA, 2, 3, status), "73 20 A1 B2 C3 A9"},
        {"DEVICE TYPE DATA", build(VTR_CMD_DEVICE_TYPE_DATA, 0xF0E0), "12 11 E0 F0 F3"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(0, c.got.r) << c.what;
        EXPECT_EQ(c.want, hex(c.got.frame, c.got.len)) << c.what;
    }
}

// The expected codes are -1 for an id outside the table, -3 for a row that cannot be built, and
// -22 for a status range of 16 bytes from offset 0.
TEST(VtrCmd, RefusesWhatItCannotBuild)
{
    unsigned char frame[VTR_CMD_BUF_LEN];
    // A sentinel: the final check proves that no refused call writes the length.
    int len = -7;
    const unsigned char status[VTR_STATUS_LEN] = {};
    EXPECT_EQ(-1, vtr_cmd_create(VTR_CMD_UNDEFINED, frame, &len));
    EXPECT_EQ(-1, vtr_cmd_create(VTR_CMD_LAST + 1, frame, &len));
    EXPECT_EQ(-3, vtr_cmd_create(VTR_CMD_REMAINING_TIME_DATA, frame, &len));
    EXPECT_EQ(-22, vtr_cmd_create(VTR_CMD_STATUS_DATA, frame, &len, 0, 16, status));
    EXPECT_EQ(-7, len) << "nothing built, no length";
}

// The probe returns -2 while more bytes are needed, -1 for bytes that cannot be a frame, and
// otherwise the command id. The length is cut to the frame's own, so five bytes holding an ACK
// give 3.
TEST(VtrCmd, ProbeDecidesOnReceivedBytes)
{
    const struct {
        const char *what;
        bytes in;
        int id;
        int len; /* after the probe */
    } cases[] = {
        {"nothing yet", {}, -2, 0},
        {"one byte", {0x10}, -2, 1},
        {"ACK without its checksum", {0x10, 0x01}, -2, 2},
        {"ACK", {0x10, 0x01, 0x11}, VTR_CMD_ACK, 3},
        {"ACK with a bad checksum", {0x10, 0x01, 0x12}, -1, 3},
        {"ACK announcing a data byte", {0x11, 0x01, 0x00, 0x12}, -1, 4},
        {"unknown code", {0x20, 0xFF, 0x1F}, -1, 3},
        {"unknown group", {0xF0, 0x01, 0xF1}, -1, 3},
        {"trailing bytes", {0x10, 0x01, 0x11, 0xAA, 0xBB}, VTR_CMD_ACK, 3},
        {"time data still arriving", {0x74, 0x04, 0x01, 0x02}, -2, 4},
        {"LTC time", {0x74, 0x04, 0x01, 0x02, 0x03, 0x04, 0x82}, VTR_CMD_LTC_TIME_DATA, 7},
        {"two-byte edit preset", {0x42, 0x30, 0x20, 0x01, 0x93}, VTR_CMD_EDIT_PRESET_EXT, 5},
        {"one-byte edit preset", {0x41, 0x30, 0x20, 0x91}, VTR_CMD_EDIT_PRESET, 4},
        {"status data of any length", {0x72, 0x20, 0x01, 0x02, 0x95}, VTR_CMD_STATUS_DATA, 5},
    };
    for (const auto &c : cases) {
        // The buffer is zeroed so that any byte past the received length reads as 0 rather than as
        // leftover data.
        unsigned char buf[VTR_CMD_BUF_LEN] = {};
        if (!c.in.empty())
            memcpy(buf, c.in.data(), c.in.size());
        int len = (int)c.in.size();
        EXPECT_EQ(c.id, vtr_cmd_probe(buf, &len)) << c.what;
        EXPECT_EQ(c.len, len) << c.what;
    }
}

// Walks every id from 1 to VTR_CMD_LAST. The table lookup by id and by name must agree before each
// built frame is probed and parsed back. REMAINING_TIME_DATA is the one row that create refuses
// with -3.
TEST(VtrCmd, EveryRowBuildsProbesAndParsesBack)
{
    for (int id = 1; id <= VTR_CMD_LAST; id++) {
        const vtr_cmd_t *row = vtr_cmd_find(id);
        ASSERT_NE(nullptr, row);
        ASSERT_EQ(id, row->id);
        ASSERT_EQ(id, vtr_cmd_by_name(row->name)) << row->name;
        unsigned char frame[VTR_CMD_BUF_LEN];
        int len = 0;
        const int value = 0x5A3C2B1D;
        const unsigned char status[VTR_STATUS_LEN] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

        int r;
        if (id == VTR_CMD_STATUS_SENSE)
            r = vtr_cmd_create(id, frame, &len, 6, 3);
        else if (id == VTR_CMD_STATUS_DATA)
            r = vtr_cmd_create(id, frame, &len, 4, 5, status);
        else
            r = vtr_cmd_create(id, frame, &len, value);
        if (id == VTR_CMD_REMAINING_TIME_DATA) {
            EXPECT_EQ(-3, r);
            continue;
        }
        ASSERT_EQ(0, r) << row->name;

        // The whole buffer is offered, so the probe must find the frame's end on its own.
        int probe_len = VTR_CMD_BUF_LEN; /* trailing bytes are ignored */
        EXPECT_EQ(id, vtr_cmd_probe(frame, &probe_len)) << row->name;
        EXPECT_EQ(len, probe_len) << row->name;
        EXPECT_EQ(row->type, frame[0] >> 4) << row->name;
        EXPECT_EQ(row->code, frame[1]) << row->name;

        if (id == VTR_CMD_STATUS_SENSE) {
            int first = -1, count = -1;
            EXPECT_EQ(0, vtr_cmd_parse(frame, len, &first, &count));
            EXPECT_EQ(6, first);
            EXPECT_EQ(3, count);
        } else if (id == VTR_CMD_STATUS_DATA) {
            unsigned char back[VTR_STATUS_LEN] = {};
            int count = -1;
            // Parsing at offset 4 with count 5 fills back[4..8]. Bytes 3 and 9 staying zero show
            // nothing was written on either side.
            EXPECT_EQ(0, vtr_cmd_parse(frame, len, 4, &count, back));
            EXPECT_EQ(5, count);
            EXPECT_EQ(0, memcmp(back + 4, status + 4, 5));
            EXPECT_EQ(0, back[3]);
            EXPECT_EQ(0, back[9]);
        } else if (row->data_len > 0) {
            int back = 0;
            EXPECT_EQ(0, vtr_cmd_parse(frame, len, &back)) << row->name;
            // A shift by 32 is undefined, so four data bytes take the full mask. With two data
            // bytes the mask is 0xFFFF, and 0x5A3C2B1D comes back as 0x2B1D.
            unsigned mask = row->data_len == 4 ? 0xFFFFFFFFu : (1u << (8 * row->data_len)) - 1;
            EXPECT_EQ((unsigned)value & mask, (unsigned)back) << row->name;
            EXPECT_EQ(row->data_len + 3, len) << row->name;
        } else {
            EXPECT_EQ(3, len) << row->name;
            EXPECT_EQ(0, vtr_cmd_parse(frame, len)) << row->name;
        }
    }
    EXPECT_EQ(nullptr, vtr_cmd_find(0));
    EXPECT_EQ(nullptr, vtr_cmd_find(VTR_CMD_LAST + 1));
}

// Parse hands on the probe's -1 for a bad checksum and -2 for an unfinished frame. It also gives
// the same -3 that create gives for remaining time data.
TEST(VtrCmd, ParseGivesProbeFailuresAndRemainingTimeAsIs)
{
    const unsigned char bad[] = {0x10, 0x01, 0x12};
    const unsigned char partial[] = {0x74, 0x04, 0x01};
    const unsigned char remaining[] = {0x72, 0x2B, 0x01, 0x02, 0xA0};
    int v = 0;
    EXPECT_EQ(-1, vtr_cmd_parse(bad, 3, &v));
    EXPECT_EQ(-2, vtr_cmd_parse(partial, 3, &v));
    EXPECT_EQ(-3, vtr_cmd_parse(remaining, 5, &v));
}

TEST(VtrCmd, StatusDataStaysInsideTheCallersBytes)
{
    /* 15 status bytes announced, delivered from byte 8 on. */
    unsigned char frame[VTR_CMD_BUF_LEN];
    // The high nibble 7 matches the status data rows. The low nibble 0xF announces the fifteen
    // bytes that follow.
    frame[0] = 0x7F;
    frame[1] = 0x20;
    for (int i = 0; i < 15; i++)
        frame[2 + i] = (unsigned char)(0xE0 + i);
    unsigned sum = 0;
    // The checksum is the low byte of the sum of all preceding bytes.
    for (int i = 0; i < 17; i++)
        sum += frame[i];
    frame[17] = (unsigned char)sum;

    // The offsets cover a range running past the end, one starting before the start, and one lying
    // wholly beyond the status bytes.
    for (int offset : {8, -3, VTR_STATUS_LEN}) {
        unsigned char area[VTR_STATUS_LEN + 8];
        memset(area, 0x55, sizeof(area));
        // Four bytes of 0x55 on each side reveal any write outside the status bytes.
        unsigned char *status = area + 4; /* guard bytes on both sides */
        int count = 0;
        ASSERT_EQ(0, vtr_cmd_parse(frame, 18, offset, &count, status)) << offset;
        EXPECT_EQ(15, count) << offset;
        for (int i = -4; i < VTR_STATUS_LEN + 4; i++) {
            // A byte is written only if it lies inside the status bytes and inside the announced
            // range. With offset -3, status[0] gets 0xE3, the fourth data byte, and the count is
            // still reported as 15.
            bool inside = i >= 0 && i < VTR_STATUS_LEN && i >= offset && i - offset < 15;
            int want = inside ? 0xE0 + (i - offset) : 0x55;
            EXPECT_EQ(want, status[i]) << "offset " << offset << " byte " << i;
        }
    }
}
