#ifndef INGEST_UI_LIST_IMAGES_H
#define INGEST_UI_LIST_IMAGES_H

/* The record list's pictures, compiled in as gdk-pixbuf inline data. */

#include <glib.h>

extern const guint8 list_open_image[], list_save_image[], list_saveas_image[], item_add_image[],
    item_delete_image[], item_edit_image[], item_cleanup_image[], item_select_image[],
    item_unselect_image[], ingest_image[], item_preview_image[], help_button_image[];
extern const guint8 item_edit_dlg_image[];
extern const guint8 list_help_image[];

#endif
