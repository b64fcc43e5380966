#include "common/settings/settings_modes_ui.h"

#include <libintl.h>
#include <string.h>

#define _(text) gettext(text)

// Counts entries up to the NULL terminator; a NULL array counts as zero.
static int modes_count(veltrox_io_mode_t **modes)
{
    int n = 0;
    while (modes && modes[n])
        n++;
    return n;
}

static void combo_clear(GtkWidget *combo)
{
    gtk_list_store_clear(GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(combo))));
}

// An empty description falls back to the name; desc is read, so it must not be NULL.
static const char *shown_name(const char *desc, const char *name)
{
    return desc[0] ? desc : name;
}

veltrox_io_mode_t *settings_modes_ui_active_mode(settings_modes_ui_t *ctx)
{
    int row = gtk_combo_box_get_active(GTK_COMBO_BOX(ctx->modes_combo));
    // Row -1 (nothing active) or a row past the last mode gives NULL.
    return row >= 0 && row < modes_count(ctx->modes) ? ctx->modes[row] : NULL;
}

int settings_modes_ui_active_enc_idx(settings_modes_ui_t *ctx)
{
    veltrox_io_mode_t *m = settings_modes_ui_active_mode(ctx);
    int row = gtk_combo_box_get_active(GTK_COMBO_BOX(ctx->encs_combo));
    // Rows at or beyond the mode's encoder count or the map size have no mapped idx; e.g. row 3 of
    // a mode with enc_cnt 3 gives -1.
    if (!m || row < 0 || row >= m->enc_cnt || row >= SETTINGS_ENCS_MAX)
        return -1;
    // The stored idx is the encoder's own, which need not equal its row.
    return ctx->encs_combo_map[row];
}

void settings_modes_ui_codec_combo_refill(settings_modes_ui_t *ctx, const char *enc_name,
                                          const char *osd_name)
{
    combo_clear(ctx->encs_combo);
    if (ctx->osds_combo)
        combo_clear(ctx->osds_combo);
    // With no modes both combos stay empty.
    if (!modes_count(ctx->modes))
        return;

    int row = gtk_combo_box_get_active(GTK_COMBO_BOX(ctx->modes_combo));
    // No active mode falls back to the first, matching create's default.
    veltrox_io_mode_t *m = ctx->modes[row < 0 ? 0 : row];

    int active = 0;
    bool found = false;
    for (int j = 0; j < m->enc_cnt; j++) {
        // Rows and map entries are written together, so stopping here keeps them in step; encoders
        // past 512 are dropped with a warning.
        if (j == SETTINGS_ENCS_MAX) {
            g_warning("%s: mode [%s] has %d encoders, only %d offered",
                      "settings_modes_ui_codec_combo_refill", m->name, m->enc_cnt, j);
            break;
        }
        veltrox_io_enc_t *e = m->enc[j];
        gtk_combo_box_append_text(GTK_COMBO_BOX(ctx->encs_combo), shown_name(e->desc, e->name));
        ctx->encs_combo_map[j] = e->idx;
        // The first encoder with a matching name wins; with none, row 0 becomes active.
        if (!found && enc_name && !strcmp(e->name, enc_name)) {
            active = j;
            found = true;
        }
    }
    // A mode with no encoders leaves no row active.
    gtk_combo_box_set_active(GTK_COMBO_BOX(ctx->encs_combo), m->enc_cnt ? active : -1);

    if (!ctx->osds_combo)
        return;
    gtk_combo_box_append_text(GTK_COMBO_BOX(ctx->osds_combo), _("<none>"));
    active = 0;
    for (int i = 0; i < m->osd_cnt; i++) {
        gtk_combo_box_append_text(GTK_COMBO_BOX(ctx->osds_combo), m->osd[i]);
        // Testing !active keeps the first match only.
        if (!active && osd_name && !strcmp(m->osd[i], osd_name))
            active = i + 1;
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(ctx->osds_combo), active);
}

static void on_mode_changed(GtkComboBox *, gpointer data)
{
    settings_modes_ui_codec_combo_refill(static_cast<settings_modes_ui_t *>(data), NULL, NULL);
}

static void pack_label(GtkWidget *vbox, const char *text)
{
    GtkWidget *label = gtk_label_new(text);
    gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
    gtk_box_pack_start(GTK_BOX(vbox), label, FALSE, FALSE, 0);
}

GtkWidget *settings_modes_ui_create(settings_modes_ui_t *ctx, veltrox_io_mode_t **modes,
                                    const char *mode_name, const char *enc_name,
                                    const char *osd_name)
{
    ctx->modes = modes;
    GtkWidget *vbox = gtk_vbox_new(FALSE, 2);
    pack_label(vbox, _("TV Mode:"));
    ctx->modes_combo = gtk_combo_box_new_text();
    gtk_box_pack_start(GTK_BOX(vbox), ctx->modes_combo, FALSE, FALSE, 0);
    pack_label(vbox, _("Format/Codec:"));
    ctx->encs_combo = gtk_combo_box_new_text();
    gtk_box_pack_start(GTK_BOX(vbox), ctx->encs_combo, FALSE, FALSE, 0);

    int active = 0;
    for (int i = 0; modes && modes[i]; i++) {
        gtk_combo_box_append_text(GTK_COMBO_BOX(ctx->modes_combo),
                                  shown_name(modes[i]->desc, modes[i]->name));
        // Later matches overwrite earlier ones, so the last mode of that name is chosen.
        if (mode_name && !strcmp(modes[i]->name, mode_name))
            active = i; /* the last of that name */
    }
    if (modes_count(modes))
        gtk_combo_box_set_active(GTK_COMBO_BOX(ctx->modes_combo), active);
    // The handler is connected only after this first selection and refill, so setting the starting
    // mode does not run it and lose enc_name and osd_name.
    settings_modes_ui_codec_combo_refill(ctx, enc_name, osd_name);
    // The handler receives ctx, so ctx must outlive the combo.
    g_signal_connect(ctx->modes_combo, "changed", G_CALLBACK(on_mode_changed), ctx);
    return vbox;
}

GtkWidget *settings_aconf_ui_create(settings_aconf_ui_t *ctx, int sel)
{
    GtkWidget *vbox = gtk_vbox_new(FALSE, 2);
    pack_label(vbox, _("Recording audio conf:"));
    ctx->achannels_combo = gtk_combo_box_new_text();
    for (int i = 0; i < veltrox_settings_get_record_channels_conf_cnt(); i++)
        gtk_combo_box_append_text(GTK_COMBO_BOX(ctx->achannels_combo),
                                  veltrox_settings_get_record_channels_conf(i));
    /* A configuration outside the table shows no row. */
    gtk_combo_box_set_active(GTK_COMBO_BOX(ctx->achannels_combo),
                             sel >= 0 && sel < veltrox_settings_get_record_channels_conf_cnt() ? sel : -1);
    gtk_box_pack_start(GTK_BOX(vbox), ctx->achannels_combo, FALSE, FALSE, 0);
    return vbox;
}
