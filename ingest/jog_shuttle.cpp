/*
 * Draws a picture rotated by rot_ratio turns and changes that angle from mouse input: a left drag
 * adds the pointer's angular change, the wheel adds fixed notches, each change redrawing and
 * emitting the position signal. While the right button is held each change also goes through
 * shuttle_step, which holds the deflection at its limit; a timeout made with the object and
 * removed in destroy walks the deflection back to zero after release, moving rot_ratio along.
 */
#include "ingest/jog_shuttle.h"

#include <math.h>

G_DEFINE_TYPE(JogShuttle, jog_shuttle, GTK_TYPE_WIDGET)

namespace {

const double PI = 3.1415926;

guint signals[JOG_SHUTTLE_LAST_SIGNAL];

// Same order as the signal enum and the class_init slots: entry i names signals[i].
const char *const signal_names[JOG_SHUTTLE_LAST_SIGNAL] = {
    "jog_shuttle_signal_rot_modified",
    "jog_shuttle_signal_shuttle_on",
    "jog_shuttle_signal_shuttle_off",
};

/* Every override checks what GTK hands it: a wrong call warns, no crash. */
JogShuttle *checked(GtkWidget *widget, const void *event, const char *func)
{
    if (!widget || !IS_JOG_SHUTTLE(widget) || !event) {
        g_warning("%s: not a JogShuttle event", func);
        return NULL;
    }
    return JOG_SHUTTLE(widget);
}

void emit(JogShuttle *js, int signal)
{
    g_signal_emit(js, signals[signal], 0);
}

/* The pointer's angle about the picture's centre. */
double pointer_angle(const JogShuttle *js, double x, double y)
{
    // Measured from the centre of the picture's size, matching expose, which paints the picture at
    // the window's origin.
    return jog_shuttle_polar_ph(x - js->pw / 2, y - js->ph / 2);
}

/* Takes a deflection step unless it would pass the limit, where the
 * deflection is held. True when the step was taken. */
bool shuttle_step(JogShuttle *js, double step)
{
    // Example: deflection 0.24 plus a step of 0.03 gives 0.27, past 0.25, so the deflection
    // becomes 0.25 and false tells the caller to drop the turn as well.
    double next = js->shuttle_ratio + step;
    if (next > JOG_SHUTTLE_LIMIT || next < -JOG_SHUTTLE_LIMIT) {
        js->shuttle_ratio = next > 0 ? JOG_SHUTTLE_LIMIT : -JOG_SHUTTLE_LIMIT;
        return false;
    }
    js->shuttle_ratio = next;
    return true;
}

// Always returns TRUE so GLib keeps it for the widget's life; it idles while held or centred. Each
// tick moves rot_ratio by the signed amount taken off the deflection: from 0.05, steps of 0.02,
// 0.02 and the remaining 0.01 reach zero in three ticks, each emitting shuttle-off.
gboolean spring_back(gpointer data)
{
    JogShuttle *js = JOG_SHUTTLE(data);
    if (js->f_shuttle || js->shuttle_ratio == 0)
        return TRUE;
    double left = fabs(js->shuttle_ratio);
    /* The last step takes what remains, rounding included. */
    double step = left <= JOG_SHUTTLE_SPRING_STEP + 1e-9 ? left : JOG_SHUTTLE_SPRING_STEP;
    if (js->shuttle_ratio < 0)
        step = -step;
    js->rot_ratio += step;
    // The exact comparison holds on the last step because step was set to left itself; assigning 0
    // leaves no rounding remainder.
    js->shuttle_ratio = left == fabs(step) ? 0 : js->shuttle_ratio - step;
    gtk_widget_queue_draw(GTK_WIDGET(js));
    emit(js, JOG_SHUTTLE_SIGNAL_SHUTTLE_OFF);
    return TRUE;
}

void jog_shuttle_destroy(GtkObject *object)
{
    if (!object || !IS_JOG_SHUTTLE(object)) {
        g_warning("%s: not a JogShuttle", __func__);
        return;
    }
    JogShuttle *js = JOG_SHUTTLE(object);
    // Removing the timeout first keeps spring_back from running on a destroyed object; zeroing the
    // fields lets a repeated destroy skip them.
    if (js->timer) {
        g_source_remove(js->timer);
        js->timer = 0;
    }
    if (js->img) {
        g_object_unref(js->img);
        js->img = NULL;
    }
    GTK_OBJECT_CLASS(jog_shuttle_parent_class)->destroy(object);
}

void jog_shuttle_realize(GtkWidget *widget)
{
    if (!widget || !IS_JOG_SHUTTLE(widget)) {
        g_warning("%s: not a JogShuttle", __func__);
        return;
    }
    gtk_widget_set_realized(widget, TRUE);
    GdkWindowAttr attr = {};
    attr.window_type = GDK_WINDOW_CHILD;
    attr.x = widget->allocation.x;
    attr.y = widget->allocation.y;
    attr.width = widget->allocation.width;
    attr.height = widget->allocation.height;
    attr.wclass = GDK_INPUT_OUTPUT;
    attr.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK | GDK_BUTTON_PRESS_MASK |
                      GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                      GDK_POINTER_MOTION_HINT_MASK;
    attr.visual = gtk_widget_get_visual(widget);
    attr.colormap = gtk_widget_get_colormap(widget);
    widget->window = gdk_window_new(gtk_widget_get_parent_window(widget), &attr,
                                    GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL | GDK_WA_COLORMAP);
    gdk_window_set_user_data(widget->window, widget);
    widget->style = gtk_style_attach(widget->style, widget->window);
    gtk_style_set_background(widget->style, widget->window, GTK_STATE_NORMAL);
}

void jog_shuttle_size_request(GtkWidget *widget, GtkRequisition *req)
{
    JogShuttle *js = checked(widget, req, __func__);
    if (!js)
        return;
    // With no picture, pw and ph keep GObject's zero fill, so an empty knob requests 0x0.
    req->width = (int)js->pw;
    req->height = (int)js->ph;
}

void jog_shuttle_size_allocate(GtkWidget *widget, GtkAllocation *alloc)
{
    if (!checked(widget, alloc, __func__))
        return;
    widget->allocation = *alloc;
    if (gtk_widget_get_realized(widget))
        gdk_window_move_resize(widget->window, alloc->x, alloc->y, alloc->width, alloc->height);
}

gboolean jog_shuttle_button_press(GtkWidget *widget, GdkEventButton *event)
{
    JogShuttle *js = checked(widget, event, __func__);
    if (!js)
        return FALSE;
    if (event->button == 3) {
        // Each right press starts from zero deflection, dropping what the spring had not yet
        // returned; rot_ratio keeps its value.
        js->f_shuttle = 1;
        js->shuttle_ratio = 0;
        emit(js, JOG_SHUTTLE_SIGNAL_SHUTTLE_ON);
        return TRUE;
    }
    if (event->button == 1 && !js->f_drag) {
        double x = event->x - js->pw / 2, y = event->y - js->ph / 2;
        // Only presses inside the circle of radius ph/2 start a drag: on a 100x100 picture, (95,
        // 95) is about 63.6 from the centre and is passed on.
        if (sqrt(x * x + y * y) > js->ph / 2)
            return FALSE;
        js->f_drag = 1;
        js->mx = event->x;
        js->my = event->y;
        return TRUE;
    }
    return FALSE;
}

gboolean jog_shuttle_button_release(GtkWidget *widget, GdkEventButton *event)
{
    JogShuttle *js = checked(widget, event, __func__);
    if (!js)
        return FALSE;
    if (event->button == 3) {
        js->f_shuttle = 0;
        emit(js, JOG_SHUTTLE_SIGNAL_SHUTTLE_OFF);
        return TRUE;
    }
    if (event->button == 1 && js->f_drag) {
        js->f_drag = 0;
        return TRUE;
    }
    return FALSE;
}

gboolean jog_shuttle_scroll(GtkWidget *widget, GdkEventScroll *event)
{
    JogShuttle *js = checked(widget, event, __func__);
    if (!js || js->f_drag)
        return FALSE;
    // Horizontal scrolls give 0: nothing turns, is drawn or emitted, yet the event is consumed.
    double a = event->direction == GDK_SCROLL_UP     ? JOG_SHUTTLE_WHEEL_STEP
               : event->direction == GDK_SCROLL_DOWN ? -JOG_SHUTTLE_WHEEL_STEP
                                                     : 0;
    /* The wheel deflects the shuttle against the knob's turn. */
    if (js->f_shuttle && !shuttle_step(js, -a))
        return TRUE;
    js->rot_ratio += a;
    if (a != 0) {
        gtk_widget_queue_draw(widget);
        emit(js, JOG_SHUTTLE_SIGNAL_POS_MODIFIED);
    }
    return TRUE;
}

gboolean jog_shuttle_motion_notify(GtkWidget *widget, GdkEventMotion *event)
{
    JogShuttle *js = checked(widget, event, __func__);
    if (!js)
        return FALSE;
    /* With hints X sends one motion until asked for the next. */
    if (event->is_hint)
        gdk_event_request_motions(event);
    if (!js->f_drag)
        return FALSE;
    // Wrapped into -PI..PI so crossing the 0/2PI seam counts as a small step: from 6.2 to 0.1
    // radians gives -6.1, wrapped to about 0.18, which is 0.029 turns after the division.
    double d = pointer_angle(js, event->x, event->y) - pointer_angle(js, js->mx, js->my);
    while (d > PI)
        d -= 2 * PI;
    while (d < -PI)
        d += 2 * PI;
    d /= 2 * PI;
    if (js->f_shuttle && !shuttle_step(js, d))
        d = 0;
    js->rot_ratio += d;
    gtk_widget_queue_draw(widget);
    emit(js, JOG_SHUTTLE_SIGNAL_POS_MODIFIED);
    js->mx = event->x;
    js->my = event->y;
    return TRUE;
}

gboolean jog_shuttle_expose(GtkWidget *widget, GdkEventExpose *event)
{
    JogShuttle *js = checked(widget, event, __func__);
    // A positive count means more exposes of the batch follow; painting on the last draws the
    // picture once.
    if (!js || event->count > 0)
        return FALSE;
    gdk_window_clear(widget->window);
    if (!js->img)
        return FALSE;
    cairo_t *cr = gdk_cairo_create(widget->window);
    // Turning about the centre: whole turns of rot_ratio look the same, and since cairo and
    // polar_ph both measure with y downward, a clockwise drag turns the picture clockwise.
    cairo_translate(cr, js->pw / 2, js->ph / 2);
    cairo_rotate(cr, 2 * PI * js->rot_ratio);
    cairo_translate(cr, -js->pw / 2, -js->ph / 2);
    gdk_cairo_set_source_pixbuf(cr, js->img, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return FALSE;
}

} // namespace

static void jog_shuttle_class_init(JogShuttleClass *klass)
{
    GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
    GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
    object_class->destroy = jog_shuttle_destroy;
    widget_class->realize = jog_shuttle_realize;
    widget_class->size_request = jog_shuttle_size_request;
    widget_class->size_allocate = jog_shuttle_size_allocate;
    widget_class->button_press_event = jog_shuttle_button_press;
    widget_class->button_release_event = jog_shuttle_button_release;
    widget_class->scroll_event = jog_shuttle_scroll;
    widget_class->motion_notify_event = jog_shuttle_motion_notify;
    widget_class->expose_event = jog_shuttle_expose;

    const glong slots[JOG_SHUTTLE_LAST_SIGNAL] = {
        G_STRUCT_OFFSET(JogShuttleClass, jog_shuttle_signal_rot_modified),
        G_STRUCT_OFFSET(JogShuttleClass, jog_shuttle_signal_shuttle_on),
        G_STRUCT_OFFSET(JogShuttleClass, jog_shuttle_signal_shuttle_off),
    };
    for (int i = 0; i < JOG_SHUTTLE_LAST_SIGNAL; i++)
        signals[i] = g_signal_new(
            signal_names[i], G_TYPE_FROM_CLASS(klass),
            (GSignalFlags)(G_SIGNAL_RUN_FIRST | G_SIGNAL_DETAILED | G_SIGNAL_ACTION), slots[i],
            NULL, NULL, g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
}

static void jog_shuttle_init(JogShuttle *js)
{
    js->timer = gdk_threads_add_timeout(JOG_SHUTTLE_SPRING_MS, spring_back, js);
}

GtkWidget *jog_shuttle_new(const guint8 *data)
{
    JogShuttle *js = JOG_SHUTTLE(g_object_new(JOG_SHUTTLE_TYPE, NULL));
    if (data)
        js->img = gdk_pixbuf_new_from_inline(-1, data, FALSE, NULL);
    if (js->img) {
        js->pw = gdk_pixbuf_get_width(js->img);
        js->ph = gdk_pixbuf_get_height(js->img);
    }
    return GTK_WIDGET(js);
}

// By sign: (1, -1) gives atan(-1) + 2 PI = 7 PI/4, (-1, 1) gives atan(-1) + PI = 3 PI/4, and the
// origin gives 0.
double jog_shuttle_polar_ph(double x, double y)
{
    if (x > 0)
        return y >= 0 ? atan(y / x) : atan(y / x) + 2 * PI;
    if (x < 0)
        return atan(y / x) + PI;
    return y > 0 ? PI / 2 : y < 0 ? 3 * PI / 2 : 0;
}
