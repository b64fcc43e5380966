/*
 * Implements a GTK 2 widget that draws a clip's ruler with in and out marks, keyframe markers, a
 * position pointer and a zoom bar, and turns button and motion events into drags and signals.
 * Every handler rebuilds a timeline_geom_t from the instance fields through geom_of, so the
 * owner's setters only store values and queue a redraw. A left press picks a drag target. Motion
 * then either moves the pointer, emitting the position signal, or changes the zoom percentages in
 * place, and the release ends the drag. A pointer drag held past an edge scrolls through a timer
 * that only queues redraws, while the expose handler performs each scroll step.
 */
#include "common/timeline_subclip.h"

#include "common/timecode.h"
#include "common/timeline_geom.h"
#include "common/ui_widget_window.h"

#include <pango/pangocairo.h>

#include <limits.h>
#include <math.h>
#include <string.h>

G_DEFINE_TYPE(TimelineSubclip, timeline_subclip, GTK_TYPE_WIDGET)

enum { POS_MODIFIED, KEY_SELECTED1, KEY_SELECTED2, SIGNAL_COUNT };
// Signal ids filled in by class_init, indexed by the enum above.
static guint timeline_subclip_signals[SIGNAL_COUNT];

#define TIMELINE_HEIGHT 36
#define GROUND_HEIGHT 40
#define LABEL_FONT "Arial 10"
// This text is measured, not drawn: its pixel width decides how many labels fit, and so which
// scale row the ruler uses.
#define LABEL_SAMPLE "00:00:00:00"
/* How often a drag held past an edge scrolls the shown part on. */
#define EDGE_SCROLL_MS 40

typedef struct rgb_desc {
    guchar r, g, b;
} rgb_t;

static const rgb_t ground = {166, 166, 166};
/* The ruler's lines, top to bottom from y = 12: the light face fills the
 * band so that the dark edge is its last line, where the markers' tips sit. */
static const rgb_t grad[20] = {
    {172, 168, 153}, {139, 139, 139}, {154, 154, 154}, {174, 174, 174}, {190, 190, 190},
    {202, 202, 202}, {214, 214, 214}, {214, 214, 214}, {214, 214, 214}, {214, 214, 214},
    {214, 214, 214}, {214, 214, 214}, {214, 214, 214}, {214, 214, 214}, {214, 214, 214},
    {214, 214, 214}, {214, 214, 214}, {214, 214, 214}, {214, 214, 214}, {75, 75, 75},
};
/* The zoom bar's lines, top to bottom from y = 4. */
static const rgb_t bar_grad[8] = {
    {169, 169, 169}, {189, 189, 189}, {185, 185, 185}, {133, 133, 133},
    {121, 121, 121}, {132, 131, 131}, {146, 146, 145}, {90, 90, 90},
};
static const rgb_t black = {0, 0, 0};
static const rgb_t range = {115, 140, 205};
static const rgb_t subtick = {54, 54, 54};
static const rgb_t key_set = {171, 162, 23}, key_unset = {231, 226, 173};
static const rgb_t pointer_fill = {173, 205, 231}, pointer_line = {23, 84, 171};
static const rgb_t handle_fill = {189, 189, 189}, handle_line = {54, 54, 54};

