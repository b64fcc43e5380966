#include "ingest/crashrecord.h"

#include <errno.h>
#include <libintl.h>
#include <stdio.h>

#include <string>

#include "client/strl.h"
#include "client/veltrox_io.h"
#include "client/veltrox_mark.h"
#include "common/library/library_ops.h"
#include "common/srv/srv_result.h"
#include "common/ui_dlg.h"
#include "ingest/app_worker.h"
#include "ingest/channel_silent.h"
#include "ingest/crashrecord_name.h"
#include "ingest/crashrecord_naming.h"
#include "ingest/ui_srv.h"
#include "platform/platform_mutex.h"

#define _(s) gettext(s)

namespace {

/* Shown as a message: the answer does not matter. */
void tell(const char *msg)
{
    ui_dialog_ok_cancel(msg);
}

/* A failed request of the panel: a refusal in its own words, one without an
 * answer as of unknown outcome (the channel may have carried it out: the
 * panel's status tells). */
void tell_failed(int r, const char *refused, const char *what)
{
    if (srv_result_kind(r) != SRV_RESULT_UNANSWERED) {
        tell(refused);
        return;
    }
    char text[512];
    srv_result_text(r, what, text, sizeof(text));
    tell(text);
}

/* A request's result in the shared words; empty for a done call. Right
 * after the call, on its thread. */
std::string result_text(int r, const char *what)
{
    char text[512];
    srv_result_text(r, what, text, sizeof(text));
    return text;
}

/* The recording's temporary name (custom_name first when given) into
 * runtime.tmp and its channel-side object into runtime.curr and curr (260
 * bytes); the lookup's result. Any thread. */
int cue_name(app_base_t *ctx, const char *custom_name, char *curr)
{
    char tmp[260];
    int r = crashrecord_tmp_name(custom_name, tmp, sizeof(tmp));
    if (!r)
        r = crashrecord_resolve(ctx, tmp, curr);
    platform_lock_guard guard(&ctx->lock);
    strlcpy(ctx->runtime.tmp, tmp, sizeof(ctx->runtime.tmp));
    strlcpy(ctx->runtime.curr, r ? "" : curr, sizeof(ctx->runtime.curr));
    if (r) {
        fprintf(stderr, "crashrecord_cue: veltrox_io_basename_item(%s)=%d\n", tmp, r);
        curr[0] = 0;
    }
    return r;
}

int cue_call(app_base_t *ctx, int custom_tc_in, char *curr)
{
    char *url = ctx->srv.ctx.url;
    int r = custom_tc_in < 0 ? veltrox_cue_record(url, curr, NULL)
                             : veltrox_cue_record_with_data(url, curr, custom_tc_in, -1, NULL);
    if (r)
        fprintf(stderr, "crashrecord_cue: veltrox_cue_record(%s)=%d\n", curr, r);
    return r;
}

} // namespace

int crashrecord_cue_prepare(app_base_t *ctx, const char *custom_name, int f_silent_save)
{
    if (ctx->runtime.idx != -1)
        return -16;
    if (!f_silent_save && library_capacity_lim_warning(&ctx->app->lib) <= 0)
        return -12;
    /* One that is still at its very end: past every wait for us. */
    if (ctx->runtime.f_running)
        ctx->runtime.f_abort = 1;
    app_worker_join(ctx);
    ctx->runtime.f_abort = 0;
    ctx->runtime.f_silent_save = f_silent_save;
    if (custom_name) {
        platform_lock_guard guard(&ctx->lock);
        strlcpy(ctx->runtime.last, custom_name, sizeof(ctx->runtime.last));
    }
    return 0;
}

int crashrecord_cue_send(app_base_t *ctx, int custom_tc_in, std::string *why)
{
    char custom_name[260], curr[260];
    crashrecord_copy_locked(ctx, custom_name, ctx->runtime.last, sizeof(custom_name));
    int r = cue_name(ctx, custom_name, curr);
    if (r) {
        *why = result_text(r, _("the record's name"));
        return r;
    }
    r = cue_call(ctx, custom_tc_in, curr);
    if (r)
        *why = result_text(r, _("the record cue"));
    return r;
}

