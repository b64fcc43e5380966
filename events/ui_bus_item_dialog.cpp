#include "events/ui_bus_item_dialog.h"

#include <libintl.h>
#include <stdio.h>
#include <string.h>

#include "client/strl.h"
#include "common/name_field.h"
#include "common/ui_dlg.h"
#include "common/ui_entry_filter.h"
#include "common/timecode.h"
#include "common/ui_text_keep.h"
#include "common/ui_tools.h"
#include "events/ui_bus_images.h"
#include "events/ui_bus_item_audio.h"
#include "events/ui_bus_meta_tree.h"

#define _(text) gettext(text)

namespace {

enum control_buttons {
    BUTTON_ITEM_AMAP_DLG = 100,
    BUTTON_ITEM_AAMP_DLG = 101,
};

const ui_button_desc_t buttons[] = {
    {BUTTON_ITEM_AMAP_DLG, "Add Audio Mapping DLG", NULL, NULL, "tmpl_item_amap_dlg",
     ui_bus_image_amap},
    {BUTTON_ITEM_AAMP_DLG, "Add Audio Amp DLG", NULL, NULL, "tmpl_item_aamp_dlg",
     ui_bus_image_aamp},
    {0, NULL, NULL, NULL, NULL, NULL},
};

const char start_type_chars[START_TYPE_LAST] = {' ', 'M', 'F', 'G'};
const char *const start_type_labels[START_TYPE_LAST] = {"FOLLOW", "MANUAL", "FIXED TIME",
                                                        "GAP FILL"};

/* The table rows. The PLAYER and START TYPE rows share row 0 in the layout;
 * no caller asks for both, and then PLAYER takes the free row 12 so START
 * TYPE stays beside START TIME. */
const int player_row = 0, player_row_with_start = 12;

const int pad = 5;

void attach_label(ui_bus_item_dialog_t *ctx, int row, const char *text)
{
    GtkWidget *label = gtk_label_new(_(text));
    gtk_misc_set_alignment(GTK_MISC(label), 1, 0.5);
    gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_RIGHT);
    gtk_table_attach(GTK_TABLE(ctx->table), label, 1, 2, row, row + 1, GTK_FILL, GTK_FILL, pad,
                     pad);
}

void attach_field(ui_bus_item_dialog_t *ctx, int row, GtkWidget *field, bool grow = false)
{
    gtk_table_attach(GTK_TABLE(ctx->table), field, 2, 3, row, row + 1,
                     (GtkAttachOptions)(GTK_EXPAND | GTK_FILL),
                     grow ? (GtkAttachOptions)(GTK_EXPAND | GTK_FILL) : GTK_FILL, pad, pad);
}

/* A text entry of the table; Enter in it is OK. */
GtkWidget *make_entry(ui_bus_item_dialog_t *ctx, int idx, int max, const char *text, bool tc)
{
    GtkWidget *entry = gtk_entry_new();
    /* A time entry holds any time's text, and a longer stored text is
     * shown whole: cut, OK would write it back as another value. */
    if (tc)
        max = MAX(max, TC_TEXT_MAX - 1);
    char *shown = ui_text_keep_shown(text, NULL);
    max = MAX(max, (int)g_utf8_strlen(shown, -1));
    g_free(shown);
    gtk_entry_set_max_length(GTK_ENTRY(entry), max);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    /* Set before the timecode filter, which would drop what it does not allow;
     * the stored bytes go back unless the field is changed. */
    ui_text_keep_entry_set(entry, text);
    if (tc)
        ui_attach_tc_completition(entry);
    ctx->entry[idx] = entry;
    return entry;
}

void entry_row(ui_bus_item_dialog_t *ctx, int row, const char *label, int idx, int max,
               const char *text, bool tc = false)
{
    attach_label(ctx, row, label);
    attach_field(ctx, row, make_entry(ctx, idx, max, text, tc));
}

