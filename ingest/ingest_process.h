#ifndef INGEST_INGEST_PROCESS_H
#define INGEST_INGEST_PROCESS_H

/* Recording from tape: the operations of an ingest sub-application with a
 * deck. */

#include "ingest/instance.h"

/* The VTR status panel's eject button: queues the deck's eject (the GTK
 * thread never waits for the deck's line). -2 without a deck. */
int ingest_eject_tape(app_base_t *ctx);

#endif
