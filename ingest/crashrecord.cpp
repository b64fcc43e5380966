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
#include "client/veltrox_mark.h"
#include "common/library/library_ops.h"
#include "common/srv/srv_result.h"
#include "common/ui_dlg.h"
#include "common/ui_g_idle_wrap.h"
#include "ingest/app_worker.h"
#include "ingest/channel_silent.h"
#include "ingest/channel_stop.h"
#include "ingest/crashrecord_name.h"
#include "ingest/ingest_list.h"
#include "ingest/ui_srv.h"
#include "platform/platform_mutex.h"

#define _(s) gettext(s)

G_IDLE_WRAP(ui_srv_show_ctl_btn)

namespace {

/* How the naming of a finished recording ended. */
enum naming {
    NAMING_DONE,    /* renamed to its final id */
    NAMING_DISCARD, /* the operator did not want it: deleted */
    NAMING_KEEP,    /* not renamed: kept under its temporary name */
};

/* The channel's object for a name; -2 (not there yet) is as good as 0. */
int resolve(app_base_t *ctx, const char *name, char *object)
{
    char name_buf[260];
    strlcpy(name_buf, name, sizeof(name_buf));
    object[0] = 0;
    int r = veltrox_io_basename_item(ctx->srv.ctx.url, name_buf, NULL, object, NULL);
    return r == -2 ? 0 : r;
}

void copy_locked(app_base_t *ctx, char *dst, const char *src, size_t size)
{
    platform_lock_guard guard(&ctx->lock);
    strlcpy(dst, src, size);
}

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

/* Which segment a name is for: what the operator is told of one that is
 * left under its temporary name. */
enum segment {
    SEGMENT_FINISHED, /* ended by a next */
    SEGMENT_LAST,     /* ended by the stop: the recording's final name */
};

std::string kept_text(segment which, const char *object)
{
    std::string text = which == SEGMENT_LAST
                           ? _("The last segment is still under its temporary name")
                           : _("The finished segment is still under its temporary name");
    return text + " [" + object + "].";
}

/* Renames a segment (object) to a final id proposed from runtime.last,
 * asked from the operator when ask. The final name's Cancel discards the
 * recording and its empty answer asks again; a finished segment takes the
 * proposal for both. A failed rename names the segment and offers the
 * retry; giving it up keeps the temporary name (*err: the last failure).
 * Either thread: the dialogs' worker forms show directly on the GTK one. */
naming name_segment(app_base_t *ctx, const char *object, segment which, bool ask,
                    const char *who, int *err)
{
    char *url = ctx->srv.ctx.url;
    const bool final_name = which == SEGMENT_LAST;
    for (;;) {
        char id[260], last[260];
        copy_locked(ctx, last, ctx->runtime.last, sizeof(last));
        gen_new_name(last, id, sizeof(id));
        if (final_name)
            copy_locked(ctx, ctx->runtime.tmp, id, sizeof(ctx->runtime.tmp));
        if (ask) {
            char typed[260];
            strlcpy(typed, id, sizeof(typed));
            const bool ok = ui_dialog_input_async(_("Input id to save"), CRASHRECORD_ID_MAX, typed,
                                                  sizeof(typed), NULL) != 0;
            if (!ok && final_name)
                return NAMING_DISCARD;
            if (ok && typed[0])
                strlcpy(id, typed, sizeof(id));
            else if (ok && final_name)
                continue;
        }

        char dst[260], src[260];
        strlcpy(src, object, sizeof(src));
        int r = resolve(ctx, id, dst);
        if (r && final_name) {
            fprintf(stderr, "%s: veltrox_io_basename_item(%s)=%d\n", who, id, r);
        } else if (r) {
            fprintf(stderr, "%s: veltrox_io_basename_item(%s)=%d, will keep (%s)\n", who, id, r,
                    object);
        } else {
            r = veltrox_lib_rename_item(url, src, dst);
            if (r)
                fprintf(stderr, "%s: veltrox_lib_rename_item([%s],[%s])=%d\n", who, src, dst, r);
        }
        if (final_name)
            copy_locked(ctx, ctx->runtime.dst, dst, sizeof(ctx->runtime.dst));
        if (!r) {
            copy_locked(ctx, ctx->runtime.last, id, sizeof(ctx->runtime.last));
            return NAMING_DONE;
        }
        *err = r;
        /* An id whose object name does not fit is named: no retry of it can work. */
        std::string question;
        if (r == -ENAMETOOLONG)
            question = ingest_item_too_long_text(id) + "\n";
        question += kept_text(which, object) + "\n" + _("Failed to rename. Retry?");
        if (ctx->app->f_exit == 0 && ui_dialog_ok_cancel_async(question.c_str(), NULL))
            continue;
        /* Giving up the name is not giving up the recording. */
        if (final_name)
            copy_locked(ctx, ctx->runtime.last, id, sizeof(ctx->runtime.last));
        fprintf(stderr, "%s: [%s] keeps its temporary name\n", who, object);
        return NAMING_KEEP;
    }
}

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
        name_segment(ctx, finished, SEGMENT_FINISHED, ask && ctx->app->f_exit == 0,
                     "crashrecord_proc", &err);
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
        copy_locked(ctx, next, ctx->runtime.next, sizeof(next));
        copy_locked(ctx, curr, ctx->runtime.curr, sizeof(curr));
        std::string question = kept_text(SEGMENT_FINISHED, curr) + "\n" +
                               kept_text(SEGMENT_LAST, next) + "\n" + _("Failed to rename. Retry?");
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

} // namespace

