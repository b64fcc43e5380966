/*
 * Checks how ui_srv_texts turns a server status and the panel's display switch into the texts an
 * ingest channel panel shows: the online and recording flags, the record label, the state text,
 * the clip name and the position. A parametrized table covers the ordinary states. A second table
 * and a sweep push the numeric fields to INT_MIN and INT_MAX. Single tests cover the stop-asked
 * overlay and a name with no terminator. Each test that converts a timecode calls
 * tc_setmode(TC_PAL) first, so the expected texts use the same frame rate as the panel.
 */
#include "common/timecode.h"
#include "ingest/ui_srv_texts.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <string>

namespace {

// One row of the table: a status and a display switch value go in, and the expected flags and
// texts come out. When position_text is null, the position must equal the timecode of position
// frames and parse back to it. Otherwise it must equal that fixed text.
struct status_case {
    const char *name;
    veltrox_status_t status;
    int tc_switch_val;
    int f_online, f_recording, rec_label;
    const char *state, *clip;
    int position; /* frames; -1 for the fixed texts */
    const char *position_text;
};

// The fixed figures here are what the rows derive their positions from. Source 1 expects 90000 +
// 100 = 90100, source 2 expects 90000 + 20 + 5 = 90025, recording with the timecode display
// expects tc_frames 90000, and the duration display expects playlist_pos 100.
veltrox_status_t st(int status, double speed, const char *name = "")
{
    veltrox_status_t s = {};
    s.status = status;
    s.playlist_speed = speed;
    snprintf(s.name, sizeof(s.name), "%s", name);
    s.playlist_pos = 100;
    s.tc_frames = 90000;
    s.clip_in = 20;
    s.clip_pos = 5;
    return s;
}

veltrox_status_t with(veltrox_status_t s, int tc_src, int rec_paused = 0)
{
    s.tc_src = tc_src;
    s.rec_paused = rec_paused;
    return s;
}

// The -110 result is what makes the Offline row expect f_online 0, empty texts and the blank colon
// position, even though the status is -1.
veltrox_status_t offline()
{
    veltrox_status_t s = st(-1, 1, "D:/clips/gone.mxf");
    s.result = -110;
    return s;
}

// Rows RecordPaused and Cued differ only in speed: with rec_paused set, speed 1 gives the PAUSED
// label under RECORDING and speed 0 gives CUED under CUE RECORD. The clip text is the part of the
// name after the last slash, so "c/" shows empty. A negative speed gives VARI PLAY.
const status_case cases[] = {
    {"Offline", offline(), 1, 0, 0, REC_LABEL_EMPTY, "", "", -1, "  :  :  :  "},
    {"Idle", st(0, 0, "x/y.mxf"), 1, 1, 0, REC_LABEL_EMPTY, "IDLE", "y.mxf", -1, "--:--:--:--"},
    {"RecordingDuration", st(-1, 1, "D:/rec/a.mxf"), 0, 1, 1, REC_LABEL_REC, "RECORDING", "a.mxf",
     100, nullptr},
    {"RecordingTimecode", st(-1, 1, "a"), 1, 1, 1, REC_LABEL_REC, "RECORDING", "a", 90000, nullptr},
    {"RecordPaused", with(st(-1, 1, "a"), 0, 1), 0, 1, 1, REC_LABEL_PAUSED, "RECORDING", "a", 100,
     nullptr},
    {"Cued", with(st(-1, 0, "a"), 0, 1), 0, 1, 1, REC_LABEL_CUED, "CUE RECORD", "a", 100, nullptr},
    {"Paused", st(1, 0, "/a/b/c"), 0, 1, 0, REC_LABEL_PLAY, "PAUSED", "c", 100, nullptr},
    {"Playing", st(1, 1, "c/"), 0, 1, 0, REC_LABEL_PLAY, "PLAYING", "", 100, nullptr},
    {"VariPlay", st(1, -2, "c"), 0, 1, 0, REC_LABEL_PLAY, "VARI PLAY", "c", 100, nullptr},
    {"PlayTimecodeSource1", with(st(1, 1), 1), 1, 1, 0, REC_LABEL_PLAY, "PLAYING", "", 90100,
     nullptr},
    {"PlayTimecodeSource2", with(st(1, 1), 2), 1, 1, 0, REC_LABEL_PLAY, "PLAYING", "", 90025,
     nullptr},
    {"PlayTimecodeNoSource", with(st(1, 1), 0), 1, 1, 0, REC_LABEL_PLAY, "PLAYING", "", 100,
     nullptr},
    {"PlayDurationSource2", with(st(1, 1), 2), 0, 1, 0, REC_LABEL_PLAY, "PLAYING", "", 100,
     nullptr},
};

class StatusTexts : public ::testing::TestWithParam<status_case> {
};

TEST_P(StatusTexts, Texts)
{
    const status_case &c = GetParam();
    tc_setmode(TC_PAL);
    ui_srv_texts_t t;
    ui_srv_texts(&c.status, c.tc_switch_val, &t);
    EXPECT_EQ(t.f_online, c.f_online);
    EXPECT_EQ(t.f_recording, c.f_recording);
    if (c.f_online) {
        // Offline rows leave rec_label unchecked, since the panel keeps its last record label
        // while offline.
        EXPECT_EQ(t.rec_label, c.rec_label);
    }
    EXPECT_STREQ(t.status, c.state);
    EXPECT_STREQ(t.clip, c.clip);
    if (c.position_text) {
        EXPECT_STREQ(t.position, c.position_text);
    } else {
        char expected[TC_TEXT_MAX];
        EXPECT_STREQ(t.position, tc_frames2tc(c.position, expected));
        // The round trip makes sure the shown text really encodes the expected frame count in the
        // current mode.
        EXPECT_EQ(tc_tc2frames(t.position), c.position);
    }
}

// gtest builds each instance's name from the row's name field, so names must be unique and made
// only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Statuses, StatusTexts, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<status_case> &i) {
                             return std::string(i.param.name);
                         });

