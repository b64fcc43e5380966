/*
 * Works out what the channel panel shows for one status without touching a widget, so the status
 * thread can run it. ui_srv_texts clears the record and fills it from the status, and
 * ui_srv_texts_stop_asked then rewrites only the state text of a record already filled.
 */
#include "ingest/ui_srv_texts.h"

#include <string.h>

#include "client/strl.h"
#include "common/shown_number.h"
#include "common/timecode.h"

namespace {

const char *state_text(const veltrox_status_t *s)
{
    // A status of 0 is idle, a negative status is the recording side and a positive one the
    // playing side. Speed 0 there means cued or paused, so status -1 at speed 0 gives CUE RECORD.
    if (s->status == 0)
        return "IDLE";
    if (s->status < 0)
        return s->playlist_speed != 0 ? "RECORDING" : "CUE RECORD";
    if (s->playlist_speed == 0)
        return "PAUSED";
    return s->playlist_speed == 1 ? "PLAYING" : "VARI PLAY";
}

/* Sums are worked out wide: a server's figures may be anything. */
int position_frames(const veltrox_status_t *s, int tc_switch_val)
{
    long long f;
    // The recording side shows tc_frames in timecode mode and playlist_pos otherwise. The playing
    // side adds tc_frames to the playlist or clip position only when timecode is asked for and
    // tc_src is 1 or 2.
    if (s->status < 0)
        f = tc_switch_val == 1 ? s->tc_frames : s->playlist_pos;
    else if (tc_switch_val == 1 && s->tc_src == 1)
        f = (long long)s->tc_frames + s->playlist_pos;
    else if (tc_switch_val == 1 && s->tc_src == 2)
        f = (long long)s->tc_frames + s->clip_in + s->clip_pos;
    else
        f = s->playlist_pos;
    return shown_number(f);
}

int rec_label(const veltrox_status_t *s)
{
    if (s->status == 0)
        return REC_LABEL_EMPTY;
    if (s->status > 0)
        return REC_LABEL_PLAY;
    if (s->playlist_speed == 0)
        return REC_LABEL_CUED;
    return s->rec_paused ? REC_LABEL_PAUSED : REC_LABEL_REC;
}

} // namespace

void ui_srv_texts(const veltrox_status_t *status, int tc_switch_val, ui_srv_texts_t *texts)
{
    // Zeroed first, so an offline channel keeps f_online 0, an empty state text and clip, and only
    // the placeholder position.
    memset(texts, 0, sizeof(*texts));
    if (status->result < 0) {
        strlcpy(texts->position, "  :  :  :  ", sizeof(texts->position));
        return;
    }
    texts->f_online = 1;
    texts->f_recording = status->status < 0;
    texts->rec_label = rec_label(status);
    strlcpy(texts->status, state_text(status), sizeof(texts->status));

    /* The status's name is bounded, but need not be terminated. */
    char name[sizeof(status->name) + 1];
    memcpy(name, status->name, sizeof(status->name));
    name[sizeof(status->name)] = 0;
    const char *slash = strrchr(name, '/');
    // Only the part after the last slash is shown, so "/a/b/c" gives "c".
    strlcpy(texts->clip, slash ? slash + 1 : name, sizeof(texts->clip));

    // An idle channel shows dashes instead of a time.
    if (status->status == 0)
        strlcpy(texts->position, "--:--:--:--", sizeof(texts->position));
    else
        tc_frames2tc(position_frames(status, tc_switch_val), texts->position);
}

void ui_srv_texts_stop_asked(ui_srv_texts_t *texts)
{
    if (!texts->f_online)
        strlcpy(texts->status, "STOP ASKED: SERVER NOT ANSWERING", sizeof(texts->status));
    else if (texts->f_recording)
        strlcpy(texts->status, "STOP ASKED: NOT CONFIRMED", sizeof(texts->status));
}
