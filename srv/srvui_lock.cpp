#include "srv/srvui_lock.h"

int srvui_lock_init(instance_t *app)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    int r = pthread_mutex_init(&app->lock, &attr);
    pthread_mutexattr_destroy(&attr);
    return -r;
}
