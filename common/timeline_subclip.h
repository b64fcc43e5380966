#ifndef VELTROX_TIMELINE_SUBCLIP_H
#define VELTROX_TIMELINE_SUBCLIP_H

/* TimelineSubclip: a time ruler for one clip with the current position, an
 * optional marked range, keyframe markers and a zoom bar. It reports clicks
 * and drags through its signals and never moves the position itself:
 *   "timeline_subclip_signal_pos_modified" (gfloat seconds)
 *   "timeline_subclip_signal_key_selected1" (gpointer keyframe data), right press
 *   "timeline_subclip_signal_key_selected2" (gpointer keyframe data), right double click */

#include <gtk/gtk.h>

#define TIMELINE_SUBCLIP_TYPE (timeline_subclip_get_type())
#define TIMELINE_SUBCLIP(obj) \
    (G_TYPE_CHECK_INSTANCE_CAST((obj), TIMELINE_SUBCLIP_TYPE, TimelineSubclip))
#define TIMELINE_SUBCLIP_CLASS(klass) \
    (G_TYPE_CHECK_CLASS_CAST((klass), TIMELINE_SUBCLIP_TYPE, TimelineSubclipClass))
#define IS_TIMELINE_SUBCLIP(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), TIMELINE_SUBCLIP_TYPE))

typedef struct _TimelineSubclip TimelineSubclip;
typedef struct _TimelineSubclipClass TimelineSubclipClass;

struct _TimelineSubclip {
    GtkWidget widget;
    float length;        /* clip length in seconds */
    float pos;           /* current position, set by the owner */
    float pos_desired;   /* position chosen while the pointer is dragged */
    float mark_in, mark_out;
    int want_width;
    float wa_begin, wa_end; /* shown part in percent of length */
    int drag_target;     /* 0 none, else a grab of timeline_geom.h */
    int last_mouse_x, last_mouse_y;
    int f_preview;       /* non-zero: no marks and no range drawn */
    struct {
        int cnt;
        float *pos;
        int *flag;
        void **data;
    } keyframes;         /* owned copies */
    int timecode_offset; /* frames added to every ruler label */
    guint scroll_tick;   /* keeps the shown part scrolling while a drag waits past an edge */
};

struct _TimelineSubclipClass {
    GtkWidgetClass parent_class;
    void (*timeline_subclip_signal_pos_modified)(TimelineSubclip *ts);
    void (*timeline_subclip_signal_key_selected1)(TimelineSubclip *ts);
    void (*timeline_subclip_signal_key_selected2)(TimelineSubclip *ts);
};

GType timeline_subclip_get_type(void);

GtkWidget *timeline_subclip_new(gint want_width, gfloat length, gfloat pos, gfloat mark_in,
                                gfloat mark_out, gfloat wa_begin, gfloat wa_end, gint f_preview);

void timeline_subclip_set_mark_in(TimelineSubclip *ts, gfloat mark_in);
void timeline_subclip_set_mark_out(TimelineSubclip *ts, gfloat mark_out);
void timeline_subclip_set_pos(TimelineSubclip *ts, gfloat pos);
void timeline_subclip_set_timecode_offset(TimelineSubclip *ts, gint offset);

/* f_pos: set pos. f_marks: set both marks and show them, else preview mode.
 * f_keyframes 0 or more: replace the keyframes by copies of that many
 * entries of the three arrays (a count above 0 with a NULL array warns and
 * keeps the old ones); negative: keep them. */
void timeline_subclip_set_layout(TimelineSubclip *ts, gint f_pos, gfloat pos, gint f_marks,
                                 gfloat mark_in, gfloat mark_out, gint f_keyframes,
                                 gfloat *keyframes_pos, gint *keyframes_flag,
                                 void **keyframes_data);

#endif
