#ifndef INGEST_UI_REC_COUPLER_H
#define INGEST_UI_REC_COUPLER_H

/* The record coupler's panel: the library folder with its browse button,
 * the media id and the segment length on the left, the six control buttons
 * on the right. Its buttons are connected by rec_coupler_init. GTK thread. */

#include "ingest/instance.h"

/* Builds the panel into the coupler's record; returns its frame, which
 * shows the idle state. */
GtkWidget *ui_rec_coupler_create(GtkWidget *parent, app_base_t *ctx);

/* Shows the buttons of a rec_coupler_states state; the inputs take input
 * only while idle. */
void ui_rec_coupler_show_state(app_base_t *ctx, int state);

/* The buttons of the started coupler from its channels' states: pause and
 * next while any records, unpause while any is paused, stop always. */
void ui_rec_coupler_show_channels(app_base_t *ctx, bool recording, bool paused);

/* While a press is in flight its buttons take no other. */
void ui_rec_coupler_press_busy(app_base_t *ctx, bool busy);

/* The channels that did not follow a press, or ended, a line each, in a
 * box left open beside the window; a box still up takes the new lines
 * below its own. */
void ui_rec_coupler_tell(app_base_t *ctx, const char *lines);
#define UI_REC_COUPLER_TELL_TITLE "Record coupler"

/* Names the channels whose stop is not confirmed ("Channel A, Channel
 * B") in a box left open beside the window; a box still up takes the new
 * text. */
void ui_rec_coupler_tell_unconfirmed(app_base_t *ctx, const char *names);
#define UI_REC_COUPLER_UNCONFIRMED_TITLE "Stop not confirmed"
#define UI_REC_COUPLER_UNCONFIRMED \
    "The stop is not confirmed by %s: it is sent again until the channel stops."

#endif