void crashrecord_cue_shown(app_base_t *ctx)
{
    ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_CUED);
}

int crashrecord_cue(app_base_t *ctx, int custom_tc_in, const char *custom_name, int f_silent_save)
{
    int r = crashrecord_cue_prepare(ctx, custom_name, f_silent_save);
    if (r)
        return r;
    char curr[260];
    r = cue_name(ctx, custom_name, curr);
    if (r) {
        tell(_("Failed prepare record!"));
        return r;
    }
    r = cue_call(ctx, custom_tc_in, curr);
    if (r) {
        tell_failed(r, _("Failed to cue record"), _("the record cue"));
        return r;
    }
    crashrecord_cue_shown(ctx);
    return 0;
}

namespace {

/* The watch thread begun in mode (runtime.start_mode); a recording nobody
 * watches would never be named, so one that cannot begin is stopped. */
int start_watch(app_base_t *ctx, int mode)
{
    /* A press that came as the last watch thread ended is not this one's. */
    ui_srv_stop_asked(&ctx->srv.ui, 0);
    crashrecord_ending_clear(ctx);
    ctx->runtime.start_mode = mode;
    ctx->runtime.f_start_done = 0;
    ctx->runtime.f_began = 0;
    /* Before the thread exists: nothing else may start in between. */
    ctx->runtime.idx = CRASHRECORD_IDX;
    int r = app_worker_start(ctx, crashrecord_proc, ctx);
    if (!r)
        return 0;
    fprintf(stderr, "crashrecord_cont: app_worker_start()=%d\n", r);
    ctx->runtime.idx = -1;
    if (mode == CRASHRECORD_START_SEND)
        return r; /* nothing sent */
    const int s = veltrox_stop(ctx->srv.ctx.url);
    if (s) {
        fprintf(stderr, "crashrecord_cont: veltrox_stop()=%d\n", s);
        tell_failed(s, _("The recording could not be stopped."), _("the stop"));
        return r;
    }
    ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_IDLE);
    return r;
}

} // namespace

int crashrecord_cont(app_base_t *ctx)
{
    char *url = ctx->srv.ctx.url;
    if (ctx->runtime.idx != -1)
        return -16;
    int r = veltrox_record(url);
    if (r) {
        fprintf(stderr, "%s: veltrox_record()=%d\n", __func__, r);
        const bool unanswered = srv_result_kind(r) == SRV_RESULT_UNANSWERED;
        const std::string text = unanswered ? result_text(r, _("the record start"))
                                            : std::string(_("Failed to start recording"));
        /* It may record all the same: watched once a status shows it. */
        if (unanswered)
            (void)start_watch(ctx, CRASHRECORD_START_UNANSWERED); /* its failure is told there */
        tell(text.c_str());
        return r;
    }
    ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_RECORDING);
    return start_watch(ctx, CRASHRECORD_START_ANSWERED);
}

int crashrecord_start(app_base_t *ctx)
{
    if (ctx->runtime.idx != -1)
        return -16;
    return start_watch(ctx, CRASHRECORD_START_SEND);
}

int crashrecord_pause_send(app_base_t *ctx, int flag, std::string *why)
{
    int r = veltrox_record_pause(ctx->srv.ctx.url, flag);
    if (r) {
        fprintf(stderr, "crashrecord_pause: veltrox_record_pause(%d)=%d\n", flag, r);
        *why = result_text(r, flag ? _("the record pause") : _("the record unpause"));
    }
    return r;
}

void crashrecord_pause_shown(app_base_t *ctx, int flag)
{
    /* A stop or the channel's own end came before the answer: its button
     * set stands. */
    if (!crashrecord_records(ctx))
        return;
    ui_srv_show_ctl_btn(&ctx->srv.ui, flag ? UI_SRV_BTN_PAUSED : UI_SRV_BTN_RECORDING);
}