/* An entry with a sub-dialog button at its end. */
GtkWidget *entry_button_row(ui_bus_item_dialog_t *ctx, int row, const char *label, int idx,
                            const char *text, int button_id)
{
    attach_label(ctx, row, label);
    GtkWidget *hbox = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(hbox), make_entry(ctx, idx, 32, text, false), TRUE, TRUE, 0);
    GtkWidget *button = ui_create_button(ctx->dlg, ui_button_lookup(buttons, button_id));
    g_signal_connect(button, "clicked", G_CALLBACK(bus_ui_dialog_buttons_cb), ctx);
    gtk_box_pack_start(GTK_BOX(hbox), button, FALSE, FALSE, 0);
    attach_field(ctx, row, hbox);
    return button;
}

void player_row_build(ui_bus_item_dialog_t *ctx, int row, const char *dst)
{
    attach_label(ctx, row, "PLAYER:");
    ctx->player_channel_hbox = gtk_hbox_new(TRUE, 0);
    GSList *group = NULL;
    GtkWidget *chosen = NULL;
    for (int i = 0; i < UI_BUS_ITEM_CHANNELS; i++) {
        if (!(ctx->opts_flags & UI_BUS_ITEM_CHANNEL(i)))
            continue;
        char letter[2] = {(char)('A' + i), 0};
        GtkWidget *radio = gtk_radio_button_new_with_label(group, letter);
        group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(radio));
        gtk_box_pack_start(GTK_BOX(ctx->player_channel_hbox), radio, TRUE, TRUE, 0);
        ctx->player_channel_items[i] = radio;
        if (!chosen || dst[0] == letter[0])
            chosen = radio;
    }
    if (chosen)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chosen), TRUE);
    attach_field(ctx, row, ctx->player_channel_hbox);
}

void start_rows_build(ui_bus_item_dialog_t *ctx, const veltroxbox_event_t *e)
{
    attach_label(ctx, 0, "START TYPE:");
    ctx->ms_hbox = gtk_hbox_new(TRUE, 0);
    GSList *group = NULL;
    int chosen = START_TYPE_FOLLOW;
    for (int i = 0; i < START_TYPE_LAST; i++) {
        ctx->ms[i] = gtk_radio_button_new_with_label(group, _(start_type_labels[i]));
        group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(ctx->ms[i]));
        gtk_box_pack_start(GTK_BOX(ctx->ms_hbox), ctx->ms[i], TRUE, TRUE, 0);
        if (i != START_TYPE_FOLLOW && e->start_type == start_type_chars[i])
            chosen = i;
    }
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ctx->ms[chosen]), TRUE);
    attach_field(ctx, 0, ctx->ms_hbox);
    entry_row(ctx, 1, "START TIME:", UI_BUS_ITEM_START_TIME, 12, e->start_time, true);
}

/* A media type is one printable ASCII character; anything else is none. */
int media_type_of(const char *text)
{
    unsigned char c = (unsigned char)text[0];
    return c > ' ' && c < 0x7f && !text[1] ? c : 0;
}