static void set_rgb(cairo_t *cr, const rgb_t &c)
{
    // Channels are stored as 0..255 and scaled to cairo's 0..1.
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// The geometry is rebuilt on each use from the current allocation and fields, so it never holds
// values from before a setter or a drag changed them.
static void geom_of(const TimelineSubclip *ts, timeline_geom_t *g)
{
    timeline_geom_init(g, GTK_WIDGET(ts)->allocation.width, ts->length, ts->wa_begin,
                       ts->wa_end);
}

static void free_keyframes(TimelineSubclip *ts)
{
    g_free(ts->keyframes.pos);
    g_free(ts->keyframes.flag);
    g_free(ts->keyframes.data);
    // Zeroing sets cnt to 0 and the pointers to NULL, so a second call, as from a repeated
    // destroy, frees nothing twice.
    memset(&ts->keyframes, 0, sizeof(ts->keyframes));
}

static void stop_scroll_tick(TimelineSubclip *ts)
{
    if (ts->scroll_tick)
        g_source_remove(ts->scroll_tick);
    ts->scroll_tick = 0;
}

static void timeline_subclip_destroy(GtkObject *object)
{
    g_return_if_fail(object != NULL);
    g_return_if_fail(IS_TIMELINE_SUBCLIP(object));

    TimelineSubclip *ts = TIMELINE_SUBCLIP(object);
    // The timer holds the instance as its data, so it is removed before the instance goes away.
    stop_scroll_tick(ts);
    free_keyframes(ts);
    GTK_OBJECT_CLASS(timeline_subclip_parent_class)->destroy(object);
}

static void timeline_subclip_realize(GtkWidget *widget)
{
    g_return_if_fail(IS_TIMELINE_SUBCLIP(widget));
    ui_widget_window_realize(widget);
}

static void timeline_subclip_size_request(GtkWidget *widget, GtkRequisition *requisition)
{
    g_return_if_fail(IS_TIMELINE_SUBCLIP(widget));
    // A negative wanted width requests 0.
    requisition->width = MAX(TIMELINE_SUBCLIP(widget)->want_width, 0);
    requisition->height = TIMELINE_HEIGHT;
}

static void timeline_subclip_size_allocate(GtkWidget *widget, GtkAllocation *allocation)
{
    g_return_if_fail(IS_TIMELINE_SUBCLIP(widget));
    ui_widget_window_allocate(widget, allocation);
}

/* ---- drawing ---- */

/* Strokes of width 1 through pixel centres cover whole pixels. */
static void vline(cairo_t *cr, int x, int y_from, int y_to)
{
    cairo_move_to(cr, x + 0.5, y_from + 0.5);
    cairo_line_to(cr, x + 0.5, y_to + 0.5);
    cairo_stroke(cr);
}

static void draw_ruler_ground(cairo_t *cr, int width)
{
    set_rgb(cr, ground);
    cairo_rectangle(cr, 0, 0, width, GROUND_HEIGHT);
    cairo_fill(cr);
    // Twenty one-pixel rows, y 12 to 31, lay the ruler band over the flat ground.
    for (int i = 0; i < 20; i++) {
        set_rgb(cr, grad[i]);
        cairo_rectangle(cr, 0, 12 + i, width, 1);
        cairo_fill(cr);
    }
}

static void draw_mark(cairo_t *cr, int x, int v)
{
    set_rgb(cr, black);
    // From the ruler's bottom upward: a stem to 24, a flag that points v pixels aside at row 22,
    // back at row 20, then on up to 10, above the ruler's top. In marks point left (v -2) and out
    // marks point right.
    cairo_move_to(cr, x + 0.5, 32.5);
    cairo_line_to(cr, x + 0.5, 24.5);
    cairo_line_to(cr, x + v + 0.5, 22.5);
    cairo_line_to(cr, x + 0.5, 20.5);
    cairo_line_to(cr, x + 0.5, 10.5);
    cairo_stroke(cr);
}

static void draw_marks(cairo_t *cr, const TimelineSubclip *ts, const timeline_geom_t *g)
{
    int xi = timeline_geom_time_to_px(g, ts->mark_in);
    int xo = timeline_geom_time_to_px(g, ts->mark_out);
    draw_mark(cr, xi, -2);
    draw_mark(cr, xo, 2);
    cairo_set_source_rgba(cr, range.r / 255.0, range.g / 255.0, range.b / 255.0, 0.5);
    // MIN and ABS keep the range right when the out mark lies before the in mark; the range covers
    // rows 12 to 31.
    cairo_rectangle(cr, MIN(xi, xo), 12, ABS(xo - xi), 20);
    cairo_fill(cr);
}

/* A label's text: the frames of t plus the offset, kept inside an int. */
static void label_text(double t, int offset, char *buf)
{
    // Adding in 64 bits keeps a large offset from overflowing before the clamp. Per the header, a
    // negative result gives an empty text.
    gint64 frames = (gint64)tc_sec2frames(t) + offset;
    tc_frames2tc((int)CLAMP(frames, (gint64)INT_MIN, (gint64)INT_MAX), buf);
}

static void draw_labels(cairo_t *cr, const TimelineSubclip *ts, const timeline_geom_t *g)
{
    PangoLayout *layout = pango_cairo_create_layout(cr);
    cairo_font_options_t *options = cairo_font_options_create();
    // Labels are drawn without antialiasing, like the lines, and the layout must be told its
    // context changed once the new font options are set.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout);
    PangoFontDescription *font = pango_font_description_from_string(LABEL_FONT);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);

    int tw, th;
    pango_layout_set_text(layout, LABEL_SAMPLE, -1);
    pango_layout_get_pixel_size(layout, &tw, &th);
    // scale is NULL when times do not map or no label fits, so this one test covers both cases.
    const timeline_scale_t *scale = timeline_geom_scale(g, tw);
    int n = timeline_geom_label_count(g, tw);
    if (!scale) {
        g_object_unref(layout);
        return;
    }

    // k0 counts whole steps up to the time at the left margin, so labels fall on multiples of the
    // step and the first may sit left of the margin. With B 15 and a 10 s step, labels start at 10
    // s.
    double k0 = floor(timeline_geom_x_to_time(g, TIMELINE_MARGIN) / scale->step);
    for (int i = 0; i < n; i++) {
        double t = (k0 + i) * scale->step;
        int x = timeline_geom_ruler_px(g, t);
        // TC_TEXT_MAX is the size tc_frames2tc needs for any int count.
        char text[TC_TEXT_MAX];
        label_text(t, ts->timecode_offset, text);
        pango_layout_set_text(layout, text, -1);
        int lw, lh;
        pango_layout_get_pixel_size(layout, &lw, &lh);
        set_rgb(cr, black);
        // The label is centred on its tick and on row 28; the tick then runs from 34 up to 28.
        cairo_move_to(cr, x - lw / 2, 28 - lh / 2);
        pango_cairo_show_layout(cr, layout);
        vline(cr, x, 34, 28);

        set_rgb(cr, subtick);
        // subdivisions - 1 shorter ticks split each step evenly: a 60 s step with 6 subdivisions
        // puts one every 10 s.
        for (int j = 1; j < scale->subdivisions; j++)
            vline(cr, timeline_geom_ruler_px(g, t + j * scale->step / scale->subdivisions), 34,
                  30);
    }
    g_object_unref(layout);
}

