// "Overlay item": the library's overlays by folder, and where the overlay
// stands on the picture.

#include "player/ui_dialogs.h"

#include <libintl.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "client/strl.h"
#include "client/veltrox_lib.h"
#include "common/name_field.h"
#include "common/ui_dlg.h"
#include "common/ui_text_keep.h"

#define _(text) gettext(text)

namespace {

// Row columns in store order: the row's picture, its shown text, its overlay_kind, and the
// "folder/name" written back, which only overlay and kept rows fill; the others hold an empty
// text.
enum overlay_column { COL_TYPE, COL_NAME, COL_KIND, COL_FULL, COL_COUNT };
/* KIND_KEPT: the item's own overlay, not among the library's. */
enum overlay_kind { KIND_NONE, KIND_FOLDER, KIND_OVERLAY, KIND_KEPT };

// Row by row from the top left; index i names radios[i], which sits in grid row i / 3 + 1 and
// column i % 3 + 2, so "CM" is index 4 at row 2, column 3.
const char *const position_codes[9] = {"LT", "CT", "RT", "LM", "CM", "RM", "LB", "CB", "RB"};

struct overlay_dialog {
    GtkWidget *dialog;
    GtkWidget *tree;
    GtkTreeStore *store;
    GtkWidget *radios[9];
    veltrox_lib_overlay_t **overlays; /* the rows' records, freed with the dialog */
};

// Adds a row under parent (NULL for the top level) and sets all four columns at once; iter is left
// on the new row.
void append(overlay_dialog *d, GtkTreeIter *iter, GtkTreeIter *parent, GdkPixbuf *picture,
            const char *name, int kind, const char *full)
{
    gtk_tree_store_append(d->store, iter, parent);
    gtk_tree_store_set(d->store, iter, COL_TYPE, picture, COL_NAME, name, COL_KIND, kind, COL_FULL,
                       full, -1);
}

/* The rows, the selected one being the overlay named selected (else the
 * top row). */
void fill_tree(instance_t *app, overlay_dialog *d, const char *selected)
{
    GtkTreeIter top, sel;
    append(d, &top, NULL, app->lib_ui.icon, "NO OVERLAY TO SELECT", KIND_NONE, "");
    // The top row stands selected until a listed or kept overlay matches.
    sel = top;
    bool found = false;

    // On failure overlays is set NULL, so no folder rows are added and the release at the end is
    // skipped.
    if (veltrox_lib_list_overlays(app->lib.url, &d->overlays) < 0)
        d->overlays = NULL;
    for (int f = 0; d->overlays && d->overlays[f]; f++) {
        veltrox_lib_overlay_t *folder = d->overlays[f];
        GtkTreeIter fi;
        // Folders hang under the top row and overlays under their folder, giving three levels.
        append(d, &fi, &top, app->lib_ui.icon, folder->path, KIND_FOLDER, "");
        for (int o = 0; folder->children && folder->children[o]; o++) {
            veltrox_lib_overlay_t *overlay = folder->children[o];
            /* Whole here; one too long for an item is refused when chosen. */
            std::string full = std::string(overlay->path) + "/" + overlay->name;
            GdkPixbuf *thumb = NULL;
            library_thumb_overlay(&app->lib, &full[0], &thumb);
            GtkTreeIter oi;
            append(d, &oi, &fi, thumb, overlay->name, KIND_OVERLAY, full.c_str());
            // The store takes its own reference to the picture, so this one is dropped once the
            // row is set.
            if (thumb)
                g_object_unref(thumb);
            // Exact match on the whole "folder/name"; should the library list the same name twice,
            // the later row ends up selected.
            if (full == selected) {
                sel = oi;
                found = true;
            }
        }
    }

    /* An overlay the library does not list (or could not be read) stays
     * chosen, so an OK that changes nothing keeps it. */
    if (selected[0] && !found) {
        char *name = ui_text_keep_shown(selected, NULL);
        gchar *shown = g_strdup_printf(_("%s (not in the library)"), name);
        // The kept row is added at the top level after the folders and becomes the selected one.
        append(d, &sel, NULL, NULL, shown, KIND_KEPT, selected);
        g_free(shown);
        g_free(name);
    }

    GtkTreeView *view = GTK_TREE_VIEW(d->tree);
    // Expanded first so a selected row inside a folder can be shown; scrolling puts it about 30%
    // from the top of the view.
    gtk_tree_view_expand_all(view);
    GtkTreePath *path = gtk_tree_model_get_path(GTK_TREE_MODEL(d->store), &sel);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(view), path);
    gtk_tree_view_scroll_to_cell(view, path, NULL, TRUE, 0.3f, 0.0f);
    gtk_tree_path_free(path);
}

GtkWidget *tree_column(overlay_dialog *d)
{
    d->store = gtk_tree_store_new(COL_COUNT, GDK_TYPE_PIXBUF, G_TYPE_STRING, G_TYPE_INT,
                                  G_TYPE_STRING);
    d->tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(d->store));
    // The view now holds the store, so this reference goes and the store lives as long as the
    // tree.
    g_object_unref(d->store);
    gtk_tree_view_append_column(GTK_TREE_VIEW(d->tree),
                                gtk_tree_view_column_new_with_attributes(
                                    "TYPE", gtk_cell_renderer_pixbuf_new(), "pixbuf", COL_TYPE, NULL));
    gtk_tree_view_append_column(GTK_TREE_VIEW(d->tree),
                                gtk_tree_view_column_new_with_attributes(
                                    "NAME", gtk_cell_renderer_text_new(), "text", COL_NAME, NULL));

    GtkWidget *scrolled = gtk_scrolled_window_new(NULL, NULL);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_widget_set_size_request(scrolled, 400, 300);
    gtk_container_add(GTK_CONTAINER(scrolled), d->tree);

    GtkWidget *column = gtk_vbox_new(FALSE, 4);
    gtk_box_pack_start(GTK_BOX(column), gtk_label_new(_("Select overlay")), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), scrolled, TRUE, TRUE, 0);
    return column;
}

