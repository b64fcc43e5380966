#include "common/settings/settings.h"

#include <libintl.h>
#include <stdlib.h>
#include <string.h>

#include "client/strl.h"
#include "client/veltrox.h"
#include "common/settings/settings_dialog.h"
#include "common/settings/settings_images.h"
#include "common/ui_tools.h"

#define _(text) gettext(text)

// The ui slots are indexed by settings_ui_slot. Each slot a layout does not build stays NULL from
// calloc, and set_label skips it, so one update serves both layouts.
struct srv_settings_desc {
    srv_t *srv;
    GtkWidget *ui[SETTINGS_UI_LAST];
    int layout_type; /* 1 compact, 0 full */
};

static const ui_button_desc_t change_button_desc = {
    SETTINGS_UI_BUTTON_MODIFY_SETTINGS, "Change settings", NULL, NULL, "button_modify_settings",
    settings_image_change_settings,
};

static void on_button_button_modify_settings_click(GtkButton *, gpointer data)
{
    srv_settings_t *panel = static_cast<srv_settings_t *>(data);
    // gtk_widget_get_toplevel returns the topmost ancestor even when that is not a window, and the
    // dialog then gets no parent.
    GtkWidget *top = gtk_widget_get_toplevel(panel->ui[SETTINGS_UI_BUTTON_MODIFY_SETTINGS]);
    if (settings_dialog_run(GTK_IS_WINDOW(top) ? top : NULL, panel->srv) == SETTINGS_DIALOG_WRITTEN)
        settings_update(panel);
}

static GtkWidget *value_label(void)
{
    GtkWidget *label = gtk_label_new(_("<none>"));
    ui_set_font_weight(label, PANGO_WEIGHT_BOLD);
    return label;
}

static GtkWidget *text_label(const char *text)
{
    GtkWidget *label = gtk_label_new(text);
    gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
    return label;
}

void pack1(GtkWidget *vbox, GtkWidget *left, GtkWidget *right)
{
    GtkWidget *hbox = gtk_hbox_new(FALSE, 0);
    GtkWidget *indent = gtk_label_new("");
    gtk_widget_set_size_request(indent, 30, -1);
    gtk_box_pack_start(GTK_BOX(hbox), indent, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(hbox), left, FALSE, FALSE, 0);
    // Only a label can be justified; create_full also passes the change button here.
    if (GTK_IS_LABEL(right))
        gtk_label_set_justify(GTK_LABEL(right), GTK_JUSTIFY_RIGHT);
    gtk_box_pack_end(GTK_BOX(hbox), right, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(vbox), hbox, FALSE, FALSE, 0);
}

static GtkWidget *create_compact(GtkWidget *parent, srv_settings_t *p)
{
    GtkWidget *hbox = gtk_hbox_new(FALSE, 0);
    // Two rows by three columns: names in column 0, values in column 1, and the button in column 2
    // spanning both rows.
    GtkWidget *table = gtk_table_new(2, 3, FALSE);
    gtk_box_pack_start(GTK_BOX(hbox), table, TRUE, TRUE, 0);
    auto cell = [&](GtkWidget *w, int col, int row, int rows, int pad) {
        gtk_table_attach(GTK_TABLE(table), w, col, col + 1, row, row + rows, GTK_FILL, GTK_FILL,
                         pad, 0);
    };
    p->ui[SETTINGS_UI_MODE] = value_label();
    p->ui[SETTINGS_UI_OSD] = value_label();
    cell(text_label(_("TV mode:")), 0, 0, 1, 10);
    cell(p->ui[SETTINGS_UI_MODE], 1, 0, 1, 10);
    cell(text_label(_("OSD:")), 0, 1, 1, 10);
    cell(p->ui[SETTINGS_UI_OSD], 1, 1, 1, 10);
    p->ui[SETTINGS_UI_BUTTON_MODIFY_SETTINGS] = ui_create_button(parent, &change_button_desc);
    cell(p->ui[SETTINGS_UI_BUTTON_MODIFY_SETTINGS], 2, 0, 2, 1);
    return hbox;
}

static GtkWidget *create_full(GtkWidget *parent, srv_settings_t *p)
{
    // The order here is the order on screen, not the enum's. Slots missing from it (preroll and
    // both timecode sources) stay NULL.
    static const struct {
        const char *label;
        int slot;
    } rows[] = {
        {"TV Mode:", SETTINGS_UI_MODE},
        {"Format:", SETTINGS_UI_FORMAT},
        {"Codec:", SETTINGS_UI_CODEC},
        {"Audio channels:", SETTINGS_UI_ACHANNELS},
        {"Record buffer len:", SETTINGS_UI_RECORD_BUFFER_LEN},
        {"Record map:", SETTINGS_UI_RECORD_MAP},
        {"Playback buffer len:", SETTINGS_UI_PLAYBACK_BUFFER_LEN},
        {"Playback prefill len:", SETTINGS_UI_PLAYBACK_PREFILL_LEN},
        {"Playback OSD:", SETTINGS_UI_OSD},
    };
    GtkWidget *frame = gtk_frame_new(_("Channel settings"));
    gtk_frame_set_label_align(GTK_FRAME(frame), 1.0, 0.5);
    GtkWidget *vbox = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(frame), vbox);
    for (const auto &r : rows) {
        p->ui[r.slot] = value_label();
        pack1(vbox, text_label(_(r.label)), p->ui[r.slot]);
    }
    p->ui[SETTINGS_UI_BUTTON_MODIFY_SETTINGS] = ui_create_button(parent, &change_button_desc);
    // An empty label on the left puts the button at the right edge of its row.
    pack1(vbox, gtk_label_new(""), p->ui[SETTINGS_UI_BUTTON_MODIFY_SETTINGS]);
    return frame;
}

