#ifndef SRV_UI_PLAYLIST_ITEM_H
#define SRV_UI_PLAYLIST_ITEM_H

/* The row widget of one slot: the clip's thumbnail, names, times and the
 * buttons that raise requests for the control thread (never a server call),
 * the stop-mode menu, trimming in the subclip editor on the preview channel
 * and drag-and-drop reordering within this program. */

#include "srv/srvui_app.h"

/* Button kinds, the "src" object data of a row's buttons. */
enum {
    UI_PLAYLIST_ITEM_BTN_CTL = 1,
    UI_PLAYLIST_ITEM_BTN_LOOP = 2,
    UI_PLAYLIST_ITEM_BTN_CUE_MODE = 3,
    UI_PLAYLIST_ITEM_BTN_FIRST_FRAME = 4,
    UI_PLAYLIST_ITEM_BTN_LOAD = 5,
    UI_PLAYLIST_ITEM_BTN_UNLOAD = 6,
    UI_PLAYLIST_ITEM_BTN_NONE = 7,
};

/* Styles of the control button. */
enum {
    UI_PLAYLIST_ITEM_CTL_CUE = 0,
    UI_PLAYLIST_ITEM_CTL_PLAY = 4,
    UI_PLAYLIST_ITEM_CTL_PLAY_GREEN = 5,
    UI_PLAYLIST_ITEM_CTL_PAUSE = 6,
    UI_PLAYLIST_ITEM_CTL_STYLES = 7,
};

#define UI_PLAYLIST_ITEM_FRAME_IDLE "#595959"
#define UI_PLAYLIST_ITEM_FRAME_ON_AIR "#f01a02"
#define UI_PLAYLIST_ITEM_DRAG_TARGET "application/ui_playlist_item"

/* A new row, not yet shown. */
GtkWidget *ui_playlist_item_create(instance_t *app);

/* Refreshes a row from its clip (NULL: an empty slot) and the server state;
 * widgets are touched only where what they show changes. Application lock
 * held. */
int ui_playlist_item_redraw(instance_t *app, GtkWidget *row, veltrox_lib_subclip_t *clip);

/* A row's folder label text: `full` cut before its last "/" ("/x" gives
 * "/"); empty without a "/". */
void ui_playlist_item_folder(const char *full, char *dst, size_t size);

/* The handlers, for the tests that drive them as GTK would. */
gboolean ui_playlist_item_click_button_any(GtkWidget *button, GdkEventButton *event,
                                           gpointer row);
gboolean playlist_item_button_press_event(GtkWidget *widget, GdkEventButton *event, gpointer row);
void ui_playlist_item_drag_data_received_cb(GtkWidget *row, GdkDragContext *context, gint x,
                                            gint y, GtkSelectionData *data, guint info,
                                            guint time, gpointer app);
/* The stop-mode menu item's choice of mode for a row. */
void ui_playlist_item_how_to_stop_set(instance_t *app, GtkWidget *row, int mode);

#endif