/* While a stop is not confirmed, a silent channel and one still in record
 * mode say so; a channel out of record mode keeps its own state text. */
TEST(StatusTextsStopAsked, SaysWhatKeepsTheStopUnconfirmed)
{
    const struct {
        veltrox_status_t status;
        const char *state;
    } rows[] = {
        {offline(), "STOP ASKED: SERVER NOT ANSWERING"},
        {st(-1, 1), "STOP ASKED: NOT CONFIRMED"},
        {st(-1, 0), "STOP ASKED: NOT CONFIRMED"},
        {st(0, 0), "IDLE"},
        {st(1, 1), "PLAYING"},
    };
    for (const auto &row : rows) {
        ui_srv_texts_t t;
        ui_srv_texts(&row.status, 0, &t);
        // The overlay is applied after the normal texts, so a row whose state is left alone
        // expects the text ui_srv_texts gave.
        ui_srv_texts_stop_asked(&t);
        EXPECT_STREQ(t.status, row.state) << "status " << row.status.status;
    }
}

/* Figures a server may send at the ends of the int range: the position is
 * worked out wide and shown held at 0..INT_MAX, never wrapped. */
struct extreme_case {
    const char *name;
    int status, tc_switch_val, tc_src;
    int tc_frames, playlist_pos, clip_in, clip_pos;
    // Expected position in frames, after the sum is clamped to 0..INT_MAX.
    int shown; /* frames */
};

// With source 2 the position is tc_frames + clip_in + clip_pos. In ClipInSumCancels that is
// INT_MAX + INT_MIN + 5 = -1 + 5 = 4, which is only reached when the whole sum is done in a wider
// type.
const extreme_case extremes[] = {
    {"TimecodePlusPositionPastIntMax", 1, 1, 1, INT_MAX, 100, 0, 0, INT_MAX},
    {"TimecodePlusPositionBelowZero", 1, 1, 1, INT_MIN, 100, 0, 0, 0},
    {"PositionPlusTimecodePastIntMax", 1, 1, 1, 100, INT_MAX, 0, 0, INT_MAX},
    {"ClipInSumPastIntMax", 1, 1, 2, INT_MAX, 0, INT_MAX, INT_MAX, INT_MAX},
    {"ClipInSumBelowZero", 1, 1, 2, INT_MIN, 0, INT_MIN, 5, 0},
    /* Worked out whole, the ends cancel: each part held alone would not. */
    {"ClipInSumCancels", 1, 1, 2, INT_MAX, 0, INT_MIN, 5, 4},
    {"ClipPositionAtIntMin", INT_MAX, 1, 2, 90000, 0, 20, INT_MIN, 0},
    {"RecordingTimecodeAtIntMin", INT_MIN, 1, 0, INT_MIN, 100, 0, 0, 0},
    {"RecordingTimecodeAtIntMax", -1, 1, 0, INT_MAX, 100, 0, 0, INT_MAX},
    {"RecordingDurationAtIntMin", -1, 0, 0, 0, INT_MIN, 0, 0, 0},
    {"RecordingDurationAtIntMax", INT_MIN, 0, 2, 0, INT_MAX, 0, 0, INT_MAX},
    {"PlayingDurationAtIntMin", INT_MAX, 0, 1, INT_MAX, INT_MIN, INT_MAX, INT_MAX, 0},
};

