/*
 * Builds an operator's run through the one-line input dialog out of chained dialog responders that
 * share one gui_input_run, which their lambdas keep alive by capturing it. The first responder
 * empties the entry, pastes the text and clicks OK. With refusal, it first arms a second responder
 * for the error box, and that responder arms a third one that rejects the input dialog when it
 * runs again.
 */
#include "tests/support/gui_input.h"

static GtkEntry *entry_of(GtkDialog *d)
{
    // The first GtkEntry met depth first below the dialog, internal children included.
    return GTK_ENTRY(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_ENTRY));
}

std::shared_ptr<gui_input_run> gui_input_paste_and_ok(const std::string &text, bool refusal)
{
    auto run = std::make_shared<gui_input_run>();
    run->input = gui_respond_to_next_dialog(
        [run, text, refusal](GtkDialog *d) {
            GtkWidget *entry = GTK_WIDGET(entry_of(d));
            /* Emptied rather than selected: a selection may be dropped
             * when the entry takes the focus, and the paste would land
             * after the text the dialog started with. */
            gtk_entry_set_text(GTK_ENTRY(entry), "");
            gui_paste_text(entry, text.c_str());
            // Armed before the OK click, so the responder is already waiting when the error box
            // appears while the click is handled.
            if (refusal) {
                run->refusal = gui_respond_to_next_dialog(
                    [run, d](GtkDialog *) {
                        run->entry_under_refusal = gtk_entry_get_text(entry_of(d));
                        run->shown_under_refusal = gtk_widget_get_visible(GTK_WIDGET(d));
                        // The first responder has already answered this dialog, so it is unmarked
                        // here to let the third responder take it when it runs again.
                        gui_dialog_mark_unanswered(d);
                        gui_respond_to_next_dialog(
                            [run](GtkDialog *again) {
                                run->entry_after_refusal = gtk_entry_get_text(entry_of(again));
                            },
                            GTK_RESPONSE_REJECT);
                    },
                    GTK_RESPONSE_OK);
            }
            // The armed response is gui_no_response, so this click is what answers the dialog.
            gui_click(gui_find_button(GTK_WIDGET(d), "OK"));
        },
        gui_no_response);
    return run;
}

std::string gui_repeat(const std::string &x, int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += x;
    return s;
}
