/*
 * Runs the GTK file chooser that loads or saves a playlist. The chooser starts in the playlist's
 * last folder or in HOME, and offers one filter for each row of the program's io table. The row of
 * the accepted filter decides the extension and which load or save callback runs. A refused name
 * or a failed call is shown as an error, and a load that succeeded with a message is shown as a
 * warning. The folder of the chosen file is remembered for the next dialog.
 */
#include "playlist/playlist_dialog.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include <string>

#include "common/file_name_ext.h"
#include "common/ui_dlg.h"
#include "playlist/playout.h"

static const char *start_folder(playout_t *app)
{
    // May be NULL when HOME is unset; the chooser then keeps its own default folder.
    return app->list->path ? app->list->path : getenv("HOME");
}

int playlist_load(playout_t *app)
{
    return ui_playlist_load(app, start_folder(app), app->view->io);
}

int playlist_save(playout_t *app)
{
    return ui_playlist_save(app, start_folder(app), app->view->io);
}

static void remember_folder(playout_t *app, const std::string &name)
{
    // Cuts at the last slash, or at the last backslash when there is none. "/a/b/x.pls" gives
    // "/a/b", while a bare name leaves the stored folder unchanged.
    size_t cut = name.rfind('/');
    if (cut == std::string::npos)
        cut = name.rfind('\\');
    if (cut == std::string::npos)
        return;
    g_free(app->list->path);
    app->list->path = g_strndup(name.c_str(), cut);
}

static int run_chooser(playout_t *app, const char *path, const ui_playlist_io_funcs *procs,
                       bool save)
{
    GtkWidget *chooser = gtk_file_chooser_dialog_new(
        save ? "Save File" : "Open File", app->window ? GTK_WINDOW(app->window) : NULL,
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, GTK_STOCK_CANCEL,
        GTK_RESPONSE_CANCEL, save ? GTK_STOCK_SAVE : GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, NULL);
    GtkFileChooser *fc = GTK_FILE_CHOOSER(chooser);
    if (save)
        gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
    if (path)
        gtk_file_chooser_set_current_folder(fc, path);
    // The table ends at a row whose title is NULL. Each filter carries its row index as object
    // data so the accepted filter can find its callbacks.
    for (int i = 0; procs[i].title; i++) {
        GtkFileFilter *filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, procs[i].title);
        gtk_file_filter_add_pattern(filter, procs[i].ext);
        g_object_set_data(G_OBJECT(filter), "playlist-io-row", GINT_TO_POINTER(i));
        gtk_file_chooser_add_filter(fc, filter);
    }

    int r = -1;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        char *chosen = gtk_file_chooser_get_filename(fc);
        GtkFileFilter *filter = gtk_file_chooser_get_filter(fc);
        // With no filter chosen, row 0's extension and callbacks are used.
        int row = filter ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(filter), "playlist-io-row")) : 0;
        char completed[PATH_MAX];
        /* Room for a message around any name the chooser gives. */
        char err[PATH_MAX + 256] = "";
        std::string refusal;
        // A non-zero result refuses the name. The refusal text is shown and neither callback runs.
        if (file_name_ext(chosen ? chosen : "", procs[row].ext, completed, sizeof(completed))) {
            refusal = file_name_ext_refusal(chosen ? chosen : "", procs[row].ext,
                                            sizeof(completed));
            r = -36;
        } else {
            r = save ? procs[row].save(app, completed, err, sizeof(err))
                     : procs[row].load(app, completed, err, sizeof(err));
        }
        std::string name = completed[0] ? completed : chosen ? chosen : "";
        g_free(chosen);

        /* A load that kept what it could read tells what it skipped. */
        if (r != 0)
            ui_show_error(chooser, save ? "Playlist saving error" : "Playlist loading error",
                          refusal.empty() ? err : refusal.c_str());
        else if (err[0])
            ui_show_warning(chooser, "Playlist loaded in part", err);
        // Any load attempt redraws, so the view shows whatever the list now holds.
        if (!save)
            app->view->draw(app);
        // Runs after failures too, so the next dialog opens in the same folder.
        remember_folder(app, name);
    }
    // The dialog is destroyed in every case; a cancel returns -1.
    gtk_widget_destroy(chooser);
    return r;
}

int ui_playlist_load(playout_t *app, const char *path, const ui_playlist_io_funcs *procs)
{
    fprintf(stderr, "%s:%d: path=[%s]\n", __func__, __LINE__, path ? path : "");
    return run_chooser(app, path, procs, false);
}

int ui_playlist_save(playout_t *app, const char *path, const ui_playlist_io_funcs *procs)
{
    fprintf(stderr, "%s:%d: path=[%s]\n", __func__, __LINE__, path ? path : "");
    return run_chooser(app, path, procs, true);
}
