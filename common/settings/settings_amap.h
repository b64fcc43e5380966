#ifndef VELTROX_COMMON_SETTINGS_AMAP_H
#define VELTROX_COMMON_SETTINGS_AMAP_H

/* The audio-map editor: a matrix of radio buttons, 8 destinations by 32
 * sources on four notebook pages, one radio group per destination, with a
 * combo of the presets and a button whose menu makes, changes and deletes
 * them and copies the matrix to and from the clipboard. Every preset change
 * is saved to the presets file at once. Runs on the GTK thread.
 *
 * The record is embedded in the caller's dialog state and must outlive the
 * editor's widgets. */

#include <gtk/gtk.h>

#include "common/settings/settings_amap_map.h"
#include "common/settings/settings_amap_presets.h"

typedef struct settings_amap_ui_desc {
    GtkWidget *map_notebook;
    GtkWidget *map_radios[SETTINGS_AMAP_DSTS][SETTINGS_AMAP_SRCS]; /* [destination][source] */
    GtkWidget *presets_combo;
    GtkWidget *presets_button;

    gulong presets_combo_changed; /* blocked while the combo is refilled */
    int f_setting;                /* the matrix is being set: radios do not react */
} settings_amap_ui_t;

/* The editor's frame, set to the map curr (NULL: "01234567"). */
GtkWidget *settings_amap_ui_create(settings_amap_ui_t *ctx, const char *curr);

/* The matrix as an audio-map string, copied into dst (lim bytes); a
 * destination without an active radio ends the string there. */
char *settings_amap_get(settings_amap_ui_t *ctx, char *dst, int lim);

/* Refills the presets combo: every title in table order, the last preset
 * whose map is wanted active (else "Custom"), without its reaction. */
void settings_amap_ui_presets_refill(settings_amap_ui_t *ctx, const char *wanted);

/* Sets the matrix from curr by the string's reading rules, without the
 * reaction of the presets combo. */
void settings_amap_ui_set(settings_amap_ui_t *ctx, const char *curr);

#endif