GtkWidget *position_column(overlay_dialog *d, const char *pos)
{
    // A homogeneous 4 x 6 grid: row 0 holds the column names, column 1 the row names, and the
    // radios fill rows 1 to 3, columns 2 to 4.
    GtkWidget *table = gtk_table_new(4, 6, TRUE);
    static const char *const rows[] = {"Top", "Middle", "Bottom"};
    static const char *const cols[] = {"Left", "Center", "Right"};
    for (int i = 0; i < 3; i++) {
        gtk_table_attach_defaults(GTK_TABLE(table), gtk_label_new(_(rows[i])), 1, 2, i + 1, i + 2);
        gtk_table_attach_defaults(GTK_TABLE(table), gtk_label_new(_(cols[i])), i + 2, i + 3, 0, 1);
    }
    GSList *group = NULL;
    for (int i = 0; i < 9; i++) {
        // The first radio starts the group and each later one joins it; a pos that names no code
        // leaves the first, LT, active.
        d->radios[i] = gtk_radio_button_new(group);
        gtk_widget_set_name(d->radios[i], position_codes[i]);
        group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(d->radios[i]));
        int r = i / 3 + 1, c = i % 3 + 2;
        gtk_table_attach_defaults(GTK_TABLE(table), d->radios[i], c, c + 1, r, r + 1);
        if (!strcmp(position_codes[i], pos))
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->radios[i]), TRUE);
    }

    GtkWidget *column = gtk_vbox_new(FALSE, 4);
    gtk_box_pack_start(GTK_BOX(column), gtk_label_new(_("Select position")), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), table, FALSE, FALSE, 0);
    return column;
}

// The code of the active radio; LT when none reads active.
const char *active_position(const overlay_dialog *d)
{
    for (int i = 0; i < 9; i++)
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->radios[i])))
            return position_codes[i];
    return position_codes[0];
}

/* 1 with the texts written when the selected row ends the run, 0 when the
 * dialog is to run again. */
int take_selection(overlay_dialog *d, char *overlay_name, char *overlay_pos)
{
    GtkTreeModel *model;
    GtkTreeIter iter;
    // No row selected: 0, so the dialog runs again.
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(d->tree)),
                                         &model, &iter))
        return 0;
    int kind = KIND_FOLDER;
    gchar *full = NULL;
    gtk_tree_model_get(model, &iter, COL_KIND, &kind, COL_FULL, &full, -1);
    int r = 1;
    if (kind == KIND_NONE) {
        overlay_name[0] = '\0';
        overlay_pos[0] = '\0';
    } else if (kind == KIND_OVERLAY || kind == KIND_KEPT) {
        char msg[512];
        // A refused name, such as one too long for PLAYLIST_PLT_TEXT, shows the check's message
        // over the dialog and writes neither output, so the dialog runs again.
        if (name_field_check("overlay name", full ? full : "", PLAYLIST_PLT_TEXT, 0, msg,
                             sizeof(msg))) {
            ui_show_error(d->dialog, _("Overlay item"), msg);
            g_free(full);
            return 0;
        }
        strlcpy(overlay_name, full ? full : "", PLAYLIST_PLT_TEXT);
        // Three bytes take the two-letter code and its terminator.
        strlcpy(overlay_pos, active_position(d), 3);
    } else {
        // A folder row chooses nothing and keeps the dialog open.
        r = 0;
    }
    g_free(full);
    return r;
}

} // namespace

// Runs until Cancel, a close or an accepted row; only an accepted row writes overlay_name and
// overlay_pos, and the incoming texts preselect the row and the radio.
int ui_playlist_overlay_dialog(instance_t *app, char *overlay_name, char *overlay_pos)
{
    overlay_dialog d = {};
    d.dialog = gtk_dialog_new_with_buttons(
        _("Overlay item"), GTK_WINDOW(app->window),
        GTK_DIALOG_MODAL, GTK_STOCK_OK,
        GTK_RESPONSE_ACCEPT, GTK_STOCK_CANCEL, GTK_RESPONSE_REJECT, NULL);
    gtk_dialog_set_has_separator(GTK_DIALOG(d.dialog), TRUE);

    GtkWidget *columns = gtk_hbox_new(TRUE, 8);
    gtk_box_pack_start(GTK_BOX(columns), tree_column(&d), TRUE, TRUE, 4);
    gtk_box_pack_start(GTK_BOX(columns), position_column(&d, overlay_pos), TRUE, TRUE, 4);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d.dialog))), columns, TRUE,
                       TRUE, 4);
    gtk_widget_show_all(columns);
    // Filled after the columns are built, since it needs the tree view and store that tree_column
    // created.
    fill_tree(app, &d, overlay_name);

    int r = 0;
    while (gtk_dialog_run(GTK_DIALOG(d.dialog)) == GTK_RESPONSE_ACCEPT) {
        if (take_selection(&d, overlay_name, overlay_pos)) {
            r = 1;
            break;
        }
    }
    gtk_widget_hide(d.dialog);
    // Freed after the last run; the rows hold their own copies of the names, so nothing reads the
    // records afterwards.
    if (d.overlays)
        veltrox_lib_list_overlays_free(&d.overlays);
    gtk_widget_destroy(d.dialog);
    return r;
}
