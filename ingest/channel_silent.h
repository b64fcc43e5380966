#ifndef INGEST_CHANNEL_SILENT_H
#define INGEST_CHANNEL_SILENT_H

/* An ingest channel that gave no answer to the last call on this thread:
 * the operator is told in a box naming the channel. GTK thread. */

#include "ingest/instance.h"

/* Non-zero, with the box shown, when the last call got no answer. */
int ingest_channel_silent(app_base_t *ctx);

/* The box alone: for calls made on another thread, which found the channel
 * silent there. */
void ingest_channel_silent_tell(app_base_t *ctx);

#endif
