#include "playlist/print2tape_watch.h"

#include <stdio.h>

#include "common/timecode.h"

namespace {

/* A poll comes late on a busy machine, and the channel reports the frame it
 * is at, not the one it was at: a second of frames is no jump. */
const double slack_s = 1.0;

/* Frames from the last position seen to pos, forward: across the block's
 * end into its start again when the channel loops it. */
long frames_ahead(const print2tape_watch_t *w, const veltrox_status_t *st)
{
    long ahead = (long)st->playlist_pos - w->pos;
    if (st->loop && w->dur > 0 && ahead < 0) {
        ahead %= w->dur;
        if (ahead < 0)
            ahead += w->dur;
    }
    return ahead;
}

} // namespace

void print2tape_watch_start(print2tape_watch_t *w, const veltrox_status_t *st, long now_ms)
{
    w->gen = st ? st->playlist_gen : -1;
    w->dur = st ? st->playlist_dur : 0;
    w->pos = 0;
    w->at_ms = now_ms;
    w->jump_to = 0;
}

print2tape_watch_verdict_t print2tape_watch_check(print2tape_watch_t *w, int r,
                                                  const veltrox_status_t *st, long now_ms)
{
    if (r != 0)
        return P2T_WATCH_SILENT;
    if (w->gen < 0) {
        w->gen = st->playlist_gen;
        w->dur = st->playlist_dur;
    }
    if (st->playlist_gen != w->gen || st->playlist_dur != w->dur)
        return P2T_WATCH_REPLACED;

    double speed = st->playlist_speed < 0 ? -st->playlist_speed : st->playlist_speed;
    if (speed < 1)
        speed = 1;
    /* The frames the channel could play since, at its own rate. */
    long elapsed = now_ms - w->at_ms;
    long reach = (long)tc_sec2frames((elapsed < 0 ? 0 : elapsed) / 1000.0 * speed) +
                 tc_sec2frames(slack_s);
    long ahead = frames_ahead(w, st);
    bool in_step = ahead >= 0 && ahead <= reach;
    if (in_step) {
        w->pos = st->playlist_pos;
        w->at_ms = now_ms;
    }
    if (st->status <= 0 || st->playlist_speed == 0)
        return in_step && st->status > 0 && st->playlist_pos >= st->playlist_dur - 1
                   ? P2T_WATCH_PLAYED_OUT
                   : P2T_WATCH_STOPPED;
    if (!in_step) {
        w->jump_to = st->playlist_pos;
        return P2T_WATCH_JUMPED;
    }
    return P2T_WATCH_PLAYING;
}

void print2tape_watch_text(const print2tape_watch_t *w, print2tape_watch_verdict_t v, char *buf,
                           size_t size)
{
    char at[TC_TEXT_MAX], dur[TC_TEXT_MAX], to[TC_TEXT_MAX];
    tc_frames2tc(w->pos, at);
    tc_frames2tc(w->dur, dur);
    tc_frames2tc(w->jump_to, to);
    switch (v) {
    case P2T_WATCH_STOPPED:
        snprintf(buf, size, "The channel stopped the block at %s of %s: the tape holds the block up to there only.", at, dur);
        break;
    case P2T_WATCH_JUMPED:
        snprintf(buf, size, "The channel jumped from %s to %s of the block's %s: the tape misses what lies between.", at, to, dur);
        break;
    case P2T_WATCH_REPLACED:
        snprintf(buf, size, "The channel plays another playlist (restarted or cued again): the tape holds the block up to %s of %s, then other material.", at, dur);
        break;
    case P2T_WATCH_SILENT:
        snprintf(buf, size, "The channel did not answer its status: the tape holds the block up to %s of %s at most.", at, dur);
        break;
    default:
        snprintf(buf, size, "%s", "");
        break;
    }
}
