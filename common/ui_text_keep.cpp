/*
 * Keeps the exact stored bytes of texts edited in entries. ui_text_keep_shown turns bytes that are
 * not UTF-8 into displayable UTF-8. ui_text_keep_entry_set records on the entry both the stored
 * bytes and the text the entry really shows. ui_text_keep_entry_get then returns the stored bytes
 * while the entry still shows that text. ui_text_keep_count walks a widget tree and counts the
 * entries flagged as Latin-1. ui_text_keep_note adds one label to a dialog, then shows or hides it
 * by that count, so it must run after the entries are set.
 */
#include "common/ui_text_keep.h"

#include <libintl.h>
#include <string.h>

#define _(text) gettext(text)

namespace {

const char keep_key[] = "ui-text-keep";
const char note_key[] = "ui-text-keep-note";

/* What an entry was given: the stored bytes and the text the entry held
 * right after (its filters and length limit may have changed it). */
struct entry_keep {
    // Owned copy of the caller's bytes; entry_keep_free releases it with the record.
    char *stored;
    // Read back from the entry after setting, not the converted text, so a filter or length limit
    // that altered it does not look like an operator's edit.
    char *shown;
    int latin1;
};

void entry_keep_free(gpointer data)
{
    entry_keep *k = static_cast<entry_keep *>(data);
    g_free(k->stored);
    g_free(k->shown);
    g_free(k);
}

void count_latin1(GtkWidget *w, gpointer data)
{
    if (GTK_IS_ENTRY(w)) {
        entry_keep *k = static_cast<entry_keep *>(g_object_get_data(G_OBJECT(w), keep_key));
        if (k && k->latin1)
            ++*static_cast<int *>(data);
    }
    // Recurses so that entries nested at any depth in boxes, frames or notebooks are counted.
    if (GTK_IS_CONTAINER(w))
        gtk_container_foreach(GTK_CONTAINER(w), count_latin1, data);
}

} // namespace

char *ui_text_keep_shown(const char *stored, int *latin1)
{
    if (!stored)
        stored = "";
    bool utf8 = g_utf8_validate(stored, -1, NULL);
    if (latin1)
        *latin1 = !utf8;
    if (utf8)
        return g_strdup(stored);
    /* Latin-1 is the first 256 code points: one or two UTF-8 bytes each. */
    size_t len = strlen(stored);
    // Worst case, every byte is 0x80 or above and takes two bytes, plus the terminator. For
    // example, 0xE9 becomes 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
    char *out = static_cast<char *>(g_malloc(len * 2 + 1));
    char *w = out;
    for (const unsigned char *r = (const unsigned char *)stored; *r; r++) {
        if (*r < 0x80) {
            *w++ = (char)*r;
        } else {
            *w++ = (char)(0xC0 | (*r >> 6));
            *w++ = (char)(0x80 | (*r & 0x3F));
        }
    }
    *w = 0;
    return out;
}

const char *ui_text_keep_pick(const char *stored, const char *now)
{
    if (!stored)
        return now;
    char *shown = ui_text_keep_shown(stored, NULL);
    // A NULL now compares as "", so an empty stored text with a NULL current value still gives
    // stored.
    bool same = !strcmp(shown, now ? now : "");
    g_free(shown);
    return same ? stored : now;
}

int ui_text_keep_entry_set(GtkWidget *entry, const char *stored)
{
    entry_keep *k = g_new0(entry_keep, 1);
    k->stored = g_strdup(stored ? stored : "");
    char *shown = ui_text_keep_shown(k->stored, &k->latin1);
    gtk_entry_set_text(GTK_ENTRY(entry), shown);
    g_free(shown);
    k->shown = g_strdup(gtk_entry_get_text(GTK_ENTRY(entry)));
    // Setting the key again frees the previous record through entry_keep_free, so repeated calls
    // on one entry keep only the latest.
    g_object_set_data_full(G_OBJECT(entry), keep_key, k, entry_keep_free);
    return k->latin1;
}

const char *ui_text_keep_entry_get(GtkWidget *entry)
{
    const char *now = gtk_entry_get_text(GTK_ENTRY(entry));
    entry_keep *k = static_cast<entry_keep *>(g_object_get_data(G_OBJECT(entry), keep_key));
    // An entry never given a record returns its own text.
    return k && !strcmp(now, k->shown) ? k->stored : now;
}

int ui_text_keep_count(GtkWidget *w)
{
    int count = 0;
    count_latin1(w, &count);
    return count;
}

const char *ui_text_keep_note_text(void)
{
    return _("Texts that are not UTF-8 are shown read as Latin-1; each is kept as it was "
             "unless you change it.");
}

void ui_text_keep_note(GtkWidget *dialog, int more)
{
    int count = more + ui_text_keep_count(dialog);
    GtkWidget *note = GTK_WIDGET(g_object_get_data(G_OBJECT(dialog), note_key));
    // No label is made while nothing needs it; once made it is reused and only shown or hidden.
    if (!note && count <= 0)
        return;
    if (!note) {
        note = gtk_label_new(ui_text_keep_note_text());
        gtk_misc_set_alignment(GTK_MISC(note), 0, 0.5);
        gtk_label_set_line_wrap(GTK_LABEL(note), TRUE);
        gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), note,
                           FALSE, FALSE, 4);
        // Held without a destroy notify, because the content area owns the label.
        g_object_set_data(G_OBJECT(dialog), note_key, note);
    }
    if (count > 0)
        gtk_widget_show(note);
    else
        gtk_widget_hide(note);
}