void build(ui_bus_item_dialog_t *ctx, const veltroxbox_event_t *e, ui_bus_meta_tree_t *meta)
{
    ctx->dlg = gtk_dialog_new_with_buttons(
        _("Playlist item"), ctx->top ? GTK_WINDOW(ctx->top) : NULL, GTK_DIALOG_MODAL, "gtk-ok",
        GTK_RESPONSE_ACCEPT, "gtk-cancel", GTK_RESPONSE_REJECT, NULL);
    gtk_dialog_set_default_response(GTK_DIALOG(ctx->dlg), GTK_RESPONSE_ACCEPT);
    gtk_window_set_resizable(GTK_WINDOW(ctx->dlg), TRUE);
    gtk_widget_set_size_request(ctx->dlg, 700, 700);
    ctx->box = GTK_DIALOG(ctx->dlg)->vbox;
    ctx->table = gtk_table_new(15, 3, FALSE);
    gtk_box_pack_start(GTK_BOX(ctx->box), ctx->table, TRUE, TRUE, 0);

    if (ctx->opts_flags & UI_BUS_ITEM_PLAYER) {
        g_warning("%s:%d: ctx->opts_flags=0x%.02X", "ui_bus_item_dialog", __LINE__,
                  ctx->opts_flags);
        player_row_build(ctx,
                         ctx->opts_flags & UI_BUS_ITEM_START ? player_row_with_start : player_row,
                         e->dst);
    }
    if (ctx->opts_flags & UI_BUS_ITEM_START)
        start_rows_build(ctx, e);

    entry_row(ctx, 2, "MARK IN:", UI_BUS_ITEM_MARK_IN, 12, e->mark_in, true);
    entry_row(ctx, 3, "MARK OUT:", UI_BUS_ITEM_MARK_OUT, 12, e->mark_out, true);
    entry_row(ctx, 4, "DURATION:", UI_BUS_ITEM_DURATION, 12, e->duration, true);
    char type[2] = {(char)e->event_type, 0};
    entry_row(ctx, 5, "MEDIA TYPE:", UI_BUS_ITEM_MEDIA_TYPE, 1, type);
    entry_row(ctx, 6, "MEDIA ID:", UI_BUS_ITEM_MEDIA_ID, 260, e->media_id);
    entry_row(ctx, 7, "TITLE:", UI_BUS_ITEM_TITLE, 260, e->title);

    attach_label(ctx, 8, "META TREE");
    ctx->meta_tree = ui_bus_meta_tree_create(meta);
    attach_field(ctx, 8, ctx->meta_tree, true);

    entry_row(ctx, 9, "AR:", UI_BUS_ITEM_AR, 32, e->ar);
    ctx->btn_amap = entry_button_row(ctx, 10, "AUDIO MAP:", UI_BUS_ITEM_AUDIO_MAP, e->audio_map,
                                     BUTTON_ITEM_AMAP_DLG);
    ctx->btn_aamp = entry_button_row(ctx, 11, "AUDIO AMP:", UI_BUS_ITEM_AUDIO_AMP, e->audio_amp,
                                     BUTTON_ITEM_AAMP_DLG);
    entry_row(ctx, 13, "TAG:", UI_BUS_ITEM_TAG, 260, e->tag);

    GdkPixbuf *logo = gdk_pixbuf_new_from_inline(-1, ui_bus_image_logo, FALSE, NULL);
    GtkWidget *image = gtk_image_new_from_pixbuf(logo);
    if (logo)
        g_object_unref(logo);
    gtk_table_attach(GTK_TABLE(ctx->table), image, 0, 1, 0, 5, GTK_FILL, GTK_FILL, pad, pad);
}

/* The field's stored bytes while it is unchanged, else the text typed. */
const char *entry_text(ui_bus_item_dialog_t *ctx, int idx)
{
    return ui_text_keep_entry_get(ctx->entry[idx]);
}

/* A typed text is UTF-8; a cut to a member's width never splits a
 * character. Kept bytes came from the same member and fit whole. */
void store_text(char *dst, size_t lim, ui_bus_item_dialog_t *ctx, int idx)
{
    strlcpy_utf8(dst, entry_text(ctx, idx), lim);
}

