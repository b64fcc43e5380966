/*
 * Builds the recording channel map editor: a presets combo and menu button over a notebook of
 * PAGES tabs, whose radio grids pick one source for each destination. The map is a string of one
 * digit per destination naming its source. Radios and combo follow each other. Turning a radio on
 * selects the first preset with the new map while the combo's handler is blocked. Picking a preset
 * past row 0 sets the radios while f_setting keeps their toggled handler idle.
 */
#include "common/settings/settings_amap.h"

#include <libintl.h>
#include <stdio.h>
#include <string.h>

#include "client/strl.h"
#include "common/settings/settings_amap_menu.h"
#include "common/settings/settings_images.h"
#include "common/ui_tools.h"

#define _(text) gettext(text)

#define PAGES 4
// Each tab shows PAGE_SRCS consecutive sources; with 16 sources the tabs read 1-4, 5-8, 9-12 and
// 13-16.
#define PAGE_SRCS (SETTINGS_AMAP_SRCS / PAGES)

static const ui_button_desc_t presets_button_desc = {
    1, "Config", NULL, NULL, "button_modify_amap_presets", settings_image_amap_presets,
};

// The changed handler is blocked so clearing and refilling the list never rewrites the matrix. Row
// i is preset i. The active row is the last preset whose map equals wanted, or row 0 when none
// does or wanted is NULL.
void settings_amap_ui_presets_refill(settings_amap_ui_t *ctx, const char *wanted)
{
    GtkComboBox *combo = GTK_COMBO_BOX(ctx->presets_combo);
    g_signal_handler_block(combo, ctx->presets_combo_changed);

    gtk_list_store_clear(GTK_LIST_STORE(gtk_combo_box_get_model(combo)));
    int active = 0;
    for (int i = 0; i < settings_amap_presets_count(); i++) {
        const settings_amap_ui_presets_t *p = settings_amap_presets_get(i);
        /* Titles come from a file: show what is not UTF-8 as replacements. */
        gchar *title = g_utf8_make_valid(p->title, -1);
        gtk_combo_box_append_text(combo, title);
        g_free(title);
        if (wanted && !strcmp(p->map, wanted))
            active = i;
    }
    gtk_combo_box_set_active(combo, active);

    g_signal_handler_unblock(combo, ctx->presets_combo_changed);
}

// 0, the row holding no map, when no preset has this map.
static int first_preset_of(const char *map)
{
    for (int i = 0; i < settings_amap_presets_count(); i++)
        if (!strcmp(settings_amap_presets_get(i)->map, map))
            return i;
    return 0;
}

void settings_amap_ui_set(settings_amap_ui_t *ctx, const char *curr)
{
    // A counter, not a flag, so a nested set stays guarded. Turning a radio on turns off the rest
    // of its destination's group, on every tab.
    ctx->f_setting++;
    for (int d = 0; d < SETTINGS_AMAP_DSTS; d++)
        gtk_toggle_button_set_active(
            GTK_TOGGLE_BUTTON(ctx->map_radios[d][settings_amap_map_src(curr, d)]), TRUE);
    ctx->f_setting--;
}

char *settings_amap_get(settings_amap_ui_t *ctx, char *dst, int lim)
{
    char map[SETTINGS_AMAP_DSTS + 1] = "";
    for (int d = 0; d < SETTINGS_AMAP_DSTS; d++) {
        int src = 0;
        while (src < SETTINGS_AMAP_SRCS &&
               !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(ctx->map_radios[d][src])))
            src++;
        // A destination with no radio on ends the map there: the string holds only the
        // destinations before it.
        if (src == SETTINGS_AMAP_SRCS)
            break;
        map[d] = settings_amap_map_digit(src);
    }
    // A lim of 0 or less leaves dst untouched; dst is returned either way.
    if (lim > 0)
        strlcpy(dst, map, (size_t)lim);
    return dst;
}

static void on_radio_toggled(GtkToggleButton *radio, gpointer data)
{
    static const char fn[] = "settings_amap_ui_toggled";
    settings_amap_ui_t *ctx = static_cast<settings_amap_ui_t *>(data);
    // toggled fires for the radio turned off too. Only the one turned on, outside
    // settings_amap_ui_set, goes on.
    if (ctx->f_setting || !gtk_toggle_button_get_active(radio))
        return;

    // Blocked so selecting a preset here does not write its map back into the matrix.
    g_signal_handler_block(ctx->presets_combo, ctx->presets_combo_changed);
    char map[SETTINGS_AMAP_DSTS + 1];
    settings_amap_get(ctx, map, sizeof(map));
    g_warning("%s: %d", fn, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(radio), "amap-cell")));
    g_warning("%s: new conf=[%s]", fn, map);
    /* The first match here, where a refill shows the last one. */
    gtk_combo_box_set_active(GTK_COMBO_BOX(ctx->presets_combo), first_preset_of(map));
    g_signal_handler_unblock(ctx->presets_combo, ctx->presets_combo_changed);
}

static void on_presets_combo_changed(GtkComboBox *combo, gpointer data)
{
    settings_amap_ui_t *ctx = static_cast<settings_amap_ui_t *>(data);
    const settings_amap_ui_presets_t *p = settings_amap_presets_get(gtk_combo_box_get_active(combo));
    /* "Custom" (row 0) holds no map: it leaves the matrix alone. */
    if (p && gtk_combo_box_get_active(combo) > 0)
        settings_amap_ui_set(ctx, p->map);
}

