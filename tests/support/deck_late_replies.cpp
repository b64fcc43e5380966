/*
 * Drives a deck's late status replies from a test loop. Each step arms set_late_status_playing
 * once vtr_srv_get for VTR_SRV_TC_GIVEN has returned 0 for longer than heard_ms and the deck is
 * not recording. It disarms once the deck's late reply count moves, and written counts replies
 * since construction.
 */
#include "tests/support/deck_late_replies.h"

deck_late_replies::deck_late_replies(vtr_deck &deck, vtr_srv_t *srv, int late_ms, int heard_ms)
    : deck_(deck), srv_(srv), late_ms_(late_ms), heard_ms_(heard_ms), first_(deck.late_replies()),
      seen_(first_), heard_since_(std::chrono::steady_clock::now())
{
}

void deck_late_replies::step()
{
    if (armed_ && deck_.late_replies() != seen_) {
        seen_ = deck_.late_replies();
        armed_ = false;
    }
    int tc = 0;
    const auto now = std::chrono::steady_clock::now();
    // A nonzero return restarts the quiet period and skips arming for this step.
    if (vtr_srv_get(srv_, VTR_SRV_TC_GIVEN, &tc, (unsigned *)nullptr) != 0) {
        heard_since_ = now;
        return;
    }
    if (!armed_ && now - heard_since_ > std::chrono::milliseconds(heard_ms_) &&
        !deck_.bit(vtr_deck::BIT_RECORD)) {
        deck_.set_late_status_playing(late_ms_);
        armed_ = true;
    }
}

int deck_late_replies::written()
{
    return deck_.late_replies() - first_;
}
