#ifndef VELTROXBOX_UI_BUS_ITEM_DIALOG_H
#define VELTROXBOX_UI_BUS_ITEM_DIALOG_H

/* The modal "Playlist item" dialog in which the operator edits one
 * automation event: its player channel or start rule, marks, media, audio
 * settings, tag, and its templates with their metadata (the metadata tree).
 *
 *     ui_bus_item_dialog_t ctx = {};
 *     ctx.opts_flags = UI_BUS_ITEM_PLAYER | UI_BUS_ITEM_CHANNEL(0);
 *     ctx.lib_url = url;
 *     ctx.top = window;
 *     if (ui_bus_item_dialog(&ctx, &copy)) ... keep copy
 *
 * Every OK writes the fields into the event, also one that finds the media
 * id empty and keeps the dialog open; callers pass a private copy and drop
 * it on 0. A media id longer than its field is refused with a message and
 * writes nothing; the dialog stays open. A field left as shown writes back
 * the bytes it was given (text that is not UTF-8 shows as Latin-1, and the
 * dialog says so). GTK thread only. */

#include <gtk/gtk.h>

#include "events/veltroxbox_event.h"

/* Option bits: the PLAYER row, the START TYPE and START TIME rows, and the
 * channels A to D offered in the PLAYER row (offering any offers A). */
#define UI_BUS_ITEM_PLAYER 1
#define UI_BUS_ITEM_START 2
#define UI_BUS_ITEM_CHANNEL(i) (8 << (i))
#define UI_BUS_ITEM_CHANNELS 4

enum start_types {
    START_TYPE_FOLLOW = 0,
    START_TYPE_MANUAL,
    START_TYPE_FIXED_TIME,
    START_TYPE_GAP_FILL,
    START_TYPE_LAST
};

/* Entry indexes: START TIME 2, MARK IN 3, MARK OUT 4, DURATION 5, MEDIA TYPE
 * 6, MEDIA ID 7, TITLE 8, AR 9, AUDIO MAP 10, AUDIO AMP 11, TAG 13. */
enum ui_bus_item_entries {
    UI_BUS_ITEM_START_TIME = 2,
    UI_BUS_ITEM_MARK_IN,
    UI_BUS_ITEM_MARK_OUT,
    UI_BUS_ITEM_DURATION,
    UI_BUS_ITEM_MEDIA_TYPE,
    UI_BUS_ITEM_MEDIA_ID,
    UI_BUS_ITEM_TITLE,
    UI_BUS_ITEM_AR,
    UI_BUS_ITEM_AUDIO_MAP,
    UI_BUS_ITEM_AUDIO_AMP,
    UI_BUS_ITEM_TAG = 13,
    UI_BUS_ITEM_ENTRIES
};

typedef struct ui_bus_item_dialog_t {
    int opts_flags; /* set by the caller, with lib_url and top */
    char *lib_url;  /* for the metadata tree's menus */
    GtkWidget *box; /* the dialog's content area */
    GtkWidget *table;
    GtkWidget *entry[UI_BUS_ITEM_ENTRIES];
    GtkWidget *dlg;
    GtkWidget *top; /* parent window, may be NULL */
    GtkWidget *ms[START_TYPE_LAST];
    GtkWidget *ms_hbox;
    GtkWidget *meta_tree;
    GtkWidget *btn_amap, *btn_aamp;
    GtkWidget *player_channel_hbox;
    GtkWidget *player_channel_items[UI_BUS_ITEM_CHANNELS]; /* NULL when not offered */
} ui_bus_item_dialog_t;

/* Runs the dialog on *pe. Returns 1 when it ended with OK and a media id, 0
 * when cancelled or closed; *pe is stored back either way. */
int ui_bus_item_dialog(ui_bus_item_dialog_t *ctx, veltroxbox_event_t **pe);

/* "clicked" of the audio-map and audio-amp buttons; TRUE when the button
 * was one of them. */
gboolean bus_ui_dialog_buttons_cb(GtkWidget *button, gpointer user_data);

#endif
