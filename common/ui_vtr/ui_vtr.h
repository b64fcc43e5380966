#ifndef VELTROX_UI_VTR_H
#define VELTROX_UI_VTR_H

/* A framed panel showing what a VTR does: online lamp and transport state
 * in words, the tape's timecode on an LED display, lamps for tape inserted,
 * remote control enabled and servo/system alarm, an eject button and the
 * tape's name. Built on the GTK thread and fed by the VTR service's
 * callbacks, each handed to the GTK thread and waited for. */

#include "common/vtr/vtr_srv.h"

#include <gtk/gtk.h>

/* Each lamp is an image pair: [0] dark, [1] lit; one of them shows. */
typedef struct ui_vtr_desc {
    GtkWidget *alarm[2];
    GtkWidget *remote_enabled[2];
    GtkWidget *tape_inserted[2];
    GtkWidget *tape;   /* label with the tape's name */
    GtkWidget *led;    /* LcdTimer */
    GtkWidget *status; /* label */
    GtkWidget *online[2];
    GtkWidget *eject; /* button; the program connects its click */
    int f_ejecting;   /* EJECT, as the deck's status last said while it answered */
} ui_vtr_t;

/* The panel in a frame titled title, filling ctx (the caller's storage). */
GtkWidget *ui_vtr_create(GtkWidget *parent, vtr_srv_t *vtr, const char *title, ui_vtr_t *ctx);

/* Registers the panel's callbacks on the service: model, online, timecode
 * and every status bit the panel shows. Returns 0 or the first failure. */
int ui_vtr_status_cb_setup(vtr_srv_t *vtr, ui_vtr_t *ctx);

/* The service callback (cookie: the panel): applies the change on the GTK
 * thread and returns when it has been applied. */
void ui_vtr_status_received(vtr_srv_t *desc, int state_id, int state_val, void *cookie);

/* The tape's name stays across a moment offline when the deck held the tape
 * and was not ejecting it: a deck that misses one reply still holds it when
 * it answers again. A deck silent for longer, or one that says the tape is
 * out, clears it. The programs wait this same moment for a silent deck
 * before they ask for it. */
extern const int ui_vtr_tape_kept_ms;

/* Sets the tape's name from a worker (tape must live until it returns). */
const char *ui_vtr_set_tape(ui_vtr_t *ctx, const char *tape);
/* The tape's name (GTK thread). */
const char *ui_vtr_get_tape(ui_vtr_t *ctx);

#endif
