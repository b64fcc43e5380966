#ifndef VELTROX_TESTS_LONG_PRESS_WATCH_H
#define VELTROX_TESTS_LONG_PRESS_WATCH_H

/* Watches a press whose server calls run off the window's thread
 * (common/srv/srv_long_press.h) against a simulator holding the answers of
 * one method: armed before the press, a tick on the window's main loop waits
 * until the press's progress window shows while a call of that method is
 * held, notes what the window shows, runs `meanwhile` (a key or a click the
 * operator gives during the press) and releases the answers. A press still
 * made on the window's thread never lets the tick run while a call is held:
 * a releaser thread lets the call go after a while, and the watch notes
 * nothing.
 *
 *     long_press_watch watch(sim(), "VeltroxLib.LibDeleteItem");
 *     gui_click(button);
 *     EXPECT_TRUE(watch.seen());
 *     EXPECT_EQ(watch.text(), "Deleting library items: 0 of 3");
 */

#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "tests/sim/sim_server.h"

class long_press_watch {
public:
    long_press_watch(sim::server &sim, const std::string &method,
                     std::function<void()> meanwhile = {});
    ~long_press_watch();
    long_press_watch(const long_press_watch &) = delete;
    long_press_watch &operator=(const long_press_watch &) = delete;

    /* The window's loop ran while a call was held and the progress showed. */
    bool seen() const { return seen_; }
    /* The progress window's read-out ("what: N of M") and title then. */
    const std::string &text() const { return text_; }
    const std::string &title() const { return title_; }

private:
    static gboolean tick(gpointer self);

    sim::server &sim_;
    std::string method_;
    std::function<void()> meanwhile_;
    guint source_ = 0;
    bool seen_ = false;
    std::string text_, title_;
    std::atomic<bool> done_{false};
    std::thread releaser_;
};

/* The progress window of a press, when one is shown; NULL otherwise. */
GtkWidget *long_press_window(void);

#endif
