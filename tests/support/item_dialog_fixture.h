#ifndef VELTROX_TESTS_SUPPORT_ITEM_DIALOG_FIXTURE_H
#define VELTROX_TESTS_SUPPORT_ITEM_DIALOG_FIXTURE_H

/* The operator's hand on the "Playlist item" dialog that the playlist
 * operations open:
 *
 *     auto answer = item_dialog_answer([](GtkDialog *d) {
 *         item_dialog_set(d, "MEDIA ID:", "news");
 *     }, GTK_RESPONSE_ACCEPT);
 *     gui_send_key(v.view(), GDK_KEY_Insert);
 *     EXPECT_TRUE(answer->answered);
 */

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/support/gui_harness.h"

/* The entry of the dialog's row labelled label (e.g. "TITLE:"); NULL when
 * there is none. */
inline GtkWidget *item_dialog_entry(GtkDialog *d, const char *label)
{
    GtkWidget *table = gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TABLE);
    if (!table)
        return NULL;
    GList *children = gtk_container_get_children(GTK_CONTAINER(table));
    int row = -1;
    for (GList *l = children; l; l = l->next)
        if (GTK_IS_LABEL(l->data) && std::string(gtk_label_get_text(GTK_LABEL(l->data))) == label)
            gtk_container_child_get(GTK_CONTAINER(table), GTK_WIDGET(l->data), "top-attach", &row,
                                    NULL);
    GtkWidget *entry = NULL;
    for (GList *l = children; l && !entry; l = l->next) {
        guint top = 0, left = 0;
        gtk_container_child_get(GTK_CONTAINER(table), GTK_WIDGET(l->data), "top-attach", &top,
                                "left-attach", &left, NULL);
        if ((int)top == row && left == 2)
            entry = gui_find_widget(GTK_WIDGET(l->data), GTK_TYPE_ENTRY);
    }
    g_list_free(children);
    return entry;
}

inline std::string item_dialog_get(GtkDialog *d, const char *label)
{
    GtkWidget *entry = item_dialog_entry(d, label);
    return entry ? gtk_entry_get_text(GTK_ENTRY(entry)) : "(no entry)";
}

inline void item_dialog_set(GtkDialog *d, const char *label, const char *text)
{
    GtkWidget *entry = item_dialog_entry(d, label);
    if (entry)
        gtk_entry_set_text(GTK_ENTRY(entry), text);
    else
        ADD_FAILURE() << "no entry " << label;
}

/* The visible label below root whose text is text; "" when there is none.
 * E.g. a dialog's note that stored texts are shown as Latin-1. */
inline std::string item_dialog_shown_label(GtkWidget *root, const char *text)
{
    for (int n = 0;; n++) {
        GtkWidget *l = gui_find_widget(root, GTK_TYPE_LABEL, n);
        if (!l)
            return "";
        if (gtk_widget_get_visible(l) && std::string(gtk_label_get_text(GTK_LABEL(l))) == text)
            return text;
    }
}

/* Answers the next item dialog: act sees it open, then response. */
inline std::shared_ptr<gui_responder> item_dialog_answer(std::function<void(GtkDialog *)> act,
                                                         gint response)
{
    return gui_respond_to_next_dialog(
        [act](GtkDialog *d) {
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Playlist item");
            if (act)
                act(d);
        },
        response);
}

/* Answers an OK that dialog refuses with a message box: the box (its title
 * and text in the result) is closed, then the dialog, running again, gets
 * then. Arm it from the dialog's own responder, before its OK. */
inline std::shared_ptr<gui_responder> item_dialog_refusal(GtkDialog *dialog, gint then)
{
    return gui_respond_to_next_dialog(
        [dialog, then](GtkDialog *box) {
            EXPECT_NE(box, dialog) << "a message box over the dialog";
            gui_dialog_mark_unanswered(dialog);
            gui_respond_to_next_dialog({}, then);
        },
        GTK_RESPONSE_OK);
}

#endif
