#ifndef INGEST_APP_WORKER_H
#define INGEST_APP_WORKER_H

/* The worker thread of a sub-application (the ingest process or a crash
 * record) on runtime.th, and the extra stop steps of the program's close.
 *
 * runtime.f_running says the worker works: set before the thread exists,
 * so no one sees the sub-application idle in between, and cleared by the
 * worker as its last act. runtime.f_th_started says the thread was created
 * and not yet joined; app_worker_join takes it, so exactly one caller joins.
 * The stop thread of the close sets every f_abort and joins every worker,
 * then runs the stop steps, before the status threads stop. */

#include "ingest/instance.h"

/* Starts proc(arg) as the worker: a finished earlier worker is joined
 * first. 0; -16 while a worker runs or once the program closes; the
 * negated pthread_create error with f_running cleared. GTK thread. */
int app_worker_start(app_base_t *ctx, void *(*proc)(void *), void *arg);

/* Joins the worker once: 0, or -2 when there is none to join. Never from
 * the GTK thread while the worker may wait for it. */
int app_worker_join(app_base_t *ctx);

/* Registers a step of the stop thread (VTR services, schedule state
 * thread, watch threads, timers' owners): run in order of registration
 * after the workers end and before the status threads stop. 0, or -28
 * when the table is full. GTK thread, before the first close request. */
int instance_stop_step_add(instance_t *app, instance_stop_step_t proc, void *cookie);

/* The stop thread's work before the status threads stop. */
void instance_stop_workers(instance_t *app);

#endif
