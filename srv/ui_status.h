#ifndef SRV_UI_STATUS_H
#define SRV_UI_STATUS_H

/* The control thread's notifications turned into display updates: the clip
 * and playlist timing displays, the current and next clip names, the Start
 * button, the timeline slider and the rows. GTK thread. */

#include "srv/srvui_app.h"

#define UI_STATUS_TEXT 64

/* What one status update shows. */
typedef struct ui_status_view_desc {
    char current[INSTANCE_TEXT_SIZE]; /* header: the current clip's file name */
    /* footer: the next one's, while exactly one follows; while the channel
     * is silent, that it is not answering */
    char next[INSTANCE_TEXT_SIZE];
    char playlist_dur[UI_STATUS_TEXT], playlist_remain[UI_STATUS_TEXT];
    char clip_pos[UI_STATUS_TEXT], clip_dur[UI_STATUS_TEXT], clip_remain[UI_STATUS_TEXT];
    char timecode[UI_STATUS_TEXT];
    int start_style; /* 1 while the channel plays at normal speed */
    int slider_max;  /* range 0 .. slider_max */
    int slider_value;
} ui_status_view_t;

/* The view of the slots and the last status the channel answered.
 * Application lock held. */
void ui_status_compute(instance_t *app, ui_status_view_t *v);

/* The idle callbacks of the control thread: data is &playlist_srv.app1 or
 * &playlist_srv.app0. Both return FALSE. */
gboolean ui_callback_status_updated(gpointer data);
gboolean ui_callback_playlist_updated(gpointer data);

#endif
