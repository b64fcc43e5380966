#ifndef VELTROX_SRV_H
#define VELTROX_SRV_H

/* One server channel connection: a status thread that polls the channel for
 * "VeltroxIO.GetStatus" and hands every status to up to 16 callbacks.
 *
 * The program zeroes the record, fills host, url and title, then:
 * srv_init, srv_status_cb_add..., srv_run ... srv_stop, srv_release.
 * Callbacks may also be added and cleared while the thread runs.
 *
 * Callbacks run on the polling thread in slot order. The callback table is
 * locked only to read a slot, never while a callback runs, so the GTK thread
 * may add and clear callbacks while another callback waits for it. A clear
 * waits only while its own slot's callback is running; once it returns that
 * callback is never called again. Hence no callback may be cleared on the
 * GTK thread while that same callback waits for the GTK thread, and the GTK
 * thread never calls srv_stop: the join could wait on a callback that waits
 * for it. The one exception is a connection whose callbacks never wait for
 * the GTK thread and are cleared before the stop (the library's subclip
 * editor stops its own connection so). */

#include "client/veltrox_io.h"

#include <pthread.h>

#include <atomic>

#define SRV_STATUS_CB_MAX 16

struct srv_desc;

/* status is valid only during the call; f_new is non-zero when it differs
 * in any byte from the previous poll's. */
typedef void (*srv_status_cb)(struct srv_desc *srv, veltrox_status_t *status, void *cookie,
                              int f_new);

typedef struct srv_desc {
    char host[260];  /* "HOST:PORT" */
    char url[260];   /* "http://HOST:PORT/RPC2" */
    char title[260];

    pthread_t th;
    int f_th_running;                   /* th was started and not yet joined */
    pthread_mutex_t lock;               /* the callback lock: guards cb and the running call */
    pthread_mutex_t status_update_lock; /* held around each poll, call and dispatch */
    struct {
        srv_status_cb proc;
        void *cookie;
    } cb[SRV_STATUS_CB_MAX];
    std::atomic<int> f_exit;
    pthread_cond_t wake; /* cuts the status thread's pause short on stop */
    veltrox_status_t status_prev;

    /* Whether a callback is running, its slot and thread, and the signal
     * that it has returned; all zero in a fresh record. */
    int f_cb_running;
    int cb_running_idx;
    pthread_t cb_running_th;
    pthread_cond_t cb_returned;
} srv_t;

/* Creates the locks. Returns 0 or a negated errno. */
int srv_init(srv_t *srv);
/* Destroys them; after srv_stop. */
int srv_release(srv_t *srv);

/* Returns the slot used (0 to 15), or -16 when all are taken. */
int srv_status_cb_add(srv_t *srv, srv_status_cb proc, void *cookie);
/* Returns 0, -14 for an index outside 0 to 15, -2 for an empty slot. */
int srv_status_cb_clear(srv_t *srv, int idx);

/* Starts the status thread; returns pthread_create's result. */
int srv_run(srv_t *srv);
/* Stops and joins it, leaving the record ready to run again; returns the
 * join's result (0 when the thread was never started). */
int srv_stop(srv_t *srv);

/* One poll and dispatch; returns the status call's result. */
[[nodiscard]] int srv_status_update(srv_t *srv);

/* Held by a thread that sends a sequence of commands, so that no poll falls
 * between them. */
void srv_status_update_lock(srv_t *srv);
void srv_status_update_unlock(srv_t *srv);

#endif
