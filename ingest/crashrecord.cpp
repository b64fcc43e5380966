#include "ingest/crashrecord.h"

#include <errno.h>
#include <libintl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "client/strl.h"
#include "client/veltrox_io.h"
#include "client/veltrox_lib.h"
#include "common/library/library_ops.h"
#include "common/ui_dlg.h"
#include "common/ui_g_idle_wrap.h"
#include "ingest/app_worker.h"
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

/* Until the recording ends: stopped by the operator (f_abort), by the
 * channel (speed 0) or by a failed status read. The channel is stopped. */
void watch(app_base_t *ctx)
{
    char *url = ctx->srv.ctx.url;
    for (;;) {
        if (ctx->runtime.f_abort) {
            veltrox_stop(url);
            return;
        }
        veltrox_status_t status;
        int r = veltrox_getstatus(url, &status);
        usleep(100000);
        if (r) {
            fprintf(stderr, "crashrecord_proc: veltrox_getstatus()=%d\n", r);
            veltrox_stop(url);
            return;
        }
        if (status.playlist_speed == 0)
            ctx->runtime.f_abort = 1;
    }
}

/* Closing the program names without asking: the close must not wait for
 * an operator, and the recording is kept. */
bool silent(app_base_t *ctx)
{
    return ctx->runtime.f_silent_save || ctx->app->f_exit != 0;
}

/* Renames the finished recording (runtime.curr) to a final id, asking the
 * operator unless silent. */
naming name_recording(app_base_t *ctx)
{
    char *url = ctx->srv.ctx.url;
    for (;;) {
        char id[260], last[260];
        copy_locked(ctx, last, ctx->runtime.last, sizeof(last));
        gen_new_name(last, id, sizeof(id));
        copy_locked(ctx, ctx->runtime.tmp, id, sizeof(ctx->runtime.tmp));
        if (!silent(ctx)) {
            if (!ui_dialog_input_async(_("Input id to save"), CRASHRECORD_ID_MAX, id, sizeof(id), NULL))
                return NAMING_DISCARD;
            if (!id[0])
                continue;
        }

        char dst[260], curr[260];
        int r = resolve(ctx, id, dst);
        if (r) {
            fprintf(stderr, "crashrecord_proc: veltrox_io_basename_item(%s)=%d\n", id, r);
        } else {
            copy_locked(ctx, curr, ctx->runtime.curr, sizeof(curr));
            r = veltrox_lib_rename_item(url, curr, dst);
            if (r)
                fprintf(stderr, "crashrecord_proc: veltrox_lib_rename_item([%s],[%s])=%d\n", curr,
                        dst, r);
        }
        copy_locked(ctx, ctx->runtime.dst, dst, sizeof(ctx->runtime.dst));
        if (!r) {
            copy_locked(ctx, ctx->runtime.last, id, sizeof(ctx->runtime.last));
            return NAMING_DONE;
        }
        /* An id whose object name does not fit is named: no retry of it can work. */
        std::string question = _("Failed to rename. Retry?");
        if (r == -ENAMETOOLONG)
            question = ingest_item_too_long_text(id) + "\n" + question;
        if (ctx->app->f_exit == 0 && ui_dialog_ok_cancel_async(question.c_str(), NULL))
            continue;
        /* Giving up the name is not giving up the recording. */
        copy_locked(ctx, ctx->runtime.last, id, sizeof(ctx->runtime.last));
        copy_locked(ctx, curr, ctx->runtime.curr, sizeof(curr));
        fprintf(stderr, "crashrecord_proc: [%s] keeps its temporary name\n", curr);
        return NAMING_KEEP;
    }
}

} // namespace

int crashrecord_cue(app_base_t *ctx, int custom_tc_in, const char *custom_name, int f_silent_save)
{
    char *url = ctx->srv.ctx.url;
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

    char tmp[260], curr[260];
    int r = crashrecord_tmp_name(custom_name, tmp, sizeof(tmp));
    if (!r)
        r = resolve(ctx, tmp, curr);
    {
        platform_lock_guard guard(&ctx->lock);
        strlcpy(ctx->runtime.tmp, tmp, sizeof(ctx->runtime.tmp));
        if (custom_name)
            strlcpy(ctx->runtime.last, custom_name, sizeof(ctx->runtime.last));
        strlcpy(ctx->runtime.curr, r ? "" : curr, sizeof(ctx->runtime.curr));
    }
    if (r) {
        fprintf(stderr, "%s: veltrox_io_basename_item(%s)=%d\n", __func__, tmp, r);
        tell(_("Failed prepare record!"));
        return r;
    }

    r = custom_tc_in < 0 ? veltrox_cue_record(url, curr, NULL)
                         : veltrox_cue_record_with_data(url, curr, custom_tc_in, -1, NULL);
    if (r) {
        fprintf(stderr, "%s: veltrox_cue_record(%s)=%d\n", __func__, curr, r);
        tell(_("Failed to cue record"));
        return r;
    }
    ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_CUED);
    return 0;
}

