#ifndef VELTROX_COMMON_SETTINGS_AMAP_MENU_H
#define VELTROX_COMMON_SETTINGS_AMAP_MENU_H

/* The presets menu of the audio-map editor: New; Existing, with each user
 * preset's Update, Rename and Delete; Clipboard, with Copy state and Paste
 * state. Every preset change is saved at once. GTK thread. */

#include "common/settings/settings_amap.h"

/* Ties the editor's record to its frame, so that a clipboard answer that
 * arrives after the frame is gone is dropped. */
void settings_amap_menu_attach(settings_amap_ui_t *ctx, GtkWidget *frame);

/* Builds the menu afresh and pops it up just below the presets button. */
void settings_amap_menu_popup(settings_amap_ui_t *ctx);

#endif
