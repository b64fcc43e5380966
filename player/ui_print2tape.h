#ifndef PLAYER_UI_PRINT2TAPE_H
#define PLAYER_UI_PRINT2TAPE_H

/* The "Print To Tape" button of VeltroxPlayerUI: the shared print-to-tape
 * dialog (playlist/print2tape.h) on this program's transport buttons, its
 * "--p2t-port" VTR and "--p2t-delay". GTK thread. */

struct instance_desc;
struct print2tape_desc;
struct print2tape_durations_desc;

/* Opens the dialog; durations NULL for the real ones. */
struct print2tape_desc *instance_print2tape(struct instance_desc *app,
                                            const struct print2tape_durations_desc *durations);

#endif
