#include "ingest/crashrecord.h"

#include <errno.h>
#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <glib.h>

#include "client/strl.h"
#include "client/veltrox_io.h"
#include "client/veltrox_lib.h"
#include "common/srv/srv_result.h"
#include "common/ui_dlg.h"
#include "common/ui_g_idle_wrap.h"
#include "ingest/channel_stop.h"
#include "ingest/crashrecord_naming.h"
#include "ingest/ui_srv.h"
#include "platform/platform_mutex.h"

#define _(s) gettext(s)

G_IDLE_WRAP(ui_srv_show_ctl_btn)

namespace {

/* Settles a next whose answer was lost (runtime.next) before any segment
 * is named: the channel's status names the object it records into; a
 * stopped channel names none, and the new object then exists only when the
 * channel went into it. When it did, that object becomes runtime.curr and
 * the finished one is named as the next would have named it. 0 settled or
 * nothing to settle, else the failing lookup's result. Watch thread. */
int settle_next(app_base_t *ctx, const veltrox_status_t *status)
{
    char next[260], finished[260];
    bool ask;
    {
        platform_lock_guard guard(&ctx->lock);
        strlcpy(next, ctx->runtime.next, sizeof(next));
        strlcpy(finished, ctx->runtime.curr, sizeof(finished));
        ask = !ctx->runtime.next_silent;
    }
    if (!next[0])
        return 0;
    bool went_on;
    if (status && status->status < 0 && !strcmp(status->name, next)) {
        went_on = true;
    } else if (status && status->status < 0 && !strcmp(status->name, finished)) {
        went_on = false;
    } else {
        veltrox_lib_item_t *meta = NULL;
        int r = veltrox_lib_meta_item(ctx->srv.ctx.url, next, &meta);
        free(meta);
        if (r && r != -ENOENT) {
            fprintf(stderr, "crashrecord_proc: veltrox_lib_meta_item(%s)=%d\n", next, r);
            return r;
        }
        went_on = r == 0;
    }
    {
        platform_lock_guard guard(&ctx->lock);
        if (went_on)
            strlcpy(ctx->runtime.curr, next, sizeof(ctx->runtime.curr));
        ctx->runtime.next[0] = 0;
    }
    fprintf(stderr, "crashrecord_proc: the next into [%s] was %scarried out\n", next,
            went_on ? "" : "not ");
    int err = 0;
    if (went_on)
        crashrecord_name_segment(ctx, finished, CRASHRECORD_SEGMENT_FINISHED,
                                 ask && ctx->app->f_exit == 0, "crashrecord_proc", &err);
    return 0;
}

/* The end's settling, asked again while the channel does not tell; false
 * when the operator gave up, both segments then keeping their names. */
bool settle_at_end(app_base_t *ctx)
{
    for (;;) {
        if (!settle_next(ctx, NULL))
            return true;
        char next[260], curr[260];
        crashrecord_copy_locked(ctx, next, ctx->runtime.next, sizeof(next));
        crashrecord_copy_locked(ctx, curr, ctx->runtime.curr, sizeof(curr));
        std::string question = crashrecord_kept_text(CRASHRECORD_SEGMENT_FINISHED, curr) + "\n" +
                               crashrecord_kept_text(CRASHRECORD_SEGMENT_LAST, next) + "\n" +
                               _("Failed to rename. Retry?");
        if (ctx->app->f_exit == 0 && ui_dialog_ok_cancel_async(question.c_str(), NULL))
            continue;
        fprintf(stderr, "crashrecord_proc: [%s] and [%s] keep their temporary names\n", curr, next);
        return false;
    }
}

/* Until the recording ends: stopped by the operator (f_abort), by the
 * channel (speed 0) or by a failed status read. */
void watch(app_base_t *ctx)
{
    char *url = ctx->srv.ctx.url;
    for (;;) {
        if (ctx->runtime.f_abort)
            return;
        veltrox_status_t status;
        int r = veltrox_getstatus(url, &status);
        usleep(100000);
        if (r) {
            fprintf(stderr, "crashrecord_proc: veltrox_getstatus()=%d\n", r);
            return;
        }
        settle_next(ctx, &status);
        if (status.playlist_speed == 0)
            ctx->runtime.f_abort = 1;
    }
}

/* How a watch thread's recording began. */
enum begun {
    BEGUN_RECORDING, /* a status or the start's answer shows it recording */
    BEGUN_UNSEEN,    /* stopped (f_abort) before any status showed it */
    BEGUN_NOT,       /* refused, or not carried out: the channel stays cued */
};

/* A start whose answer was lost: waits for a status showing the channel
 * recording. An answering channel still only cued did not carry it out; a
 * silent one tells nothing and is asked again. */
begun await_recording(app_base_t *ctx)
{
    while (!ctx->runtime.f_abort) {
        veltrox_status_t status;
        int r = veltrox_getstatus(ctx->srv.ctx.url, &status);
        if (!r && status.status < 0 && status.playlist_speed != 0)
            return BEGUN_RECORDING;
        if (!r && status.status < 0) {
            fprintf(stderr, "crashrecord_proc: the record start was not carried out\n");
            return BEGUN_NOT;
        }
        if (!r)
            return BEGUN_UNSEEN; /* out of record mode: whatever was recorded is named */
        usleep(100000);
    }
    return BEGUN_UNSEEN;
}

/* Whether the object of a recording exists: one whose start was never
 * seen may have recorded nothing. A failed lookup counts as there. */
bool object_exists(app_base_t *ctx, const char *object)
{
    char name[260];
    strlcpy(name, object, sizeof(name));
    veltrox_lib_item_t *meta = NULL;
    int r = veltrox_lib_meta_item(ctx->srv.ctx.url, name, &meta);
    free(meta);
    return r != -ENOENT;
}

/* The worker's own start (the coupler's): the result is kept for the
 * coupler to tell. */
begun send_start(app_base_t *ctx)
{
    int r = veltrox_record(ctx->srv.ctx.url);
    const srv_result_kind_t kind = srv_result_kind(r);
    if (r)
        fprintf(stderr, "crashrecord_proc: veltrox_record()=%d\n", r);
    ctx->runtime.start_r = r;
    ctx->runtime.start_kind = kind;
    ctx->runtime.f_start_done = 1;
    if (kind == SRV_RESULT_UNANSWERED)
        return await_recording(ctx);
    return kind == SRV_RESULT_DONE ? BEGUN_RECORDING : BEGUN_NOT;
}

begun begin(app_base_t *ctx)
{
    switch (ctx->runtime.start_mode) {
    case CRASHRECORD_START_SEND:
        return send_start(ctx);
    case CRASHRECORD_START_UNANSWERED:
        return await_recording(ctx);
    default:
        return BEGUN_RECORDING;
    }
}

/* Closing the program names without asking: the close must not wait for
 * an operator, and the recording is kept. */
bool silent(app_base_t *ctx)
{
    return ctx->runtime.f_silent_save || ctx->app->f_exit != 0;
}

/* The worker's end: nothing of the crash record runs any more. */
void *ended(app_base_t *ctx)
{
    ctx->runtime.idx = -1;
    ctx->runtime.f_running = 0; /* last: the worker's end (ingest/app_worker.h) */
    return NULL;
}

/* A start the channel did not carry out leaves it cued, to be started
 * again; unless a stop was asked meanwhile, which it still gets. */
void *not_begun(app_base_t *ctx)
{
    crashrecord_ending_set(ctx);
    crashrecord_next_wait(ctx);
    const bool stop = ctx->runtime.f_abort && ctx->app->f_exit == 0;
    if (!stop) {
        G_IDLE_WRAP_RUN_ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_CUED);
    } else if (channel_stop_confirmed(ctx, "crashrecord_proc")) {
        G_IDLE_WRAP_RUN_ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_IDLE);
    }
    return ended(ctx);
}

} // namespace

