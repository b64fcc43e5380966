/*
 * Makes a mutex one thread may lock again; pthread errors come back negated.
 */
#include "platform/platform_mutex.h"

int platform_mutex_init_recursive(pthread_mutex_t *m)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    int r = pthread_mutex_init(m, &attr);
    pthread_mutexattr_destroy(&attr);
    return -r;
}
