// VeltroxPlayerUI's Print To Tape button: the shared dialog on
// "--p2t-port" with this program's transport buttons.

#include "tests/player/player_window_fixture.h"

#include "player/control.h"
#include "player/ui_print2tape.h"
#include "playlist/print2tape.h"
#include "client/veltrox_mark.h"
#include "common/timecode.h"
#include "common/vtr/tape_day.h"
#include "tests/support/deck_late_replies.h"
#include "tests/support/vtr_deck.h"

#include <atomic>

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

/* This program's edit print through a deck that answers a status late now
 * and then while it prerolls, IN just before the deck's midnight: the block
 * starts as the deck reaches IN, never on the 00:00:00:00 a late reply
 * leaves, and the deck records it. */
TEST_F(PlayerWindow, PrintToTapeEditThroughLateRepliesStartsAtIn)
{
    vtr_deck deck;
    ASSERT_FALSE(deck.path().empty());
    deck.set_tc(0x15000000);
    deck.set_preroll_frames(50);
    /* The close of an earlier test's program cuts this process's calls
     * short once its grace is over: this one starts afresh, as a program
     * does. */
    veltrox_marks_clear();
    start(1, {"--p2t-port=" + deck.path()});
    add("clips/a").type = PLAYLIST_ITEM_BLOCK_BEGIN;
    add("clips/b").type = PLAYLIST_ITEM_BLOCK_END;
    draw();

    print2tape_durations_t quick = print2tape_durations_default;
    quick.after_stop_ms = 20;
    quick.edit_test_ms = 100;
    quick.supervise_edit_ms = 200;
    quick.supervise_every_ms = 100;
    print2tape_t *p2t = instance_print2tape(app_, &quick);
    ASSERT_NE(p2t, nullptr);
    gui_dialog_mark_answered(GTK_DIALOG(p2t->dlg));
    /* Closed on any way out: the program's close waits for its dialogs. */
    struct closer {
        GtkWidget *dlg;
        ~closer()
        {
            if (dlg)
                close_dialog(dlg);
        }
    } closes{p2t->dlg};
    /* The deck peer shares a loaded machine. */
    ASSERT_EQ(0, vtr_srv_set(p2t->vtr.ctx, VTR_SRV_REPLY_READS, 100));
    ASSERT_TRUE(gui_pump_until([&] {
        return std::string(gtk_label_get_text(GTK_LABEL(p2t->vtr.ui.status))) != "OFFLINE";
    }, 5000));
    select({1});
    std::atomic<int> tc_at_play{-1};
    sim(0).observe([&](const sim::call &c) {
        if (c.method == "VeltroxIO.Play" && tc_at_play < 0)
            tc_at_play = deck.tc();
    });
    gtk_entry_set_text(GTK_ENTRY(p2t->tc_entry), "23:59:59:10");
    gtk_button_clicked(GTK_BUTTON(p2t->go_button));
    ASSERT_TRUE(gui_pump_until([&] { return deck.count("AUTO_EDIT") > 0; }, 10000));
    deck_late_replies late(deck, p2t->vtr.ctx, 250);
    ASSERT_TRUE(gui_pump_until([&] {
        late.step();
        return tc_at_play >= 0;
    }, 15000));
    sim(0).observe(nullptr);
    EXPECT_LE(2, late.written()) << "late replies while prerolling";
    const int from_in = tape_frames_ahead(tc_bcd2frames(0x23595910), tc_bcd2frames(tc_at_play));
    EXPECT_LE(0, from_in) << "started before IN, deck at " << std::hex << tc_at_play;
    EXPECT_LT(from_in, 13) << "started half a second after IN, deck at " << std::hex << tc_at_play;
    ASSERT_TRUE(gui_pump_until([&] {
        return std::string(gtk_label_get_text(GTK_LABEL(p2t->msg))) == "Recording..." &&
               deck.bit(vtr_deck::BIT_RECORD);
    }, 10000));
    EXPECT_EQ(0, p2t->fsm.f_failed.load());
    closes.dlg = nullptr;
    ASSERT_TRUE(close_dialog(p2t->dlg));
    EXPECT_EQ("STOP", deck.commands().back());
}
