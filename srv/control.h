#ifndef SRV_CONTROL_H
#define SRV_CONTROL_H

/* The control thread: makes the channel's server playlist follow the slot
 * table. The GTK thread raises requests on the clips' options or the
 * request stamps of cmd_queue, or queues transport commands, and wakes it;
 * the thread carries them out with the channel's poll lock held around each
 * sequence of calls, removes played clips (auto-uncue) and keeps the next
 * local clip right behind the current one on the server (auto-cue). A
 * one-frame black clip stays on the server as the rest position. */

#include "srv/srvui_app.h"

/* One queued command: veltrox_play, veltrox_pause or veltrox_playlist_insert
 * (compared by address) with the insert's arguments as private copies. */
typedef struct control_async_cmd_desc {
    void *func;
    union {
        struct veltrox_playlist_insert {
            int idx;
            char *name;
            int in;
            int dur;
            char *overlay_name;
            char *overlay_pos;
            char *cookie;
        } veltrox_playlist_insert;
    } u;
} control_async_cmd_t;

/* Starts the control thread; 0 or a negated errno. */
int control_run(instance_t *app);
/* Joins it (it ends once f_exit is set); 0. */
int control_stop(instance_t *app);

/* Application lock held. func NULL only wakes the control thread (0);
 * otherwise queues a command (for veltrox_playlist_insert: idx, name, in,
 * dur, overlay_name, overlay_pos, cookie) and returns its queue index, or
 * -12 when out of memory. */
int control_cmd_enqueue(instance_t *app, void *func, ...);

/* Runs a command on url: the function's result, -22 for an unknown one. */
int control_async_cmd_exec(control_async_cmd_t *cmd, char *url);
/* Frees a command and its copies. */
void control_async_cmd_release(control_async_cmd_t *cmd);

/* The status callback of the channel connection (the status thread or the
 * control thread's refresh): keeps playlist_srv current. */
void control_get_playlist(srv_t *srv, veltrox_status_t *status, void *cookie, int f_new);

/* Server index of the clip (NULL: the black clip) in the last fetched list,
 * or -1. Application lock held. */
int control_playlist_find(instance_t *app, const veltrox_lib_subclip_t *c);
/* Slot of the clip with this cookie, or -1. Application lock held. */
int control_rels_find(instance_t *app, const char *cookie);
/* Non-zero while the channel is known not to answer: its last poll failed,
 * or its server is marked as not answering. A request made then is refused,
 * never kept to be carried out later. Application lock held. */
int control_channel_silent(instance_t *app);
/* The current server clip of the last fetched list, or NULL when there is
 * no list or the index lies outside it. Application lock held. */
const veltrox_io_clip_t *control_current_clip(instance_t *app);

/* Whether clip c repeats: as the channel holds it when it is on the
 * channel's list, else the clip's own flag (taken when it is put there).
 * Application lock held. */
int control_clip_loops(instance_t *app, const veltrox_lib_subclip_t *c);
/* After a call on clip c the channel may not have taken, with the list
 * read again: the clip's loop flag, or its in point and length, as the
 * channel holds them (nothing when it is not on the list). Application
 * lock held. */
void control_loop_from_channel(instance_t *app, const veltrox_lib_subclip_t *c);
void control_clip_from_channel(instance_t *app, veltrox_lib_subclip_t *c);

#endif
