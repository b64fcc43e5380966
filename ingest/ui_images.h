#ifndef INGEST_UI_IMAGES_H
#define INGEST_UI_IMAGES_H

/* The pictures of the main window and the channel panels, compiled in as
 * gdk-pixbuf inline data. */

#include <glib.h>

/* A channel panel's connection lamp. */
extern const guint8 status_offline_image[], status_online_image[];

/* The record label, indexed like ui_srv_rec_labels. */
extern const guint8 rec_label_empty_image[], rec_label_image[], rec_label_paused_image[],
    rec_label_cued_image[], rec_label_play_image[];

/* The channel panel's buttons. */
extern const guint8 rec_button_image[], rec2_button_image[], rec_pause_button_image[],
    rec_unpause_button_image[], stop_button_image[], tc_dur_button_image[],
    tc_timecode_button_image[];

/* The record coupler's cut into the next segment. */
extern const guint8 rec_next_button_image[];

/* Preview and settings swap. */
extern const guint8 button_show_prv_image[], button_show_cfg_image[];

extern const guint8 ingest_icon_16[], ingest_icon_32[], ingest_icon_48[];

#endif
