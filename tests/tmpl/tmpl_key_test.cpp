/*
 * Checks how a template layer's IN, OUT and DUR settings become frame positions on the preview
 * axis, and how a keyframe is added at a frame. timeline_ui_layer_timing fills in_frames,
 * out_frames and each keyframe's pos_real from the stored values and the clip length D.
 * tmpl_ui_key_add_at reads those pos_real values, so each add test lays the layer out first.
 */
#include "tmpl/timeline_ui.h"
#include "tmpl/tmpl_ui_key.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct key_spec {
    int pos, x; /* x tells which keyframe was copied */
};

// Builds a layer whose fixed slots 0 and 1 are the start and end keyframes, marked 1000 and 1001
// in x, with intermediate keyframes appended from slot 2 on; keys.count counts only these, so
// {{-30, 0}} gives count 1 in slot 2.
veltrox_lib_tmpl_layer_t layer_with(int flags, int in, int out, int dur,
                                    std::vector<key_spec> mids = {})
{
    veltrox_lib_tmpl_layer_t l{};
    l.flags = flags;
    l.in = in;
    l.out = out;
    l.dur = dur;
    l.keys.list[0].x = 1000; /* start */
    l.keys.list[1].x = 1001; /* end */
    for (const key_spec &k : mids) {
        l.keys.list[2 + l.keys.count].pos = k.pos;
        l.keys.list[2 + l.keys.count].x = k.x;
        l.keys.count++;
    }
    return l;
}

const int IN = TMPL_LAYER_IN, OUT = TMPL_LAYER_OUT, DUR = TMPL_LAYER_DUR;

TEST(TmplLayerTiming, PlacesInOutAndKeyframesOnThePreviewAxis)
{
    // A negative IN or OUT counts back from D, and DUR counts from IN when IN is set, else back
    // from OUT: with OUT -10 and DUR 100 on 250 frames, out is 240 and in is 140. Slots 0 and 1
    // are expected at in_frames and out_frames.
    const struct {
        int flags, in, out, dur, d;
        int in_frames, out_frames;
    } cases[] = {
        {0, 0, 0, 0, 250, 0, 250},                /* unset: the whole clip */
        {IN, -50, 0, 0, 250, 200, 250},           /* IN back from the end */
        {IN | OUT, 20, 230, 0, 250, 20, 230},
        {OUT, 0, -10, 0, 250, 0, 240},
        {OUT | DUR, 0, -10, 100, 250, 140, 240},  /* DUR back from OUT */
        {IN | DUR, 20, 0, 100, 250, 20, 120},
        {IN | OUT | DUR, 20, 30, 100, 250, 20, 120}, /* DUR wins over OUT */
        {DUR, 0, 0, 100, 250, 0, 100},
        {0, 0, 0, 0, -1, 0, -1},                  /* no clip duration given */
    };
    for (const auto &c : cases) {
        veltrox_lib_tmpl_layer_t l = layer_with(c.flags, c.in, c.out, c.dur);
        timeline_ui_layer_timing(&l, c.d);
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " in " << c.in << " out "
                                        << c.out << " dur " << c.dur << " D " << c.d);
        EXPECT_EQ(l.in_frames, c.in_frames);
        EXPECT_EQ(l.out_frames, c.out_frames);
        EXPECT_EQ(l.keys.list[0].pos_real, c.in_frames);
        EXPECT_EQ(l.keys.list[1].pos_real, c.out_frames);
    }
}

TEST(TmplLayerTiming, IntermediateKeyframesFollowTheirAnchor)
{
    // A negative pos is taken back from OUT and a positive one from IN: -30 lands at 300 - 30 =
    // 270 and 40 at 100 + 40 = 140, and both follow when OUT and IN move.
    veltrox_lib_tmpl_layer_t l = layer_with(IN | OUT, 100, 300, 0, {{-30, 0}, {40, 0}});
    timeline_ui_layer_timing(&l, 500);
    EXPECT_EQ(l.keys.list[2].pos_real, 270);
    EXPECT_EQ(l.keys.list[3].pos_real, 140);

    l.out = 280;
    l.in = 110;
    timeline_ui_layer_timing(&l, 500);
    EXPECT_EQ(l.keys.list[2].pos_real, 250);
    EXPECT_EQ(l.keys.list[3].pos_real, 150);
}

