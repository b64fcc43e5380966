#ifndef VELTROX_SRV_LONG_PRESS_H
#define VELTROX_SRV_LONG_PRESS_H

/* A press whose server calls come many in a row (a delete of many library
 * objects, a list of plan items enabled, a playlist file opened), for a
 * window that has no busy read-out of its own: a busy run (common/ui_busy.h)
 * whose one step is the press's whole series of calls, made on a worker
 * thread while the window's thread keeps running its main loop, so the
 * windows go on drawing, their timers and hand-offs go on, and, once the
 * press has lasted SRV_LONG_PRESS_SHOW_MS, a small window holding the run's
 * read-out shows how far it has come ("what: N of M").
 *
 * The press's handler calls srv_long_press_run and gets control back once
 * the calls are done, as it did when it made them itself: what it tells
 * after them it tells as before, in the same order. Meanwhile the operator's
 * input to the program's windows is held back (the progress window holds
 * the grab, as a modal dialog does), so no other press, key or close of a
 * window acts on what the press is working on.
 *
 * The work runs on a thread that never waits on a server marked as not
 * answering, as the window's thread never does: a silent server costs a
 * press one call time-out, as before. The work never touches a widget; what
 * must happen on the window's thread goes through the idle-call hand-off
 * (G_IDLE_WRAP), which the main loop keeps serving. */

#include <gtk/gtk.h>

#include <atomic>
#include <functional>

/* How long a press runs before its progress window shows: a quick press
 * flashes nothing. */
#define SRV_LONG_PRESS_SHOW_MS 250

/* The name of the progress window (gtk_widget_set_name) and of its label,
 * the run's read-out. */
#define SRV_LONG_PRESS_WINDOW_NAME "srv_long_press"
#define SRV_LONG_PRESS_LABEL_NAME "srv_long_press_label"

typedef struct srv_long_press_desc {
    std::atomic<int> done{0};
    std::atomic<int> total{0};
} srv_long_press_t;

/* Runs work(press) on a worker thread and returns when it has returned.
 * GTK thread, with the GDK lock held as a signal handler holds it (it is
 * left while the main loop runs, as gtk_dialog_run leaves it); parent is a
 * widget of the window the press belongs to (may be NULL), title the words
 * of the progress window and its read-out, total the steps the work counts
 * (it may change it). Called on any other thread, or while another run is
 * on, work runs right there, as it always did. No close can come while it
 * runs: the grab holds the window manager's close requests back too. */
void srv_long_press_run(GtkWidget *parent, const char *title, int total,
                        const std::function<void(srv_long_press_t *)> &work);

/* The work's steps: done of them so far (kept between 0 and total). */
void srv_long_press_step(srv_long_press_t *press, int done);

#endif
