/*
 * Filters the characters typed or pasted into a GTK entry and adds a timecode completion. Each
 * feature keeps a heap record on the entry under a string key. GObject frees the record when a
 * later attach replaces it or when the entry dies. The signal handler is connected only on the
 * first attach and reads the current record from the entry on each call. The insert handler
 * rebuilds the text from the kept characters, inserts it itself and stops the original insert.
 */
#include "common/ui_entry_filter.h"

#include "common/timecode.h"

#include <string.h>

#include <string>

#define FILTER_KEY "ui_attach_entry_filter_t"
#define COMPLETITION_KEY "tc_completition_t"

static const char timecode_chars[] = "0123456789:";
static const char media_id_drop_chars[] = "\\\n\r\t:/";

static bool in_set(const char *set, char c)
{
    // The c test matters because strchr matches the terminating NUL when c is 0. A NULL set has no
    // members.
    return set && c && strchr(set, c);
}

static void ui_attach_entry_filter_release(gpointer data)
{
    ui_attach_entry_filter_t *filter = static_cast<ui_attach_entry_filter_t *>(data);
    g_warning("%s", "ui_attach_entry_filter_release");
    g_free(filter->allow_chars_only);
    g_free(filter->drop_chars_only);
    g_free(filter);
}

static void ui_attach_entry_filter_cb(GtkEditable *editable, gchar *new_text, gint new_text_length,
                                      gint *position, gpointer)
{
    /* Read from the entry, not from the handler's data, so that attaching a
     * second filter never leaves this handler with a freed record. */
    ui_attach_entry_filter_t *filter =
        static_cast<ui_attach_entry_filter_t *>(g_object_get_data(G_OBJECT(editable), FILTER_KEY));
    size_t len = new_text_length < 0 ? strlen(new_text) : (size_t)new_text_length;

    std::string kept;
    // Works byte by byte: with the timecode allow set every byte of a multibyte UTF-8 character is
    // rejected, while the ASCII-only media-id drop set lets such characters through.
    for (size_t i = 0; i < len; i++) {
        char c = new_text[i];
        // Sign-extended for the log, so a UTF-8 byte such as 0xC3 prints as FFFFFFC3.
        unsigned code = (unsigned)(int)(signed char)c;
        // The drop set is tested first, so a character in both sets is dropped.
        if (filter && in_set(filter->drop_chars_only, c))
            g_warning("%s: dropping symbol [0x%.2X]", "ui_attach_entry_filter_cb", code);
        else if (filter && filter->allow_chars_only && !in_set(filter->allow_chars_only, c))
            g_warning("%s: not allowing symbol [0x%.2X]", "ui_attach_entry_filter_cb", code);
        else
            kept += c;
    }

    /* GTK's in/out position makes the kept text land where it was typed or
     * pasted, with the cursor after it. */
    if (!kept.empty()) {
        // Blocked so that the re-insert does not pass through this filter a second time.
        g_signal_handlers_block_by_func(editable, (gpointer)ui_attach_entry_filter_cb, NULL);
        gtk_editable_insert_text(editable, kept.c_str(), (gint)kept.size(), position);
        g_signal_handlers_unblock_by_func(editable, (gpointer)ui_attach_entry_filter_cb, NULL);
    }
    // Stops the original insert in every case, so no unfiltered text reaches the entry; when every
    // byte was dropped, nothing is inserted.
    g_signal_stop_emission_by_name(editable, "insert_text");
}

void ui_attach_entry_filter(GtkWidget *entry, const char *allow_chars_only,
                            const char *drop_chars_only)
{
    // A later call replaces the record, and the destroy notify frees the old one, but it connects
    // no second handler.
    bool connected = g_object_get_data(G_OBJECT(entry), FILTER_KEY) != NULL;
    ui_attach_entry_filter_t *filter = g_new0(ui_attach_entry_filter_t, 1);
    filter->allow_chars_only = g_strdup(allow_chars_only);
    filter->drop_chars_only = g_strdup(drop_chars_only);
    g_object_set_data_full(G_OBJECT(entry), FILTER_KEY, filter, ui_attach_entry_filter_release);
    if (!connected)
        g_signal_connect(entry, "insert_text", G_CALLBACK(ui_attach_entry_filter_cb), NULL);
}

void ui_attach_entry_filter_media_id(GtkWidget *entry)
{
    ui_attach_entry_filter(entry, NULL, media_id_drop_chars);
}

void ui_attach_entry_filter_timecode(GtkWidget *entry)
{
    ui_attach_entry_filter(entry, timecode_chars, NULL);
}

// Accepts every row, because the model only ever holds the single proposal.
static gboolean tc_completition_match(GtkEntryCompletion *, const gchar *, GtkTreeIter *, gpointer)
{
    return TRUE;
}

static void tc_completition_release(gpointer data)
{
    g_warning("%s", "tc_completition_release");
    g_free(data);
}

static void tc_completition_changed(GtkEditable *editable, gpointer)
{
    tc_completition_t *tcc =
        static_cast<tc_completition_t *>(g_object_get_data(G_OBJECT(editable), COMPLETITION_KEY));
    if (!tcc)
        return;
    const char *text = gtk_entry_get_text(GTK_ENTRY(editable));
    g_warning("%s: [%s]", "tc_completition_changed", text);

    int hh, mm, ss, ff;
    // Text that tc_tc2hmsf rejects with -1 removes the model, so no proposal shows.
    if (tc_tc2hmsf(text, &hh, &mm, &ss, &ff) == -1) {
        gtk_entry_completion_set_model(tcc->completition, NULL);
        return;
    }
    char proposal[64];
    // %.2d pads each field to two digits; a wider value prints in full.
    g_snprintf(proposal, sizeof proposal, "%.2d:%.2d:%.2d:%.2d", hh, mm, ss, ff);
    GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
    GtkTreeIter iter;
    gtk_list_store_append(store, &iter);
    gtk_list_store_set(store, &iter, 0, proposal, -1);
    gtk_entry_completion_set_model(tcc->completition, GTK_TREE_MODEL(store));
    // The completion holds its own reference to the store, so it stays alive after this unref.
    g_object_unref(store);
}

void ui_attach_tc_completition(GtkWidget *entry)
{
    // Attached first, so only digits and colons reach the text that the changed handler parses.
    ui_attach_entry_filter_timecode(entry);

    bool connected = g_object_get_data(G_OBJECT(entry), COMPLETITION_KEY) != NULL;
    tc_completition_t *tcc = g_new0(tc_completition_t, 1);
    tcc->entry = entry;
    tcc->completition = gtk_entry_completion_new();
    gtk_entry_completion_set_text_column(tcc->completition, 0);
    gtk_entry_completion_set_match_func(tcc->completition, tc_completition_match, NULL, NULL);
    gtk_entry_set_completion(GTK_ENTRY(entry), tcc->completition);
    g_object_unref(tcc->completition); /* the entry holds it */
    g_object_set_data_full(G_OBJECT(entry), COMPLETITION_KEY, tcc, tc_completition_release);
    if (!connected)
        g_signal_connect(entry, "changed", G_CALLBACK(tc_completition_changed), NULL);
}
