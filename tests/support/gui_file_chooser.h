#ifndef VELTROX_TEST_GUI_FILE_CHOOSER_H
#define VELTROX_TEST_GUI_FILE_CHOOSER_H

/* Answers the next file chooser the way an operator would. A chooser ignores
 * a response until it has loaded its folder and taken the name, so this
 * waits for both before accepting instead of answering at once. */

#include <gtk/gtk.h>

#include <functional>
#include <string>

struct gui_chooser_answer {
    /* Arms the answer: once a chooser is up and has its folder, `inspect`
     * (when given) looks at it; then `path` is named (as a new name in a save
     * dialog, as the file itself in an open dialog) and, once the chooser
     * reports it, accepted. By the deadline the chooser is cancelled. */
    gui_chooser_answer(const std::string &path, bool save,
                       std::function<void(GtkFileChooser *)> inspect = {}, int timeout_ms = 5000);
    ~gui_chooser_answer();
    gui_chooser_answer(const gui_chooser_answer &) = delete;
    gui_chooser_answer &operator=(const gui_chooser_answer &) = delete;

    std::string title;     /* the chooser's window title */
    bool accepted = false; /* answered with the file named */

private:
    static gboolean tick(gpointer data);

    std::string path_;
    bool save_;
    std::function<void(GtkFileChooser *)> inspect_;
    bool named_ = false;
    gint64 deadline_;
    guint source_;
};

/* The folder a chooser shows, or "" before it has loaded one. */
std::string gui_chooser_folder(GtkFileChooser *fc);

#endif
