#ifndef VELTROX_LIBRARY_STAT_THREAD_H
#define VELTROX_LIBRARY_STAT_THREAD_H

/* The programs' library state thread: polls the library about every 100 ms
 * until the program's close begins. It may wait for the GTK thread (tree
 * changes are handed there), so the close joins it from its stop thread,
 * before anything the GTK thread waits for is stopped. */

#include <glib.h>
#include <pthread.h>

#include <atomic>

#include "common/library/library.h"

typedef struct library_stat_thread_desc {
    library_t *lib;
    const std::atomic<int> *f_exit; /* the program's close flag: non-zero ends it */
    pthread_t th;
    int f_started; /* created, not yet joined */
    /* The pause between polls is one wait, cut short by the join: waking
     * every 10 ms to look at f_exit cost more than the polls. */
    GMutex wake_lock;
    GCond wake;
    int f_wake; /* under wake_lock: the join has begun */
} library_stat_thread_t;

/* Without a library server there is nothing to poll: the thread only waits
 * for the close. 0, or the negated pthread error. */
int library_stat_thread_start(library_stat_thread_t *t, library_t *lib,
                              const std::atomic<int> *f_exit);
/* Not on the GTK thread; a second call returns at once. */
void library_stat_thread_join(library_stat_thread_t *t);

#endif
