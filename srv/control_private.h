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

void control_proc_req_process(instance_t *app);
void control_lazy_process(instance_t *app);

time_t control_now(instance_t *app);

#endif