int crashrecord_cont(app_base_t *ctx)
{
    char *url = ctx->srv.ctx.url;
    if (ctx->runtime.idx != -1)
        return -16;
    int r = veltrox_record(url);
    if (r) {
        fprintf(stderr, "%s: veltrox_record()=%d\n", __func__, r);
        tell(_("Failed to start recording"));
        return r;
    }
    ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_RECORDING);
    /* Before the thread exists: nothing else may start in between. */
    ctx->runtime.idx = CRASHRECORD_IDX;
    r = app_worker_start(ctx, crashrecord_proc, ctx);
    if (r) {
        /* A recording nobody watches would never be named: end it. */
        fprintf(stderr, "%s: app_worker_start()=%d\n", __func__, r);
        ctx->runtime.idx = -1;
        veltrox_stop(url);
        ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_IDLE);
    }
    return r;
}

int crashrecord_pause(app_base_t *ctx, int flag)
{
    int r = veltrox_record_pause(ctx->srv.ctx.url, flag);
    if (r) {
        fprintf(stderr, "%s: veltrox_record()=%d\n", __func__, r);
        return r;
    }
    ui_srv_show_ctl_btn(&ctx->srv.ui, flag ? UI_SRV_BTN_PAUSED : UI_SRV_BTN_RECORDING);
    return 0;
}

int crashrecord_next(app_base_t *ctx, int silent_naming)
{
    char *url = ctx->srv.ctx.url;
    /* Only a crash record is cut: an ingest item's recording is not ours. */
    if (ctx->runtime.idx != CRASHRECORD_IDX)
        return -16;

    char tmp[260], curr[260];
    int r = crashrecord_tmp_name(NULL, tmp, sizeof(tmp));
    if (!r)
        r = resolve(ctx, tmp, curr);
    if (r) {
        fprintf(stderr, "%s: veltrox_io_basename_item(%s)=%d\n", __func__, tmp, r);
        return r;
    }
    r = veltrox_record_next(url, curr, NULL);
    if (r) {
        fprintf(stderr, "%s: veltrox_record_next(%s)=%d\n", __func__, curr, r);
        return r;
    }

    char finished[260], id[260];
    {
        platform_lock_guard guard(&ctx->lock);
        strlcpy(finished, ctx->runtime.curr, sizeof(finished));
        strlcpy(ctx->runtime.curr, curr, sizeof(ctx->runtime.curr));
        strlcpy(ctx->runtime.tmp, tmp, sizeof(ctx->runtime.tmp));
        gen_new_name(ctx->runtime.last, id, sizeof(id));
    }
    if (!silent_naming) {
        char typed[260];
        strlcpy(typed, id, sizeof(typed));
        if (ui_dialog_input(_("Input id to save"), CRASHRECORD_ID_MAX, typed, sizeof(typed)) && typed[0])
            strlcpy(id, typed, sizeof(id));
    }

    char dst[260];
    r = resolve(ctx, id, dst);
    if (r) {
        fprintf(stderr, "%s: veltrox_io_basename_item(%s)=%d, will keep (%s)\n", __func__, id, r,
                finished);
        return r;
    }
    r = veltrox_lib_rename_item(url, finished, dst);
    if (r) {
        fprintf(stderr, "%s: veltrox_lib_rename_item([%s],[%s])=%d\n", __func__, finished, dst, r);
        return r;
    }
    copy_locked(ctx, ctx->runtime.last, id, sizeof(ctx->runtime.last));
    return 0;
}

void *crashrecord_proc(void *arg)
{
    app_base_t *ctx = static_cast<app_base_t *>(arg);
    ctx->runtime.idx = CRASHRECORD_IDX;
    watch(ctx);
    if (name_recording(ctx) == NAMING_DISCARD) {
        char curr[260];
        copy_locked(ctx, curr, ctx->runtime.curr, sizeof(curr));
        int r = veltrox_lib_delete_item(ctx->srv.ctx.url, curr);
        fprintf(stderr, "crashrecord_proc: veltrox_lib_delete_item(%s)=%d\n", curr, r);
    }
    G_IDLE_WRAP_RUN_ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_IDLE);
    ctx->runtime.idx = -1;
    ctx->runtime.f_running = 0; /* last: the worker's end (ingest/app_worker.h) */
    return NULL;
}
