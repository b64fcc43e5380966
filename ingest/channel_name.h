#ifndef INGEST_CHANNEL_NAME_H
#define INGEST_CHANNEL_NAME_H

/* The name the operator knows a sub-application's channel by: "Channel A"
 * for the first. */

#include <string>

#include "ingest/instance.h"

std::string ingest_channel_name(const app_base_t *ctx);

#endif
