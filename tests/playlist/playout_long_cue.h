#ifndef VELTROX_TESTS_PLAYLIST_PLAYOUT_LONG_CUE_H
#define VELTROX_TESTS_PLAYLIST_PLAYOUT_LONG_CUE_H

/* Either playout program's cue of a full block (PLAYLIST_MAX_ITEMS rows,
 * row i named names[i]) on channel A, which answers every insertion late.
 * Return on the selected first row cues it; while the cue goes on, the
 * main loop is watched from a source of its own, the progress read-out is
 * noted, and keys that would change the block (Delete, Ctrl+Down, Return
 * again) are pressed. The test thread is the GTK thread. */

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "playlist/playout.h"
#include "tests/playlist/playout_hang.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"
#include "tests/support/gui_rows.h"

/* Late enough that the old cue stood the window still for seconds, short
 * enough for a quick test. */
const int playout_long_cue_late_ms = 3;

struct playout_long_cue_watch {
    playout_t *app;
    GtkWidget *view;
    std::chrono::steady_clock::time_point last;
    long longest_gap_ms = 0;
    int ticks = 0;
    std::set<int> quarters; /* the quarters of the block the ticks saw counted */
    int exposes = 0;
    std::set<std::string> read_outs;
    std::vector<int> counts_at_keys; /* playlist count when each key went in */
    int keys_sent = 0;

    static gboolean tick(gpointer data)
    {
        playout_long_cue_watch *w = static_cast<playout_long_cue_watch *>(data);
        auto now = std::chrono::steady_clock::now();
        long gap = (long)std::chrono::duration_cast<std::chrono::milliseconds>(now - w->last).count();
        if (gap > w->longest_gap_ms)
            w->longest_gap_ms = gap;
        w->last = now;
        w->ticks++;
        if (ui_busy_active(&w->app->busy))
            w->quarters.insert(w->app->busy.done.load() * 4 / PLAYLIST_MAX_ITEMS);
        std::string text = gtk_label_get_text(GTK_LABEL(w->app->busy.label));
        if (!text.empty())
            w->read_outs.insert(text);
        /* A third of the way in: the keys that would change the block. */
        if (w->keys_sent == 0 && ui_busy_active(&w->app->busy) &&
            w->app->busy.done.load() > PLAYLIST_MAX_ITEMS / 3) {
            w->keys_sent = 1;
            const struct {
                guint key;
                GdkModifierType mods;
            } keys[] = {{GDK_KEY_Delete, (GdkModifierType)0},
                        {GDK_KEY_Down, GDK_CONTROL_MASK},
                        {GDK_KEY_Return, (GdkModifierType)0}};
            for (const auto &k : keys) {
                gui_send_key(w->view, k.key, k.mods);
                w->counts_at_keys.push_back(w->app->list->count);
            }
        }
        return TRUE;
    }

    static gboolean expose(GtkWidget *, GdkEventExpose *, gpointer data)
    {
        static_cast<playout_long_cue_watch *>(data)->exposes++;
        return FALSE;
    }
};

/* Cues the block with Return on row 0 and checks the window throughout;
 * whole: the channel's calls of the whole cue, status polls left out. */
inline void playout_long_cue(playout_t *app, sim::server &sim, GtkWidget *view,
                             const std::string &insert_method, const std::vector<std::string> &names,
                             const std::vector<std::string> &whole)
{
    ASSERT_EQ(app->list->count, PLAYLIST_MAX_ITEMS);
    ASSERT_EQ(names.size(), (size_t)PLAYLIST_MAX_ITEMS);
    gui_click_row(view, 0);
    gui_drain();
    sim.delay(insert_method, playout_long_cue_late_ms);
    sim.clear_calls();

    playout_long_cue_watch w{app, view};
    w.last = std::chrono::steady_clock::now();
    /* GDK-locked, as the keys it sends are sent from the test thread. */
    guint source = gdk_threads_add_timeout(5, playout_long_cue_watch::tick, &w);
    gulong handler = g_signal_connect(app->busy.label, "expose-event",
                                      G_CALLBACK(playout_long_cue_watch::expose), &w);
    auto begin = std::chrono::steady_clock::now();
    w.last = begin;
    w.longest_gap_ms = 0;
    gui_send_key(view, GDK_KEY_Return);
    long whole_ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - begin)
                        .count();
    g_signal_handler_disconnect(app->busy.label, handler);
    g_source_remove(source);

    /* The window drew throughout and counted the items sent. */
    EXPECT_GE(whole_ms, PLAYLIST_MAX_ITEMS * playout_long_cue_late_ms);
    /* A main loop that stood still for the cue would have seen none of its
     * middle: the longest stand itself is a bench figure. */
    EXPECT_TRUE(w.quarters.count(1) && w.quarters.count(2))
        << "the main loop ran in each half of the cue (longest stand " << w.longest_gap_ms
        << " ms of " << whole_ms << ")";
    EXPECT_GT(w.ticks, 20);
    EXPECT_GT(w.exposes, 2) << "the read-out was drawn as it counted";
    int counts = 0;
    for (const std::string &t : w.read_outs)
        if (t.rfind("Cueing Channel A: ", 0) == 0 && t.find(" of 1024") != std::string::npos &&
            t.find(": 0 of") == std::string::npos)
            counts++;
    EXPECT_GE(counts, 3) << "the read-out counts the items sent";
    bool told = false;
    for (const std::string &t : w.read_outs)
        told = told || t.find("(other presses wait for its end)") != std::string::npos;
    EXPECT_TRUE(told) << "the refused keys are told on the read-out";
    EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(app->busy.label))), "")
        << "no read-out once the cue has ended";
    EXPECT_EQ(ui_busy_active(&app->busy), 0);

    /* The keys changed nothing mid-cue, and nothing after it. */
    ASSERT_EQ(w.keys_sent, 1) << "the cue ended before the keys could be pressed";
    EXPECT_EQ(w.counts_at_keys, std::vector<int>(3, PLAYLIST_MAX_ITEMS));
    EXPECT_EQ(app->list->count, PLAYLIST_MAX_ITEMS);

    /* The channel holds the block as the cue sent it, once. */
    EXPECT_EQ(playout_hang_commands(sim), whole);
    auto world = sim.lock();
    ASSERT_EQ(world->channel.count(), PLAYLIST_MAX_ITEMS);
    int out_of_place = 0;
    for (int i = 0; i < PLAYLIST_MAX_ITEMS; i++) {
        void *item = playout_item(app, i);
        if (world->channel.playlist[i].name != names[i] ||
            *playout_field(item, app->rec->int_idx) != i || *playout_field(item, app->rec->error) != 0)
            out_of_place++;
    }
    EXPECT_EQ(out_of_place, 0) << "every row cued in its place, unmarked";
}

/* The calls of a whole cue: the program's lead-in, inserts, loop. */
inline std::vector<std::string> playout_long_cue_calls(const std::vector<std::string> &lead_in,
                                                       const std::string &insert)
{
    std::vector<std::string> all = lead_in;
    all.insert(all.end(), PLAYLIST_MAX_ITEMS, insert);
    all.push_back("PlaylistLoop");
    return all;
}

#endif
