#include "common/ui_message_box.h"

#include <stdio.h>
#include <string.h>

std::string ui_message_box_text(const char *message)
{
    if (!message)
        message = "";
    gchar *valid = g_utf8_make_valid(message, -1);
    std::string text = valid;
    if (g_utf8_strlen(valid, -1) > UI_MESSAGE_BOX_CHARS) {
        /* The end stays: a message names the file or object first and
         * says what went wrong with it (the system's reason) last. */
        const gchar *head_end = g_utf8_offset_to_pointer(valid, UI_MESSAGE_BOX_CHARS -
                                                                    UI_MESSAGE_BOX_TAIL_CHARS);
        const gchar *end = valid + strlen(valid);
        const gchar *tail = g_utf8_offset_to_pointer(end, -UI_MESSAGE_BOX_TAIL_CHARS);
        text.assign(valid, head_end - valid);
        text += "\xe2\x80\xa6"; /* U+2026 */
        text += tail;
        /* The box shows a part; the log keeps the whole of it. */
        fprintf(stderr, "message box shortened, whole text: %s\n", message);
    }
    g_free(valid);
    return text;
}

/* A label wraps at blanks only: one long name would make the box as wide
 * as the name, past the screen's edge. */
static void wrap_anywhere(GtkWidget *w, gpointer)
{
    if (GTK_IS_LABEL(w))
        gtk_label_set_line_wrap_mode(GTK_LABEL(w), PANGO_WRAP_WORD_CHAR);
    else if (GTK_IS_CONTAINER(w))
        gtk_container_foreach(GTK_CONTAINER(w), wrap_anywhere, NULL);
}

GtkWidget *ui_message_box_new(GtkWindow *parent, GtkDialogFlags flags, GtkMessageType type,
                              GtkButtonsType buttons, const char *message)
{
    std::string text = ui_message_box_text(message);
    GtkWidget *box = gtk_message_dialog_new(parent, flags, type, buttons, "%s", text.c_str());
    wrap_anywhere(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box)), NULL);
    return box;
}

void ui_message_box_set_text(GtkWidget *box, const char *message)
{
    std::string text = ui_message_box_text(message);
    g_object_set(box, "text", text.c_str(), NULL);
}
