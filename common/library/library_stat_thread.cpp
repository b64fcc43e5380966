/*
 * Runs the library state poller on its own pthread. The thread polls with f_gtk_thread 0 for as
 * long as the close flag is zero, resting between polls on a condition variable that the join can
 * cut short. start sets up the lock and condition before creating the thread; join wakes the
 * thread, waits for it to finish and then clears them.
 */
#include "common/library/library_stat_thread.h"

#include <glib.h>
#include <stdio.h>

#include "client/veltrox_mark.h"
#include "common/library/library_stat.h"

namespace {

const gint64 poll_period_us = 100000;

/* About 100 ms, less when the close has begun. */
void rest(library_stat_thread_t *t)
{
    const gint64 until = g_get_monotonic_time() + poll_period_us;
    g_mutex_lock(&t->wake_lock);
    // The loop absorbs spurious wakeups; a wait that reaches until returns false and ends the
    // rest.
    while (!t->f_wake && *t->f_exit == 0)
        if (!g_cond_wait_until(&t->wake, &t->wake_lock, until))
            break;
    g_mutex_unlock(&t->wake_lock);
}

void *library_stat_notify_proc(void *arg)
{
    library_stat_thread_t *t = static_cast<library_stat_thread_t *>(arg);
    veltrox_thread_polls();
    while (*t->f_exit == 0) {
        // An empty host means no server, so the thread only rests until the close.
        if (t->lib->host[0])
            library_stat_notify(t->lib, 0);
        rest(t);
    }
    fprintf(stderr, "%s: finished\n", "library_stat_notify_proc");
    return NULL;
}

} // namespace

int library_stat_thread_start(library_stat_thread_t *t, library_t *lib,
                              const std::atomic<int> *f_exit)
{
    t->lib = lib;
    t->f_exit = f_exit;
    g_mutex_init(&t->wake_lock);
    g_cond_init(&t->wake);
    t->f_wake = 0;
    int r = pthread_create(&t->th, NULL, library_stat_notify_proc, t);
    // The pthread error comes back negated, and f_started is left unset.
    if (r)
        return -r;
    t->f_started = 1;
    return 0;
}

void library_stat_thread_join(library_stat_thread_t *t)
{
    if (!t->f_started)
        return;
    // f_wake is set under the lock so that a rest about to wait sees it. After that every rest
    // returns at once, but the thread leaves its loop only once *f_exit is non-zero.
    g_mutex_lock(&t->wake_lock);
    t->f_wake = 1;
    g_cond_signal(&t->wake);
    g_mutex_unlock(&t->wake_lock);
    pthread_join(t->th, NULL);
    t->f_started = 0;
    g_cond_clear(&t->wake);
    g_mutex_clear(&t->wake_lock);
}
