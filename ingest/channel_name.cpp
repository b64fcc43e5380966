/*
 * Builds the operator's name for a channel from its idx: idx 2 gives "Channel C".
 */
#include "ingest/channel_name.h"

std::string ingest_channel_name(const app_base_t *ctx)
{
    return std::string("Channel ") + (char)('A' + ctx->idx);
}
