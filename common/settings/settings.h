#ifndef VELTROX_COMMON_SETTINGS_H
#define VELTROX_COMMON_SETTINGS_H

/* A channel's settings panel inside a program's channel pane, and the
 * "Channel settings" dialog that edits them and writes them back. GTK
 * thread. */

#include <gtk/gtk.h>

#include "common/srv/srv.h"

/* The panel, kept for the program's life; programs hold it opaque. */
typedef struct srv_settings_desc srv_settings_t;

enum settings_ui_slot {
    SETTINGS_UI_MODE = 0,
    SETTINGS_UI_FORMAT,
    SETTINGS_UI_CODEC,
    SETTINGS_UI_ACHANNELS,
    SETTINGS_UI_PLAYBACK_BUFFER_LEN,
    SETTINGS_UI_PLAYBACK_PREFILL_LEN,
    SETTINGS_UI_PLAYBACK_PREROLL_LEN,
    SETTINGS_UI_RECORD_BUFFER_LEN,
    SETTINGS_UI_RECORD_TIMECODE_SRC,
    SETTINGS_UI_BUTTON_MODIFY_SETTINGS,
    SETTINGS_UI_RECORD_MAP,
    SETTINGS_UI_OSD,
    SETTINGS_UI_PLAYBACK_TIMECODE_SRC,
    SETTINGS_UI_LAST
};

/* The panel for the channel srv, handed back through ppctx: compact
 * (layout_type 1: mode and display beside the change button) or full (a
 * "Channel settings" frame of every value). parent holds the button's
 * hookup; the caller packs the returned widget. */
GtkWidget *settings_create(GtkWidget *parent, srv_settings_t **ppctx, srv_t *srv,
                           int layout_type);

/* Frees the panel record (its widgets go with their window). */
void settings_release(srv_settings_t **ppctx);

/* Reads the channel's settings into the labels; returns the read's result
 * (the labels stay on a failure), -22 without a panel. */
int settings_update(srv_settings_t *pctx);

/* Looks mode_name and, in it, enc_name up in the channel's modes and copies
 * their descriptions (260 bytes each): 0, -14 when the list cannot be read,
 * -2 when nothing matches (then the last description of the mode name, or
 * the name itself, and the encoder name). */
int settings_find_mode_desc(char *url, const char *mode_name, const char *enc_name,
                            char *mode_desc, char *enc_desc);

/* The dialog for a channel without a panel. Returns 1, or -14 when the
 * channel's modes or settings cannot be read (no dialog then). */
int settings_dialog(GtkWidget *parent, srv_t *srv);

/* One row of a full panel: a 30-pixel indent, left at the left, right at
 * the right. */
void pack1(GtkWidget *vbox, GtkWidget *left, GtkWidget *right);

#endif
