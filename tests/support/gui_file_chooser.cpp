/*
 * Answers a file chooser from a timeout that also runs inside the dialog's own nested loop. Every
 * 10 ms the tick looks for a mapped chooser and claims it against the harness's dialog responders.
 * It waits for the folder to load, runs the optional inspection, and names the path. On later
 * ticks it accepts once the chooser reports that path, or cancels at the deadline.
 */
#include "tests/support/gui_file_chooser.h"

#include "tests/support/gui_harness.h"
#include "tests/support/test_time.h"

namespace {

// Returns the last mapped chooser in the toplevel list, or NULL when none is mapped.
GtkDialog *mapped_chooser()
{
    GtkDialog *found = NULL;
    GList *tops = gtk_window_list_toplevels();
    for (GList *l = tops; l; l = l->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
            found = GTK_DIALOG(l->data);
    g_list_free(tops);
    return found;
}

} // namespace

std::string gui_chooser_folder(GtkFileChooser *fc)
{
    char *folder = gtk_file_chooser_get_current_folder(fc);
    std::string out = folder ? folder : "";
    g_free(folder);
    return out;
}

gui_chooser_answer::gui_chooser_answer(const std::string &path, bool save,
                                       std::function<void(GtkFileChooser *)> inspect,
                                       int timeout_ms)
    : path_(path), save_(save), inspect_(std::move(inspect)),
      deadline_(g_get_monotonic_time() + test_ms(timeout_ms) * 1000LL)
{
    /* A timeout, not an idle: it must also run inside gtk_dialog_run. */
    source_ = gdk_threads_add_timeout(10, tick, this);
}

gui_chooser_answer::~gui_chooser_answer()
{
    if (source_)
        g_source_remove(source_);
}

gboolean gui_chooser_answer::tick(gpointer data)
{
    gui_chooser_answer *a = static_cast<gui_chooser_answer *>(data);
    GtkDialog *d = mapped_chooser();
    bool late = g_get_monotonic_time() > a->deadline_;
    // With no chooser by the deadline the source ends and accepted stays false; source_ is zeroed
    // so the destructor does not remove a finished source.
    if (!d)
        return late ? (a->source_ = 0, FALSE) : TRUE;

    GtkFileChooser *fc = GTK_FILE_CHOOSER(d);
    gui_dialog_mark_answered(d); /* ours: no dialog responder may take it */
    if (!a->named_) {
        // Past the deadline the path is named even without a folder, so the next tick can cancel.
        if (gui_chooser_folder(fc).empty() && !late)
            return TRUE;
        a->title = gtk_window_get_title(GTK_WINDOW(d));
        if (a->inspect_)
            a->inspect_(fc);
        if (a->save_) {
            gchar *name = g_path_get_basename(a->path_.c_str());
            gtk_file_chooser_set_current_name(fc, name);
            g_free(name);
        } else {
            gtk_file_chooser_set_filename(fc, a->path_.c_str());
        }
        a->named_ = true;
        return TRUE;
    }

    char *chosen = gtk_file_chooser_get_filename(fc);
    // Only an exact match counts; in a save dialog the reported filename is the current folder
    // joined with the name, so path_ must lie in that folder.
    bool taken = chosen && a->path_ == chosen;
    g_free(chosen);
    if (!taken && !late)
        return TRUE;
    a->accepted = taken;
    gtk_dialog_response(d, taken ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
    // The source ends by returning FALSE, so the destructor must not remove it again.
    a->source_ = 0;
    return FALSE;
}
