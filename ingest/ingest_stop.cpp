#include "ingest/ingest_stop.h"

#include "client/veltrox_io.h"
#include "ingest/ui_srv.h"

void ingest_stop(app_base_t *ctx)
{
    if (ctx->runtime.f_running) {
        ctx->runtime.f_abort = 1;
        return;
    }
    veltrox_stop(ctx->srv.ctx.url);
    ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_IDLE);
}
