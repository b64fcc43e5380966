#ifndef PLAYLIST_CONTROL_ROUTE_H
#define PLAYLIST_CONTROL_ROUTE_H

/* The transport of both playout programs: cue, play, pause and stop on the
 * channel of the block around the selected row. What a cue sends for each
 * item is the program's (templated inserts, or plain clips); the rest (the
 * locks, the recording question, the cue order, the marks on the rows, the
 * loop flag and the cued range) is one piece here. GTK thread. */

#include "playlist/playout.h"

/* The four transport commands, in the order of each program's transport
 * buttons. */
typedef enum control_command {
    CONTROL_CUE,
    CONTROL_PLAY,
    CONTROL_PAUSE,
    CONTROL_STOP,
} control_command_t;

/* A program's cue step. The channel has been stopped, cleared, cued and
 * paused; then for each item of the walk, in cue order: */
typedef struct control_cue_desc {
    /* Once, before the first item is sent (NULL: nothing); a negative
     * result ends the cue. */
    int (*before_first)(playout_t *app, player_t *player, int j);
    /* Sends item j, the n-th of the walk, to the channel's server playlist;
     * returns 0 when the channel took it. */
    int (*cue_item)(playout_t *app, player_t *player, int j, int n);
} control_cue_t;

/* The first selected index, the bounds of its block and the block's channel.
 * Returns 0; -1 when nothing is selected, -2 when the block is not
 * terminated, -3 when its first item names no configured channel (the
 * outputs found so far stay set). */
int control_get_block_info(playout_t *app, int *idx, int *start, int *stop, player_t **player);

/* Carries out a transport command with the program's cue step. Returns 0,
 * the negative code of control_get_block_info when there is no block, -2
 * when the operator declined to interrupt a recording, or the negative
 * result of a stop or pause command the channel refused or did not answer,
 * or of a clear before a cue (CUE and STOP then go no further; the status
 * line tells it until the next press). A cue whose pause was not confirmed
 * sends no item; one whose insert got no answer sends no more, and marks
 * the rows it did not send. A cue's calls are made on the busy worker
 * (common/ui_busy.h) while the window draws and counts the items sent;
 * every command is refused with -EBUSY while one is on its way, and a cue
 * stops sending when the program closes. */
int control_route_command(playout_t *app, control_command_t command, const control_cue_t *cue);

/* The same for a transport button: the four buttons have consecutive ids
 * from the program's CUE button, cue_button; any other id does nothing and
 * gives 0. */
int control_route_button(playout_t *app, int button, int cue_button, const control_cue_t *cue);

/* Shows a failed transport call (named by its server method) on the status
 * line and in the log, or that the channel is not answering; returns r. */
int control_checked(playout_t *app, player_t *player, const char *method, int r);

/* Redraws row j as its record now is, with the rows of its block. */
void control_draw_row(playout_t *app, int j);

/* Non-zero when r is the failure of a call the channel gave no answer to:
 * the rest of the sequence is not sent. */
int control_halts(int r);

/* Stops the server client pool the program's control_init started. */
void control_release(playout_t *app);

#endif
