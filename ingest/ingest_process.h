#ifndef INGEST_INGEST_PROCESS_H
#define INGEST_INGEST_PROCESS_H

/* Recording from tape: the worker that records the queued items of an
 * ingest sub-application's list one after another (the deck prerolls to
 * the item's in point, the channel is cued with its name, timecode and
 * duration, the deck plays and the channel records from the right frame
 * until the duration is recorded), the operations that start it, the deck's
 * eject and the item's profile switch.
 *
 * The worker asks the operator through the worker dialogs whenever the
 * deck or the channel needs a hand, touches widgets only through the
 * hand-off, and reads and writes the list items under the sub-application's
 * lock. runtime.idx is the item it records (-1 idle); runtime.f_running is
 * 1 from before the thread exists to its last act; runtime.f_abort, set by
 * the stop button or the close, ends it after the current state step.
 * An item whose record point is missed a second time is given up: it stays
 * in the list with its error set and "FAILED" in its REM column; so is one
 * stopped while it records (its partial recording deleted), one whose
 * channel failed and the operator gave up, and one whose tape did not play
 * through its recording: a deck that refused its PLAY, or that reports its
 * tape out, its transport stopped, or its timecode standing still or going
 * back while the channel records (channel stopped, recording deleted, the
 * operator told what the deck said).
 *
 * A stop is done only when confirmed: the channel's once a status shows it
 * out of record mode (sent again meanwhile, ingest/channel_stop.h), the
 * deck's on its ACK (a STOP without a reply is sent again once the deck
 * answers; a deck that will not stop is told). A stop pressed while the
 * channel's server is silent asks nothing: the abort waits for its answer. */

#include "common/srv/srv_result.h"
#include "ingest/instance.h"

/* The states of one item, each with the REM text its row shows. */
enum ingest_process_state {
    IPS_TURN_ON_VTR = 0,
    IPS_ENABLE_REMOTE_CONTROL,
    IPS_INSERT_TAPE,
    IPS_SETUP_VTR,
    IPS_PREROLL,
    IPS_WAIT_FOR_PREROLL_FINISHED,
    IPS_RUN_VTR,
    IPS_CLEANUP_ITEM,
    IPS_SLEEP_BEFORE_RECORD,
    IPS_SETUP_SRV,
    IPS_SRV_RECORD_MONITOR,
    IPS_END,
    IPS_EXIT,
    IPS_LAST,
};

/* The REM text of a state; NULL for IPS_END, IPS_EXIT and others. */
const char *ingest_process_state_name(int state);

/* The worker's waits, in microseconds. Tests shorten them; the program
 * keeps these defaults. */
typedef struct ingest_process_timing_desc {
    long preroll_poll;   /* between the deck time readings of a preroll */
    long after_record;   /* after the record start, before watching */
    long monitor_poll;   /* between status reads while recording */
    long end_deck_stop;  /* at the end: before the deck's STOP */
    long end_srv_stop;   /* then before the channel's stop */
    long sense_poll;     /* deck time polling for the record point */
    long timed_poll;     /* clock polling for the record point */
    long record_confirm; /* no recording this long after the point: failed;
                          * no record point this long after the preroll:
                          * missed */
    long preroll_limit;  /* a preroll not parked this long after its PREROLL
                          * has failed (the deck's own moment offline is the
                          * VTR panel's ui_vtr_tape_kept_ms) */
    long deck_still;     /* a deck that answers with its timecode standing
                          * still this long while recording has stopped */
} ingest_process_timing_t;

extern ingest_process_timing_t ingest_process_timing;

/* The INGEST button: -16 while the sub-application's worker or a crash
 * record is at work, -12 when the library's capacity warning declines,
 * else starts the worker: 0 or its start's error. GTK thread. */
int ingest_run(app_base_t *ctx);

/* The VTR status panel's eject button: queues the deck's eject (the GTK
 * thread never waits for the deck's line). -2 without a deck. */
int ingest_eject_tape(app_base_t *ctx);

/* Switches the channel to the item's named profile: 0 with none; -22 for
 * a name not among the profiles, -2 when the channel knows not its mode
 * and encoder, else the switch's result, with what became of the switch in
 * *sent (left as it is when no switch was sent). Any thread. */
int ingest_item_adopt_mode(app_base_t *ctx, const reclist_item_t *item, srv_result_kind_t *sent);

/* The worker (arg: the sub-application). */
void *ingest_proc(void *arg);

#endif
