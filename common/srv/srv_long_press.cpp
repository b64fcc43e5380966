#include "common/srv/srv_long_press.h"

#include "client/veltrox_mark.h"
#include "common/ui_gtk_thread.h"

#include <libintl.h>
#include <stdio.h>

#include <thread>

namespace {

std::atomic<int> running{0};

/* How often the progress window's figures are brought up to date. */
constexpr int tick_ms = 100;

struct run_state {
    srv_long_press_t *press;
    GtkWidget *window = nullptr;
    GtkWidget *label = nullptr;
    GtkWidget *bar = nullptr;
    gint64 started = 0;
    std::atomic<bool> finished{false};
    int shown_done = -1, shown_total = -1;
};

void show_figures(run_state *s)
{
    int total = s->press->total.load(), done = s->press->done.load();
    if (done == s->shown_done && total == s->shown_total)
        return;
    s->shown_done = done;
    s->shown_total = total;
    char text[64];
    srv_long_press_text(done, total, text, sizeof(text));
    gtk_label_set_text(GTK_LABEL(s->label), text);
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(s->bar),
                                  total > 0 ? (double)done / total : 0.0);
}

/* GDK lock held (gdk_threads_add_timeout). */
gboolean tick(gpointer data)
{
    run_state *s = static_cast<run_state *>(data);
    if (s->finished)
        return TRUE;
    show_figures(s);
    if (!gtk_widget_get_visible(s->window) &&
        g_get_monotonic_time() - s->started >= (gint64)SRV_LONG_PRESS_SHOW_MS * 1000)
        gtk_widget_show_all(s->window);
    return TRUE;
}

/* The press cannot be cut short: its calls are on their way. */
gboolean keep_open(GtkWidget *, GdkEvent *, gpointer)
{
    return TRUE;
}

void build(run_state *s, GtkWidget *parent, const char *title)
{
    s->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(s->window, SRV_LONG_PRESS_WINDOW_NAME);
    gtk_window_set_title(GTK_WINDOW(s->window), title);
    gtk_window_set_resizable(GTK_WINDOW(s->window), FALSE);
    gtk_window_set_deletable(GTK_WINDOW(s->window), FALSE);
    gtk_container_set_border_width(GTK_CONTAINER(s->window), 12);
    GtkWidget *top = parent ? gtk_widget_get_toplevel(parent) : NULL;
    if (top && GTK_IS_WINDOW(top)) {
        gtk_window_set_transient_for(GTK_WINDOW(s->window), GTK_WINDOW(top));
        gtk_window_set_position(GTK_WINDOW(s->window), GTK_WIN_POS_CENTER_ON_PARENT);
    }
    g_signal_connect(s->window, "delete-event", G_CALLBACK(keep_open), NULL);
    GtkWidget *box = gtk_vbox_new(FALSE, 6);
    gtk_container_add(GTK_CONTAINER(s->window), box);
    gtk_box_pack_start(GTK_BOX(box), gtk_label_new(title), FALSE, FALSE, 0);
    s->label = gtk_label_new("");
    gtk_widget_set_name(s->label, SRV_LONG_PRESS_LABEL_NAME);
    gtk_box_pack_start(GTK_BOX(box), s->label, FALSE, FALSE, 0);
    s->bar = gtk_progress_bar_new();
    gtk_widget_set_size_request(s->bar, 260, -1);
    gtk_box_pack_start(GTK_BOX(box), s->bar, FALSE, FALSE, 0);
    show_figures(s);
}

} // namespace

void srv_long_press_text(int done, int total, char *buf, size_t size)
{
    snprintf(buf, size, gettext("%d of %d"), done, total);
}

void srv_long_press_step(srv_long_press_t *press, int done)
{
    int total = press->total.load();
    press->done = done < 0 ? 0 : done > total ? total : done;
}

int srv_long_press_busy(void)
{
    return running.load() > 0;
}

void srv_long_press_run(GtkWidget *parent, const char *title, int total,
                        const std::function<void(srv_long_press_t *)> &work)
{
    srv_long_press_t press;
    press.total = total < 0 ? 0 : total;
    if (!ui_gtk_thread_is_current()) {
        work(&press);
        return;
    }
    running++;
    run_state s;
    s.press = &press;
    s.started = g_get_monotonic_time();
    build(&s, parent, title);
    /* The grab goes to the window before it shows: a press or key meant
     * for the program's other windows reaches nothing from the start. */
    gtk_grab_add(s.window);
    guint source = gdk_threads_add_timeout(tick_ms, tick, &s);

    std::thread worker([&] {
        veltrox_thread_never_waits();
        work(&press);
        s.finished = true;
        g_main_context_wakeup(NULL);
    });
    /* As gtk_dialog_run: the main loop runs without the GDK lock, and
     * whatever it dispatches takes it. */
    gdk_threads_leave();
    while (!s.finished)
        g_main_context_iteration(NULL, TRUE);
    gdk_threads_enter();
    worker.join();

    g_source_remove(source);
    gtk_grab_remove(s.window);
    gtk_widget_destroy(s.window);
    running--;
}