GtkWidget *settings_create(GtkWidget *parent, srv_settings_t **ppctx, srv_t *srv,
                           int layout_type)
{
    // calloc zeroes every slot; on failure NULL is returned and *ppctx is left as it was.
    srv_settings_t *p = (srv_settings_t *)calloc(1, sizeof(*p));
    if (!p)
        return NULL;
    p->srv = srv;
    p->layout_type = layout_type;
    GtkWidget *top = layout_type == 1 ? create_compact(parent, p) : create_full(parent, p);
    // Both layouts store the button in the same slot, so it is hooked up once here.
    g_signal_connect(p->ui[SETTINGS_UI_BUTTON_MODIFY_SETTINGS], "clicked",
                     G_CALLBACK(on_button_button_modify_settings_click), p);
    gtk_widget_show_all(top);
    *ppctx = p;
    return top;
}

void settings_release(srv_settings_t **ppctx)
{
    // A NULL ppctx is ignored and free(NULL) does nothing; *ppctx is cleared so a second call
    // frees nothing.
    if (ppctx) {
        free(*ppctx);
        *ppctx = NULL;
    }
}

int settings_find_mode_desc(char *url, const char *mode_name, const char *enc_name,
                            char *mode_desc, char *enc_desc)
{
    static const char fn[] = "settings_find_mode_desc";
    g_warning("%s: looking for mode=[%s] enc=[%s]", fn, mode_name, enc_name);

    /* The names stand in for descriptions not found, the list unread too. */
    strlcpy(mode_desc, mode_name, 260);
    strlcpy(enc_desc, enc_name, 260);
    veltrox_io_mode_t **modes = NULL;
    // On a failed read the names copied above stay as the descriptions.
    if (veltrox_io_settings_get_modes(url, &modes) < 0)
        return -14;

    // r starts at -2 and both loops stop once it is 0. A mode of the right name without the
    // encoder lets the search go on, so modes A (desc x, no match) then A (desc y, with the
    // encoder) give y, the encoder's desc and 0.
    int r = -2;
    for (int i = 0; modes[i] && r; i++) {
        veltrox_io_mode_t *m = modes[i];
        if (strcmp(m->name, mode_name))
            continue;
        strlcpy(mode_desc, m->desc, 260);
        for (int j = 0; j < m->enc_cnt && r; j++)
            if (!strcmp(m->enc[j]->name, enc_name)) {
                strlcpy(enc_desc, m->enc[j]->desc, 260);
                r = 0;
            }
    }
    g_warning("%s: found mode_desc=[%s] enc_desc=[%s]", fn, mode_desc, enc_desc);
    veltrox_io_settings_free_modes(&modes);
    return r;
}

static void set_label(srv_settings_t *p, int slot, const char *text)
{
    if (p->ui[slot])
        gtk_label_set_text(GTK_LABEL(p->ui[slot]), text);
}

int settings_update(srv_settings_t *p)
{
    if (!p)
        return -22;
    veltrox_io_settings_t s;
    memset(&s, 0, sizeof(s));
    int r = veltrox_io_settings_get(p->srv->url, &s);
    if (r < 0)
        return r;

    char mode_desc[260], enc_desc[260];
    // Its result is not checked: on a miss the names themselves stand as descriptions.
    settings_find_mode_desc(p->srv->url, s.mode, s.enc, mode_desc, enc_desc);
    /* "codec / format"; a description without " / " is all codec. */
    const char *format = "";
    // The separator is cut in place: "X / Y" leaves enc_desc as "X" for the codec and format
    // pointing at "Y"; "X" alone gives an empty format.
    if (char *sep = strstr(enc_desc, " / ")) {
        *sep = '\0';
        format = sep + 3;
    }

    set_label(p, SETTINGS_UI_MODE, mode_desc);
    // The compact layout builds none of these labels, so the map is not built for it either.
    if (p->layout_type != 1) {
        char map[260];
        set_label(p, SETTINGS_UI_RECORD_BUFFER_LEN, s.record_producer_buffer);
        set_label(p, SETTINGS_UI_PLAYBACK_BUFFER_LEN, s.playback_consumer_buffer);
        set_label(p, SETTINGS_UI_PLAYBACK_PREFILL_LEN, s.playback_consumer_prefill);
        set_label(p, SETTINGS_UI_ACHANNELS,
                  veltrox_settings_get_record_channels_conf(s.record_channels_conf));
        set_label(p, SETTINGS_UI_RECORD_MAP,
                  veltrox_settings_record_map_build(map, sizeof(map), s.record_channels_conf,
                                                    s.record_channels_map));
        set_label(p, SETTINGS_UI_FORMAT, format);
        set_label(p, SETTINGS_UI_CODEC, enc_desc);
    }
    set_label(p, SETTINGS_UI_OSD, s.playback_osd[0] ? s.playback_osd : "<none>");
    return r;
}

int settings_dialog(GtkWidget *parent, srv_t *srv)
{
    // Any non-negative dialog result becomes 1; negative results pass through.
    int r = settings_dialog_run(parent, srv);
    return r < 0 ? r : 1;
}
