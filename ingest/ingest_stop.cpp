#include "ingest/ingest_stop.h"

#include "ingest/channel_stop.h"
#include "ingest/ui_srv.h"

int ingest_stop(app_base_t *ctx)
{
    ctx->runtime.stop_seq++;
    if (ctx->runtime.f_running) {
        ctx->runtime.f_abort = 1;
        /* The worker's stop may wait out a silent server first: the
         * operator learns now that it is asked and not yet confirmed. */
        ui_srv_stop_pressed(&ctx->srv.ui);
        return 0;
    }
    return channel_stop_start(ctx);
}