namespace {

/* The recording's temporary name (custom_name first when given) into
 * runtime.tmp and its channel-side object into runtime.curr and curr (260
 * bytes); the lookup's result. Any thread. */
int cue_name(app_base_t *ctx, const char *custom_name, char *curr)
{
    char tmp[260];
    int r = crashrecord_tmp_name(custom_name, tmp, sizeof(tmp));
    if (!r)
        r = resolve(ctx, tmp, curr);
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
    copy_locked(ctx, custom_name, ctx->runtime.last, sizeof(custom_name));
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
    char *url = ctx->srv.ctx.url;
    /* Only a crash record is cut: an ingest item's recording is not ours. */
    if (ctx->runtime.idx != CRASHRECORD_IDX)
        return -16;
    char pending[260];
    copy_locked(ctx, pending, ctx->runtime.next, sizeof(pending));
    if (pending[0]) {
        /* Which object records is not known: a new next could name the wrong one. */
        *why = _("The server has not told yet whether the last next was carried out: try again "
                 "once it answers.");
        return -16;
    }

    char tmp[260], curr[260];
    int r = crashrecord_tmp_name(NULL, tmp, sizeof(tmp));
    if (!r)
        r = resolve(ctx, tmp, curr);
    if (r) {
        fprintf(stderr, "crashrecord_next: veltrox_io_basename_item(%s)=%d\n", tmp, r);
        *why = result_text(r, _("the new segment's name"));
        return r;
    }
    r = veltrox_record_next(url, curr, NULL);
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

    char finished[260];
    {
        platform_lock_guard guard(&ctx->lock);
        strlcpy(finished, ctx->runtime.curr, sizeof(finished));
        strlcpy(ctx->runtime.curr, curr, sizeof(ctx->runtime.curr));
        strlcpy(ctx->runtime.tmp, tmp, sizeof(ctx->runtime.tmp));
    }
    int err = 0;
    name_segment(ctx, finished, SEGMENT_FINISHED, !silent_naming && ctx->app->f_exit == 0,
                 "crashrecord_next", &err);
    return err;
}

void *crashrecord_proc(void *arg)
{
    app_base_t *ctx = static_cast<app_base_t *>(arg);
    ctx->runtime.idx = CRASHRECORD_IDX;
    const begun how = begin(ctx);
    ctx->runtime.f_began = how != BEGUN_NOT;
    if (how == BEGUN_NOT) {
        /* Nothing records: the channel stays cued, to be started again. */
        G_IDLE_WRAP_RUN_ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_CUED);
        ctx->runtime.idx = -1;
        ctx->runtime.f_running = 0; /* last: the worker's end (ingest/app_worker.h) */
        return NULL;
    }
    if (how == BEGUN_RECORDING) {
        if (ctx->runtime.start_mode != CRASHRECORD_START_ANSWERED)
            G_IDLE_WRAP_RUN_ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_RECORDING);
        watch(ctx);
    }
    /* Nothing is named while the channel may still record into it. */
    const bool stopped = channel_stop_confirmed(ctx, "crashrecord_proc");
    char object[260];
    copy_locked(ctx, object, ctx->runtime.curr, sizeof(object));
    if (stopped && how == BEGUN_UNSEEN && !object_exists(ctx, object)) {
        fprintf(stderr, "crashrecord_proc: [%s] was never recorded\n", object);
    } else if (!stopped) {
        char curr[260];
        copy_locked(ctx, curr, ctx->runtime.curr, sizeof(curr));
        fprintf(stderr, "crashrecord_proc: no stop confirmed before the close: [%s] keeps its "
                        "temporary name\n",
                curr);
    } else if (settle_at_end(ctx)) {
        char curr[260];
        copy_locked(ctx, curr, ctx->runtime.curr, sizeof(curr));
        int err = 0;
        if (name_segment(ctx, curr, SEGMENT_LAST, !silent(ctx), "crashrecord_proc", &err) ==
            NAMING_DISCARD) {
            int r = veltrox_lib_delete_item(ctx->srv.ctx.url, curr);
            fprintf(stderr, "crashrecord_proc: veltrox_lib_delete_item(%s)=%d\n", curr, r);
        }
    }
    /* Unconfirmed, the channel may record on: the panel does not show it idle. */
    if (stopped)
        G_IDLE_WRAP_RUN_ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_IDLE);
    ctx->runtime.idx = -1;
    ctx->runtime.f_running = 0; /* last: the worker's end (ingest/app_worker.h) */
    return NULL;
}
