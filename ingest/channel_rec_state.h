#ifndef INGEST_CHANNEL_REC_STATE_H
#define INGEST_CHANNEL_REC_STATE_H

/* What a channel's own status says of its recording: what the record
 * coupler shows of its channels, never what it sent them. */

#include "client/veltrox_io.h"

enum channel_rec_states {
    CHANNEL_REC_NONE = 0, /* idle or playing back */
    CHANNEL_REC_CUED,
    CHANNEL_REC_RECORDING,
    CHANNEL_REC_PAUSED,
};

/* The state of an answered status. */
int channel_rec_state(const veltrox_status_t *status);

#endif
