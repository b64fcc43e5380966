/*
 * Gives the window tests a fixture that fills the simulator's library, builds the application step
 * by step, and starts the thumbnail worker and the control thread. start() then waits until the
 * channel holds only the black clip. Helpers read the simulator's channel while holding its lock,
 * and read application state under the srvui lock. TearDown answers the quit dialog with OK and
 * closes the window when the application still runs, then destroys the library dialog and the
 * instance.
 */
#ifndef VELTROX_TEST_SRVUI_WINDOW_FIXTURE_H
#define VELTROX_TEST_SRVUI_WINDOW_FIXTURE_H

/* VeltroxSrvUI started in-process on Xvfb as its main starts it, against a
 * simulator whose library holds "black.png" and "/clips/c0.mxf" ..
 * "/clips/c9.mxf"; the test's thread is the GTK thread. */

#include "client/strl.h"
#include "common/ui_button_dumb.h"
#include "common/ui_gtk_thread.h"
#include "srv/control.h"
#include "srv/instance.h"
#include "srv/playlist_item.h"
#include "srv/playlist_item_thumb.h"
#include "srv/srvui_lock.h"
#include "srv/ui.h"
#include "srv/ui_playlist_plt.h"
#include "tests/support/command_line.h"
#include "tests/support/gui_harness.h"
#include "tests/support/sim_fixture.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

class SrvuiWindowTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        gui_harness_init();
        ui_gtk_thread_init();
        /* The handle returned by sim().lock() keeps the simulator locked while it lives. */
        auto w = sim().lock();
        w->library.add_item("/black.png", 0.04);
        for (int i = 0; i < 10; i++)
            w->library.add_item("/clips/c" + std::to_string(i) + ".mxf", 10 + i);
    }

    void TearDown() override
    {
        /* The answer to the quit dialog is set up before the close, so closing does not wait on
           the question. */
        if (app_ && app_->window && app_->f_exit == 0) {
            auto r = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
            gui_close_main_window(app_->window);
        }
        /* app_ is set right after instance_create, so cleanup also runs when start() failed
           partway. */
        if (app_) {
            instance_lib_dialog_destroy(app_);
            instance_release(app_);
            instance_destroy(app_);
        }
        SimTest::TearDown();
    }

    /* wait_black false: the channel need not take its rest clip. */
    void start(bool wait_black = true)
    {
        command_line cl("VeltroxSrvUI", {"--io=" + std::string(hostport()), "--title=Channel A"});
        app_ = instance_create(cl.argc(), cl.argv());
        ASSERT_FALSE(app_->f_opts_failed);
        instance_init(app_);
        ui_create(app_);
        ui_stylish(app_);
        ui_show_mode(app_, 1);
        ASSERT_TRUE(gui_show_window(app_->window));
        instance_lib_dialog_create(app_);
        ASSERT_EQ(playlist_item_thumb_start(app_), 0);
        ASSERT_EQ(control_run(app_), 0);
        if (wait_black) {
            ASSERT_TRUE(gui_pump_until(
                [&] { return cookies() == std::vector<std::string>{black}; }, 10000));
        }
    }

    /* Loads clips of media 0..n-1 from a text playlist. */
    void load(int n)
    {
        /* The pid in the name keeps concurrent test processes apart; the inner block closes the
           stream so the file is written before it is loaded. */
        std::string file = testing::TempDir() + "srvui_window_" + std::to_string(getpid()) + ".plt";
        {
            std::ofstream out(file);
            for (int i = 0; i < n; i++)
                out << "/clips/c" << i << ".mxf\n";
        }
        char err[260] = "";
        ASSERT_EQ(_playlist_load_plt(app_, file.c_str(), err, sizeof(err)), 0);
        unlink(file.c_str());
    }

    std::vector<std::string> cookies()
    {
        auto w = sim().lock();
        std::vector<std::string> out;
        for (const auto &c : w->channel.playlist)
            out.push_back(c.cookie);
        return out;
    }
    std::string current()
    {
        auto w = sim().lock();
        int idx = w->channel.idx;
        /* An index outside the playlist, such as -1, gives an empty cookie. */
        return idx >= 0 && idx < w->channel.count() ? w->channel.playlist[idx].cookie : "";
    }
    double speed() { return sim().lock()->channel.speed; }
    std::string cookie_of(int slot)
    {
        srvui_lock_guard guard(app_);
        char cookie[PLAYLIST_ITEM_COOKIE_SIZE];
        playlist_item_cookie(app_->playlist_rels[slot].c, cookie);
        return cookie;
    }
    GtkWidget *row_part(int slot, const char *key)
    {
        return GTK_WIDGET(g_object_get_data(G_OBJECT(app_->playlist_rels[slot].w), key));
    }
    GtkWidget *play(int id) { return app_->uis[1][id]; }

    const std::string black = PLAYLIST_ITEM_COOKIE_BLACK;
    instance_t *app_ = nullptr;
};

#endif
