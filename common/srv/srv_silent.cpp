/*
 * Shows at most one non-modal "not answering" box at a time, and writes every message to standard
 * error as well. A call made while the box is up replaces its text and raises it. The destroy
 * handler clears the shared pointer, so the next call builds a new box.
 */
#include "common/srv/srv_silent.h"

#include <stdio.h>

#include "client/veltrox_mark.h"
#include "common/ui_message_box.h"

namespace {

GtkWidget *box; /* the box while it is up */

void on_response(GtkDialog *dialog, gint, gpointer)
{
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_destroy(GtkWidget *, gpointer)
{
    box = NULL;
}

} // namespace

void srv_silent_text(const char *name, char *buf, size_t size)
{
    snprintf(buf, size, "%s is not answering", name);
}

int srv_silent_check(GtkWidget *window, const char *name, int r)
{
    // A non-negative result, or a failure the server did answer, shows nothing and returns 0.
    if (r >= 0 || !veltrox_unanswered())
        return 0;
    srv_silent_show(window, name);
    return 1;
}

int srv_silent_check_channel(GtkWidget *window, const char *host, int r)
{
    char name[300];
    snprintf(name, sizeof(name), "Channel %s", host);
    return srv_silent_check(window, name, r);
}

void srv_silent_show(GtkWidget *window, const char *name)
{
    char text[300];
    srv_silent_text(name, text, sizeof(text));
    fprintf(stderr, "%s\n", text);
    if (box) {
        ui_message_box_set_text(box, text);
        gtk_window_present(GTK_WINDOW(box));
        return;
    }
    // The box is destroyed by its Close response and, through DESTROY_WITH_PARENT, along with the
    // parent's toplevel.
    GtkWindow *parent = window ? GTK_WINDOW(gtk_widget_get_toplevel(window)) : NULL;
    box = ui_message_box_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                             GTK_BUTTONS_CLOSE, text);
    gtk_window_set_title(GTK_WINDOW(box), "Not answering");
    g_signal_connect(box, "response", G_CALLBACK(on_response), NULL);
    g_signal_connect(box, "destroy", G_CALLBACK(on_destroy), NULL);
    gtk_widget_show(box);
}