void *crashrecord_proc(void *arg)
{
    app_base_t *ctx = static_cast<app_base_t *>(arg);
    ctx->runtime.idx = CRASHRECORD_IDX;
    const begun how = begin(ctx);
    ctx->runtime.f_began = how != BEGUN_NOT;
    if (how == BEGUN_NOT)
        return not_begun(ctx);
    if (how == BEGUN_RECORDING) {
        /* A stop that came before the start's answer: the panel goes from
         * the stop's button set to idle, never through recording. */
        if (ctx->runtime.start_mode != CRASHRECORD_START_ANSWERED && !ctx->runtime.f_abort)
            G_IDLE_WRAP_RUN_ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_RECORDING);
        watch(ctx);
    }
    /* From here no next is sent; one in flight is back, with the segment
     * it finished named, before any other is named. The stop goes first:
     * the operator's stop never waits for a late answer. */
    crashrecord_ending_set(ctx);
    const bool stopped = channel_stop_confirmed(ctx, "crashrecord_proc");
    crashrecord_next_wait(ctx);
    char object[260];
    crashrecord_copy_locked(ctx, object, ctx->runtime.curr, sizeof(object));
    if (stopped && how == BEGUN_UNSEEN && !object_exists(ctx, object)) {
        fprintf(stderr, "crashrecord_proc: [%s] was never recorded\n", object);
    } else if (!stopped) {
        fprintf(stderr, "crashrecord_proc: no stop confirmed before the close: [%s] keeps its "
                        "temporary name\n",
                object);
    } else if (settle_at_end(ctx)) {
        char curr[260];
        crashrecord_copy_locked(ctx, curr, ctx->runtime.curr, sizeof(curr));
        int err = 0;
        if (crashrecord_name_segment(ctx, curr, CRASHRECORD_SEGMENT_LAST, !silent(ctx),
                                     "crashrecord_proc", &err) == CRASHRECORD_NAMING_DISCARD) {
            int r = veltrox_lib_delete_item(ctx->srv.ctx.url, curr);
            fprintf(stderr, "crashrecord_proc: veltrox_lib_delete_item(%s)=%d\n", curr, r);
        }
    }
    /* Unconfirmed, the channel may record on: the panel does not show it idle. */
    if (stopped)
        G_IDLE_WRAP_RUN_ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_IDLE);
    return ended(ctx);
}
