/*
 * A negative status means record mode: zero speed is cued, and rec_paused decides the rest.
 */
#include "ingest/channel_rec_state.h"

int channel_rec_state(const veltrox_status_t *s)
{
    if (s->status >= 0)
        return CHANNEL_REC_NONE;
    if (s->playlist_speed == 0)
        return CHANNEL_REC_CUED;
    return s->rec_paused ? CHANNEL_REC_PAUSED : CHANNEL_REC_RECORDING;
}
