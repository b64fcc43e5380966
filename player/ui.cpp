/*
 * Describes the main window for the shared playout window builder. One layout record holds the
 * button table, the toolbar and transport layouts, the play-label and logo images, and the view
 * and channel-panel builders, and ui_create passes it on after loading the playlist icons. The
 * remaining functions forward status text, library statistics and the help dialog to the shared
 * playout code with this program's name and images.
 */
#include "player/ui.h"

#include "common/settings/settings.h"
#include "common/ui_tools.h"
#include "player/control.h"
#include "player/instance.h"
#include "player/ui_images.h"
#include "player/ui_playlist.h"
#include "playlist/playout_window.h"
#include "playlist/ui_channel.h"
#include "playlist/ui_playlist.h"

namespace {

/* The toolbar and transport buttons; their clicks are dispatched by id. */
const ui_button_desc_t buttons[] = {
    {BUTTON_PLAYLIST_ITEM_ADD, "Add item to playlist (Insert)", NULL, NULL, NULL, item_add_image},
    {BUTTON_PLAYLIST_TRANSCODE, "Transcode block", NULL, NULL, NULL, playlist_transcode_image},
    {BUTTON_PLAYLIST_ITEM_EDIT, "Edit item in playlist (E)", NULL, NULL, NULL, item_edit_image},
    {BUTTON_PLAYLIST_ITEM_PREVIEW, "Preview playlist item (P)", NULL, NULL, NULL, item_preview_image},
    {BUTTON_PLAYLIST_ITEM_DEL, "Delete item from playlist (Del)", NULL, NULL, NULL, item_delete_image},
    {BUTTON_PLAYLIST_ITEM_UP, "Move item above (Ctrl-UP)", NULL, NULL, NULL, item_move_up_image},
    {BUTTON_PLAYLIST_ITEM_DOWN, "Move item below (Ctrl-DOWN)", NULL, NULL, NULL, item_move_down_image},
    {BUTTON_PLAYLIST_LOAD, "Load playlist (Ctrl-O)", NULL, NULL, NULL, playlist_open_image},
    {BUTTON_PLAYLIST_SAVE, "Save playlist (Ctrl-S)", NULL, NULL, NULL, playlist_save_image},
    {BUTTON_PLAYLIST_OVERLAY, "Change/set overlay", NULL, NULL, NULL, playlist_overlay_image},
    {BUTTON_PLAYLIST_AMAP, "Change/set audio mapping", NULL, NULL, NULL, playlist_amap_image},
    {BUTTON_PLAYLIST_BLOCK_LOOP, "Make a loop block", NULL, NULL, NULL, item_loop_image},
    {BUTTON_PLAYLIST_BLOCK_SINGLE, "Make a single block", NULL, NULL, NULL, item_block_image},
    {BUTTON_PLAYER_CUE, "Cue block (Enter)", NULL, NULL, NULL, player_cue_image},
    {BUTTON_PLAYER_PLAY, "Play (Space)", NULL, NULL, NULL, player_play_image},
    {BUTTON_PLAYER_PAUSE, "Pause", NULL, NULL, NULL, player_pause_image},
    {BUTTON_PLAYER_STOP, "STOP", NULL, NULL, NULL, player_stop_image},
    {BUTTON_PLAYER_P2P, "Print To Tape", NULL, NULL, NULL, player_p2p_image},
    {BUTTON_HELP, "Help", NULL, NULL, NULL, help_button_image},
    {0, NULL, NULL, NULL, NULL, NULL},
};

/* Toolbar order; 0 is a spacer. */
const int toolbar_layout[] = {
    BUTTON_PLAYLIST_LOAD, BUTTON_PLAYLIST_SAVE, 0,
    BUTTON_PLAYLIST_OVERLAY, BUTTON_PLAYLIST_AMAP, 0,
    BUTTON_PLAYLIST_ITEM_ADD, BUTTON_PLAYLIST_ITEM_EDIT, BUTTON_PLAYLIST_ITEM_DEL,
    BUTTON_PLAYLIST_ITEM_PREVIEW, 0,
    BUTTON_PLAYLIST_BLOCK_SINGLE, BUTTON_PLAYLIST_BLOCK_LOOP, 0,
    BUTTON_PLAYLIST_ITEM_UP, BUTTON_PLAYLIST_ITEM_DOWN, 0,
    BUTTON_PLAYLIST_TRANSCODE, 0,
    BUTTON_PLAYER_P2P, 0,
    BUTTON_HELP, -1,
};

// The transport row has no spacers and, like the toolbar, is ended by -1.
const int transport_layout[] = {
    BUTTON_PLAYER_CUE, BUTTON_PLAYER_PLAY, BUTTON_PLAYER_PAUSE, BUTTON_PLAYER_STOP, -1,
};

// Adapters from the layout's playout_t callbacks to this program's view and channel-panel
// builders.
GtkWidget *create_view(playout_t *app, int page)
{
    return ui_playlist_create_view(app, page);
}

void channel_panel(GtkWidget *column, playout_t *app, int idx)
{
    create_channel_status(column, app, idx);
}

// Positional, like the other shared records, so entries must stay in playout_window_layout_t's
// field order.
const playout_window_layout_t layout = {
    INSTANCE_APP_NAME,
    buttons,
    toolbar_layout,
    transport_layout,
    {play_label_empty_image, play_label_image, play_label_paused_image},
    inline_image_logo_pal,
    inline_image_logo_ntsc,
    inline_image_logo,
    dir_image,
    create_view,
    channel_panel,
    ui_window_set_icons_list,
};

} // namespace

GtkWidget *ui_create(instance_t *app)
{
    // The playlist icons are loaded before the window is built from the layout.
    ui_playlist_load_icons(app);
    return playout_window_create(app, &layout);
}

void ui_window_set_icons_list(GtkWidget *wnd)
{
    // Three sizes, 16, 32 and 48 pixels, are handed over as the window's icon list.
    static const guint8 *const icons[3] = {inline_image_logo_16x16, inline_image_logo_32x32,
                                           inline_image_logo_48x48};
    playout_window_set_icons(wnd, icons);
}

// lock is passed through unchanged, and the playlist view's set_status passes 0.
void ui_set_status(instance_t *app, const char *text, int lock)
{
    playout_set_status(app, text, lock);
}

void ui_library_stat_update(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread,
                            void *cookie, char *item)
{
    // Only updates with no item reach the shared handler, and per-item updates are dropped here.
    if (!item)
        playout_library_stat_update(lib, state, f_gtk_thread, cookie, item);
}

int ui_help_dialog(instance_t *app)
{
    // String literal concatenation joins the name, a hyphen and the version at compile time. The
    // function always returns 0.
    playout_help_dialog(app, INSTANCE_APP_NAME "-" INSTANCE_APP_VERSION, inline_image_help_window);
    return 0;
}