/* A keyframe or the pointer: a shield with its tip on the ruler's bottom. */
static void draw_marker(cairo_t *cr, int x, const rgb_t &fill, const rgb_t &line)
{
    static const int shape[][2] = {{0, 32}, {6, 24}, {6, 21}, {4, 19}, {-4, 19}, {-6, 21}, {-6, 24}};
    // With no current point, cairo's first line_to starts the path, so no move_to is needed. The
    // tip (0, 32) sits on the ruler's dark bottom row.
    for (const auto &p : shape)
        cairo_line_to(cr, x + p[0] + 0.5, p[1] + 0.5);
    cairo_close_path(cr);
    set_rgb(cr, fill);
    cairo_fill_preserve(cr);
    set_rgb(cr, line);
    cairo_stroke(cr);
}

static void draw_handle(cairo_t *cr, double x, int dir)
{
    // The shape is twelve pixels wide, matching TIMELINE_HANDLE. dir 1 extends it right of x and
    // -1 left, so each handle lies inside the bar's ends, where timeline_geom_hit looks for it.
    static const int shape[][2] = {{0, 16}, {0, 8}, {4, 4}, {12, 4}, {12, 12}, {4, 12}};
    for (const auto &p : shape)
        cairo_line_to(cr, x + dir * p[0] + 0.5, p[1] + 0.5);
    cairo_close_path(cr);
    set_rgb(cr, handle_fill);
    cairo_fill_preserve(cr);
    set_rgb(cr, handle_line);
    cairo_stroke(cr);
}