void store(ui_bus_item_dialog_t *ctx, ui_bus_meta_tree_t *meta, veltroxbox_event_t **pe)
{
    veltroxbox_event_t *e = *pe;
    if (ctx->opts_flags & UI_BUS_ITEM_START) {
        for (int i = 0; i < START_TYPE_LAST; i++)
            if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(ctx->ms[i])))
                e->start_type = start_type_chars[i];
        store_text(e->start_time, sizeof(e->start_time), ctx, UI_BUS_ITEM_START_TIME);
    }
    if (ctx->opts_flags & UI_BUS_ITEM_PLAYER) {
        strlcpy(e->dst, "A", sizeof(e->dst));
        for (int i = 0; i < UI_BUS_ITEM_CHANNELS; i++) {
            GtkWidget *radio = ctx->player_channel_items[i];
            if (radio && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(radio)))
                e->dst[0] = (char)('A' + i);
        }
    }
    store_text(e->mark_in, sizeof(e->mark_in), ctx, UI_BUS_ITEM_MARK_IN);
    store_text(e->mark_out, sizeof(e->mark_out), ctx, UI_BUS_ITEM_MARK_OUT);
    store_text(e->duration, sizeof(e->duration), ctx, UI_BUS_ITEM_DURATION);
    /* An unchanged type keeps its byte, whatever it is; a typed one must be
     * one printable ASCII character. */
    const char was[2] = {(char)e->event_type, 0};
    const char *type = entry_text(ctx, UI_BUS_ITEM_MEDIA_TYPE);
    if (strcmp(type, was))
        e->event_type = media_type_of(type);
    store_text(e->media_id, sizeof(e->media_id), ctx, UI_BUS_ITEM_MEDIA_ID);
    store_text(e->title, sizeof(e->title), ctx, UI_BUS_ITEM_TITLE);
    store_text(e->ar, sizeof(e->ar), ctx, UI_BUS_ITEM_AR);
    store_text(e->audio_map, sizeof(e->audio_map), ctx, UI_BUS_ITEM_AUDIO_MAP);
    store_text(e->audio_amp, sizeof(e->audio_amp), ctx, UI_BUS_ITEM_AUDIO_AMP);
    ui_bus_meta_tree_get(meta, pe);
    store_text((*pe)->tag, sizeof((*pe)->tag), ctx, UI_BUS_ITEM_TAG);
}

} // namespace

gboolean bus_ui_dialog_buttons_cb(GtkWidget *button, gpointer user_data)
{
    ui_bus_item_dialog_t *ctx = static_cast<ui_bus_item_dialog_t *>(user_data);
    if (button == ctx->btn_amap)
        ui_bus_item_amap_dialog(ctx->dlg, ctx->entry[UI_BUS_ITEM_AUDIO_MAP]);
    else if (button == ctx->btn_aamp)
        ui_bus_item_aamp_dialog(ctx->dlg, ctx->entry[UI_BUS_ITEM_AUDIO_AMP]);
    else
        return FALSE;
    return TRUE;
}

int ui_bus_item_dialog(ui_bus_item_dialog_t *ctx, veltroxbox_event_t **pe)
{
    ui_bus_meta_tree_t *meta = g_new0(ui_bus_meta_tree_t, 1);
    meta->lib_url = ctx->lib_url;
    build(ctx, *pe, meta);
    /* Held so that a dialog or view destroyed under the run (the program
     * closing) is still safe to take apart here. */
    g_object_ref(ctx->dlg);
    g_object_ref(meta->model);
    gtk_widget_show_all(ctx->dlg);
    ui_bus_meta_tree_set(meta, *pe);
    ui_text_keep_note(ctx->dlg, ui_bus_meta_tree_latin1(meta));

    int result = 0;
    for (;;) {
        /* Only OK (the button or Enter) writes: a close, Cancel or a dialog
         * destroyed under the run ends without a write. */
        if (gtk_dialog_run(GTK_DIALOG(ctx->dlg)) != GTK_RESPONSE_ACCEPT)
            break;
        /* A media id that does not fit whole is refused, never stored cut. */
        char msg[512];
        if (name_field_check("MEDIA ID", entry_text(ctx, UI_BUS_ITEM_MEDIA_ID),
                             sizeof((*pe)->media_id), 0, msg, sizeof(msg))) {
            ui_show_error(ctx->dlg, _("Playlist item"), msg);
            continue;
        }
        store(ctx, meta, pe);
        if ((*pe)->media_id[0]) {
            result = 1;
            break;
        }
    }

    ui_bus_meta_tree_destroy(meta);
    g_object_unref(meta->model);
    gtk_widget_hide(ctx->dlg);
    gtk_widget_destroy(ctx->dlg);
    g_object_unref(ctx->dlg);
    g_free(meta);
    return result;
}