int crashrecord_pause(app_base_t *ctx, int flag)
{
    std::string why;
    int r = crashrecord_pause_send(ctx, flag, &why);
    if (r) {
        /* The button set stays: the channel did not follow, or may have
         * (without an answer: the silent channel's box tells). */
        if (!ingest_channel_silent(ctx))
            tell(why.c_str());
        return r;
    }
    crashrecord_pause_shown(ctx, flag);
    return 0;
}

namespace {

/* The next's call and the naming of the segment it finished; in flight
 * (crashrecord_next_begin) throughout, so a recording that ends meanwhile
 * is named after it, as it is once the answer is in. */
int next_send(app_base_t *ctx, int silent_naming, std::string *why)
{
    char tmp[260], curr[260];
    int r = crashrecord_tmp_name(NULL, tmp, sizeof(tmp));
    if (!r)
        r = crashrecord_resolve(ctx, tmp, curr);
    if (r) {
        fprintf(stderr, "crashrecord_next: veltrox_io_basename_item(%s)=%d\n", tmp, r);
        *why = result_text(r, _("the new segment's name"));
        return r;
    }
    r = veltrox_record_next(ctx->srv.ctx.url, curr, NULL);
    if (r) {
        fprintf(stderr, "crashrecord_next: veltrox_record_next(%s)=%d\n", curr, r);
        if (r != -EFAULT && !veltrox_unanswered()) {
            /* Refused: the channel records on into the same object. */
            *why = result_text(r, _("the record next"));
        } else {
            /* No answer, or a broken one: carried out or not, the watch
             * thread learns which from the channel before any segment is
             * named. */
            {
                platform_lock_guard guard(&ctx->lock);
                strlcpy(ctx->runtime.next, curr, sizeof(ctx->runtime.next));
                ctx->runtime.next_silent = silent_naming;
            }
            *why = _("The server did not confirm the next: the segments are named once it tells "
                     "which one records.");
        }
        return r;
    }

    /* Whatever came since the call was sent (a stop, the channel's own
     * end), the channel went on into the new object: the finished one is
     * named now, the new one by the watch thread once the recording ends. */
    char finished[260];
    {
        platform_lock_guard guard(&ctx->lock);
        strlcpy(finished, ctx->runtime.curr, sizeof(finished));
        strlcpy(ctx->runtime.curr, curr, sizeof(ctx->runtime.curr));
        strlcpy(ctx->runtime.tmp, tmp, sizeof(ctx->runtime.tmp));
    }
    int err = 0;
    crashrecord_name_segment(ctx, finished, CRASHRECORD_SEGMENT_FINISHED,
                             !silent_naming && ctx->app->f_exit == 0, "crashrecord_next", &err);
    return err;
}

} // namespace

bool crashrecord_records(app_base_t *ctx)
{
    return ctx->runtime.idx == CRASHRECORD_IDX && ctx->runtime.f_running && !ctx->runtime.f_abort;
}

int crashrecord_next(app_base_t *ctx, int silent_naming)
{
    std::string why;
    int r = crashrecord_next_send(ctx, silent_naming, &why);
    if (!why.empty())
        tell(why.c_str());
    return r;
}

int crashrecord_next_send(app_base_t *ctx, int silent_naming, std::string *why)
{
    /* Only a crash record is cut: an ingest item's recording is not ours. */
    if (ctx->runtime.idx != CRASHRECORD_IDX)
        return -16;
    char pending[260];
    crashrecord_copy_locked(ctx, pending, ctx->runtime.next, sizeof(pending));
    if (pending[0]) {
        /* Which object records is not known: a new next could name the wrong one. */
        *why = _("The server has not told yet whether the last next was carried out: try again "
                 "once it answers.");
        return -16;
    }
    if (!crashrecord_next_begin(ctx)) {
        *why = _("The recording is being stopped: no next was sent.");
        return -16;
    }
    int r = next_send(ctx, silent_naming, why);
    crashrecord_next_done(ctx);
    return r;
}
