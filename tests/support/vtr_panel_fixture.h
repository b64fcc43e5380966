#ifndef VELTROX_TESTS_SUPPORT_VTR_PANEL_FIXTURE_H
#define VELTROX_TESTS_SUPPORT_VTR_PANEL_FIXTURE_H

/* A VTR service on a pty deck, not yet started, and a window the test puts
 * its panel in. */

#include "common/ui_gtk_thread.h"
#include "common/vtr/vtr_srv.h"
#include "tests/support/gui_harness.h"
#include "tests/support/vtr_deck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

class VtrPanelFixture : public ::testing::Test {
protected:
    vtr_deck deck;
    vtr_srv_t *srv = nullptr;
    gui_window *window = nullptr;

    void SetUp() override
    {
        gui_harness_init();
        ui_gtk_thread_init();
        ASSERT_FALSE(deck.path().empty());
        srv = vtr_srv_create();
        ASSERT_EQ(0, vtr_srv_set(srv, VTR_SRV_PORT, deck.path().c_str()));
        /* The deck peer is a thread of this busy process: a reply it sends
         * late must not read as a deck gone offline (whose next exchange
         * would purge a command the deck has not read yet). */
        ASSERT_EQ(0, vtr_srv_set(srv, VTR_SRV_REPLY_READS, 100));
    }

    void TearDown() override
    {
        /* Callbacks wait for this thread: stop from a worker, pumping. */
        std::atomic<bool> stopped{false};
        std::thread stopper([&] {
            vtr_srv_stop(srv);
            stopped = true;
        });
        gui_pump_until([&] { return stopped.load(); }, 5000);
        stopper.join();
        delete window;
        EXPECT_EQ(0, vtr_srv_destroy(srv));
    }
};

#endif
