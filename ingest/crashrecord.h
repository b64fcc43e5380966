#ifndef INGEST_CRASHRECORD_H
#define INGEST_CRASHRECORD_H

/* Crash record: a free recording on a sub-application's channel, started
 * from its channel panel or by the record coupler. It records into a
 * temporary object; the watch thread (the sub-application's worker)
 * follows it and, when it ends, gives it its final id, asked from the
 * operator or generated from the last one. "Next" cuts the recording:
 * the channel goes on into a new temporary object and the finished one is
 * named at once.
 *
 *     crashrecord_cue        idle -> cued         (button set 6)
 *     crashrecord_cont       cued -> recording    (10, runtime.idx 0x8000)
 *     crashrecord_pause 1/0  recording <-> paused (18 / 10)
 *     ingest_stop, channel stopped, status lost -> stopping
 *     stopping -> named -> idle (1)   once a status shows the channel out
 *                                     of record mode (the stop is sent
 *                                     again while it records, at most once
 *                                     a second; from the stop's press on
 *                                     the panel says it is not confirmed)
 *
 * A start whose answer was lost may have been carried out: its watch
 * thread begins all the same and watches and names the recording like any
 * once a status shows the channel recording (an answering channel still
 * only cued did not carry it out, and stays cued).
 *
 * A next, pause or unpause answered after a stop or the channel's own end
 * is applied to the channel as it is then: the watch thread names nothing
 * until a next in flight is back and has named the segment it finished,
 * and a stopped channel's panel gets no recording buttons. No next is sent
 * once a stop is asked. A start refused while a stop was asked still
 * stops the channel.
 *
 * A close while the stop is not confirmed asks the operator first
 * (ingest/stop_at_close.h); closing then ends the watch thread without
 * naming: the recording keeps its temporary name.
 *
 * The names runtime.curr, last, tmp, dst and next are shared with the watch
 * thread under the sub-application's lock. GTK thread, GDK lock held,
 * except the watch thread. */

#include <string>

#include "ingest/instance.h"

/* runtime.idx while a crash record runs. */
#define CRASHRECORD_IDX 0x8000

/* The panel's naming question; the longest id it takes. */
#define CRASHRECORD_ID_MAX 36

/* Cues a recording into a temporary object: "/.crashrecord-<usec>", or
 * "<custom_name>.crashrecord-<usec>" (custom_name then becomes the base of
 * the names). custom_tc_in >= 0 starts the recording's timecode there.
 * Unless f_silent_save, the library's capacity warning must let it go on
 * and the final name will be asked. 0; -16 while the sub-application's
 * worker is at work; -12 when the capacity warning refused; the failing
 * server result after the operator was told. */
int crashrecord_cue(app_base_t *ctx, int custom_tc_in, const char *custom_name,
                    int f_silent_save);

/* Its parts, for several channels side by side. The checks and the end of
 * an earlier watch thread (runtime.last becomes custom_name when given):
 * 0, -16 or -12, GTK thread. The name's lookup and the cue, with
 * runtime.last as the custom name, on any thread: the failing result, why
 * in the shared words. Then, once done, the button set on the GTK
 * thread. */
int crashrecord_cue_prepare(app_base_t *ctx, const char *custom_name, int f_silent_save);
int crashrecord_cue_send(app_base_t *ctx, int custom_tc_in, std::string *why);
void crashrecord_cue_shown(app_base_t *ctx);

/* How the watch thread begins (runtime.start_mode). */
enum crashrecord_start_modes {
    CRASHRECORD_START_ANSWERED = 0, /* the start was answered: the channel records */
    CRASHRECORD_START_UNANSWERED,   /* its answer was lost: watched once a status shows it */
    CRASHRECORD_START_SEND,         /* the thread sends the start itself */
};

/* Starts the cued recording and its watch thread. 0, -16 while a worker is
 * at work, or the failing result (shown to the operator; without an answer
 * the watch thread begins all the same). */
int crashrecord_cont(app_base_t *ctx);

/* The start of several channels side by side (the coupler's): the watch
 * thread sends the start itself and keeps its result in runtime.start_r
 * and start_kind (srv_result_kind_t), f_start_done set once both are.
 * Nothing is told. 0, -16 while a worker is at work, or the thread's start
 * error. GTK thread. */
int crashrecord_start(app_base_t *ctx);

/* Pauses (flag 1) or resumes (0) the recording; the server's result. A
 * refusal is told, a missing answer in the silent channel's box; the
 * button set follows a done call only. GTK thread. */
int crashrecord_pause(app_base_t *ctx, int flag);

/* Its parts, for several channels side by side: the call, on any thread
 * (why: the result in the shared words when not done), then, on the GTK
 * thread once done, the button set; none when a stop or the channel's own
 * end came before the answer (crashrecord_records). */
int crashrecord_pause_send(app_base_t *ctx, int flag, std::string *why);
void crashrecord_pause_shown(app_base_t *ctx, int flag);

/* Switches the running crash record into a new temporary object and names
 * the finished one: asked unless silent (an empty or cancelled answer takes
 * the proposal); a refused name is offered for retry, naming the segment
 * left under its temporary name. A refused switch is told (the channel
 * records on into the same object). A switch without an answer is told and
 * left to the watch thread, which asks the channel which object records
 * before it names any (runtime.next). 0; -16 when no crash record runs or
 * the last switch is not settled yet (told); a failing server result (the
 * finished object then keeps its temporary name). */
int crashrecord_next(app_base_t *ctx, int silent);

/* The same without telling, on any thread: why gets what crashrecord_next
 * would tell (a refused switch included). Once a stop is asked or the
 * recording ended nothing is sent (-16); one sent before and answered
 * after it is applied as it is then: the finished segment is named, and
 * the watch thread names the new one after it. */
int crashrecord_next_send(app_base_t *ctx, int silent, std::string *why);

/* Whether a crash record runs on the channel with no stop asked and no end
 * seen: what a late answer to a pause or unpause may still be shown on.
 * GTK thread. */
bool crashrecord_records(app_base_t *ctx);

/* The watch thread; arg is the sub-application. */
void *crashrecord_proc(void *arg);

#endif
