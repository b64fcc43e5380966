#include "playlist/print2tape_deck.h"

#include <errno.h>
#include <glib.h>
#include <libintl.h>
#include <stdio.h>
#include <time.h>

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
    snprintf(text, size, result == -EPERM ? _("ERROR: VTR refused %s") : _("ERROR: VTR did not answer %s"),
             vtr_cmd_name(cmd));
}
