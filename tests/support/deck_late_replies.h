#ifndef VELTROX_TEST_DECK_LATE_REPLIES_H
#define VELTROX_TEST_DECK_LATE_REPLIES_H

/* A deck that misses its service's reply wait now and then while its tape
 * plays: one late status reply after another, each once the service has
 * read the deck's time again for a while since the one before (a deck
 * late every time would be a silent one). Call step() from the loop that
 * waits for the test's condition. */

#include <chrono>

#include "common/vtr/vtr_srv.h"
#include "tests/support/vtr_deck.h"

class deck_late_replies {
public:
    deck_late_replies(vtr_deck &deck, vtr_srv_t *srv, int late_ms, int heard_ms = 80);

    /* Arms the next late reply when it is due; stops arming once the deck
     * records. */
    void step();
    /* Late replies written since this was made. */
    int written();

private:
    vtr_deck &deck_;
    vtr_srv_t *srv_;
    int late_ms_, heard_ms_;
    int first_, seen_;
    bool armed_ = false;
    std::chrono::steady_clock::time_point heard_since_;
};

#endif