class StatusTextsExtremes : public ::testing::TestWithParam<extreme_case> {
};

TEST_P(StatusTextsExtremes, PositionIsHeldInRange)
{
    const extreme_case &c = GetParam();
    tc_setmode(TC_PAL);
    // Speed 1 is used for every row, so only the status, the source and the figures pick the
    // branch.
    veltrox_status_t s = st(c.status, 1, "a");
    s.tc_src = c.tc_src;
    s.tc_frames = c.tc_frames;
    s.playlist_pos = c.playlist_pos;
    s.clip_in = c.clip_in;
    s.clip_pos = c.clip_pos;
    ui_srv_texts_t t;
    ui_srv_texts(&s, c.tc_switch_val, &t);
    char expected[TC_TEXT_MAX];
    EXPECT_STREQ(t.position, tc_frames2tc(c.shown, expected));
    EXPECT_TRUE(t.f_online);
}

INSTANTIATE_TEST_SUITE_P(Extremes, StatusTextsExtremes, ::testing::ValuesIn(extremes),
                         [](const ::testing::TestParamInfo<extreme_case> &i) {
                             return std::string(i.param.name);
                         });

/* Every field the panel reads at INT_MIN and INT_MAX, in both display
 * modes: a shown position is a timecode of 0..INT_MAX frames, or one of the
 * fixed texts (the sanitizer build reports any overflow on the way). */
TEST(StatusTextsExtremesSweep, EveryFieldAtBothEndsInBothModes)
{
    tc_setmode(TC_PAL);
    char max_text[TC_TEXT_MAX];
    tc_frames2tc(INT_MAX, max_text);
    int checked = 0;
    // 8 fields, 2 ends, 2 displays and 3 sources give the 96 cases counted at the end.
    for (int field = 0; field < 8; field++)
        for (int v : {INT_MIN, INT_MAX})
            for (int tc_switch_val : {0, 1})
                for (int tc_src : {0, 1, 2}) {
                    veltrox_status_t s = st(1, 1, "a");
                    s.tc_src = tc_src;
                    // The array is rebuilt on each pass because it points into this pass's fresh
                    // s.
                    int *fields[] = {&s.status, &s.tc_frames, &s.playlist_pos, &s.clip_in,
                                     &s.clip_pos, &s.playlist_dur, &s.clip_dur, &s.rec_paused};
                    *fields[field] = v;
                    ui_srv_texts_t t;
                    ui_srv_texts(&s, tc_switch_val, &t);
                    SCOPED_TRACE("field " + std::to_string(field) + " at " + std::to_string(v) +
                                 ", display " + std::to_string(tc_switch_val) + ", source " +
                                 std::to_string(tc_src));
                    ASSERT_TRUE(t.f_online);
                    ASSERT_GT(strlen(t.position), 0u);
                    // No position text may be longer than the timecode of INT_MAX frames, the
                    // longest value a clamped position can reach.
                    ASSERT_LE(strlen(t.position), strlen(max_text));
                    const int frames = tc_tc2frames(t.position);
                    EXPECT_GE(frames, 0) << t.position;
                    checked++;
                }
    EXPECT_EQ(checked, 8 * 2 * 2 * 3);
}

TEST(StatusTextsName, UnterminatedNameStaysInBounds)
{
    veltrox_status_t s = st(-1, 1);
    // The name is filled with 'n' and no NUL, so the clip must be cut to one less than its buffer
    // and still be terminated.
    memset(s.name, 'n', sizeof(s.name));
    ui_srv_texts_t t;
    ui_srv_texts(&s, 0, &t);
    EXPECT_EQ(strlen(t.clip), sizeof(t.clip) - 1);
}

} // namespace
