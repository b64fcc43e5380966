#include "ingest/deck_watch.h"

#include <libintl.h>
#include <stdio.h>

#include "common/timecode.h"
#include "common/vtr/tape_day.h"

#define _(s) gettext(s)

namespace {

std::string tc_text(int bcd)
{
    char txt[16];
    return tc_bcd2txt(bcd, txt);
}

} // namespace

int deck_watch_bit(vtr_srv_t *vtr, int b)
{
    int online = 0, v = -1;
    if (vtr_srv_get(vtr, VTR_SRV_ONLINE, &online) || !online)
        return -1;
    if (vtr_srv_get(vtr, VTR_SRV_BIT_KNOWN, b, &v))
        return -1;
    return v;
}

int deck_watch_tc(vtr_srv_t *vtr, unsigned *reads)
{
    /* The time with its word in one read: a reply missed between two reads
     * would pass the 0 it leaves as the deck's. */
    int tc = 0;
    if (vtr_srv_get(vtr, VTR_SRV_TC_GIVEN, &tc, reads))
        return -1;
    return tc & 0x7FFFFFFF;
}

int deck_watch_transport(vtr_srv_t *vtr)
{
    const int out = deck_watch_bit(vtr, VTR_BIT_TAPE_OUT);
    if (out > 0)
        return DECK_TAPE_OUT;
    const int play = deck_watch_bit(vtr, VTR_BIT_PLAY);
    if (out < 0 || play < 0)
        return DECK_NO_WORD;
    return play ? DECK_PLAYS : DECK_STOPPED;
}

int deck_watch_refusal(vtr_srv_t *vtr)
{
    if (deck_watch_bit(vtr, VTR_BIT_TAPE_OUT) > 0)
        return DECK_TAPE_OUT;
    if (deck_watch_bit(vtr, VTR_BIT_LOCAL) > 0)
        return DECK_LOCAL;
    return DECK_NO_WORD;
}

void deck_watch_begin(deck_watch_t *w, vtr_srv_t *vtr)
{
    w->tc = deck_watch_tc(vtr); /* a jump before the first look is one too */
    w->tc_before = -1;
    w->still_since = g_get_monotonic_time();
    w->answers = 0;
    vtr_srv_get(vtr, VTR_SRV_ANSWERS, &w->answers);
    w->from = w->answers;
}

int deck_watch_look(deck_watch_t *w, vtr_srv_t *vtr, gint64 now_us, long still_us)
{
    unsigned answers = w->answers;
    vtr_srv_get(vtr, VTR_SRV_ANSWERS, &answers);
    const int transport = answers - w->from >= VTR_SRV_STATUS_ROUND ? deck_watch_transport(vtr) : DECK_NO_WORD;
    if (transport != DECK_PLAYS && transport != DECK_NO_WORD)
        return transport;
    const int tc = deck_watch_tc(vtr);
    /* Back round the day's dial: the step from 23:59:59:24 to 00:00:00:00
     * is the tape playing on past midnight. */
    if (tc >= 0 && w->tc >= 0 &&
        tape_frames_ahead(tc_bcd2frames(w->tc), tc_bcd2frames(tc)) < 0) {
        w->tc_before = w->tc;
        w->tc = tc;
        return DECK_TC_BACK;
    }
    if (tc < 0 || tc != w->tc) {
        /* A time that moved, or none: the stillness is measured afresh. */
        w->tc = tc;
        w->still_since = now_us;
        w->answers = answers;
        return DECK_PLAYS;
    }
    /* The same time: still once the deck has answered since (its polls
     * alternate, so two replies hold a time reading) and for long enough.
     * A deck silent meanwhile goes offline and its time unknown. */
    if (answers - w->answers >= 2 && now_us - w->still_since > still_us)
        return DECK_TC_STILL;
    return DECK_PLAYS;
}

bool deck_watch_past(const deck_watch_t *w, int in, int dur)
{
    if (w->tc < 0 || dur <= 0)
        return false;
    return deck_watch_to_out(w, in, dur) <= 0;
}

int deck_watch_to_out(const deck_watch_t *w, int in, int dur)
{
    if (w->tc < 0 || dur <= 0)
        return -1;
    const int to_go = dur - tape_frames_ahead(in, tc_bcd2frames(w->tc));
    return to_go > 0 ? to_go : 0;
}

std::string deck_watch_text(const deck_watch_t *w, int word)
{
    char text[200];
    switch (word) {
    case DECK_TAPE_OUT:
        return _("reports its tape out");
    case DECK_LOCAL:
        return _("is in local control");
    case DECK_STOPPED:
        return _("stopped on its own");
    case DECK_TC_STILL:
        snprintf(text, sizeof(text), _("reports its timecode standing still at %s"),
                 tc_text(w->tc).c_str());
        return text;
    case DECK_TC_BACK:
        snprintf(text, sizeof(text), _("reports its timecode jumping back from %s to %s"),
                 tc_text(w->tc_before).c_str(), tc_text(w->tc).c_str());
        return text;
    default:
        return _("gave no word on its tape");
    }
}