static void draw_zoom_bar(cairo_t *cr, const timeline_geom_t *g)
{
    double xl = timeline_geom_xl(g), xr = timeline_geom_xr(g);
    // The bar between the handles is drawn only when the ends are more than 26 pixels apart, with
    // a one-pixel gap inside each handle. The handles are drawn either way.
    if (xr - xl > 2 * (TIMELINE_HANDLE + 1)) {
        for (int i = 0; i < 8; i++) {
            set_rgb(cr, bar_grad[i]);
            cairo_rectangle(cr, xl + 13, 4 + i, xr - xl - 26, 1);
            cairo_fill(cr);
        }
    }
    draw_handle(cr, xl, 1);
    draw_handle(cr, xr, -1);
}

static gboolean timeline_subclip_expose(GtkWidget *widget, GdkEventExpose *event)
{
    g_return_val_if_fail(IS_TIMELINE_SUBCLIP(widget), FALSE);
    g_return_val_if_fail(event != NULL, FALSE);

    /* The whole ruler is drawn once per series of exposes. */
    if (event->count > 0)
        return FALSE;

    TimelineSubclip *ts = TIMELINE_SUBCLIP(widget);
    timeline_geom_t g;
    geom_of(ts, &g);
    // During a pointer drag, each expose makes one edge-scroll step, since scroll_tick and the
    // motion handler only queue draws. The geometry is rebuilt when the shown part moved.
    const bool dragging_pointer = ts->drag_target == TIMELINE_HIT_POINTER;
    if (dragging_pointer &&
        timeline_geom_edge_scroll(&g, ts->last_mouse_x, &ts->wa_begin, &ts->wa_end))
        geom_of(ts, &g);

    cairo_t *cr = gdk_cairo_create(gtk_widget_get_window(widget));
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);

    draw_ruler_ground(cr, g.width);
    if (g.f_times) {
        // Preview mode hides the in and out marks.
        if (!ts->f_preview)
            draw_marks(cr, ts, &g);
        draw_labels(cr, ts, &g);
        for (int i = 0; i < ts->keyframes.cnt; i++)
            draw_marker(cr, timeline_geom_time_to_px(&g, ts->keyframes.pos[i]),
                        ts->keyframes.flag[i] ? key_set : key_unset, key_set);
        // While the pointer is dragged, its marker follows pos_desired, the time last emitted,
        // rather than pos, which only the owner sets.
        draw_marker(cr, timeline_geom_time_to_px(&g, dragging_pointer ? ts->pos_desired : ts->pos),
                    pointer_fill, pointer_line);
    }
    // The zoom bar needs only a usable width, not a valid length.
    if (g.w > 0)
        draw_zoom_bar(cr, &g);
    cairo_destroy(cr);
    return FALSE;
}

/* ---- pointer ---- */

static void emit_pos(TimelineSubclip *ts, float t)
{
    // The float argument matches the VOID__FLOAT marshaller that the signal is registered with.
    g_signal_emit(ts, timeline_subclip_signals[POS_MODIFIED], 0, t);
}

