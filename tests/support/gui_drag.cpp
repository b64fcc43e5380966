#include "tests/support/gui_drag.h"

#include "tests/support/gui_harness.h"

#include <gtest/gtest.h>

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

} // namespace

bool gui_drag(GtkWidget *source, int x, int y, GtkWidget *dest, int dx, int dy, int timeout_ms)
{
    target from, to;
    if (!locate(source, x, y, &from) || !locate(dest, dx, dy, &to)) {
        ADD_FAILURE() << "gui_drag: a widget is not shown";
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
    if (ok) {
        /* Over the destination until it has answered the drag's position. */
        for (int k = 0; k < 5; k++) {
            send(GDK_MOTION_NOTIFY, to, 0, k % 2);
            gui_pump(40);
        }
        send(GDK_BUTTON_RELEASE, to);
        ok = gui_pump_until([&] { return seen.ended; }, timeout_ms);
        gui_drain();
    } else {
        send(GDK_BUTTON_RELEASE, from);
        gui_drain();
    }
    g_signal_handler_disconnect(source, begin_id);
    g_signal_handler_disconnect(source, end_id);
    return ok;
}
