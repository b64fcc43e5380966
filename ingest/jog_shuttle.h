#ifndef INGEST_JOG_SHUTTLE_H
#define INGEST_JOG_SHUTTLE_H

/* A jog/shuttle knob: a picture turned by a continuous angle. Dragging it
 * with the left button, or the wheel, turns it (jog); holding the right
 * button deflects it from a centre by up to a quarter turn either way
 * (shuttle), and it springs back when the button is released. It knows
 * nothing of decks: it reports through three signals without arguments,
 * and the reader looks at rot_ratio, f_shuttle and shuttle_ratio. */

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define JOG_SHUTTLE_TYPE (jog_shuttle_get_type())
#define JOG_SHUTTLE(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), JOG_SHUTTLE_TYPE, JogShuttle))
#define JOG_SHUTTLE_CLASS(klass) \
    (G_TYPE_CHECK_CLASS_CAST((klass), JOG_SHUTTLE_TYPE, JogShuttleClass))
#define IS_JOG_SHUTTLE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), JOG_SHUTTLE_TYPE))

/* The deflection's limit either way, in turns. */
#define JOG_SHUTTLE_LIMIT 0.25
/* A wheel notch, in turns. */
#define JOG_SHUTTLE_WHEEL_STEP (1.0 / 32)
/* The spring-back: this many turns every period. */
#define JOG_SHUTTLE_SPRING_STEP 0.02
#define JOG_SHUTTLE_SPRING_MS 40

enum {
    JOG_SHUTTLE_SIGNAL_POS_MODIFIED = 0,
    JOG_SHUTTLE_SIGNAL_SHUTTLE_ON,
    JOG_SHUTTLE_SIGNAL_SHUTTLE_OFF,
    JOG_SHUTTLE_LAST_SIGNAL,
};

typedef struct _JogShuttle {
    GtkWidget widget;
    GdkPixbuf *img;
    double rot_ratio; /* the knob's angle in turns, unbounded */
    int f_drag;       /* a left-button drag runs */
    double mx, my;    /* pointer at the last drag event */
    double pw, ph;    /* the picture's size: the requested size */
    int f_shuttle;    /* the right button is held */
    double shuttle_ratio; /* deflection in turns, within +/- JOG_SHUTTLE_LIMIT */
    guint timer;          /* the spring-back */
} JogShuttle;

typedef struct _JogShuttleClass {
    GtkWidgetClass parent_class;
    void (*jog_shuttle_signal_rot_modified)(JogShuttle *js);
    void (*jog_shuttle_signal_shuttle_on)(JogShuttle *js);
    void (*jog_shuttle_signal_shuttle_off)(JogShuttle *js);
} JogShuttleClass;

GType jog_shuttle_get_type(void);

/* A knob showing the inline picture data; NULL data gives an empty one. */
GtkWidget *jog_shuttle_new(const guint8 *data);

/* The angle of the point (x, y) about the origin, 0 to 2 pi. */
double jog_shuttle_polar_ph(double x, double y);

G_END_DECLS

#endif
