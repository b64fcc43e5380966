#ifndef VELTROX_COMMON_SETTINGS_MODES_UI_H
#define VELTROX_COMMON_SETTINGS_MODES_UI_H

/* The reusable parts of the channel settings and transcode dialogs: the TV
 * mode with its format/codec (and, when the caller has one, the on-screen
 * display), and the recording audio configuration. GTK thread. */

#include <gtk/gtk.h>

#include "client/veltrox.h"

/* A mode offers at most this many encoders; more are not shown. */
#define SETTINGS_ENCS_MAX 512

typedef struct settings_modes_ui_desc {
    GtkWidget *encs_combo;
    GtkWidget *modes_combo;
    GtkWidget *osds_combo; /* NULL when the caller has no display choice */
    veltrox_io_mode_t **modes;
    int encs_combo_map[SETTINGS_ENCS_MAX]; /* encoder row -> the encoder's idx */
} settings_modes_ui_t;

typedef struct settings_aconf_ui_desc {
    GtkWidget *achannels_combo;
} settings_aconf_ui_t;

/* The vbox "TV Mode:" / modes combo / "Format/Codec:" / encoder combo. The
 * caller sets ctx->modes and may set ctx->osds_combo (an empty text combo)
 * first. The mode named mode_name (the last of that name) is chosen, else
 * the first; the encoder and display named enc_name and osd_name, else the
 * first and "<none>". Choosing another mode resets both. */
GtkWidget *settings_modes_ui_create(settings_modes_ui_t *ctx, veltrox_io_mode_t **modes,
                                    const char *mode_name, const char *enc_name,
                                    const char *osd_name);

/* Refills the encoder and display combos for the active mode. */
void settings_modes_ui_codec_combo_refill(settings_modes_ui_t *ctx, const char *enc_name,
                                          const char *osd_name);

/* The active mode, or NULL; the active encoder row's idx, or -1. */
veltrox_io_mode_t *settings_modes_ui_active_mode(settings_modes_ui_t *ctx);
int settings_modes_ui_active_enc_idx(settings_modes_ui_t *ctx);

/* The vbox "Recording audio conf:" with the 8 configurations, row sel. */
GtkWidget *settings_aconf_ui_create(settings_aconf_ui_t *ctx, int sel);

#endif
