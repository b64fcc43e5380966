#ifndef VELTROX_TIMELINE_GEOM_H
#define VELTROX_TIMELINE_GEOM_H

/* The arithmetic of the subclip timeline, apart from any screen: where a
 * time lies, which scale the ruler uses, what a press grabs and how a drag
 * moves the zoom bar. Every input is clamped here, so bad values from the
 * owner (NaN, negative, marks past the end, an inverted zoom) never reach a
 * division or an int conversion. */

/* Left and right margin of the usable width. */
#define TIMELINE_MARGIN 4
/* Half the width of a marker that a press may hit. */
#define TIMELINE_GRAB 6
/* Width of a zoom handle. */
#define TIMELINE_HANDLE 12

/* What a button-1 press lands on, in the order they are tested; the first
 * four are also the widget's drag targets. */
enum timeline_hit {
    TIMELINE_HIT_NONE = 0,
    TIMELINE_HIT_LEFT = 1,
    TIMELINE_HIT_RIGHT = 2,
    TIMELINE_HIT_BAR = 3,
    TIMELINE_HIT_POINTER = 4,
    TIMELINE_HIT_RULER = 5,
};

typedef struct timeline_geom_desc {
    int width;       /* allocated width */
    double w;        /* usable width: width less both margins */
    double length;   /* clip length in seconds, 0 when not a positive number */
    double wa_begin; /* shown part in percent, 0 <= wa_begin <= wa_end <= 100 */
    double wa_end;
    double B, E;     /* shown part in seconds */
    int f_times;     /* non-zero when times map to x: positive length, width and shown part */
} timeline_geom_t;

/* One row of the ruler's scale table: seconds per label and ticks per label. */
typedef struct timeline_scale_desc {
    double step;
    int subdivisions;
} timeline_scale_t;

extern const timeline_scale_t l_descs[];
extern const int l_descs_count;

void timeline_geom_init(timeline_geom_t *g, int width, double length, double wa_begin,
                        double wa_end);

/* t limited to 0..length (NaN gives 0). */
double timeline_geom_clamp_time(const timeline_geom_t *g, double t);

/* x of time t (clamped first); the left margin when times do not map. */
double timeline_geom_time_to_x(const timeline_geom_t *g, double t);
/* The same truncated to a pixel, kept near the widget so it fits any int. */
int timeline_geom_time_to_px(const timeline_geom_t *g, double t);

/* x of a ruler time (labels and ticks), which may lie past the clip. */
int timeline_geom_ruler_px(const timeline_geom_t *g, double t);

/* Time at x, limited to 0..length; 0 when times do not map. */
double timeline_geom_x_to_time(const timeline_geom_t *g, double x);

/* x of the zoom bar's left and right ends. */
double timeline_geom_xl(const timeline_geom_t *g);
double timeline_geom_xr(const timeline_geom_t *g);

/* Labels that fit for a label text tw pixels wide (0 when none does), and the
 * scale row for them: the first whose step is above the shown seconds per
 * label, else the last. */
int timeline_geom_label_count(const timeline_geom_t *g, double tw);
const timeline_scale_t *timeline_geom_scale(const timeline_geom_t *g, double tw);

/* What a button-1 press at (x, y) grabs with the pointer drawn at pointer_x. */
int timeline_geom_hit(const timeline_geom_t *g, int pointer_x, int x, int y);

/* Index of the first of cnt keyframes whose marker a right press at (x, y)
 * hits, or -1. */
int timeline_geom_keyframe_at(const timeline_geom_t *g, const float *pos, int cnt, int x, int y);

/* Moves the grabbed zoom handle or bar by dx pixels: handles keep more than
 * 26 pixels apart, the bar stays inside. Writes the new shown part. */
void timeline_geom_drag(const timeline_geom_t *g, int target, int dx, float *wa_begin,
                        float *wa_end);

/* One step of the scroll while the dragged pointer is at mouse_x past either
 * edge; non-zero when the shown part moved. */
int timeline_geom_edge_scroll(const timeline_geom_t *g, int mouse_x, float *wa_begin,
                              float *wa_end);

#endif
