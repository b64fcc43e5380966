#ifndef INGEST_INGEST_STOP_H
#define INGEST_INGEST_STOP_H

/* The channel panel's stop: the panel says at once that the stop is asked
 * and not confirmed. A running worker (the ingest process, a crash record's
 * watch thread or an earlier stop) is asked to stop and stops the channel
 * itself; without one a stop worker is started (ingest/channel_stop.h). In
 * both the stop is done once a status shows the channel out of record mode,
 * and the window never waits on the server. Each press counts in
 * runtime.stop_seq, whatever it finds: a press of the record coupler
 * answered after it knows it was overtaken. GTK thread. */

#include "ingest/instance.h"

/* 0 when a worker was asked to stop or started; -16 once the program
 * closes, or the stop worker's start error. */
int ingest_stop(app_base_t *ctx);

#endif