static gboolean timeline_subclip_button_press(GtkWidget *widget, GdkEventButton *event)
{
    g_return_val_if_fail(IS_TIMELINE_SUBCLIP(widget), FALSE);
    g_return_val_if_fail(event != NULL, FALSE);

    TimelineSubclip *ts = TIMELINE_SUBCLIP(widget);
    timeline_geom_t g;
    geom_of(ts, &g);
    const int x = (int)event->x, y = (int)event->y;

    // GTK delivers a double click as two plain presses and then a 2BUTTON press, so a double click
    // on a keyframe emits key_selected1 twice before key_selected2.
    if (event->button == 3 && (event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS)) {
        int k = timeline_geom_keyframe_at(&g, ts->keyframes.pos, ts->keyframes.cnt, x, y);
        if (k < 0)
            return FALSE;
        // The signal carries the owner's data pointer stored for that keyframe.
        g_signal_emit(ts,
                      timeline_subclip_signals[event->type == GDK_BUTTON_PRESS ? KEY_SELECTED1
                                                                               : KEY_SELECTED2],
                      0, ts->keyframes.data[k]);
        return TRUE;
    }
    // Only single left presses go on; double and triple left presses are ignored.
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS)
        return FALSE;

    // The pointer is hit-tested where it is drawn from pos.
    int hit = timeline_geom_hit(&g, timeline_geom_time_to_px(&g, ts->pos), x, y);
    if (hit == TIMELINE_HIT_RULER) {
        // A ruler click changes no state here. It only reports the time to the owner, and returns
        // FALSE so the press propagates.
        emit_pos(ts, (float)timeline_geom_x_to_time(&g, x));
        return FALSE;
    }
    if (hit == TIMELINE_HIT_NONE)
        return FALSE;
    ts->drag_target = hit;
    // pos_desired starts at the current position, so the marker does not jump before the first
    // motion.
    if (hit == TIMELINE_HIT_POINTER)
        ts->pos_desired = ts->pos;
    // Zoom drags are computed from the change since this x.
    ts->last_mouse_x = x;
    ts->last_mouse_y = y;
    return TRUE;
}

static bool dragged_past_edge(const TimelineSubclip *ts)
{
    const int width = GTK_WIDGET(ts)->allocation.width;
    return ts->drag_target == TIMELINE_HIT_POINTER &&
           (ts->last_mouse_x < TIMELINE_MARGIN || ts->last_mouse_x > width - TIMELINE_MARGIN);
}

/* X reports no motion while the pointer rests, so a drag held past an edge
 * keeps scrolling on a timer until it comes back or ends. */
static gboolean scroll_tick(gpointer data)
{
    TimelineSubclip *ts = TIMELINE_SUBCLIP(data);
    // Returning FALSE removes the source, so the id is cleared to let the motion handler start a
    // new timer.
    if (!dragged_past_edge(ts)) {
        ts->scroll_tick = 0;
        return FALSE;
    }
    // Only a redraw is queued; the expose handler makes the scroll step.
    gtk_widget_queue_draw(GTK_WIDGET(ts));
    return TRUE;
}

static gboolean timeline_subclip_motion(GtkWidget *widget, GdkEventMotion *event)
{
    g_return_val_if_fail(IS_TIMELINE_SUBCLIP(widget), FALSE);
    g_return_val_if_fail(event != NULL, FALSE);

    TimelineSubclip *ts = TIMELINE_SUBCLIP(widget);
    if (!ts->drag_target)
        return FALSE;

    int x = (int)event->x, y = (int)event->y;
    // For a hint event, the exact position is read from the window, which in GTK 2 also asks for
    // the next motion event.
    if (event->is_hint) {
        GdkModifierType state;
        gdk_window_get_pointer(event->window, &x, &y, &state);
    }

    timeline_geom_t g;
    geom_of(ts, &g);
    if (ts->drag_target == TIMELINE_HIT_POINTER) {
        float t = (float)timeline_geom_x_to_time(&g, x);
        // Emitting only on a change spares the owner repeated signals while the pointer stays on
        // one time.
        if (t != ts->pos_desired) {
            ts->pos_desired = t;
            emit_pos(ts, t);
        }
    } else {
        // The drag writes straight into the instance's zoom fields. A move that timeline_geom_drag
        // refuses is not carried over, since last_mouse_x advances regardless.
        timeline_geom_drag(&g, ts->drag_target, x - ts->last_mouse_x, &ts->wa_begin, &ts->wa_end);
    }
    ts->last_mouse_x = x;
    ts->last_mouse_y = y;
    gtk_widget_queue_draw(widget);
    // At most one timer runs, and it clears scroll_tick itself once the drag leaves the edge.
    if (dragged_past_edge(ts) && !ts->scroll_tick)
        ts->scroll_tick = gdk_threads_add_timeout(EDGE_SCROLL_MS, scroll_tick, ts);
    return TRUE;
}

