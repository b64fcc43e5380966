#ifndef SRV_CONTROL_PRIVATE_H
#define SRV_CONTROL_PRIVATE_H

/* The control thread's steps, shared by its files. All run on the control
 * thread with the application lock held once. */

#include "srv/control.h"
#include "srv/playlist_item.h"

/* Sequence of server calls: control_seq_begin releases the application
 * lock, takes the poll lock, refreshes the status and takes the application
 * lock again, and answers 1 when the channel answered and the kept list
 * describes its status (0: no index may be looked up); control_seq_calls
 * releases it for the calls; control_seq_end refreshes when calls were made
 * (else releases the application lock), releases the poll lock and takes
 * the application lock again. */
int control_seq_begin(instance_t *app);
void control_seq_calls(instance_t *app);
void control_seq_end(instance_t *app, int f_called);
/* begin, then end at once: just a refresh. */
void control_refresh(instance_t *app);

/* Queues the window's word that a request was refused: the channel is not
 * answering. */
void control_tell_silent(instance_t *app);

/* Right after a call that changes the channel, on the control thread:
 * 0 when it was done; otherwise 1, with the window told once in the
 * shared words naming `what` ("the unload of one.mxf"). A call left
 * unanswered also has the list read again before anything is shown from
 * it, and the rest of the pass refused. */
int control_told(instance_t *app, int r, const char *what);
/* Tells "<What> was not sent: <why>." the same way. */
void control_told_unsent(instance_t *app, const char *what, const char *why);
/* "<of> NAME" for clip c (NULL: the rest clip). Lock held. */
void control_what(const veltrox_lib_subclip_t *c, const char *of, char *buf, size_t size);
/* The monotonic clock in milliseconds. */
long long control_mono_ms(void);
/* Puts the one-frame black clip, the rest position, on the channel's list,
 * after stopping the channel when f_stop is set: 0; -2 when the library has
 * no "black.png" (black_full stays empty, as it does when the look-up got
 * no answer: its result then); else the append's result. Control thread,
 * lock not held. */
int control_rest_position(instance_t *app, int f_stop);
/* Right after it: a rest clip not put back is told once, until the channel
 * holds one again, and tried again no sooner than a back-off. */
void control_rest_told(instance_t *app, int r);

/* Whether c still stands in a slot: the lock was released in between. */
int control_rels_holds(instance_t *app, const veltrox_lib_subclip_t *c);

#define CONTROL_WHAT_SIZE (INSTANCE_TEXT_SIZE + 64)

void control_proc_req_process(instance_t *app);
void control_lazy_process(instance_t *app);

time_t control_now(instance_t *app);

#endif
