/*
 * Holds the closing thread until every sub-application worker has ended, checking every 50 ms.
 * When workers run with unconfirmed stops for longer than the current wait, the operator gets a
 * dialog that names those channels. OK gives the client calls more time through veltrox_closing
 * and restarts the timer with the longer wait. Cancel sets f_leave_recording and returns at once.
 */
#include "ingest/stop_at_close.h"

#include <libintl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include <glib.h>

#include "client/veltrox_mark.h"
#include "common/ui_dlg.h"
#include "ingest/channel_name.h"
#include "ingest/crashrecord.h"
#include "platform/platform_mutex.h"

#define _(s) gettext(s)

namespace {

long now_ms()
{
    // The monotonic clock means changes to the wall clock neither shorten nor stretch the waits.
    return (long)(g_get_monotonic_time() / 1000);
}

bool any_worker(instance_t *app)
{
    for (int i = 0; i < app->apps_count; i++)
        if (app->apps_ctx[i].base.runtime.f_running)
            return true;
    return false;
}

/* The channels whose worker runs with the stop not confirmed, each with
 * the object a crash record holds; empty: none. */
std::string unconfirmed(instance_t *app)
{
    std::string names;
    for (int i = 0; i < app->apps_count; i++) {
        app_base_t *ctx = &app->apps_ctx[i].base;
        if (!ctx->runtime.f_running || !ctx->runtime.f_stop_unconfirmed)
            continue;
        names += names.empty() ? "" : ", ";
        names += ingest_channel_name(ctx);
        // Only the crash record channel adds its current object, which is read under the context's
        // lock.
        if (ctx->runtime.idx == CRASHRECORD_IDX) {
            platform_lock_guard guard(&ctx->lock);
            if (ctx->runtime.curr[0])
                names += std::string(" [") + ctx->runtime.curr + "]";
        }
    }
    return names;
}

} // namespace

void stop_at_close_wait(instance_t *app)
{
    long since = now_ms();
    long wait = STOP_AT_CLOSE_ASK_MS;
    while (any_worker(app)) {
        const std::string names = unconfirmed(app);
        // The timer restarts whenever no channel is unconfirmed. The question therefore needs an
        // unbroken stretch of unconfirmed stops, not a sum of separate ones.
        if (names.empty() || now_ms() - since < wait) {
            if (names.empty())
                since = now_ms();
            usleep(50 * 1000);
            continue;
        }
        char question[1024];
        snprintf(question, sizeof(question), _(STOP_AT_CLOSE_QUESTION), names.c_str());
        if (ui_dialog_ok_cancel_async(question, NULL)) {
            /* The close cuts every call short; the stops get their time
             * again until the question comes back. */
            veltrox_closing(STOP_AT_CLOSE_ASK_AGAIN_MS);
            since = now_ms();
            wait = STOP_AT_CLOSE_ASK_AGAIN_MS;
            continue;
        }
        fprintf(stderr, "%s: closing with the stop not confirmed by %s\n", __func__,
                names.c_str());
        // Returns while workers may still be running; the flag is what makes them give up.
        app->f_leave_recording = 1;
        return;
    }
}
