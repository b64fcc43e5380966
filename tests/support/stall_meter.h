#ifndef VELTROX_TEST_STALL_METER_H
#define VELTROX_TEST_STALL_METER_H

/* How long the GTK thread stalls: a 10 ms timeout ticks on the main loop and
 * the longest gap between two ticks is kept. Made and read on the GTK
 * thread.
 *
 *     stall_meter meter;
 *     gui_click(button);              the action runs on the GTK thread
 *     long ms = meter.longest_ms();   pumps a few ticks, then reads
 */

#include <glib.h>

#include <chrono>
#include <string>

class stall_meter {
public:
    stall_meter();
    ~stall_meter();
    stall_meter(const stall_meter &) = delete;
    stall_meter &operator=(const stall_meter &) = delete;

    /* Forgets the gaps seen so far. */
    void reset();
    /* Lets the main loop tick a few times, then returns the longest gap
     * between ticks since construction or the last reset. */
    long longest_ms();

private:
    static gboolean tick(gpointer data);

    guint source_ = 0;
    std::chrono::steady_clock::time_point last_;
    long longest_ = 0;
    int ticks_ = 0;
};

/* The text of the "Not answering" box among the toplevels, or "" when none
 * is up. The box stays beside the window: the dialog responders pass it
 * over from then on. */
std::string silent_box_text();

/* The same for the message box titled box_title. */
std::string box_text(const std::string &box_title);

/* Closes the "Not answering" box when it is up, as the operator would. */
void silent_box_close();

#endif
