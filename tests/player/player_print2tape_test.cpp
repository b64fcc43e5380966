// VeltroxPlayerUI's Print To Tape button: the shared dialog on
// "--p2t-port" with this program's transport buttons.

#include "tests/player/player_window_fixture.h"

#include "player/control.h"
#include "player/ui_print2tape.h"
#include "playlist/print2tape.h"
#include "tests/support/vtr_deck.h"

namespace {

GtkWidget *find_dialog()
{
    GtkWidget *found = nullptr;
    GList *all = gtk_window_list_toplevels();
    for (GList *l = all; l; l = l->next) {
        const char *title = gtk_window_get_title(GTK_WINDOW(l->data));
        if (title && std::string(title) == "Print to tape" && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            found = GTK_WIDGET(l->data);
    }
    g_list_free(all);
    return found;
}

/* A close request as the window manager sends it; true once it is gone. */
bool close_dialog(GtkWidget *dlg)
{
    bool gone = false;
    g_signal_connect(dlg, "destroy", G_CALLBACK(+[](GtkWidget *, gpointer flag) {
                         *static_cast<bool *>(flag) = true;
                     }),
                     &gone);
    GdkEvent *ev = gdk_event_new(GDK_DELETE);
    ev->any.window = GDK_WINDOW(g_object_ref(dlg->window));
    ev->any.send_event = TRUE;
    gdk_event_put(ev);
    gdk_event_free(ev);
    return gui_pump_until([&] { return gone; }, 10000);
}

} // namespace

TEST_F(PlayerWindow, PrintToTapeOpensOnThisProgramsButtons)
{
    vtr_deck deck;
    ASSERT_FALSE(deck.path().empty());
    start(1, {"--p2t-port=" + deck.path(), "--p2t-delay=3"});
    add("clips/a").type = PLAYLIST_ITEM_BLOCK_BEGIN;
    add("clips/b").type = PLAYLIST_ITEM_BLOCK_END;
    draw();

    /* The toolbar button opens it over the main window on the deck. */
    gui_click(app_->buttons[BUTTON_PLAYER_P2P]);
    GtkWidget *dlg = nullptr;
    ASSERT_TRUE(gui_pump_until([&] { return (dlg = find_dialog()) != nullptr; }, 5000));
    EXPECT_EQ(GTK_WINDOW(app_->window), gtk_window_get_transient_for(GTK_WINDOW(dlg)));
    EXPECT_NE(std::string::npos, gui_widget_text(dlg).find(deck.path()));
    ASSERT_TRUE(close_dialog(dlg));

    print2tape_t *p2t = instance_print2tape(app_, NULL);
    ASSERT_NE(p2t, nullptr);
    gui_dialog_mark_answered(GTK_DIALOG(p2t->dlg));
    EXPECT_EQ(p2t->host.button_cue, BUTTON_PLAYER_CUE);
    EXPECT_EQ(p2t->host.button_play, BUTTON_PLAYER_PLAY);
    EXPECT_EQ(p2t->host.button_stop, BUTTON_PLAYER_STOP);
    EXPECT_EQ(p2t->host.delay, 3);
    EXPECT_STREQ(p2t->port, deck.path().c_str());

    /* GO without a selection has no block to cue; with one, the block's
     * channel is the one the worker watches. */
    select({});
    auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    gtk_button_clicked(GTK_BUTTON(p2t->go_button));
    ASSERT_TRUE(gui_responder_wait(box));
    EXPECT_EQ("NO BLOCK TO CUE", box->title);
    EXPECT_EQ(0, p2t->fsm.f_running.load());

    select({1});
    char url[260] = "";
    EXPECT_EQ(p2t->host.block_url(p2t->host.app, url, sizeof(url)), 0);
    EXPECT_STREQ(url, app_->players.item[0].srv.url);
    ASSERT_TRUE(close_dialog(p2t->dlg));
}

/* This program's print relies on the deck's REWIND as the other's does: a
 * refused one ends the print with the deck's word, and nothing records. */
TEST_F(PlayerWindow, PrintToTapeEndsOnARefusedRewindWithoutRecording)
{
    vtr_deck deck;
    ASSERT_FALSE(deck.path().empty());
    deck.refuse("REWIND", true);
    start(1, {"--p2t-port=" + deck.path()});
    add("clips/a").type = PLAYLIST_ITEM_BLOCK_BEGIN;
    add("clips/b").type = PLAYLIST_ITEM_BLOCK_END;
    draw();

    print2tape_t *p2t = instance_print2tape(app_, NULL);
    ASSERT_NE(p2t, nullptr);
    gui_dialog_mark_answered(GTK_DIALOG(p2t->dlg));
    ASSERT_TRUE(gui_pump_until([&] {
        return std::string(gtk_label_get_text(GTK_LABEL(p2t->vtr.ui.status))) != "OFFLINE";
    }, 5000));
    select({1});
    gtk_button_clicked(GTK_BUTTON(p2t->go_button));
    ASSERT_TRUE(gui_pump_until([&] {
        return p2t->fsm.f_running.load() == -1 && gtk_widget_get_sensitive(p2t->go_button);
    }, 10000));
    EXPECT_STREQ("ERROR: VTR refused REWIND", gtk_label_get_text(GTK_LABEL(p2t->msg)));
    EXPECT_EQ(1, deck.count("REWIND"));
    EXPECT_EQ(0, deck.count("TIME_CODE_PRESET"));
    EXPECT_EQ(0, deck.count("RECORD"));
    EXPECT_EQ("STOP", deck.commands().back());
    ASSERT_TRUE(close_dialog(p2t->dlg));
}
