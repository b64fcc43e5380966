#ifndef INGEST_CHANNEL_STOP_H
#define INGEST_CHANNEL_STOP_H

/* A sub-application's channel stop, done only once the channel says so: a
 * stop lost with a hung server stops nothing, so the stop is sent again
 * (at most once a second) until a status shows the channel out of record
 * mode. Meanwhile the channel panel says the stop is not confirmed.
 *
 * The crash record's watch thread and the ingest process stop this way on
 * their own threads; a stop pressed with no worker at work gets a worker
 * of its own (runtime.idx CHANNEL_STOP_IDX), so the window never waits on
 * the server. */

#include "ingest/instance.h"

/* runtime.idx while a stop worker runs. */
#define CHANNEL_STOP_IDX 0x8001

/* Stops the channel until a status confirms it; who begins the log lines.
 * True once confirmed; false when the operator chose to close the program
 * first (the channel may still record). Worker threads only. */
bool channel_stop_confirmed(app_base_t *ctx, const char *who);

/* The stop's press with no worker at work: the panel says at once that the
 * stop is asked, and a worker stops the channel until it is confirmed; an
 * ingest channel's panel then shows its record button alone. 0, or -16
 * while a worker runs or once the program closes. GTK thread. */
int channel_stop_start(app_base_t *ctx);

#endif
