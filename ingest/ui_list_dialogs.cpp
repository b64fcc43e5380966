/*
 * Runs the record list's dialogs for whichever kind ctx holds, each one calling that kind's
 * procedures in ctx->procs. choose_file builds one GTK file chooser filter for each procs.io entry
 * and tags each filter with its index, so open and save call the load or save of the format the
 * user picked. After success they keep the name in ctx->filename and report to save_over. Editing
 * copies the chosen item under ctx->lock and runs a modal dialog through item_ui_draw and
 * item_ui_finish before item_save. Delete hands the selected indexes to items_delete, and the help
 * window closes on a click.
 */
#include "ingest/ui_list_dialogs.h"

#include <errno.h>
#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "client/strl.h"
#include "common/file_name_ext.h"
#include "common/save_over.h"
#include "common/ui_dlg.h"
#include "common/ui_text_keep.h"
#include "common/ui_tools.h"
#include "ingest/ui_grid.h"
#include "ingest/ui_list_images.h"
#include "platform/platform_mutex.h"

#define _(s) gettext(s)

namespace {

// The key under which each filter keeps its procs.io index, read back once the chooser is
// accepted.
#define FILTER_ID "id"

/* Room for a load's report of the items it skipped. */
#define MESSAGE_LEN 1024

/* A file chooser over the kind's formats; the chosen name with its
 * format's extension in name, the format's entry in *entry. false when
 * cancelled. */
bool choose_file(app_base_t *ctx, bool save, char *name, size_t size, int *entry)
{
    GtkWidget *chooser = gtk_file_chooser_dialog_new(
        save ? _("Save File") : _("Load file"), GTK_WINDOW(ctx->app->window),
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, GTK_STOCK_CANCEL,
        GTK_RESPONSE_CANCEL, save ? GTK_STOCK_SAVE : GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, NULL);
    GtkFileChooser *fc = GTK_FILE_CHOOSER(chooser);
    // Left empty by ui_dialog_start_folder when no folder is known, in which case the chooser
    // keeps its own default.
    char folder[260];
    ui_dialog_start_folder(ctx->filename, folder, sizeof(folder));
    if (folder[0])
        gtk_file_chooser_set_current_folder(fc, folder);
    if (save) {
        gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
        // A save offers the current file's base name, so accepting as is overwrites it after GTK's
        // confirmation.
        if (ctx->filename[0]) {
            const char *base = strrchr(ctx->filename, '/');
            gtk_file_chooser_set_current_name(fc, base ? base + 1 : ctx->filename);
        }
    }
    // procs.io ends at the first entry with a null title, and filter i carries index i.
    for (int i = 0; ctx->procs.io[i].title; i++) {
        GtkFileFilter *filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, _(ctx->procs.io[i].title));
        gtk_file_filter_add_pattern(filter, ctx->procs.io[i].ext);
        g_object_set_data(G_OBJECT(filter), FILTER_ID, GINT_TO_POINTER(i));
        gtk_file_chooser_add_filter(fc, filter);
    }

    bool chosen = false;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        char *file = gtk_file_chooser_get_filename(fc);
        // With no filter chosen the format falls back to entry 0.
        GtkFileFilter *filter = gtk_file_chooser_get_filter(fc);
        *entry = filter ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(filter), FILTER_ID)) : 0;
        /* The name is kept for the next quick save: whole, or refused. */
        if (file && file_name_ext(file, ctx->procs.io[*entry].ext, name, size) == 0) {
            chosen = true;
        } else if (file) {
            // A name that will not fit with its extension is reported over the chooser and counts
            // as not chosen, so the caller acts as if it was cancelled.
            std::string msg = file_name_ext_refusal(file, ctx->procs.io[*entry].ext, size);
            ui_show_error(chooser, save ? _("save error") : _("load error"), msg.c_str());
        }
        g_free(file);
    }
    gtk_widget_destroy(chooser);
    return chosen;
}

// items_ui_selected may be absent, may return NULL, or may report no items.
bool has_selection(int *idxs, int count)
{
    return idxs && count > 0;
}

