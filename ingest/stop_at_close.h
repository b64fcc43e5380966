#ifndef INGEST_STOP_AT_CLOSE_H
#define INGEST_STOP_AT_CLOSE_H

/* The close waits for the sub-applications' workers, which stop their
 * channels until a status confirms it. A channel that does not confirm its
 * stop is not left recording unseen: the operator is asked, naming each
 * such channel, whether to keep trying or to close and leave them
 * recording (app->f_leave_recording, on which the workers give up).
 * Keeping on gives the calls, which the close cuts short, their time again
 * until the question comes back; a server marked silent stays refused
 * while the program closes (client/veltrox_mark.h). */

#include "ingest/instance.h"

/* A stop unconfirmed this long is asked about; after "keep trying", the
 * question comes again once this much longer has passed. */
#define STOP_AT_CLOSE_ASK_MS 1500
#define STOP_AT_CLOSE_ASK_AGAIN_MS 10000

/* The question: "Channel B [object], Channel C" as names. */
#define STOP_AT_CLOSE_QUESTION                                                                    \
    "The stop is not confirmed by %s: it may still be recording.\n"                                \
    "OK: keep trying to stop it. Cancel: close and leave it recording."

/* Until every worker has ended, f_abort already set. The close's stop
 * thread only (the question is a worker dialog). */
void stop_at_close_wait(instance_t *app);

#endif
