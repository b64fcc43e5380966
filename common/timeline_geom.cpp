/*
 * Computes the subclip timeline's geometry from plain numbers. timeline_geom_init clamps the
 * width, clip length and zoom percentages into a timeline_geom_t, and every other function works
 * from that struct and its own arguments. Times and x positions convert linearly between the shown
 * seconds B..E and the usable width. The ruler's scale follows from how many labels fit, and the
 * hit, drag and edge-scroll functions turn pointer input into new zoom percentages, written back
 * through the caller's floats.
 */
#include "common/timeline_geom.h"

#include <math.h>
#include <stdlib.h>

// Rows go by rising step, from 0.2 s to 2000 s per label. timeline_geom_scale relies on that order
// to take the first step long enough, and falls back to the last row for anything longer.
const timeline_scale_t l_descs[] = {
    {0.2, 10}, {1, 50},  {2, 2},    {5, 5},    {10, 10},  {15, 3},   {20, 4},
    {30, 3},   {60, 6},  {120, 10}, {300, 10}, {600, 10}, {900, 5},  {2000, 10},
};
const int l_descs_count = sizeof(l_descs) / sizeof(l_descs[0]);

/* Top of the zoom bar and of the handles, and the ruler's band. */
enum {
    BAR_TOP = 4,
    BAR_BOTTOM = 12,
    RULER_TOP = 12,
    MARKER_TOP = 20,
    RULER_BOTTOM = 32,
};

/* A label is spaced by one and a half of its own width. */
#define LABEL_SPACING 1.5
/* More labels than pixels would only cost time. */
#define LABELS_MAX 4096
/* Far enough outside any widget that nothing drawn there shows. */
#define PX_LIMIT 65536.0

static double clamp(double v, double lo, double hi, double nan_value)
{
    if (isnan(v))
        return nan_value;
    return v < lo ? lo : v > hi ? hi : v;
}

void timeline_geom_init(timeline_geom_t *g, int width, double length, double wa_begin,
                        double wa_end)
{
    g->width = width;
    g->w = width - 2 * TIMELINE_MARGIN;
    g->length = isfinite(length) && length > 0 ? length : 0;
    g->wa_begin = clamp(wa_begin, 0, 100, 0);
    // The end is clamped from the begin upward, so an inverted zoom collapses to an empty shown
    // part instead of a negative span.
    g->wa_end = clamp(wa_end, g->wa_begin, 100, 100);
    g->B = g->wa_begin * g->length / 100;
    g->E = g->wa_end * g->length / 100;
    // f_times guards every division by w or by E - B below.
    g->f_times = g->w > 0 && g->length > 0 && g->E > g->B;
}

double timeline_geom_clamp_time(const timeline_geom_t *g, double t)
{
    return clamp(t, 0, g->length, 0);
}

double timeline_geom_time_to_x(const timeline_geom_t *g, double t)
{
    if (!g->f_times)
        return TIMELINE_MARGIN;
    // Only the time is clamped, and only to the clip, not to B..E, so times outside the shown part
    // land left of the margin or past the usable width. Example: width 208, length 60 and zoom
    // 25..75 give w 200, B 15 and E 45, and t = 30 gives (30 - 15) * 200 / 30 + 4 = 104.
    return (timeline_geom_clamp_time(g, t) - g->B) * g->w / (g->E - g->B) + TIMELINE_MARGIN;
}

static int to_px(const timeline_geom_t *g, double x)
{
    return (int)clamp(x, -PX_LIMIT, g->width + PX_LIMIT, 0);
}

int timeline_geom_time_to_px(const timeline_geom_t *g, double t)
{
    return to_px(g, timeline_geom_time_to_x(g, t));
}

int timeline_geom_ruler_px(const timeline_geom_t *g, double t)
{
    if (!g->f_times)
        return TIMELINE_MARGIN;
    return to_px(g, (t - g->B) * g->w / (g->E - g->B) + TIMELINE_MARGIN);
}

double timeline_geom_x_to_time(const timeline_geom_t *g, double x)
{
    if (!g->f_times)
        return 0;
    return timeline_geom_clamp_time(g, (g->E - g->B) * (x - TIMELINE_MARGIN) / g->w + g->B);
}

double timeline_geom_xl(const timeline_geom_t *g)
{
    // The zoom bar stands for the whole clip across the whole usable width, so its ends depend on
    // the percentages alone: zoom 25..75 on w 200 gives 54 and 154.
    return g->wa_begin * g->w / 100 + TIMELINE_MARGIN;
}

double timeline_geom_xr(const timeline_geom_t *g)
{
    return g->wa_end * g->w / 100 + TIMELINE_MARGIN;
}

