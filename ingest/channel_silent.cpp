#include "ingest/channel_silent.h"

#include "client/veltrox_mark.h"
#include "common/srv/srv_silent.h"
#include "ingest/channel_name.h"

int ingest_channel_silent(app_base_t *ctx)
{
    if (!veltrox_unanswered())
        return 0;
    srv_silent_show(ctx->app->window, ingest_channel_name(ctx).c_str());
    return 1;
}
