#ifndef INGEST_INGEST_STOP_H
#define INGEST_INGEST_STOP_H

/* The channel panel's stop: a running worker (the ingest process or a crash
 * record's watch thread) is asked to stop and stops the channel itself;
 * without one the channel is stopped here and the panel shows the record
 * button alone. GTK thread. */

#include "ingest/instance.h"

void ingest_stop(app_base_t *ctx);

#endif
