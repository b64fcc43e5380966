// "Playlist item": one flat item's id, marks, title, channel and timecode.

#include "player/ui_dialogs.h"

#include <libintl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "client/strl.h"
#include "common/name_field.h"
#include "common/timecode.h"
#include "common/typed_tc.h"
#include "common/ui_dlg.h"
#include "common/ui_entry_filter.h"
#include "common/ui_text_keep.h"
#include "common/ui_tools.h"
#include "player/ui_images.h"

#define _(text) gettext(text)

namespace {

struct item_dialog {
    GtkWidget *dialog;
    GtkWidget *id, *in, *dur, *title, *channel, *timecode;
};

GtkWidget *add_entry(GtkWidget *table, int row, int max, bool timecode)
{
    GtkWidget *entry = gtk_entry_new();
    gtk_entry_set_max_length(GTK_ENTRY(entry), max);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    if (timecode)
        ui_attach_tc_completition(entry);
    gtk_table_attach(GTK_TABLE(table), entry, 2, 3, row, row + 1,
                     (GtkAttachOptions)(GTK_EXPAND | GTK_FILL), GTK_FILL, 2, 2);
    return entry;
}

void build(instance_t *app, item_dialog *d)
{
    d->dialog = gtk_dialog_new_with_buttons(_("Playlist item"), GTK_WINDOW(app->window),
                                            (GtkDialogFlags)(GTK_DIALOG_MODAL),
                                            GTK_STOCK_OK, GTK_RESPONSE_ACCEPT,
                                            GTK_STOCK_CANCEL, GTK_RESPONSE_REJECT, NULL);
    gtk_dialog_set_default_response(GTK_DIALOG(d->dialog), GTK_RESPONSE_ACCEPT);

    GtkWidget *table = gtk_table_new(6, 3, FALSE);
    gtk_table_attach(GTK_TABLE(table), ui_create_image_inline(item_edit_dlg_image), 0, 1, 0, 6,
                     GTK_FILL, GTK_FILL, 8, 8);
    static const char *const labels[] = {"ID:", "IN:", "DUR:", "TITLE:", "CHANNEL:", "TIMECODE:"};
    for (int row = 0; row < 6; row++) {
        GtkWidget *label = gtk_label_new(labels[row]);
        gtk_misc_set_alignment(GTK_MISC(label), 1, 0.5);
        gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_RIGHT);
        gtk_table_attach(GTK_TABLE(table), label, 1, 2, row, row + 1, GTK_FILL, GTK_FILL, 4, 2);
    }
    d->id = add_entry(table, 0, PLAYLIST_PLT_TEXT, false);
    /* As long as any stored time's text. */
    d->in = add_entry(table, 1, TC_TEXT_MAX - 1, true);
    d->dur = add_entry(table, 2, TC_TEXT_MAX - 1, true);
    d->title = add_entry(table, 3, PLAYLIST_PLT_TEXT, false);
    d->channel = gtk_combo_box_new_text();
    for (int i = 0; i < app->players.count; i++) {
        char letter[2] = {(char)('A' + i), 0};
        gtk_combo_box_append_text(GTK_COMBO_BOX(d->channel), letter);
    }
    gtk_table_attach(GTK_TABLE(table), d->channel, 2, 3, 4, 5, GTK_FILL, GTK_FILL, 2, 2);
    d->timecode = add_entry(table, 5, TC_TEXT_MAX - 1, true);

    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d->dialog))), table, TRUE,
                       TRUE, 4);
    gtk_widget_show_all(table);
}

void fill(item_dialog *d, const playlist_item_t *item)
{
    char tc[TC_TEXT_MAX];
    /* The file's bytes go back unless the operator changes the text. */
    ui_text_keep_entry_set(d->id, item->id);
    gtk_entry_set_text(GTK_ENTRY(d->in), tc_frames2tc(item->in, tc));
    gtk_entry_set_text(GTK_ENTRY(d->dur), tc_frames2tc(item->dur, tc));
    ui_text_keep_entry_set(d->title, item->title);
    gtk_entry_set_text(GTK_ENTRY(d->timecode), tc_frames2tc(item->timecode, tc));
    /* A channel that is not configured selects none. */
    gtk_combo_box_set_active(GTK_COMBO_BOX(d->channel), item->player);
    ui_text_keep_note(d->dialog, 0);
}

/* Frames of a timecode entry: the stored count while it shows it untouched,
 * else the whole typed time (a text without digits is no time, 0). A time
 * no count can hold is refused with a message over the dialog. */
bool frames_of(item_dialog *d, const char *label, GtkWidget *entry, int stored, int *out)
{
    char msg[256];
    int f;
    if (typed_tc_kept(label, stored, gtk_entry_get_text(GTK_ENTRY(entry)), INT_MAX, &f, msg,
                      sizeof(msg))) {
        ui_show_error(d->dialog, _("Playlist item"), msg);
        return false;
    }
    *out = f == stored || f > 0 ? f : 0;
    return true;
}

/* The id as it would be stored: TAB, CR and LF taken out. Refused with a
 * message, over the dialog, when it does not fit whole or its line would
 * read back as a comment. */
bool id_refused(item_dialog *d, std::string *id)
{
    *id = ui_text_keep_entry_get(d->id);
    utils_cleanup_mediaid(&(*id)[0]);
    id->resize(strlen(id->c_str()));
    char msg[512];
    if (!name_field_check("ID", id->c_str(), sizeof(playlist_item_t::id), NAME_FIELD_LINE_START,
                          msg, sizeof(msg)))
        return false;
    ui_show_error(d->dialog, _("Playlist item"), msg);
    return true;
}

/* Writes the entries back; 1 when the id is not empty. An id or a time
 * refused writes nothing. */
int read_back(item_dialog *d, playlist_item_t *item)
{
    std::string id;
    int in, dur, timecode;
    if (id_refused(d, &id) || !frames_of(d, "IN", d->in, item->in, &in) ||
        !frames_of(d, "DUR", d->dur, item->dur, &dur) ||
        !frames_of(d, "TIMECODE", d->timecode, item->timecode, &timecode))
        return 0;
    strlcpy(item->id, id.c_str(), sizeof(item->id));
    item->in = in;
    item->dur = dur;
    /* A typed text is cut on a whole character; kept bytes fit whole. */
    strlcpy_utf8(item->title, ui_text_keep_entry_get(d->title), sizeof(item->title));
    int channel = gtk_combo_box_get_active(GTK_COMBO_BOX(d->channel));
    if (channel >= 0)
        item->player = channel;
    const char *tmp = gtk_entry_get_text(GTK_ENTRY(d->timecode));
    item->timecode = timecode;
    fprintf(stderr, "%s:%d: item->timecode=%d, tmp=[%s]\n", __FILE__, __LINE__, item->timecode,
            tmp);
    return item->id[0] != '\0';
}

} // namespace

int ui_playlist_item_dialog(instance_t *app, playlist_item_t *item)
{
    item_dialog d = {};
    build(app, &d);
    fill(&d, item);

    /* The operator's answers go into a copy until one names an item. */
    playlist_item_t edited = *item;
    int r = 0;
    while (gtk_dialog_run(GTK_DIALOG(d.dialog)) == GTK_RESPONSE_ACCEPT) {
        if (read_back(&d, &edited)) {
            *item = edited;
            r = 1;
            break;
        }
    }
    gtk_widget_hide(d.dialog);
    gtk_widget_destroy(d.dialog);
    return r;
}
