#ifndef PLAYER_UI_IMAGES_H
#define PLAYER_UI_IMAGES_H

/* The pictures of the main window and dialogs, compiled in as gdk-pixbuf
 * inline data. */

#include <glib.h>

/* Toolbar and transport buttons. */
extern const guint8 item_add_image[], item_delete_image[], item_edit_image[],
    item_preview_image[], item_move_up_image[], item_move_down_image[], playlist_open_image[],
    playlist_save_image[], playlist_overlay_image[], playlist_amap_image[], item_block_image[],
    item_loop_image[], playlist_transcode_image[], player_p2p_image[], help_button_image[],
    player_cue_image[], player_play_image[], player_pause_image[], player_stop_image[];

/* The block column, one per item type. */
extern const guint8 inline_image_block_type_block_middle[], inline_image_block_type_block_start[],
    inline_image_block_type_block_end[], inline_image_block_type_block_single[],
    inline_image_block_type_loop_middle[], inline_image_block_type_loop_start[],
    inline_image_block_type_loop_end[], inline_image_block_type_block_loop[];

/* The overlay position column, row by row from the top left. */
extern const guint8 inline_image_overlay_pos_LT[], inline_image_overlay_pos_CT[],
    inline_image_overlay_pos_RT[], inline_image_overlay_pos_LM[], inline_image_overlay_pos_CM[],
    inline_image_overlay_pos_RM[], inline_image_overlay_pos_LB[], inline_image_overlay_pos_CB[],
    inline_image_overlay_pos_RB[];

/* Overall state: nothing playing, playing, paused. */
extern const guint8 play_label_empty_image[], play_label_image[], play_label_paused_image[];

/* A channel panel's connection lamp. */
extern const guint8 inline_image_status_offline[], inline_image_status_online[];

extern const guint8 inline_image_logo[], inline_image_logo_pal[], inline_image_logo_ntsc[],
    inline_image_logo_16x16[], inline_image_logo_32x32[], inline_image_logo_48x48[];

extern const guint8 dir_image[], inline_image_help_window[], item_edit_dlg_image[];

/* Print to tape's GO button. */
extern const guint8 p2t_go_image[];

#endif