int timeline_geom_label_count(const timeline_geom_t *g, double tw)
{
    if (g->w <= 0 || !(tw > 0))
        return 0;
    double n = floor(g->w / (LABEL_SPACING * tw));
    return n > LABELS_MAX ? LABELS_MAX : (int)n;
}

const timeline_scale_t *timeline_geom_scale(const timeline_geom_t *g, double tw)
{
    int n = timeline_geom_label_count(g, tw);
    if (!g->f_times || n <= 0)
        return NULL;
    // These are the shown seconds per label. In the example, 30 s over 1 label (200 / (1.5 * 70)
    // floors to 1) picks the row {60, 6}.
    double m = (g->E - g->B) / n;
    for (int i = 0; i < l_descs_count; i++)
        if (l_descs[i].step > m)
            return &l_descs[i];
    return &l_descs[l_descs_count - 1];
}

static bool within(double v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

int timeline_geom_hit(const timeline_geom_t *g, int pointer_x, int x, int y)
{
    // The bar band is tested first, so row 12, which it shares with the ruler, goes to the zoom
    // bar. The bar's own zone begins one pixel inside each handle.
    if (g->w > 0 && within(y, BAR_TOP, BAR_BOTTOM)) {
        double xl = timeline_geom_xl(g), xr = timeline_geom_xr(g);
        if (within(x, xl, xl + TIMELINE_HANDLE))
            return TIMELINE_HIT_LEFT;
        if (within(x, xr - TIMELINE_HANDLE, xr))
            return TIMELINE_HIT_RIGHT;
        if (within(x, xl + TIMELINE_HANDLE + 1, xr - TIMELINE_HANDLE - 1))
            return TIMELINE_HIT_BAR;
    }
    if (g->f_times && abs(x - pointer_x) <= TIMELINE_GRAB && within(y, MARKER_TOP, RULER_BOTTOM))
        return TIMELINE_HIT_POINTER;
    if (within(y, RULER_TOP, RULER_BOTTOM))
        return TIMELINE_HIT_RULER;
    return TIMELINE_HIT_NONE;
}

int timeline_geom_keyframe_at(const timeline_geom_t *g, const float *pos, int cnt, int x, int y)
{
    if (!g->f_times || !pos || !within(y, MARKER_TOP, RULER_BOTTOM))
        return -1;
    for (int i = 0; i < cnt; i++)
        if (abs(x - timeline_geom_time_to_px(g, pos[i])) <= TIMELINE_GRAB)
            return i;
    return -1;
}

void timeline_geom_drag(const timeline_geom_t *g, int target, int dx, float *wa_begin,
                        float *wa_end)
{
    if (g->w <= 0)
        return;
    const double xl = timeline_geom_xl(g), xr = timeline_geom_xr(g);
    const double left = TIMELINE_MARGIN, right = g->w + TIMELINE_MARGIN;
    const int inner = TIMELINE_HANDLE + 1;
    switch (target) {
    case TIMELINE_HIT_LEFT:
        // A handle moves only while the handles' inner edges, 13 pixels in from each end, stay
        // apart; a refused move leaves the value as it was. Example: w 200, xl 54 and dx 10 give
        // (54 - 4 + 10) * 100 / 200 = 30 percent.
        if (xl + inner + dx < xr - inner)
            *wa_begin = xl + dx < left ? 0 : (float)((xl - left + dx) * 100 / g->w);
        break;
    case TIMELINE_HIT_RIGHT:
        if (xr - inner + dx > xl + inner)
            *wa_end = xr + dx > right ? 100 : (float)((xr - left + dx) * 100 / g->w);
        break;
    case TIMELINE_HIT_BAR:
        // The bar moves only when both ends stay strictly inside the margins; a move past an edge
        // is dropped, not shortened.
        if (xl + dx > left && xr + dx < right) {
            *wa_begin = (float)((xl - left + dx) * 100 / g->w);
            *wa_end = (float)((xr - left + dx) * 100 / g->w);
        }
        break;
    }
}

/* Percent of the clip that one scroll step moves. */
#define EDGE_SCROLL_STEP 0.1

int timeline_geom_edge_scroll(const timeline_geom_t *g, int mouse_x, float *wa_begin,
                              float *wa_end)
{
    // The step is capped by the room left, so the shown part keeps its width and never passes 0 or
    // 100: with a begin of 0.05, the step is only 0.05.
    double d = 0;
    if (mouse_x < TIMELINE_MARGIN && g->wa_begin > 0)
        d = -fmin(EDGE_SCROLL_STEP, g->wa_begin);
    else if (mouse_x > g->width - TIMELINE_MARGIN && g->wa_end < 100)
        d = fmin(EDGE_SCROLL_STEP, 100 - g->wa_end);
    if (d == 0)
        return 0;
    *wa_begin = (float)(g->wa_begin + d);
    *wa_end = (float)(g->wa_end + d);
    return 1;
}
