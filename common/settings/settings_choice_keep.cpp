/*
 * Maps channel values to combo rows: set chooses the row whose number equals the stored text, or
 * appends a row for the text and stores a copy on the combo; get returns that copy while the
 * appended last row is chosen, else the chosen row's number as text.
 */
#include "common/settings/settings_choice_keep.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define _(text) gettext(text)

namespace {

const char kept_key[] = "settings_choice_kept";

/* The row whose number text is, written as the writer writes it; -1. */
int row_of(const char *text, int n)
{
    char *end;
    long v = strtol(text, &end, 10);
    char again[24];
    snprintf(again, sizeof(again), "%ld", v);
    // The round trip refuses forms the writer never produces: "07", "+3", " 3" and "3 " give -1,
    // so they keep a row of their own and go back unchanged.
    return *text && !*end && v >= 0 && v < n && !strcmp(again, text) ? (int)v : -1;
}

} // namespace

void settings_choice_keep_set(GtkWidget *combo, int n, const char *stored)
{
    // Cleared first, so get reads row numbers unless this call appends a row of its own.
    g_object_set_data(G_OBJECT(combo), kept_key, NULL);
    if (!stored[0]) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), n > 0 ? 0 : -1);
        return;
    }
    int row = row_of(stored, n);
    if (row >= 0) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), row);
        return;
    }
    gchar *shown = g_strdup_printf(_("%s (as the channel holds it)"), stored);
    gtk_combo_box_append_text(GTK_COMBO_BOX(combo), shown);
    g_free(shown);
    g_object_set_data_full(G_OBJECT(combo), kept_key, g_strdup(stored), g_free);
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), n);
}

const char *settings_choice_keep_get(GtkWidget *combo, char *buf, size_t len)
{
    int active = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
    auto *kept = static_cast<const char *>(g_object_get_data(G_OBJECT(combo), kept_key));
    int rows = gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), NULL);
    if (kept && active == rows - 1)
        return kept;
    snprintf(buf, len, "%d", active < 0 ? 0 : active);
    return buf;
}
