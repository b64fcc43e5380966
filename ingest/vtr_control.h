#ifndef INGEST_VTR_CONTROL_H
#define INGEST_VTR_CONTROL_H

/* The VTR control panel of an ingest sub-application with a deck: tape,
 * id, mark-in and mark-out entries, a jog/shuttle knob, rewind, mark, go to
 * mark, still and play buttons, and ADD (connected by the ingest panel).
 * The knob's movements become 9-pin jog and shuttle speeds; every command
 * goes through the VTR service's queue and is not waited for. All on the
 * GTK thread. */

#include <gtk/gtk.h>
#include <stdint.h>

#include "common/vtr/vtr_srv.h"

enum vtr_control_ui {
    VTR_CONTROL_UI_BUTTON_GOTO_MARKIN = 1,
    VTR_CONTROL_UI_BUTTON_GOTO_MARKOUT = 2,
    VTR_CONTROL_UI_BUTTON_MARKIN = 3,
    VTR_CONTROL_UI_BUTTON_MARKOUT = 4,
    VTR_CONTROL_UI_BUTTON_PLAY = 5,
    VTR_CONTROL_UI_BUTTON_PAUSE = 6,
    VTR_CONTROL_UI_ENTRY_MARKIN = 7,
    VTR_CONTROL_UI_ENTRY_MARKOUT = 8,
    VTR_CONTROL_UI_ENTRY_ID = 9,
    VTR_CONTROL_UI_ENTRY_TAPE = 10,
    VTR_CONTROL_UI_BUTTON_ADD = 11,
    VTR_CONTROL_UI_JOG = 12,
    VTR_CONTROL_UI_BUTTON_FREW = 13,
    VTR_CONTROL_UI_LAST = 14,
};

/* A still this long after the last jog command. */
#define VTR_CONTROL_JOG_STOP_US 200000
#define VTR_CONTROL_JOG_STOP_TIMER_MS 20

/* A press made while the deck has just missed a reply waits this long for
 * it to answer again (and, for a mark, to give its time) before it is
 * refused and told. */
#define VTR_CONTROL_HOLD_US 1000000

/* A deck command the panel sends: cmd 0 sends nothing. */
typedef struct vtr_control_cmd_desc {
    int cmd;
    int arg;
} vtr_control_cmd_t;

typedef struct vtr_control_desc {
    vtr_srv_t *vtr;
    double rot; /* knob angle in turns at the last jog or shuttle event */
    GtkWidget *ui[VTR_CONTROL_UI_LAST];
    int64_t t;  /* wall clock in us of the last jog event; 0: none yet */
    int64_t t2; /* of the last jog command; 0: no still pending */
    guint jog_stop_timer;
    /* The press held for a deck that has just missed a reply: a button's
     * command, a go-to-mark (its time as pressed in cmd.arg) or a mark
     * waiting for the deck's time; kind 0: none. */
    struct {
        int kind;
        vtr_control_cmd_t cmd;
        int entry;
        int64_t until; /* monotonic us */
    } held;
    unsigned answers; /* the service's replies at the timer's last tick */
    int64_t heard;    /* monotonic us when they last grew; 0: not yet */
} vtr_control_t;

/* The panel's frame; *pctx gets its zeroed record, which lives as long as
 * the frame (its timer is removed when the frame is destroyed). */
GtkWidget *vtr_control_create(GtkWidget *parent, vtr_control_t **pctx);

/* Binds the deck's service (once it exists). */
void vtr_control_setup(vtr_control_t *ctx, vtr_srv_t *vtr);

/* The 9-pin speed byte of x times play speed: 0, 32 at 0.1, 64 at 1, 96
 * at 10. */
int vtr_control_tape_speed(double x);

/* The knob moved: in shuttle mode the deflection (turns) picks a speed
 * from the table, else the knob's speed since the last event (now in us)
 * gives a jog; the first jog only records angle and time. */
vtr_control_cmd_t vtr_control_shuttle(vtr_control_t *ctx, double shuttle_ratio);
vtr_control_cmd_t vtr_control_jog(vtr_control_t *ctx, double rot_ratio, int64_t now);

/* The still that follows the last jog command by more than 200 ms. */
vtr_control_cmd_t vtr_control_jog_stop(vtr_control_t *ctx, int64_t now);

/* The deck's current time into the mark entry (VTR_CONTROL_UI_ENTRY_MARKIN
 * or _MARKOUT); sending the deck to a mark's time. A press while the deck
 * has just missed a reply is carried out once it answers again (the mark
 * with the first time it gives then), within VTR_CONTROL_HOLD_US; a silent
 * deck's is refused and told. */
void vtr_control_pos2mark(vtr_control_t *ctx, int entry);
void vtr_control_goto_mark(vtr_control_t *ctx, int entry);

#endif
