#include "ingest/channel_silent.h"

#include <stdio.h>

#include "client/veltrox_mark.h"
#include "common/srv/srv_silent.h"

int ingest_channel_silent(app_base_t *ctx)
{
    if (!veltrox_unanswered())
        return 0;
    char name[16];
    snprintf(name, sizeof(name), "Channel %c", 'A' + ctx->idx);
    srv_silent_show(ctx->app->window, name);
    return 1;
}
