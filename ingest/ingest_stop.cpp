#include "ingest/ingest_stop.h"

#include "client/veltrox_io.h"
#include "ingest/channel_silent.h"
#include "ingest/crashrecord.h"
#include "ingest/ui_srv.h"

int ingest_stop(app_base_t *ctx)
{
    if (ctx->runtime.f_running) {
        ctx->runtime.f_abort = 1;
        /* The watch thread's stop may wait out a silent server first: the
         * operator learns now that it is asked and not yet confirmed. */
        if (ctx->runtime.idx == CRASHRECORD_IDX)
            ui_srv_stop_pressed(&ctx->srv.ui);
        return 0;
    }
    int r = veltrox_stop(ctx->srv.ctx.url);
    if (ingest_channel_silent(ctx))
        return r;
    ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_IDLE);
    return r;
}
