// The main window's Print To Tape button opens the dialog on "--p2t-port".

#include "player2/control.h"
#include "tests/player2/main_window_fixture.h"
#include "tests/support/vtr_deck.h"

#include <string>

namespace {

class Print2TapeButton : public MainWindowTest {
protected:
    // Returns the last visible toplevel titled "Print to tape", or null; hidden windows with that
    // title do not count.
    GtkWidget *find_dialog()
    {
        GtkWidget *found = nullptr;
        GList *all = gtk_window_list_toplevels();
        for (GList *l = all; l; l = l->next) {
            const char *title = gtk_window_get_title(GTK_WINDOW(l->data));
            if (title && std::string(title) == "Print to tape" && gtk_widget_get_visible(GTK_WIDGET(l->data)))
                found = GTK_WIDGET(l->data);
        }
        // Frees only the list; the windows themselves are not released.
        g_list_free(all);
        return found;
    }
};

} // namespace

TEST_F(Print2TapeButton, OpensTheDialogOnTheDeckAndClosesIt)
{
    vtr_deck deck;
    ASSERT_FALSE(deck.path().empty());
    // The app starts with its print-to-tape port set to the deck's path.
    start({"--p2t-port=" + deck.path()});
    gui_click(app_->buttons[BUTTON_PLAYER_P2P]);
    GtkWidget *dlg = nullptr;
    ASSERT_TRUE(pump_until([&] { return (dlg = find_dialog()) != nullptr; }));
    // The dialog is parented on the main window.
    EXPECT_EQ(GTK_WINDOW(app_->window), gtk_window_get_transient_for(GTK_WINDOW(dlg)));

    /* Titled with the port, the panel comes online from the deck. */
    EXPECT_NE(std::string::npos, gui_widget_text(dlg).find(deck.path()));
    EXPECT_TRUE(pump_until([&] { return gui_widget_text(dlg).find("ONLINE") != std::string::npos; }));

    // The flag turns true once the dialog is destroyed, so the wait below can see the close.
    bool gone = false;
    g_signal_connect(dlg, "destroy", G_CALLBACK(+[](GtkWidget *, gpointer flag) {
                         *static_cast<bool *>(flag) = true;
                     }),
                     &gone);
    // A delete request as a window manager sends it; the window is referenced because freeing the
    // event releases it.
    GdkEvent *ev = gdk_event_new(GDK_DELETE);
    ev->any.window = GDK_WINDOW(g_object_ref(dlg->window));
    ev->any.send_event = TRUE;
    gdk_event_put(ev);
    gdk_event_free(ev);
    // Waits up to 10 s for the dialog to be destroyed.
    EXPECT_TRUE(pump_until([&] { return gone; }, 10000));
    // No visible dialog with that title remains.
    EXPECT_EQ(nullptr, find_dialog());
}
