/*
 * Starts, joins and stops the worker threads of sub-applications, and runs the registered stop
 * steps at close. app_worker_start and take_thread share ctx->lock, so starting a worker and
 * joining it from another thread cannot both claim the same thread. instance_stop_workers raises
 * every abort flag, waits in stop_at_close_wait, joins each worker, then runs the steps in the
 * order they were added.
 */
#include "ingest/app_worker.h"

#include <errno.h>

#include "ingest/stop_at_close.h"
#include "platform/platform_mutex.h"

namespace {

/* Takes the thread to join, under the sub-application's lock: the GTK
 * thread (starting a new worker) and the stop thread may both ask. */
bool take_thread(app_base_t *ctx, pthread_t *th)
{
    platform_lock_guard guard(&ctx->lock);
    if (!ctx->runtime.f_th_started)
        return false;
    ctx->runtime.f_th_started = 0;
    *th = ctx->runtime.th;
    return true;
}

} // namespace

int app_worker_start(app_base_t *ctx, void *(*proc)(void *), void *arg)
{
    if (ctx->app->f_exit != 0 || ctx->runtime.f_running)
        return -EBUSY;
    // Called before the guard below, because take_thread locks ctx->lock itself.
    app_worker_join(ctx); /* a finished one: returns at once */

    platform_lock_guard guard(&ctx->lock);
    ctx->runtime.f_abort = 0;
    ctx->runtime.f_running = 1;
    int r = pthread_create(&ctx->runtime.th, NULL, proc, arg);
    if (r) {
        // No thread exists here, so f_th_started stays 0 and a later join returns -ENOENT.
        ctx->runtime.f_running = 0;
        return -r;
    }
    ctx->runtime.f_th_started = 1;
    return 0;
}

int app_worker_join(app_base_t *ctx)
{
    pthread_t th;
    if (!take_thread(ctx, &th))
        return -ENOENT;
    pthread_join(th, NULL);
    return 0;
}

int instance_stop_step_add(instance_t *app, instance_stop_step_t proc, void *cookie)
{
    if (app->stop_steps_cnt >= INSTANCE_STOP_STEPS_MAX)
        return -ENOSPC;
    app->stop_steps[app->stop_steps_cnt].proc = proc;
    app->stop_steps[app->stop_steps_cnt].cookie = cookie;
    app->stop_steps_cnt++;
    return 0;
}

void instance_stop_workers(instance_t *app)
{
    // All flags go up before any join blocks, so every worker can wind down at the same time.
    for (int i = 0; i < app->apps_count; i++)
        app->apps_ctx[i].base.runtime.f_abort = 1;
    stop_at_close_wait(app);
    for (int i = 0; i < app->apps_count; i++)
        app_worker_join(&app->apps_ctx[i].base);
    for (int i = 0; i < app->stop_steps_cnt; i++)
        app->stop_steps[i].proc(app->stop_steps[i].cookie);
}