static gboolean timeline_subclip_button_release(GtkWidget *widget, GdkEventButton *event)
{
    g_return_val_if_fail(IS_TIMELINE_SUBCLIP(widget), FALSE);
    g_return_val_if_fail(event != NULL, FALSE);

    TimelineSubclip *ts = TIMELINE_SUBCLIP(widget);
    // Only the left button ends a drag; a release with no drag in progress is ignored.
    if (event->button != 1 || !ts->drag_target)
        return FALSE;
    ts->drag_target = 0;
    stop_scroll_tick(ts);
    // The redraw puts the pointer marker back at pos.
    gtk_widget_queue_draw(widget);
    return TRUE;
}

/* ---- class ---- */

static void timeline_subclip_class_init(TimelineSubclipClass *klass)
{
    GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
    GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);

    object_class->destroy = timeline_subclip_destroy;
    widget_class->realize = timeline_subclip_realize;
    widget_class->size_request = timeline_subclip_size_request;
    widget_class->size_allocate = timeline_subclip_size_allocate;
    widget_class->button_press_event = timeline_subclip_button_press;
    widget_class->button_release_event = timeline_subclip_button_release;
    widget_class->motion_notify_event = timeline_subclip_motion;
    widget_class->expose_event = timeline_subclip_expose;

    // ACTION lets the signals be emitted from outside the widget; RUN_FIRST runs the class slots
    // at the offsets below before handlers connected normally.
    const GSignalFlags flags = (GSignalFlags)(G_SIGNAL_RUN_FIRST | G_SIGNAL_ACTION);
    GType type = G_TYPE_FROM_CLASS(klass);
    // The position signal carries seconds as a float; the two key signals carry a keyframe's data
    // pointer.
    timeline_subclip_signals[POS_MODIFIED] = g_signal_new(
        "timeline_subclip_signal_pos_modified", type, flags,
        G_STRUCT_OFFSET(TimelineSubclipClass, timeline_subclip_signal_pos_modified), NULL, NULL,
        g_cclosure_marshal_VOID__FLOAT, G_TYPE_NONE, 1, G_TYPE_FLOAT);
    timeline_subclip_signals[KEY_SELECTED1] = g_signal_new(
        "timeline_subclip_signal_key_selected1", type, flags,
        G_STRUCT_OFFSET(TimelineSubclipClass, timeline_subclip_signal_key_selected1), NULL, NULL,
        g_cclosure_marshal_VOID__POINTER, G_TYPE_NONE, 1, G_TYPE_POINTER);
    timeline_subclip_signals[KEY_SELECTED2] = g_signal_new(
        "timeline_subclip_signal_key_selected2", type, flags,
        G_STRUCT_OFFSET(TimelineSubclipClass, timeline_subclip_signal_key_selected2), NULL, NULL,
        g_cclosure_marshal_VOID__POINTER, G_TYPE_NONE, 1, G_TYPE_POINTER);
}

static void timeline_subclip_init(TimelineSubclip *ts)
{
    /* GObject hands the instance over zeroed: no keyframes, offset 0. */
}

/* ---- owner's interface ---- */

