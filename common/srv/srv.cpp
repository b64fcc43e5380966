#include "common/srv/srv.h"
#include "client/veltrox_mark.h"
#include "common/app_close.h"
#include "platform/platform_mutex.h"

#include <errno.h>
#include <glib.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <type_traits>

/* status_prev is kept and compared byte for byte. */
static_assert(std::is_trivially_copyable<veltrox_status_t>::value,
              "the status record must copy and compare as plain bytes");

namespace {

/* A program that talks to servers: once it closes no call waits long, so
 * the close ends within a few seconds. */
const int close_call_grace_ms = 1500;

void closing(void)
{
    veltrox_closing(close_call_grace_ms);
}

const bool hook_set = (app_close_on_request(closing), true);


const long ns_per_s = 1000000000L;
const long poll_period_ns = 100 * 1000000L;

/* Waits until `until` (CLOCK_MONOTONIC), or less when srv_stop asks the
 * thread to end. */
void srv_sleep_until(srv_t *srv, const struct timespec &until)
{
    platform_lock_guard guard(&srv->lock);
    while (!srv->f_exit.load())
        if (pthread_cond_timedwait(&srv->wake, &srv->lock, &until) == ETIMEDOUT)
            break;
}

/* Pauses ms, as after a failed poll. */
void srv_sleep(srv_t *srv, int ms)
{
    struct timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += ms / 1000;
    until.tv_nsec += (long)(ms % 1000) * 1000000L;
    if (until.tv_nsec >= ns_per_s) {
        until.tv_sec++;
        until.tv_nsec -= ns_per_s;
    }
    srv_sleep_until(srv, until);
}

/* Pauses until the next 100 ms tick of the monotonic clock. Every channel
 * of a process polls on the same ticks, one right after another, so the
 * client code and its data are still in the processor's caches for all but
 * the first: a poll after a lone wake-up costs several times as much. */
void srv_sleep_to_next_tick(srv_t *srv)
{
    struct timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    long ns = (until.tv_nsec / poll_period_ns + 1) * poll_period_ns;
    until.tv_sec += ns / ns_per_s;
    until.tv_nsec = ns % ns_per_s;
    srv_sleep_until(srv, until);
}

/* Calls every slot in order. The table lock is held only to read a slot and
 * mark it running, never during the call: a callback may wait for the GTK
 * thread while the GTK thread adds or clears callbacks. */
void srv_status_dispatch(srv_t *srv, veltrox_status_t *status, int f_new)
{
    for (int i = 0; i < SRV_STATUS_CB_MAX; i++) {
        srv_status_cb proc;
        void *cookie;
        {
            platform_lock_guard guard(&srv->lock);
            proc = srv->cb[i].proc;
            cookie = srv->cb[i].cookie;
            if (!proc)
                continue;
            srv->f_cb_running = 1;
            srv->cb_running_idx = i;
            srv->cb_running_th = pthread_self();
        }

        proc(srv, status, cookie, f_new);

        platform_lock_guard guard(&srv->lock);
        srv->f_cb_running = 0;
        pthread_cond_broadcast(&srv->cb_returned);
    }
}

void *srv_thread_proc(void *arg)
{
    srv_t *srv = static_cast<srv_t *>(arg);
    veltrox_thread_polls();

    fprintf(stderr, "%s: started (host=%s), srv=%p\n", "srv_thread_proc", srv->host, (void *)srv);

    memset(&srv->status_prev, 0, sizeof(srv->status_prev));
    srv->status_prev.result = -1; /* the first poll always counts as a change */

    while (!srv->f_exit.load()) {
        srv_status_update_lock(srv);
        int r = srv_status_update(srv);
        srv_status_update_unlock(srv);

        if (!r) {
            srv_sleep_to_next_tick(srv);
        } else {
            g_warning("srv_thread_proc: failed to connect to server %s, r=%d", srv->host, r);
            srv_sleep(srv, 1000);
        }
    }

    fprintf(stderr, "%s: exiting (host=%s), srv=%p\n", "srv_thread_proc", srv->host, (void *)srv);
    return NULL;
}

} // namespace

