#include "tests/support/long_press_watch.h"

#include "common/srv/srv_long_press.h"
#include "tests/support/gui_harness.h"
#include "tests/support/test_time.h"

#include <algorithm>
#include <chrono>

GtkWidget *long_press_window(void)
{
    GtkWidget *found = NULL;
    GList *all = gtk_window_list_toplevels();
    for (GList *l = all; l && !found; l = l->next) {
        GtkWidget *w = GTK_WIDGET(l->data);
        const char *name = gtk_widget_get_name(w);
        if (name && std::string(name) == SRV_LONG_PRESS_WINDOW_NAME && gtk_widget_get_visible(w))
            found = w;
    }
    g_list_free(all);
    return found;
}

long_press_watch::long_press_watch(sim::server &sim, const std::string &method,
                                   std::function<void()> meanwhile)
    : sim_(sim), method_(method), meanwhile_(std::move(meanwhile))
{
    sim_.hold(method_);
    source_ = gdk_threads_add_timeout(10, tick, this);
    /* A press that blocks the window's thread would wait for ever: its call
     * is let go well before the client's call time-out, so such a press
     * ends as it would on a slow server, and the test fails on what it
     * checks rather than on what a silent server leads to. */
    const int release_ms = std::min(test_ms(1500), 8000);
    releaser_ = std::thread([this, release_ms] {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(release_ms);
        while (!done_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sim_.release(method_);
    });
}

long_press_watch::~long_press_watch()
{
    done_ = true;
    releaser_.join();
    if (source_)
        g_source_remove(source_);
}

gboolean long_press_watch::tick(gpointer self)
{
    long_press_watch *w = static_cast<long_press_watch *>(self);
    GtkWidget *window = long_press_window();
    if (!window || w->sim_.held(w->method_) == 0)
        return TRUE;
    w->seen_ = true;
    GtkWidget *label = gui_find_named(window, SRV_LONG_PRESS_LABEL_NAME);
    w->text_ = label ? gtk_label_get_text(GTK_LABEL(label)) : "";
    w->title_ = gtk_window_get_title(GTK_WINDOW(window));
    if (w->meanwhile_)
        w->meanwhile_();
    w->sim_.release(w->method_);
    w->done_ = true;
    w->source_ = 0;
    return FALSE;
}
