/*
 * When veltrox_unanswered() reports no answer, shows the silent box titled with the channel's name
 * and returns 1.
 */
#include "ingest/channel_silent.h"

#include "client/veltrox_mark.h"
#include "common/srv/srv_silent.h"
#include "ingest/channel_name.h"

int ingest_channel_silent(app_base_t *ctx)
{
    if (!veltrox_unanswered())
        return 0;
    ingest_channel_silent_tell(ctx);
    return 1;
}

void ingest_channel_silent_tell(app_base_t *ctx)
{
    srv_silent_show(ctx->app->window, ingest_channel_name(ctx).c_str());
}
