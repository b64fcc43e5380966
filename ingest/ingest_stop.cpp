#include "ingest/ingest_stop.h"

#include "client/veltrox_io.h"
#include "ingest/channel_silent.h"
#include "ingest/ui_srv.h"

int ingest_stop(app_base_t *ctx)
{
    if (ctx->runtime.f_running) {
        ctx->runtime.f_abort = 1;
        return 0;
    }
    int r = veltrox_stop(ctx->srv.ctx.url);
    if (ingest_channel_silent(ctx))
        return r;
    ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_IDLE);
    return r;
}