gboolean on_help_click(GtkWidget *widget, GdkEventButton *event, gpointer data)
{
    // Ends the gtk_dialog_run in ui_help_dialog; TRUE stops any other handling of the click.
    gtk_dialog_response(GTK_DIALOG(data), GTK_RESPONSE_CLOSE);
    return TRUE;
}

} // namespace

void ui_dialog_start_folder(const char *filename, char *dst, size_t size)
{
    if (!size)
        return;
    dst[0] = 0;
    const char *slash = strrchr(filename, '/');
    const char *backslash = strrchr(filename, '\\');
    // Cuts at whichever separator comes later: for "/a/b\c.tfr" the backslash is at 4, so dst
    // becomes "/a/b".
    const char *cut = slash > backslash ? slash : backslash;
    if (cut) {
        size_t len = (size_t)(cut - filename);
        // len plus the terminator must fit; a folder too long for dst falls through to the home
        // folders.
        if (len + 1 < size) {
            memcpy(dst, filename, len);
            dst[len] = 0;
            if (!len) /* a file in "/" */
                strlcpy(dst, "/", size);
            return;
        }
    }
    // With neither variable set, dst stays empty.
    const char *home = getenv("USERPROFILE");
    if (!home || !home[0])
        home = getenv("HOME");
    if (home)
        strlcpy(dst, home, size);
}

int ui_dialog_add_ext(char *name, size_t size, const char *pattern)
{
    // Source and destination are the same buffer, so name is rewritten in place.
    return file_name_ext(name, pattern, name, size);
}

int ui_dialog_open(app_base_t *ctx)
{
    char name[260];
    int entry = 0;
    // A kind without file formats acts as if the dialog was cancelled.
    if (!ctx->procs.io || !choose_file(ctx, false, name, sizeof(name), &entry))
        return -1;
    char err[MESSAGE_LEN] = "";
    int r = ctx->procs.io[entry].load(ctx, name, err, sizeof(err));
    // A nonzero result or any text in err is shown, so a load that worked but skipped items still
    // reports which.
    if (r || err[0]) /* a failure, or the items left out */
        ui_show_error(ctx->app->window, _("load error"), err);
    if (!r) {
        strlcpy(ctx->filename, name, sizeof(ctx->filename));
        /* A load that worked tells only of the items it left out. */
        save_over_loaded(&ctx->save_over, err[0] ? 1 : 0);
    }
    // Grid 0 is redrawn after every accepted chooser, whether the load worked or not.
    ui_grid_redraw_all(ctx, 0);
    return r;
}

int ui_dialog_save(app_base_t *ctx, int f_saveas)
{
    if (!ctx->procs.io)
        return -1;
    char err[MESSAGE_LEN] = "";
    // The quick save always writes in format 0, and save_over_ask may refuse it, which ends the
    // call with -1 before any chooser.
    if (!f_saveas && ctx->filename[0]) {
        if (!save_over_ask(&ctx->save_over, ctx->filename))
            return -1;
        int r = ctx->procs.io[0].save(ctx, ctx->filename, err, sizeof(err));
        if (!r)
            return 0;
        // A failed quick save is reported, and then the chooser opens as for save as.
        ui_show_error(ctx->app->window, _("save error"), err);
    }
    char name[260];
    int entry = 0;
    if (!choose_file(ctx, true, name, sizeof(name), &entry))
        return -1;
    // Clears the quick save's message, so only this save's error is shown.
    err[0] = 0;
    int r = ctx->procs.io[entry].save(ctx, name, err, sizeof(err));
    if (r) {
        ui_show_error(ctx->app->window, _("save error"), err);
    } else {
        strlcpy(ctx->filename, name, sizeof(ctx->filename));
        save_over_saved_as(&ctx->save_over);
    }
    return r;
}

int ui_dialog_edit(app_base_t *ctx, int f_new)
{
    reclist_item_t item;
    memset(&item, 0, sizeof(item));
    // A blank item carries idx -1; an edited item brings its own idx with the copy.
    item.idx = -1;
    if (f_new) {
        if (ctx->procs.item_default)
            ctx->procs.item_default(ctx, &item);
    } else {
        int count = 0;
        int *idxs = ctx->procs.items_ui_selected ? ctx->procs.items_ui_selected(ctx, &count, 0)
                                                 : NULL;
        bool found = false;
        if (has_selection(idxs, count)) {
            // The lock is held only for the bounds check and the copy; the dialog then works on
            // the copy, and a stale selection index yields -1.
            platform_lock_guard guard(&ctx->lock);
            if (idxs[0] >= 0 && idxs[0] < ctx->reclist.count) {
                item = ctx->reclist.items[idxs[0]];
                found = true;
            }
        }
        free(idxs);
        if (!found)
            return -1;
    }
    return ui_dialog_edit_item(ctx, f_new, &item);
}

