#ifndef INGEST_DECK_WATCH_H
#define INGEST_DECK_WATCH_H

/* The deck's own word on a tape that must play through a recording: its
 * status bits (the cassette out, the transport out of PLAY) and its
 * timecode (standing still while it answers, or going back; from the
 * day's last frame to 00:00:00:00 it goes on, as the tape does). A deck that
 * gives no word (silent, or its status not read since it came back) says
 * nothing against its tape: it may play on unheard. Worker threads. */

#include <glib.h>

#include <string>

#include "common/vtr/vtr_srv.h"

/* What the deck says of its tape. */
enum deck_watch_word {
    DECK_NO_WORD = -1, /* silent, or the bits not read since it came back */
    DECK_PLAYS = 0,
    DECK_TAPE_OUT,
    DECK_LOCAL, /* under its own panel's control: it refuses ours */
    DECK_STOPPED,
    DECK_TC_STILL,
    DECK_TC_BACK,
};

typedef struct deck_watch_desc {
    int tc;             /* the last time read (BCD), -1 none yet */
    int tc_before;      /* the one before a jump back */
    gint64 still_since; /* monotonic us: the deck heard with tc unchanged since */
    unsigned answers;   /* the service's replies read when tc was last new */
    unsigned from;      /* the service's replies read when the watch began */
} deck_watch_t;

/* Bit b as the deck last gave it, 1 or 0: -1 while offline or not read
 * since its last missed reply. */
int deck_watch_bit(vtr_srv_t *vtr, int b);

/* The deck's timecode (BCD, its top bit cleared), or -1 while it has given
 * none since its last missed reply: a silent deck's time, or one just back,
 * reads as 0, which is no time of its. reads (NULL: not wanted): the
 * service's time replies so far, which tell a new reading from the same
 * one read again. */
int deck_watch_tc(vtr_srv_t *vtr, unsigned *reads = NULL);

/* The transport from the status bits alone: DECK_TAPE_OUT, DECK_STOPPED
 * (not in PLAY), DECK_PLAYS or DECK_NO_WORD. */
int deck_watch_transport(vtr_srv_t *vtr);

/* Why the deck may have refused a command: DECK_TAPE_OUT, DECK_LOCAL or
 * DECK_NO_WORD when its bits show neither. */
int deck_watch_refusal(vtr_srv_t *vtr);

/* A watch from now on, of a tape that plays from the time it has now. */
void deck_watch_begin(deck_watch_t *w, vtr_srv_t *vtr);

/* One look (now_us monotonic): DECK_PLAYS while the tape plays on, or no
 * word came; else the first fault seen. The status bits count once the
 * deck has answered a whole round of its status since the watch began (a
 * bit read before, the tape still parked, is no word on it now). A
 * timecode standing still counts only over looks between which the deck
 * answered, for longer than still_us. */
int deck_watch_look(deck_watch_t *w, vtr_srv_t *vtr, gint64 now_us, long still_us);

/* Whether the time of the last look has played the stretch of dur frames
 * from in (its OUT went by, across midnight too). False before a time was
 * read. */
bool deck_watch_past(const deck_watch_t *w, int in, int dur);

/* Frames from the time of the last look to that OUT, 0 once it went by;
 * -1 before a time was read. */
int deck_watch_to_out(const deck_watch_t *w, int in, int dur);

/* The deck's word, translated, to follow "VTR [title] ": "reports its tape
 * out", "stopped on its own", with the times of the watch where it has
 * them. */
std::string deck_watch_text(const deck_watch_t *w, int word);

#endif
