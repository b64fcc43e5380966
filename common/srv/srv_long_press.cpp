#include "common/srv/srv_long_press.h"

#include "common/srv/srv_busy.h"
#include "common/ui_gtk_thread.h"


namespace {

/* One press at a time: the progress window holds the grab. */
ui_busy_t press_run = {};

/* How often the progress window's bar is brought up to date. */
constexpr int tick_ms = 100;

struct run_state {
    srv_long_press_t *press;
    const std::function<void(srv_long_press_t *)> *work;
    GtkWidget *window = nullptr;
    GtkWidget *bar = nullptr;
    gint64 started = 0;
};

/* GDK lock held (gdk_threads_add_timeout). */
gboolean tick(gpointer data)
{
    run_state *s = static_cast<run_state *>(data);
    int total = s->press->total.load(), done = s->press->done.load();
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(s->bar),
                                  total > 0 ? (double)done / total : 0.0);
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
    GtkWidget *label = gtk_label_new("");
    gtk_widget_set_name(label, SRV_LONG_PRESS_LABEL_NAME);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    s->bar = gtk_progress_bar_new();
    gtk_widget_set_size_request(s->bar, 260, -1);
    gtk_box_pack_start(GTK_BOX(box), s->bar, FALSE, FALSE, 0);
    press_run.label = label;
}

/* The run's one step, on its worker: the press's whole series of calls. */
int whole_press(void *data)
{
    run_state *s = static_cast<run_state *>(data);
    (*s->work)(s->press);
    return 0;
}

} // namespace

void srv_long_press_step(srv_long_press_t *press, int done)
{
    int total = press->total.load();
    press->done = done < 0 ? 0 : done > total ? total : done;
    if (ui_busy_active(&press_run)) {
        press_run.total = total;
        ui_busy_progress(&press_run, press->done.load());
    }
}

void srv_long_press_run(GtkWidget *parent, const char *title, int total,
                        const std::function<void(srv_long_press_t *)> &work)
{
    srv_long_press_t press;
    press.total = total < 0 ? 0 : total;
    if (!ui_gtk_thread_is_current() || ui_busy_active(&press_run)) {
        work(&press);
        return;
    }
    run_state s;
    s.press = &press;
    s.work = &work;
    s.started = g_get_monotonic_time();
    build(&s, parent, title);
    ui_busy_scope run(&press_run, title, press.total.load());
    if (!run.begun()) {
        press_run.label = NULL;
        gtk_widget_destroy(s.window);
        work(&press);
        return;
    }
    /* The grab goes to the window before it shows: a press or key meant
     * for the program's other windows reaches nothing from the start. */
    gtk_grab_add(s.window);
    guint source = gdk_threads_add_timeout(tick_ms, tick, &s);
    /* As the window's thread: a server marked silent is not waited for,
     * and the press's last call tells the window's thread its outcome. */
    srv_busy_call(&press_run, whole_press, &s);
    g_source_remove(source);
    gtk_grab_remove(s.window);
    press_run.label = NULL;
    gtk_widget_destroy(s.window);
}
