#ifndef VELTROX_UI_BUSY_H
#define VELTROX_UI_BUSY_H

/* A run of many server calls made for one press (a cue of a long block, a
 * delete of many items) without standing the window still. The GTK thread
 * keeps its sequence as it was, but hands each blocking step to a worker
 * with ui_busy_call and keeps the main loop dispatching until the step has
 * returned: the window draws, the progress read-out counts "N of M", and
 * the presses that would change what the run works on ask ui_busy_active
 * and are refused meanwhile.
 *
 *     ui_busy_scope run(&app->busy, "Cueing Channel A", count);
 *     if (!run.begun())
 *         return refuse();                 another run is on, or closing
 *     for (n = 0; n < count && !ui_busy_cancelled(&app->busy); n++) {
 *         r = ui_busy_call(&app->busy, send_one, &step);   worker
 *         ...marks and redraws, on the GTK thread...
 *         ui_busy_progress(&app->busy, n + 1);
 *     }
 *
 * A step runs on a worker thread that touches no widget and takes no lock
 * the GTK thread may hold while it waits (the playlist locks the GTK thread
 * holds for the press included); what it needs drawn it leaves for the GTK
 * thread, or hands over with the idle-call hand-off, which the dispatching
 * main loop serves. As gtk_dialog_run, ui_busy_call is made on the GTK
 * thread with the GDK lock held, and gives the lock up while it dispatches.
 *
 * The stop thread of the two-staged close calls ui_busy_stop before it
 * takes the window down: the run is told to stop at its next step, and the
 * stop thread waits until it has ended, while gtk_main still runs. */

#include <gtk/gtk.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#define UI_BUSY_WHAT_MAX 128

typedef struct ui_busy_desc {
    /* The progress read-out: "what: N of M" during a run, empty outside
     * one. Set once by the window's builder; NULL shows nothing. */
    GtkWidget *label;

    std::atomic<int> f_busy;   /* a run is on */
    std::atomic<int> f_closed; /* no run begins any more; the one on stops */
    std::atomic<int> done, total;
    int shown_done;              /* GTK thread: the count the read-out shows */
    char what[UI_BUSY_WHAT_MAX]; /* GTK thread */

    std::mutex lock; /* guards nothing but the wait for the run's end */
    std::condition_variable ended;
} ui_busy_t;

/* GTK thread. Begins a run of total steps titled what: the read-out shows
 * "what: 0 of total". Returns 0, -EBUSY when a run is on already (the
 * press is refused), -ECANCELED once ui_busy_stop has been called. */
int ui_busy_begin(ui_busy_t *b, const char *what, int total);

/* Any thread. done steps of the run are made; the read-out follows on the
 * GTK thread (at once when called there). */
void ui_busy_progress(ui_busy_t *b, int done);

/* GTK thread, GDK lock held. Runs job(arg) on a worker thread and keeps the
 * main loop dispatching, without the GDK lock, until it has returned;
 * returns its result. When no thread can be started, or when called off
 * the GTK thread, the job runs on the calling thread. */
int ui_busy_call(ui_busy_t *b, int (*job)(void *arg), void *arg);

/* GTK thread. Ends the run: the read-out empties, presses are taken again
 * and a waiting ui_busy_stop returns. */
void ui_busy_end(ui_busy_t *b);

/* Non-zero while a run is on: a press that would change what it works on
 * is refused. */
int ui_busy_active(const ui_busy_t *b);

/* Non-zero when the run is to stop at its next step (the program closes). */
int ui_busy_cancelled(const ui_busy_t *b);

/* Not on the GTK thread (the stop thread): no run begins from now on; the
 * run that is on is told to stop and waited for. The GTK thread must be
 * free to dispatch meanwhile. */
void ui_busy_stop(ui_busy_t *b);

/* A run for one press's scope: begun on construction, ended with it. */
class ui_busy_scope {
public:
    ui_busy_scope(ui_busy_t *b, const char *what, int total)
        : b_(b), r_(ui_busy_begin(b, what, total))
    {
    }
    ~ui_busy_scope()
    {
        if (r_ == 0)
            ui_busy_end(b_);
    }
    ui_busy_scope(const ui_busy_scope &) = delete;
    ui_busy_scope &operator=(const ui_busy_scope &) = delete;

    bool begun() const { return r_ == 0; }
    /* ui_busy_begin's result. */
    int result() const { return r_; }

private:
    ui_busy_t *b_;
    int r_;
};

#endif
