#ifndef VELTROX_PLATFORM_MUTEX_H
#define VELTROX_PLATFORM_MUTEX_H

/* The records' own locks: recursive mutexes, taken through a guard. */

#include <pthread.h>

/* Returns 0 or the negated errno of pthread_mutex_init. */
int platform_mutex_init_recursive(pthread_mutex_t *m);

/* Holds a mutex for a scope. */
struct platform_lock_guard {
    pthread_mutex_t *m;

    explicit platform_lock_guard(pthread_mutex_t *mutex) : m(mutex) { pthread_mutex_lock(m); }
    ~platform_lock_guard() { pthread_mutex_unlock(m); }
    platform_lock_guard(const platform_lock_guard &) = delete;
    platform_lock_guard &operator=(const platform_lock_guard &) = delete;
};

#endif
