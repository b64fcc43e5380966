/*
 * Gives a crash recording's segments their final ids and keeps nexts from overlapping the watch
 * thread's ending. crashrecord_name_segment proposes the id after runtime.last, moves past ids
 * whose objects exist, can ask the operator, resolves the id to an object and renames into it;
 * runtime.last, tmp and dst are written under ctx->lock. next_begin and next_done count the nexts
 * in flight, next_wait polls until none are left, and f_ending refuses new ones.
 */
#include "ingest/crashrecord_naming.h"

#include <errno.h>
#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "client/strl.h"
#include "client/veltrox_io.h"
#include "client/veltrox_lib.h"
#include "common/ui_dlg.h"
#include "ingest/crashrecord.h"
#include "ingest/crashrecord_name.h"
#include "ingest/ingest_list.h"
#include "platform/platform_mutex.h"

#define _(s) gettext(s)

void crashrecord_copy_locked(app_base_t *ctx, char *dst, const char *src, size_t size)
{
    platform_lock_guard guard(&ctx->lock);
    strlcpy(dst, src, size);
}

int crashrecord_resolve(app_base_t *ctx, const char *name, char *object)
{
    char name_buf[260];
    strlcpy(name_buf, name, sizeof(name_buf));
    object[0] = 0;
    int r = veltrox_io_basename_item(ctx->srv.ctx.url, name_buf, NULL, object, NULL);
    // A -2 from the lookup counts as success; object is cleared first, so a lookup that writes
    // nothing leaves it empty.
    return r == -2 ? 0 : r;
}

std::string crashrecord_kept_text(crashrecord_segment which, const char *object)
{
    std::string text = which == CRASHRECORD_SEGMENT_LAST
                           ? _("The last segment is still under its temporary name")
                           : _("The finished segment is still under its temporary name");
    return text + " [" + object + "].";
}

namespace {

/* How many taken ids a proposal skips at most: one lookup each. */
constexpr int TAKEN_SKIP_MAX = 1000;

/* The proposal moved on past the ids whose objects exist already: a second
 * recording under the same media id goes on counting where the first one
 * ended instead of failing its renames. A lookup that fails leaves the
 * proposal where it is (the rename then tells). */
void skip_taken(app_base_t *ctx, char *id, size_t size)
{
    // Each round costs a lookup and a metadata read; only an existing object whose metadata reads
    // moves the proposal on.
    for (int n = 0; n < TAKEN_SKIP_MAX; n++) {
        char object[260];
        if (crashrecord_resolve(ctx, id, object) || !object[0])
            return;
        veltrox_lib_item_t *meta = NULL;
        const int r = veltrox_lib_meta_item(ctx->srv.ctx.url, object, &meta);
        // Only whether the read succeeded matters; the metadata itself is dropped.
        free(meta);
        if (r)
            return;
        char next[260];
        if (gen_new_name(id, next, sizeof(next)))
            return;
        fprintf(stderr, "crashrecord_name: [%s] is taken, [%s] proposed\n", id, next);
        strlcpy(id, next, size);
    }
}

} // namespace

crashrecord_naming crashrecord_name_segment(app_base_t *ctx, const char *object,
                                            crashrecord_segment which, bool ask, const char *who,
                                            int *err)
{
    char *url = ctx->srv.ctx.url;
    const bool final_name = which == CRASHRECORD_SEGMENT_LAST;
    for (;;) {
        char id[260], last[260];
        crashrecord_copy_locked(ctx, last, ctx->runtime.last, sizeof(last));
        // The proposal is rebuilt from runtime.last on every round, so a retry sees any last
        // stored meanwhile.
        gen_new_name(last, id, sizeof(id));
        skip_taken(ctx, id, sizeof(id));
        if (final_name)
            crashrecord_copy_locked(ctx, ctx->runtime.tmp, id, sizeof(ctx->runtime.tmp));
        if (ask) {
            char typed[260];
            strlcpy(typed, id, sizeof(typed));
            const bool ok = ui_dialog_input_async(_("Input id to save"), CRASHRECORD_ID_MAX, typed,
                                                  sizeof(typed), NULL) != 0;
            // For the last segment a cancel discards and an empty answer asks again; for a
            // finished one either of them keeps the proposal.
            if (!ok && final_name)
                return CRASHRECORD_NAMING_DISCARD;
            if (ok && typed[0])
                strlcpy(id, typed, sizeof(id));
            else if (ok && final_name)
                continue;
        }

        char dst[260], src[260];
        strlcpy(src, object, sizeof(src));
        int r = crashrecord_resolve(ctx, id, dst);
        // A failed lookup skips the rename and leads to the retry question, with r as the error.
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
        // On a failed lookup dst is empty, since crashrecord_resolve clears it first.
        if (final_name)
            crashrecord_copy_locked(ctx, ctx->runtime.dst, dst, sizeof(ctx->runtime.dst));
        if (!r) {
            crashrecord_copy_locked(ctx, ctx->runtime.last, id, sizeof(ctx->runtime.last));
            return CRASHRECORD_NAMING_DONE;
        }
        *err = r;
        /* An id whose object name does not fit is named: no retry of it can work. */
        std::string question;
        if (r == -ENAMETOOLONG)
            question = ingest_item_too_long_text(id) + "\n";
        question += crashrecord_kept_text(which, object) + "\n" + _("Failed to rename. Retry?");
        // Once the program closes (f_exit set), no retry is offered.
        if (ctx->app->f_exit == 0 && ui_dialog_ok_cancel_async(question.c_str(), NULL))
            continue;
        /* Giving up the name is not giving up the recording. */
        if (final_name)
            crashrecord_copy_locked(ctx, ctx->runtime.last, id, sizeof(ctx->runtime.last));
        fprintf(stderr, "%s: [%s] keeps its temporary name\n", who, object);
        return CRASHRECORD_NAMING_KEEP;
    }
}

bool crashrecord_next_begin(app_base_t *ctx)
{
    platform_lock_guard guard(&ctx->lock);
    // A next is refused once the watch thread marks its ending or an abort is set, so none starts
    // after that.
    if (ctx->runtime.f_ending || ctx->runtime.f_abort)
        return false;
    ctx->runtime.next_busy++;
    return true;
}

void crashrecord_next_done(app_base_t *ctx)
{
    platform_lock_guard guard(&ctx->lock);
    ctx->runtime.next_busy--;
}

void crashrecord_ending_clear(app_base_t *ctx)
{
    platform_lock_guard guard(&ctx->lock);
    ctx->runtime.f_ending = 0;
}

void crashrecord_ending_set(app_base_t *ctx)
{
    platform_lock_guard guard(&ctx->lock);
    ctx->runtime.f_ending = 1;
}

void crashrecord_next_wait(app_base_t *ctx)
{
    // Polls every 20 ms without holding the lock while sleeping; the message is printed only on
    // the first busy round.
    for (bool logged = false;; logged = true) {
        {
            platform_lock_guard guard(&ctx->lock);
            if (!ctx->runtime.next_busy)
                return;
        }
        if (!logged)
            fprintf(stderr, "crashrecord_proc: a next is still in flight: its answer comes first\n");
        usleep(20000);
    }
}
