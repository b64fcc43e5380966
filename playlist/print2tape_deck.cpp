/*
 * Runs the deck commands and status reads of a print over the VTR service, timed on the monotonic
 * clock. A command is sent again poll_ms apart while the deck gives no reply, and ends on its ACK
 * or on any other answer. The waits for the rewind and for a status bit take only statuses the
 * deck gave since a count of answers the caller read before, so an older reading settles nothing.
 */
#include "playlist/print2tape_deck.h"

#include <errno.h>
#include <glib.h>
#include <libintl.h>
#include <stdio.h>
#include <time.h>

#include "common/timecode.h"
#include "common/vtr/vtr_cmd.h"

#define _(text) gettext(text)

namespace {

long deck_now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

} // namespace

int print2tape_deck_cmd(vtr_srv_t *vtr, int cmd, int arg, int answer_ms, int poll_ms)
{
    const long end = deck_now_ms() + answer_ms;
    for (;;) {
        const int id = vtr_srv_send_cmd_sync(vtr, NULL, cmd, arg);
        if (id == VTR_CMD_ACK)
            return 0;
        g_warning("print2tape: %s=%d", vtr_cmd_name(cmd), id);
        // A reply that is not an ACK is final; only a negative id, meaning no reply, is sent
        // again.
        if (id >= 0)
            return -EPERM;
        if (deck_now_ms() >= end)
            return -EIO;
        struct timespec ts = {poll_ms / 1000, (poll_ms % 1000) * 1000000L};
        nanosleep(&ts, NULL);
    }
}

void print2tape_deck_text(int result, int cmd, char *text, size_t size)
{
    // Only -EPERM reads as a refusal; -EIO and any other nonzero result read as no answer.
    snprintf(text, size, result == -EPERM ? _("ERROR: VTR refused %s") : _("ERROR: VTR did not answer %s"),
             vtr_cmd_name(cmd));
}

int print2tape_deck_rewound(vtr_srv_t *vtr, unsigned answers, int answer_ms, int poll_ms,
                            const std::atomic<int> *abort)
{
    unsigned last = answers;
    // The silence clock restarts at each new answer, so a long rewind on a deck that keeps
    // answering is waited for without end.
    long moved_ms = deck_now_ms();
    for (;;) {
        unsigned now = last;
        vtr_srv_get(vtr, VTR_SRV_ANSWERS, &now);
        if (now != last) {
            last = now;
            moved_ms = deck_now_ms();
        }
        int v = -1;
        vtr_srv_get(vtr, VTR_SRV_BIT_KNOWN, VTR_BIT_REWIND, &v);
        // Unsigned subtraction keeps this test right when the answer counter wraps.
        if (v == 0 && now - answers >= VTR_SRV_STATUS_ROUND)
            return 0;
        if (deck_now_ms() - moved_ms >= answer_ms)
            return -EIO;
        /* In short slices: an abort is seen within 10 ms. */
        for (long end = deck_now_ms() + poll_ms; deck_now_ms() < end;) {
            if (abort->load())
                return -ECANCELED;
            struct timespec ts = {0, 10 * 1000000L};
            nanosleep(&ts, NULL);
        }
        if (abort->load())
            return -ECANCELED;
    }
}

int print2tape_deck_time(vtr_srv_t *vtr, unsigned *reads)
{
    int tc = 0;
    if (vtr_srv_get(vtr, VTR_SRV_TC_GIVEN, &tc, reads))
        return -1;
    return tc_bcd2frames(vtr_cmd_tc_digits(tc));
}

int print2tape_deck_bit(vtr_srv_t *vtr, int b, unsigned answers, int answer_ms,
                        const std::atomic<int> *abort)
{
    const long end = deck_now_ms() + answer_ms;
    for (;;) {
        unsigned now = answers;
        int v = -1;
        vtr_srv_get(vtr, VTR_SRV_ANSWERS, &now);
        vtr_srv_get(vtr, VTR_SRV_BIT_KNOWN, b, &v);
        if (v >= 0 && now - answers >= VTR_SRV_STATUS_ROUND)
            return v;
        if (deck_now_ms() >= end)
            return -EIO;
        if (abort->load())
            return -ECANCELED;
        struct timespec ts = {0, 10 * 1000000L};
        nanosleep(&ts, NULL);
    }
}