static void on_presets_button_clicked(GtkButton *button, gpointer data)
{
    settings_amap_menu_popup(static_cast<settings_amap_ui_t *>(data));
}

static void attach(GtkWidget *table, GtkWidget *w, int col, int row, int cols = 1)
{
    gtk_table_attach(GTK_TABLE(table), w, col, col + cols, row, row + 1, GTK_FILL, GTK_FILL, 2, 1);
}

/* One page: "dst" and "src" over the header row of source numbers and "#",
 * then a row of radios per destination. */
static GtkWidget *matrix_page(settings_amap_ui_t *ctx, int page)
{
    // Two header rows above the destinations, and a column of destination numbers before the
    // sources.
    GtkWidget *table = gtk_table_new(SETTINGS_AMAP_DSTS + 2, PAGE_SRCS + 1, FALSE);
    attach(table, gtk_label_new(_("dst")), 0, 0);
    attach(table, gtk_label_new(_("src")), 1, 0, PAGE_SRCS);
    attach(table, gtk_label_new("#"), 0, 1);

    char text[16];
    for (int c = 0; c < PAGE_SRCS; c++) {
        snprintf(text, sizeof(text), "%d", page * PAGE_SRCS + c + 1);
        attach(table, gtk_label_new(text), c + 1, 1);
    }
    for (int d = 0; d < SETTINGS_AMAP_DSTS; d++) {
        snprintf(text, sizeof(text), "%d", d + 1);
        attach(table, gtk_label_new(text), 0, d + 2);
        for (int c = 0; c < PAGE_SRCS; c++) {
            int src = page * PAGE_SRCS + c;
            // Source 0, built on page 0, starts each destination's radio group and every other
            // source joins it. So page 0 must be built before the rest, and one group per
            // destination spans all tabs.
            GtkWidget *radio = src ? gtk_radio_button_new_from_widget(
                                         GTK_RADIO_BUTTON(ctx->map_radios[d][0]))
                                   : gtk_radio_button_new(NULL);
            ctx->map_radios[d][src] = radio;
            g_object_set_data(G_OBJECT(radio), "amap-cell",
                              GINT_TO_POINTER(d * SETTINGS_AMAP_SRCS + src));
            g_signal_connect(radio, "toggled", G_CALLBACK(on_radio_toggled), ctx);
            // Scale 0 keeps the radio at its natural size, centred in the cell.
            GtkWidget *centre = gtk_alignment_new(0.5, 0.5, 0, 0);
            gtk_container_add(GTK_CONTAINER(centre), radio);
            attach(table, centre, c + 1, d + 2);
        }
    }
    return table;
}

GtkWidget *settings_amap_ui_create(settings_amap_ui_t *ctx, const char *curr)
{
    if (!curr)
        curr = SETTINGS_AMAP_IDENTITY;
    g_warning("%s curr=[%s]", "settings_amap_ui_create", curr);

    GtkWidget *frame = gtk_frame_new(_("Recording channel map:"));
    GtkWidget *vbox = gtk_vbox_new(FALSE, 2);
    gtk_container_add(GTK_CONTAINER(frame), vbox);

    GtkWidget *label = gtk_label_new(_("Presets:"));
    gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
    gtk_box_pack_start(GTK_BOX(vbox), label, FALSE, FALSE, 0);

    GtkWidget *hbox = gtk_hbox_new(FALSE, 2);
    ctx->presets_combo = gtk_combo_box_new_text();
    // Its handler id is kept so refills and radio toggles can block it.
    ctx->presets_combo_changed = g_signal_connect(ctx->presets_combo, "changed",
                                                  G_CALLBACK(on_presets_combo_changed), ctx);
    gtk_box_pack_start(GTK_BOX(hbox), ctx->presets_combo, TRUE, TRUE, 0);
    ctx->presets_button = ui_create_button_image(&presets_button_desc);
    g_signal_connect(ctx->presets_button, "clicked", G_CALLBACK(on_presets_button_clicked), ctx);
    gtk_box_pack_start(GTK_BOX(hbox), ctx->presets_button, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(vbox), hbox, FALSE, FALSE, 0);

    label = gtk_label_new(_("Matrix:"));
    gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
    gtk_box_pack_start(GTK_BOX(vbox), label, FALSE, FALSE, 0);

    ctx->map_notebook = gtk_notebook_new();
    for (int page = 0; page < PAGES; page++) {
        char tab[16];
        snprintf(tab, sizeof(tab), "%d-%d", page * PAGE_SRCS + 1, (page + 1) * PAGE_SRCS);
        gtk_notebook_append_page(GTK_NOTEBOOK(ctx->map_notebook), matrix_page(ctx, page),
                                 gtk_label_new(tab));
    }
    gtk_box_pack_start(GTK_BOX(vbox), ctx->map_notebook, TRUE, TRUE, 0);

    settings_amap_menu_attach(ctx, frame);
    // The matrix is set first, then read back, so the combo selects the preset of what the radios
    // show rather than curr as given.
    settings_amap_ui_set(ctx, curr);
    char map[SETTINGS_AMAP_DSTS + 1];
    settings_amap_ui_presets_refill(ctx, settings_amap_get(ctx, map, sizeof(map)));

    gtk_widget_show_all(frame);
    return frame;
}
