/*
 * Checks the test harness itself before other tests rely on it. gui_respond_to_next_dialog arms a
 * responder for the next modal dialog; when that dialog runs, the responder fills it through the
 * given callback, answers with the given response and records the dialog's title and text.
 * gui_click, gui_type_text, gui_paste_text and gui_send_key push real events into widgets. Each
 * test calls gui_harness_init first.
 */
#include "tests/support/gui_harness.h"

#include <gtest/gtest.h>

/* The responder answers a dialog run from the test itself, with the entry
 * text it set, and reports the dialog's texts. */
TEST(GuiHarness, RespondsToModalDialogWithEntry)
{
    gui_harness_init();
    GtkWidget *dialog = gtk_dialog_new_with_buttons("Rename", NULL, GTK_DIALOG_MODAL,
                                                    GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL,
                                                    GTK_STOCK_OK, GTK_RESPONSE_OK, NULL);
    GtkWidget *label = gtk_label_new("New name:");
    GtkWidget *entry = gtk_entry_new();
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_box_pack_start(GTK_BOX(area), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area), entry, FALSE, FALSE, 0);
    gtk_widget_show_all(area);

    // The responder must be armed before gtk_dialog_run, because the run blocks in its own loop
    // until a response arrives; the callback sets the entry before the answer is given.
    auto r = gui_respond_to_next_dialog(
        [](GtkDialog *d) { gui_dialog_set_entry(d, "clip-7"); }, GTK_RESPONSE_OK);
    gint response = gtk_dialog_run(GTK_DIALOG(dialog));

    EXPECT_EQ(GTK_RESPONSE_OK, response);
    EXPECT_TRUE(r->answered);
    EXPECT_EQ("Rename", r->title);
    EXPECT_NE(std::string::npos, r->text.find("New name:"));
    // The entry keeps the text the callback set, so a caller reading the entry after the run sees
    // the answer.
    EXPECT_STREQ("clip-7", gtk_entry_get_text(GTK_ENTRY(entry)));
    gtk_widget_destroy(dialog);
}

/* A click on a button reaches its "clicked" handler; typed keys and a paste
 * reach an entry. */
TEST(GuiHarness, RealEventsReachWidgets)
{
    gui_harness_init();
    GtkWidget *box = gtk_vbox_new(FALSE, 0);
    GtkWidget *button = gtk_button_new_with_label("Go");
    GtkWidget *entry = gtk_entry_new();
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
    gui_window win(box);

    int clicks = 0;
    // The unary plus turns the lambda, which captures nothing, into a plain function pointer that
    // G_CALLBACK can take; the click counter comes in through the user data.
    g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton *, gpointer n) {
                         ++*static_cast<int *>(n);
                     }),
                     &clicks);
    gui_click(gui_find_button(win.window, "Go"));
    EXPECT_EQ(1, clicks);

    gui_type_text(entry, "A:b");
    gui_paste_text(entry, "12");
    gui_send_key(entry, GDK_KEY_BackSpace);
    // Typing "A:b" and pasting "12" gives "A:b12"; the backspace then removes the last character,
    // which leaves "A:b1".
    EXPECT_STREQ("A:b1", gtk_entry_get_text(GTK_ENTRY(entry)));
}
