#include "tests/support/gui_drag.h"

#include "tests/support/gui_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct drag_seen {
    bool begun = false;
    bool ended = false;
};

void on_begin(GtkWidget *, GdkDragContext *, gpointer data)
{
    static_cast<drag_seen *>(data)->begun = true;
}

void on_end(GtkWidget *, GdkDragContext *, gpointer data)
{
    static_cast<drag_seen *>(data)->ended = true;
}

/* A point of w as the window X delivers it to, with its position there. */
struct target {
    GdkWindow *win = NULL;
    int x = 0, y = 0;
};

bool locate(GtkWidget *w, int x, int y, target *t)
{
    GtkWidget *top = gtk_widget_get_toplevel(w);
    if (!gtk_widget_is_toplevel(top) || (!gtk_widget_get_mapped(top) && !gui_show_window(top)))
        return false;
    if (!gtk_widget_translate_coordinates(w, top, x, y, &t->x, &t->y))
        return false;
    t->win = gui_window_at(gtk_widget_get_window(top), &t->x, &t->y);
    return t->win != NULL;
}

void send(GdkEventType type, const target &t, int dx = 0, int dy = 0)
{
    gui_put_pointer_event(type, t.win, t.x + dx, t.y + dy, 1);
}

/* Presses on source, moves past the threshold, then rests over each stop
 * in turn (found when it is reached) until its condition holds, and
 * releases over the last. */
struct stop {
    GtkWidget *w;
    int x, y;
    std::function<bool()> arrived; /* empty: the destination's answer */
};

bool drag_along(GtkWidget *source, int x, int y, const std::vector<stop> &stops, int timeout_ms)
{
    target from;
    if (!locate(source, x, y, &from)) {
        ADD_FAILURE() << "gui_drag: the source is not shown";
        return false;
    }
    drag_seen seen;
    gulong begin_id = g_signal_connect(source, "drag-begin", G_CALLBACK(on_begin), &seen);
    gulong end_id = g_signal_connect(source, "drag-end", G_CALLBACK(on_end), &seen);

    send(GDK_BUTTON_PRESS, from);
    gui_drain();
    /* Past the threshold in small steps, as a hand moves. */
    for (int step = 1; step <= 5 && !seen.begun; step++) {
        send(GDK_MOTION_NOTIFY, from, 0, 4 * step);
        gui_drain();
    }
    bool ok = seen.begun;
    target to = from;
    for (size_t i = 0; ok && i < stops.size(); i++) {
        const stop &s = stops[i];
        if (!locate(s.w, s.x, s.y, &to)) {
            ADD_FAILURE() << "gui_drag: a widget on the way is not shown";
            ok = false;
            break;
        }
        if (s.arrived) {
            /* A rest: the pointer stays, stirring, until the widget acts. */
            int k = 0;
            gint64 next = 0;
            ok = gui_pump_until([&] {
                if (g_get_monotonic_time() >= next) {
                    send(GDK_MOTION_NOTIFY, to, 0, k++ % 2);
                    next = g_get_monotonic_time() + 40000;
                }
                return s.arrived();
            }, timeout_ms);
            if (!ok)
                ADD_FAILURE() << "gui_drag: nothing came of resting on the way";
        } else {
            /* Over the destination until it has answered the drag's position. */
            for (int k = 0; k < 5; k++) {
                send(GDK_MOTION_NOTIFY, to, 0, k % 2);
                gui_pump(40);
            }
        }
    }
    if (ok) {
        send(GDK_BUTTON_RELEASE, to);
        ok = gui_pump_until([&] { return seen.ended; }, timeout_ms);
        gui_drain();
    } else {
        send(GDK_BUTTON_RELEASE, to);
        gui_pump_until([&] { return !seen.begun || seen.ended; }, timeout_ms);
    }
    g_signal_handler_disconnect(source, begin_id);
    g_signal_handler_disconnect(source, end_id);
    return ok;
}

} // namespace

bool gui_drag(GtkWidget *source, int x, int y, GtkWidget *dest, int dx, int dy, int timeout_ms)
{
    return drag_along(source, x, y, {{dest, dx, dy, {}}}, timeout_ms);
}

bool gui_drag_via(GtkWidget *source, int x, int y, GtkWidget *via, int vx, int vy,
                  std::function<bool()> arrived, GtkWidget *dest, int dx, int dy, int timeout_ms)
{
    return drag_along(source, x, y, {{via, vx, vy, std::move(arrived)}, {dest, dx, dy, {}}},
                      timeout_ms);
}
