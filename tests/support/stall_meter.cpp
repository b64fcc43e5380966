/*
 * Measures main-loop stalls with a 10 ms GLib timeout whose callback keeps the longest gap between
 * ticks. It also finds message boxes among the toplevel windows by their title. longest_ms pumps
 * the loop itself until three more ticks have fired, and drops the GDK lock around each iteration.
 */
#include "tests/support/stall_meter.h"

#include <gtk/gtk.h>

#include "tests/support/gui_harness.h"

stall_meter::stall_meter()
{
    last_ = std::chrono::steady_clock::now();
    // The timeout holds this pointer, and the destructor removes the source so no tick runs on a
    // destroyed meter.
    source_ = g_timeout_add(10, tick, this);
}

stall_meter::~stall_meter()
{
    g_source_remove(source_);
}

gboolean stall_meter::tick(gpointer data)
{
    stall_meter *m = static_cast<stall_meter *>(data);
    auto now = std::chrono::steady_clock::now();
    // The gap since the last tick or reset: a handler that blocks for 200 ms makes the next tick
    // see about 200 ms, while an idle loop sees about 10.
    long gap = (long)std::chrono::duration_cast<std::chrono::milliseconds>(now - m->last_).count();
    if (gap > m->longest_)
        m->longest_ = gap;
    m->last_ = now;
    m->ticks_++;
    return TRUE;
}

void stall_meter::reset()
{
    // last_ moves too, so a stall already under way is measured only from the reset.
    last_ = std::chrono::steady_clock::now();
    longest_ = 0;
}

long stall_meter::longest_ms()
{
    /* A stall ends with the tick after it: wait for a few. */
    int until = ticks_ + 3;
    // Three more ticks mean the tick that ends a stall in progress has run; after 5 s the longest
    // gap seen so far is returned.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ticks_ < until && std::chrono::steady_clock::now() < give_up) {
        // The caller holds the GDK lock, and it is released while one iteration blocks so other
        // threads can take it.
        gdk_threads_leave();
        g_main_context_iteration(NULL, TRUE);
        gdk_threads_enter();
    }
    return longest_;
}

std::string silent_box_text()
{
    return box_text("Not answering");
}

std::string box_text(const std::string &box_title)
{
    std::string text;
    GList *all = gtk_window_list_toplevels();
    // Each matching box is marked answered; when several share the title, the text of the last one
    // in the list is returned.
    for (GList *l = all; l; l = l->next) {
        GtkWindow *w = GTK_WINDOW(l->data);
        const char *title = gtk_window_get_title(w);
        if (!GTK_IS_MESSAGE_DIALOG(w) || !title || std::string(title) != box_title)
            continue;
        gui_dialog_mark_answered(GTK_DIALOG(w));
        gchar *t = NULL;
        g_object_get(w, "text", &t, NULL);
        text = t ? t : "";
        g_free(t);
    }
    g_list_free(all);
    return text;
}

void silent_box_close()
{
    GList *all = gtk_window_list_toplevels();
    for (GList *l = all; l; l = l->next) {
        GtkWindow *w = GTK_WINDOW(l->data);
        const char *title = gtk_window_get_title(w);
        // Every open box with that title gets the close response; what follows depends on its
        // response handler.
        if (GTK_IS_MESSAGE_DIALOG(w) && title && std::string(title) == "Not answering")
            gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CLOSE);
    }
    g_list_free(all);
}