int ui_dialog_edit_item(app_base_t *ctx, int f_new, reclist_item_t *item)
{
    // All three procedures are needed, or no dialog is built.
    if (!ctx->procs.item_ui_draw || !ctx->procs.item_ui_finish || !ctx->procs.item_save)
        return -1;
    GtkWidget *dlg = gtk_dialog_new_with_buttons(
        _("Edit item"), GTK_WINDOW(ctx->app->window),
        (GtkDialogFlags)(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_STOCK_OK,
        GTK_RESPONSE_ACCEPT, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, NULL);
    gtk_dialog_set_default_response(GTK_DIALOG(dlg), GTK_RESPONSE_ACCEPT);
    GtkWidget *box = gtk_dialog_get_content_area(GTK_DIALOG(dlg));
    int r = ctx->procs.item_ui_draw(ctx, dlg, box, item);
    // A negative result from the draw (-16 while a worker runs) ends the call with no dialog
    // shown.
    if (r < 0) {
        gtk_widget_destroy(dlg);
        item->priv = NULL;
        return r;
    }
    ui_text_keep_note(dlg, 0);
    bool accepted = false;
    // OK runs finish again on every press, and a nonzero result keeps the dialog open for
    // correction; any other response ends the loop unaccepted.
    while (gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT)
        if (ctx->procs.item_ui_finish(ctx, dlg, box, item) == 0) {
            accepted = true;
            break;
        }
    gtk_widget_destroy(dlg); /* frees the kind's dialog record */
    // priv pointed at the record that the destroy freed, so it is cleared before item_save or the
    // caller sees the item.
    item->priv = NULL;
    if (!accepted)
        return 0;
    r = ctx->procs.item_save(ctx, item);
    ui_grid_redraw_all(ctx, 0);
    // Only a full list gets its own message; other negative results go back to the caller to
    // report.
    if (r == -ENOSPC)
        ui_show_error(ctx->app->window, _("Edit item"),
                      _("The list is full (1024 items): the item is not added"));
    // Any save result of zero or more becomes 1.
    return r < 0 ? r : 1;
}

int ui_dialog_delete(app_base_t *ctx)
{
    int count = 0;
    int *idxs =
        ctx->procs.items_ui_selected ? ctx->procs.items_ui_selected(ctx, &count, 0) : NULL;
    // -2 is returned when there is no selection or no delete procedure, and then the grid is left
    // untouched.
    int r = -2;
    if (has_selection(idxs, count) && ctx->procs.items_delete)
        r = ctx->procs.items_delete(ctx, idxs, count);
    free(idxs);
    if (r != -2)
        ui_grid_redraw_all(ctx, 0);
    return r;
}

void ui_help_dialog(instance_t *app)
{
    GtkWidget *dlg = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dlg), INSTANCE_APP_NAME "-" INSTANCE_APP_VERSION);
    gtk_window_set_modal(GTK_WINDOW(dlg), TRUE);
    if (app && app->window)
        gtk_window_set_transient_for(GTK_WINDOW(dlg), GTK_WINDOW(app->window));
    // The picture gets its button presses through the event box.
    GtkWidget *events = gtk_event_box_new();
    GtkWidget *picture = ui_create_image_inline(list_help_image);
    gtk_container_add(GTK_CONTAINER(events), picture);
    gtk_widget_add_events(events, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(events, "button-press-event", G_CALLBACK(on_help_click), dlg);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dlg))), events, TRUE, TRUE,
                       0);
    // Only the event box and picture are shown here; gtk_dialog_run shows the dialog itself.
    gtk_widget_show_all(events);
    gtk_dialog_run(GTK_DIALOG(dlg));
    gtk_widget_destroy(dlg);
}