GtkWidget *timeline_subclip_new(gint want_width, gfloat length, gfloat pos, gfloat mark_in,
                                gfloat mark_out, gfloat wa_begin, gfloat wa_end, gint f_preview)
{
    // Values are stored as given. timeline_geom_init clamps them on use, so a NaN or an inverted
    // zoom is accepted here.
    TimelineSubclip *ts = TIMELINE_SUBCLIP(g_object_new(TIMELINE_SUBCLIP_TYPE, NULL));
    ts->want_width = want_width;
    ts->length = length;
    ts->pos = ts->pos_desired = pos;
    ts->mark_in = mark_in;
    ts->mark_out = mark_out;
    ts->wa_begin = wa_begin;
    ts->wa_end = wa_end;
    ts->f_preview = f_preview;
    return GTK_WIDGET(ts);
}

static void redraw(TimelineSubclip *ts)
{
    gtk_widget_queue_draw(GTK_WIDGET(ts));
}

void timeline_subclip_set_mark_in(TimelineSubclip *ts, gfloat mark_in)
{
    g_return_if_fail(ts != NULL);
    g_return_if_fail(IS_TIMELINE_SUBCLIP(ts));
    ts->mark_in = mark_in;
    redraw(ts);
}

void timeline_subclip_set_mark_out(TimelineSubclip *ts, gfloat mark_out)
{
    g_return_if_fail(ts != NULL);
    g_return_if_fail(IS_TIMELINE_SUBCLIP(ts));
    ts->mark_out = mark_out;
    redraw(ts);
}

void timeline_subclip_set_pos(TimelineSubclip *ts, gfloat pos)
{
    g_return_if_fail(ts != NULL);
    g_return_if_fail(IS_TIMELINE_SUBCLIP(ts));
    ts->pos = pos;
    redraw(ts);
}

void timeline_subclip_set_timecode_offset(TimelineSubclip *ts, gint offset)
{
    g_return_if_fail(ts != NULL);
    g_return_if_fail(IS_TIMELINE_SUBCLIP(ts));
    ts->timecode_offset = offset;
    redraw(ts);
}

template <typename T> static T *copy_array(const T *src, int cnt)
{
    // This copies element values only. For the data array these are pointers, so what they point
    // to stays with the owner.
    T *dst = g_new(T, cnt);
    memcpy(dst, src, sizeof(T) * cnt);
    return dst;
}

void timeline_subclip_set_layout(TimelineSubclip *ts, gint f_pos, gfloat pos, gint f_marks,
                                 gfloat mark_in, gfloat mark_out, gint f_keyframes,
                                 gfloat *keyframes_pos, gint *keyframes_flag,
                                 void **keyframes_data)
{
    g_return_if_fail(ts != NULL);
    g_return_if_fail(IS_TIMELINE_SUBCLIP(ts));

    // A parameter whose flag is zero keeps its old value.
    if (f_pos)
        ts->pos = pos;
    // Without marks, the widget enters preview mode, which hides the marks but keeps their values.
    if (f_marks) {
        ts->mark_in = mark_in;
        ts->mark_out = mark_out;
        ts->f_preview = 0;
    } else {
        ts->f_preview = 1;
    }

    // The keyframe count also works as a flag. Below 0 it keeps the current keyframes, 0 clears
    // them, and above 0 replaces them with copies of the owner's arrays, which the owner may free
    // afterwards.
    if (f_keyframes > 0 && (!keyframes_pos || !keyframes_flag || !keyframes_data)) {
        g_warning("timeline_subclip_set_layout: %d keyframes without their arrays; "
                  "the old ones are kept",
                  f_keyframes);
    } else if (f_keyframes >= 0) {
        // The old arrays are freed before the copies are made, so repeated calls leak nothing.
        free_keyframes(ts);
        if (f_keyframes > 0) {
            ts->keyframes.pos = copy_array(keyframes_pos, f_keyframes);
            ts->keyframes.flag = copy_array(keyframes_flag, f_keyframes);
            ts->keyframes.data = copy_array(keyframes_data, f_keyframes);
            ts->keyframes.cnt = f_keyframes;
        }
    }
    redraw(ts);
}