TEST(TmplKeyAdd, CopiesTheNearestKeyframeKeepingItsAnchor)
{
    // The new keyframe copies x from the keyframe nearest P and stores P relative to that
    // keyframe's anchor: on 0..250, P 200 is nearer the end, so pos is 200 - 250 = -50. It is
    // appended at slot count + 2.
    const struct {
        std::vector<key_spec> mids;
        int p;
        int copied_x, pos;
    } cases[] = {
        {{}, 100, 1000, 100},       /* nearer the start: from IN */
        {{}, 200, 1001, -50},       /* nearer the end: back from OUT */
        {{}, 125, 1000, 125},       /* a tie goes to the lower index */
        {{{-30, 7}}, 215, 7, -35},  /* the OUT-anchored keyframe at 220 */
        {{{40, 8}}, 50, 8, 50},     /* the IN-anchored keyframe at 40 */
        {{{-40, 8}, {210, 9}}, 210, 8, -40}, /* tie between two: the first */
    };
    for (const auto &c : cases) {
        veltrox_lib_tmpl_layer_t l = layer_with(0, 0, 0, 0, c.mids);
        timeline_ui_layer_timing(&l, 250);
        SCOPED_TRACE(testing::Message() << "P " << c.p);
        int count = l.keys.count;
        int k = tmpl_ui_key_add_at(&l, c.p);
        ASSERT_EQ(k, count + 2);
        EXPECT_EQ(l.keys.count, count + 1);
        EXPECT_EQ(l.keys.list[k].x, c.copied_x);
        EXPECT_EQ(l.keys.list[k].pos, c.pos);
        EXPECT_EQ(l.keys.list[k].pos_real, c.p);

        /* The stored pos lays out back where it was added. */
        timeline_ui_layer_timing(&l, 250);
        EXPECT_EQ(l.keys.list[k].pos_real, c.p);
    }
}

TEST(TmplKeyAdd, RefusesOutsideTheLayerAndPastTheLastSlot)
{
    // Frames 0 and 250 are the layer's own ends and are refused like those outside it, as is any P
    // while D is unknown.
    for (int p : {-5, 0, 250, 300}) {
        veltrox_lib_tmpl_layer_t l = layer_with(0, 0, 0, 0);
        timeline_ui_layer_timing(&l, 250);
        EXPECT_EQ(tmpl_ui_key_add_at(&l, p), -34) << p;
        EXPECT_EQ(l.keys.count, 0);
    }

    veltrox_lib_tmpl_layer_t unknown = layer_with(0, 0, 0, 0);
    timeline_ui_layer_timing(&unknown, -1);
    EXPECT_EQ(tmpl_ui_key_add_at(&unknown, 0), -34);

    veltrox_lib_tmpl_layer_t full = layer_with(0, 0, 0, 0);
    timeline_ui_layer_timing(&full, 250);
    for (int i = 0; i < TMPL_KEYS_MAX; i++)
        ASSERT_EQ(tmpl_ui_key_add_at(&full, 1 + i), i + 2);
    // The last filled slot is copied so the test can show that the refused add writes nothing over
    // it.
    veltrox_lib_tmpl_key_t past = full.keys.list[TMPL_KEYS_MAX + 1];
    EXPECT_EQ(tmpl_ui_key_add_at(&full, 100), -28);
    EXPECT_EQ(full.keys.count, TMPL_KEYS_MAX);
    EXPECT_EQ(full.keys.list[TMPL_KEYS_MAX + 1].pos_real, past.pos_real);
}

} // namespace