int srv_init(srv_t *srv)
{
    int r = platform_mutex_init_recursive(&srv->lock);
    if (r)
        return r;
    r = platform_mutex_init_recursive(&srv->status_update_lock);
    if (r) {
        pthread_mutex_destroy(&srv->lock);
        return r;
    }
    r = -pthread_cond_init(&srv->cb_returned, NULL);
    if (!r) {
        pthread_condattr_t attr;
        pthread_condattr_init(&attr);
        pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
        r = -pthread_cond_init(&srv->wake, &attr);
        pthread_condattr_destroy(&attr);
        if (r)
            pthread_cond_destroy(&srv->cb_returned);
    }
    if (r) {
        pthread_mutex_destroy(&srv->status_update_lock);
        pthread_mutex_destroy(&srv->lock);
        return r;
    }
    return 0;
}

int srv_release(srv_t *srv)
{
    pthread_cond_destroy(&srv->wake);
    pthread_cond_destroy(&srv->cb_returned);
    pthread_mutex_destroy(&srv->status_update_lock);
    pthread_mutex_destroy(&srv->lock);
    return 0;
}

int srv_status_cb_add(srv_t *srv, srv_status_cb proc, void *cookie)
{
    platform_lock_guard guard(&srv->lock);

    for (int i = 0; i < SRV_STATUS_CB_MAX; i++) {
        if (srv->cb[i].proc)
            continue;
        srv->cb[i].proc = proc;
        srv->cb[i].cookie = cookie;
        return i;
    }
    return -16;
}

int srv_status_cb_clear(srv_t *srv, int idx)
{
    if (idx < 0 || idx >= SRV_STATUS_CB_MAX)
        return -14;

    platform_lock_guard guard(&srv->lock);

    if (!srv->cb[idx].proc)
        return -2;
    srv->cb[idx].proc = NULL;
    srv->cb[idx].cookie = NULL;

    /* The caller may free the cookie once we return, so a call of this slot
     * in progress on another thread must end first. Inside that very call
     * the caller is the polling thread itself and must not wait. The wait
     * releases the lock, which no path holds more than once here. */
    while (srv->f_cb_running && srv->cb_running_idx == idx &&
           !pthread_equal(srv->cb_running_th, pthread_self()))
        pthread_cond_wait(&srv->cb_returned, &srv->lock);
    return 0;
}

int srv_run(srv_t *srv)
{
    int r = pthread_create(&srv->th, NULL, srv_thread_proc, srv);
    srv->f_th_running = (r == 0);
    return r;
}

int srv_stop(srv_t *srv)
{
    /* A channel whose thread never started has nothing to join. */
    if (!srv->f_th_running)
        return 0;
    {
        platform_lock_guard guard(&srv->lock);
        srv->f_exit.store(1);
        pthread_cond_broadcast(&srv->wake);
    }
    int r = pthread_join(srv->th, NULL);
    srv->f_exit.store(0);
    srv->f_th_running = 0;
    return r;
}

int srv_status_update(srv_t *srv)
{
    /* Recursive: a caller holding it around its commands is welcome, and
     * two pollers never dispatch at once. */
    platform_lock_guard poll(&srv->status_update_lock);

    veltrox_status_t status;
    memset(&status, 0, sizeof(status));
    int r = veltrox_getstatus(srv->url, &status);
    if (r) {
        memset(&status, 0, sizeof(status));
        status.result = r;
    }

    int f_new = memcmp(&status, &srv->status_prev, sizeof(status)) != 0;
    srv_status_dispatch(srv, &status, f_new);
    memcpy(&srv->status_prev, &status, sizeof(status));
    return r;
}

void srv_status_update_lock(srv_t *srv)
{
    pthread_mutex_lock(&srv->status_update_lock);
}

void srv_status_update_unlock(srv_t *srv)
{
    pthread_mutex_unlock(&srv->status_update_lock);
}
