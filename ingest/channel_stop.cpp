#include "ingest/channel_stop.h"

#include <stdio.h>
#include <unistd.h>

#include <glib.h>

#include "client/veltrox_io.h"
#include "common/ui_g_idle_wrap.h"
#include "ingest/app_worker.h"
#include "ingest/ui_srv.h"

G_IDLE_WRAP(ui_srv_show_ctl_btn)

namespace {

/* A refused or lost stop is sent again at most this often; meanwhile the
 * status is read every STOP_STATUS_MS, a few reads to each stop. */
constexpr long STOP_RESEND_MS = 1000;
constexpr long STOP_STATUS_MS = 250;

long now_ms()
{
    return (long)(g_get_monotonic_time() / 1000);
}

void *stop_proc(void *arg)
{
    app_base_t *ctx = static_cast<app_base_t *>(arg);
    /* The schedule panel keeps no button set of its own. */
    if (channel_stop_confirmed(ctx, "channel_stop") && ctx->type == APP_TYPE_INGEST)
        G_IDLE_WRAP_RUN_ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_IDLE);
    ctx->runtime.idx = -1;
    ctx->runtime.f_running = 0; /* last: the worker's end (ingest/app_worker.h) */
    return NULL;
}

} // namespace

bool channel_stop_confirmed(app_base_t *ctx, const char *who)
{
    char *url = ctx->srv.ctx.url;
    bool told = false;
    int stop_r = 0;
    for (;;) {
        /* A server that keeps refusing the stop is logged once per change. */
        int r = veltrox_stop(url);
        if (r && r != stop_r)
            fprintf(stderr, "%s: veltrox_stop()=%d\n", who, r);
        stop_r = r;
        const long sent = now_ms();
        veltrox_status_t status;
        do {
            r = veltrox_getstatus(url, &status);
            if (!r && status.status >= 0) {
                ctx->runtime.f_stop_unconfirmed = 0;
                ui_srv_stop_asked(&ctx->srv.ui, 0);
                return true;
            }
            if (!told) {
                fprintf(stderr, "%s: the stop is not confirmed yet\n", who);
                ctx->runtime.f_stop_unconfirmed = 1;
                ui_srv_stop_asked(&ctx->srv.ui, 1);
                told = true;
            }
            /* At the close the operator is asked first (ingest/stop_at_close.h). */
            if (ctx->app->f_leave_recording != 0)
                return false;
            usleep(STOP_STATUS_MS * 1000);
        } while (r || now_ms() - sent < STOP_RESEND_MS);
    }
}

int channel_stop_start(app_base_t *ctx)
{
    if (ctx->runtime.f_running || ctx->app->f_exit != 0)
        return -16;
    ui_srv_stop_pressed(&ctx->srv.ui);
    /* Until confirmed, the stop alone: a record pressed now would be refused. */
    if (ctx->type == APP_TYPE_INGEST)
        ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_RUNNING);
    /* Before the thread exists: nothing else may start in between. */
    ctx->runtime.idx = CHANNEL_STOP_IDX;
    int r = app_worker_start(ctx, stop_proc, ctx);
    if (r) {
        fprintf(stderr, "%s: app_worker_start()=%d\n", __func__, r);
        ctx->runtime.idx = -1;
        ui_srv_stop_asked(&ctx->srv.ui, 0);
    }
    return r;
}
