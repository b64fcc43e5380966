#ifndef INGEST_INGEST_STOP_H
#define INGEST_INGEST_STOP_H

/* The channel panel's stop: a running worker (the ingest process or a crash
 * record's watch thread) is asked to stop and stops the channel itself (a
 * crash record's panel says at once that the stop is asked, not confirmed);
 * without one the channel is stopped here and the panel shows the record
 * button alone, unless the channel gave no answer (the operator is told).
 * GTK thread. */

#include "ingest/instance.h"

/* Returns the stop's result (0 when a worker was asked to stop). */
int ingest_stop(app_base_t *ctx);

#endif
