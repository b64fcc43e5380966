#ifndef SRV_UI_IMAGES_H
#define SRV_UI_IMAGES_H

/* The program's pictures, compiled in as gdk-pixbuf inline data. Sprite
 * sheets have four view columns and one row per style. */

#include <glib.h>

/* Rows. */
extern const guint8 srv_image_item_control[], srv_image_item_loop[], srv_image_item_cue_mode[],
    srv_image_item_first_frame[], srv_image_item_load[], srv_image_item_unload[],
    srv_image_item_on_air_paused[], srv_image_item_how_to_stop[], srv_image_item_empty_thumb[];

/* Main window. */
extern const guint8 srv_image_header_tc[], srv_image_play_prev[], srv_image_play_start[],
    srv_image_play_stop[], srv_image_play_next[], srv_image_route[], srv_image_settings[],
    srv_image_show_hide[], srv_image_toolbar_open[], srv_image_toolbar_save[],
    srv_image_toolbar_clear[], srv_image_toolbar_add_dir[], srv_image_toolbar_add_item[],
    srv_image_align[], srv_image_about[], srv_image_logo[], srv_image_icon_16[],
    srv_image_icon_32[], srv_image_icon_48[];

#endif
