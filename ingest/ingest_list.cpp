/*
 * Keeps the ingest record list in step with the channel's library: it probes each item's object
 * name and length, stores, sorts and deletes rows under the sub-application lock, deletes
 * recordings in bulk, sets queue marks, opens a preview, and reads and writes list files.
 * ingest_init puts these functions into the procedure table the shell calls through. Changes that
 * move rows are refused while the worker runs, as the recording process addresses items by index.
 * Library notices re-probe rows on the GTK thread, probing a copy outside the lock and writing
 * back only when the row still holds the same id.
 */
#include "ingest/ingest_list.h"

#include <errno.h>
#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "client/strl.h"
#include "client/veltrox_lib.h"
#include "client/veltrox_mark.h"
#include "ingest/channel_silent.h"
#include "common/file_save.h"
#include "common/library/library_stat.h"
#include "common/srv/srv_long_press.h"
#include "common/subclip/subclip_dialog.h"
#include "common/timecode.h"
#include "common/ui_dlg.h"
#include "common/ui_g_idle_wrap.h"
#include "ingest/reclist_tfr.h"
#include "ingest/ui_grid.h"
#include "ingest/ui_ingest_list.h"
#include "platform/platform_mutex.h"

#define _(s) gettext(s)

namespace {

bool worker_runs(const app_base_t *ctx)
{
    // Set and cleared by the worker thread; read here without the list lock.
    return ctx->runtime.f_running != 0;
}

/* The valid indexes of the selected rows of grid 0. */
std::vector<int> selected_rows(app_base_t *ctx)
{
    std::vector<int> rows;
    int count = 0;
    // The grid's array may be null and is freed below; the indexes are copied out so the list lock
    // can be taken afterwards.
    int *idxs = ui_ingest_selected_items_idxs(ctx, &count, 0);
    for (int i = 0; idxs && i < count; i++)
        rows.push_back(idxs[i]);
    free(idxs);
    return rows;
}

bool valid(const app_base_t *ctx, int idx)
{
    return idx >= 0 && idx < ctx->reclist.count;
}

/* Stores an item already probed; the list lock is held. */
int store_probed(app_base_t *ctx, const reclist_item_t *item)
{
    int r = reclist_store(&ctx->reclist, item);
    // On -ENOSPC the item is not stored; the list keeps what it had and the error goes back to the
    // caller.
    if (r == -ENOSPC)
        fprintf(stderr, "ingest_item_save: the list holds %d items, [%s] not added\n",
                RECLIST_ITEMS_MAX, item->id);
    return r;
}

/* Which rows a re-probe looks at: those of an amend entry's object (and
 * those whose lookup failed, whose object is not known), those whose lookup
 * failed, or all. */
enum reprobe_which { REPROBE_ORIGIN = 0, REPROBE_UNKNOWN, REPROBE_ALL };

bool reprobe_wanted(const reclist_item_t *item, int which, const char *origin)
{
    switch (which) {
    case REPROBE_ORIGIN:
        // Rows whose lookup failed have no trusted origin, so an amend entry re-probes them too,
        // as the change may be theirs.
        return !strcmp(item->origin, origin) || (item->flags & RECLIST_FLAG_UNKNOWN);
    case REPROBE_UNKNOWN:
        return (item->flags & RECLIST_FLAG_UNKNOWN) != 0;
    default:
        return true;
    }
}

/* Re-probes the rows `which` names; GTK thread. The probe runs on a copy,
 * outside the lock, and lands only while the list still holds the same
 * item there. */
void reprobe_rows(app_base_t *ctx, int which, const char *origin)
{
    // The count is read in the loop test without the lock and checked again inside each locked
    // block, because rows may go while a probe runs.
    for (int i = 0; i < ctx->reclist.count; i++) {
        reclist_item_t item;
        {
            platform_lock_guard guard(&ctx->lock);
            if (i >= ctx->reclist.count || !reprobe_wanted(&ctx->reclist.items[i], which, origin))
                continue;
            item = ctx->reclist.items[i];
        }
        // The probe makes server calls, so it runs on the copy with the lock released, and no
        // other thread waits on the lock for the length of the calls.
        ingest_item_probe(ctx, &item);
        // A silent channel ends the whole pass; rows not reached keep their flags until the next
        // notice.
        if (ingest_channel_silent(ctx))
            return;
        {
            platform_lock_guard guard(&ctx->lock);
            reclist_item_t *now = &ctx->reclist.items[i];
            // Lands only on the same id at the same index: a row sorted, deleted or replaced
            // meanwhile keeps its own state and is left for a later pass.
            if (i >= ctx->reclist.count || strcmp(now->id, item.id))
                continue;
            now->flags = item.flags;
            now->dur = item.dur;
            strlcpy(now->origin, item.origin, sizeof(now->origin));
        }
        ui_grid_redraw_item(ctx, i, 0);
        /* Lookups still failing: the rest wait for the next try, so a
         * refusing server costs one call a try, not one a row. */
        if (which == REPROBE_UNKNOWN && (item.flags & RECLIST_FLAG_UNKNOWN))
            return;
    }
}

// Makes G_IDLE_WRAP_RUN_reprobe_rows, which the notify callback uses when it is not on the GTK
// thread.
G_IDLE_WRAP(reprobe_rows)

/* Whether any row's lookup failed. */
bool any_unknown(app_base_t *ctx)
{
    platform_lock_guard guard(&ctx->lock);
    for (int i = 0; i < ctx->reclist.count; i++)
        if (ctx->reclist.items[i].flags & RECLIST_FLAG_UNKNOWN)
            return true;
    return false;
}

int file_error(char *err_buf, int err_len, int r, const char *fmt, const char *filename)
{
    // The format must take two %s, the file name and then the text for -r. r is returned unchanged
    // so callers can return the call directly.
    if (err_buf && err_len > 0)
        snprintf(err_buf, err_len, fmt, filename, strerror(-r));
    return r;
}

int tfr_collect(void *cookie, reclist_item_t *item)
{
    // Read callback: each parsed item is copied into the vector in file order, and returning 0
    // lets the read go on.
    static_cast<std::vector<reclist_item_t> *>(cookie)->push_back(*item);
    return 0;
}

int tfr_writer(FILE *f, void *cookie)
{
    app_base_t *ctx = static_cast<app_base_t *>(cookie);
    // The whole list is written under the lock, so the file is one consistent snapshot of it.
    platform_lock_guard guard(&ctx->lock);
    return reclist_tfr_write(f, ctx->reclist.items, ctx->reclist.count);
}

int items_selection(app_base_t *ctx, int t)
{
    return ingest_item_selection(ctx, t);
}

} // namespace

// Formats for the list dialogs, ended by the all-NULL entry; both xfr handlers only refuse.
const app_io_func_t ingest_io[] = {
    {"Text formatted reclist (*.tfr)", "*.tfr", ingest_load_tfr, ingest_save_tfr},
    {"Xml formatted reclist (*.xfr)", "*.xfr", ingest_load_xfr, ingest_save_xfr},
    {NULL, NULL, NULL, NULL},
};

int ingest_init(app_base_t *ctx)
{
    app_procs_t *p = &ctx->procs;
    p->io = ingest_io;
    p->item_ui_set = ui_ingest_item_set;
    p->grid_rows = NULL;
    p->item_ui_draw = ui_ingest_draw_item;
    p->item_ui_finish = ui_ingest_finish_item;
    p->item_default = ingest_item_default;
    p->item_save = ingest_item_save;
    p->items_delete = ingest_items_delete;
    p->library_stat_notify = ingest_library_stat_notify;
    p->items_ui_selected = ui_ingest_selected_items_idxs;
    p->items_selection = items_selection;
    p->item_preview = ingest_item_preview;
    p->items_cleanup = ingest_items_cleanup;
    // -1 means no item in progress; ingest_run refuses while idx holds anything else.
    ctx->runtime.idx = -1;
    return 0;
}

int ingest_item_probe(app_base_t *ctx, reclist_item_t *item)
{
    const int old = item->flags;
    // Flags are rebuilt from nothing on each probe; old is kept only to report whether any bit
    // changed.
    item->flags = 0;
    char origin[260] = "";
    int r = veltrox_io_basename_item(ctx->srv.ctx.url, item->id, NULL, origin, NULL);
    /* The channel's own object name, as the ingest process records it. */
    strlcpy(item->origin, origin, sizeof(item->origin));
    g_warning("ingest_item_probe: item->id=[%s], item->origin=[%s], r=%d\n", item->id,
              item->origin, r);
    // -EINVAL and -ENAMETOOLONG get their own flags, -ENOENT leaves flags at 0 (no object, so not
    // recorded), and any other error sets UNKNOWN; origin keeps whatever the call filled in.
    if (r) {
        if (r == -EINVAL)
            item->flags |= RECLIST_FLAG_INVAL;
        else if (r == -ENAMETOOLONG)
            item->flags |= RECLIST_FLAG_TOO_LONG;
        else if (r != -ENOENT)
            /* Refused or unanswered: "not recorded yet" would be a guess,
             * and the process would take it for the operator's word. */
            item->flags |= RECLIST_FLAG_UNKNOWN;
        return item->flags != old;
    }
    item->flags |= RECLIST_FLAG_EXIST;
    veltrox_lib_item_t *meta = NULL;
    r = veltrox_lib_meta_item(ctx->srv.ctx.url, item->origin, &meta);
    g_warning("ingest_item_probe: veltrox_lib_meta_item(%s) => %d\n", item->origin, r);
    if (!r && meta) {
        // The library's duration is in seconds and becomes frames to compare with dur. An unset
        // dur (-1) takes the library's length and so always counts as exact.
        int frames = tc_sec2frames(meta->duration);
        if (item->dur == -1)
            item->dur = frames;
        if (item->dur == frames)
            item->flags |= RECLIST_FLAG_EXACT;
    } else {
        item->flags |= RECLIST_FLAG_UNKNOWN; /* its length is not known */
    }
    // Freed on both paths; meta may still be null here.
    free(meta);
    return item->flags != old;
}

int ingest_item_save(app_base_t *ctx, reclist_item_t *item)
{
    /* The process records by position: the list must not move under it. */
    if (worker_runs(ctx))
        return -EBUSY;
    // Probed before taking the lock so the server calls do not hold it; the store then gets the
    // item with its fresh flags.
    ingest_item_probe(ctx, item);
    platform_lock_guard guard(&ctx->lock);
    int r = store_probed(ctx, item);
    // Sorted only after a successful store, so a refused one leaves the row order as it was.
    if (!r)
        reclist_sort(&ctx->reclist);
    return r;
}

int ingest_item_default(app_base_t *ctx, reclist_item_t *item)
{
    reclist_item_blank(item);
    return 0;
}

void ingest_items_sort(app_base_t *ctx)
{
    platform_lock_guard guard(&ctx->lock);
    reclist_sort(&ctx->reclist);
}

int ingest_items_delete(app_base_t *ctx, const int *idxs, int cnt)
{
    if (worker_runs(ctx))
        return -EBUSY;
    platform_lock_guard guard(&ctx->lock);
    // Delete marks left by earlier calls are cleared first so only the rows passed now are
    // removed; indexes out of range are skipped.
    for (int i = 0; i < ctx->reclist.count; i++)
        ctx->reclist.items[i].flags &= ~RECLIST_FLAG_DELETE;
    for (int i = 0; i < cnt; i++)
        if (valid(ctx, idxs[i]))
            ctx->reclist.items[idxs[i]].flags |= RECLIST_FLAG_DELETE;
    reclist_remove_marked(&ctx->reclist);
    reclist_sort(&ctx->reclist);
    return 0;
}

int ingest_items_cleanup(app_base_t *ctx)
{
    if (worker_runs(ctx))
        return -EBUSY;
    std::vector<int> rows = selected_rows(ctx);
    std::string refused;
    /* The objects of the rows as they stand now; the deletes, one call a
     * recorded row, are made off the window's thread. */
    std::vector<std::string> origins;
    {
        platform_lock_guard guard(&ctx->lock);
        // Object names are copied as strings, so the deletes below need neither the lock nor the
        // rows to stay where they are.
        for (int idx : rows) {
            if (!valid(ctx, idx))
                continue;
            reclist_item_t *item = &ctx->reclist.items[idx];
            if (item->flags & RECLIST_FLAG_TOO_LONG)
                refused += ingest_item_too_long_text(item->id) + "\n";
            if (item->flags & RECLIST_FLAG_EXIST)
                origins.push_back(item->origin);
        }
    }
    const int total = (int)origins.size();
    // Runs the deletes behind a progress window, reporting step k before each call and total at
    // the end. A failed delete is only logged; no row is re-probed here.
    srv_long_press_run(ctx->app->window, _("Cleanup"), total, [&](srv_long_press_t *progress) {
        for (int k = 0; k < total; k++) {
            srv_long_press_step(progress, k);
            int r = veltrox_lib_delete_item(ctx->srv.ctx.url, (char *)origins[k].c_str());
            if (r)
                fprintf(stderr, "%s: veltrox_lib_delete_item(%s)=%d\n", "ingest_items_cleanup",
                        origins[k].c_str(), r);
        }
        srv_long_press_step(progress, total);
    });
    if (refused.empty())
        return 0;
    // Drops the final newline so the box does not end on an empty line.
    refused.pop_back();
    ui_show_error(ctx->app->window, _("Cleanup"), refused.c_str());
    // Returned even though the deletes of the other rows went ahead.
    return -ENAMETOOLONG;
}

std::string ingest_item_too_long_text(const char *id)
{
    // Fills only the first %s with the id.
    std::string text = _("Item [%s] not handled: its object name on the server is too long");
    size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, id);
    return text;
}

int ingest_item_selection(app_base_t *ctx, int t)
{
    std::vector<int> rows = selected_rows(ctx);
    platform_lock_guard guard(&ctx->lock);
    for (int idx : rows) {
        if (!valid(ctx, idx))
            continue;
        int *sel = &ctx->reclist.items[idx].sel;
        *sel = t < 0 ? !*sel : t;
        ui_grid_redraw_item(ctx, idx, 0);
    }
    return (int)rows.size();
}

int ingest_items_doselect(app_base_t *ctx)
{
    return ingest_item_selection(ctx, 1);
}

int ingest_items_unselect(app_base_t *ctx)
{
    return ingest_item_selection(ctx, 0);
}

int ingest_items_reselect(app_base_t *ctx)
{
    return ingest_item_selection(ctx, -1);
}

int ingest_item_preview(app_base_t *ctx)
{
    instance_t *app = ctx->app;
    // An empty preview host means there is no player to preview on.
    if (!app->preview.host[0]) {
        ui_show_error(app->window, _("NO WAY TO PREVIEW"), _("No available player for preview"));
        return -EINVAL;
    }
    std::vector<int> rows = selected_rows(ctx);
    char origin[260] = "";
    {
        platform_lock_guard guard(&ctx->lock);
        // Only the first selected row is previewed; its origin is copied under the lock so the
        // server call runs without it, and an item never found leaves origin empty and returns 0
        // with no dialog.
        if (!rows.empty() && valid(ctx, rows[0]))
            strlcpy(origin, ctx->reclist.items[rows[0]].origin, sizeof(origin));
    }
    if (!origin[0])
        return 0;
    veltrox_lib_item_t *meta = NULL;
    int r = veltrox_lib_meta_item(app->preview.url, origin, &meta);
    g_warning("ingest_item_preview: veltrox_lib_meta_item(%s) => %d\n", origin, r);
    if (r || !meta) {
        free(meta);
        return 0;
    }
    // The subclip spans the whole clip: no index, its length in frames from the library's seconds,
    // and the metadata as parent, which is freed once subclip_dialog returns.
    veltrox_lib_subclip_t subclip = {};
    subclip.idx = -1;
    subclip.duration = tc_sec2frames(meta->duration);
    subclip.parent = meta;
    subclip_dialog(app->window, &app->preview, &subclip, -1, SUBCLIP_EDIT, NULL);
    free(meta);
    return 0;
}

void ingest_library_stat_notify(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread,
                                void *cookie, char *entry)
{
    app_base_t *ctx = static_cast<app_base_t *>(cookie);
    int which = REPROBE_ORIGIN;
    const char *origin = "";
    if (entry && entry[0]) {
        g_warning("ingest_library_stat_notify: [%s]", entry);
        // The entry's first character is skipped and the rest taken as the object name to match
        // rows against.
        origin = entry + 1;
    } else {
        /* After every poll: a library that could not tell its changes
         * (restarted, say) has every row looked at again; rows whose lookup
         * failed are tried again now and then. */
        const int gen = library_stat_resync_gen(lib);
        const gint64 now = g_get_monotonic_time();
        // exchange stores the new generation and returns the old one, so each new generation sets
        // off one full pass.
        if (gen != ctx->recheck.resync_seen.exchange(gen)) {
            g_warning("ingest_library_stat_notify: the library was looked at whole again: "
                      "checking every row");
            which = REPROBE_ALL;
        } else if (now >= ctx->recheck.retry_at.load() && any_unknown(ctx)) {
            which = REPROBE_UNKNOWN;
        } else {
            return;
        }
        // Set after a full pass as well, which so also postpones the next retry of failed rows.
        ctx->recheck.retry_at = now + INGEST_RECHECK_RETRY_US;
    }
    // On the GTK thread the pass runs now; from any other thread it is queued to run there.
    if (f_gtk_thread)
        reprobe_rows(ctx, which, origin);
    else
        G_IDLE_WRAP_RUN_reprobe_rows(ctx, which, origin);
}

/* One reason of the items a load left out, with their id lines. */
static std::string skipped_lines(const std::vector<int> &lines, const char *why)
{
    std::string text = std::to_string(lines.size()) + why + _(": line");
    for (size_t i = 0; i < lines.size() && i < 5; i++)
        text += (i ? ", " : " ") + std::to_string(lines[i]);
    if (lines.size() > 5)
        text += ", ...";
    return text + "\n";
}

/* The items a load left out, for the operator: saved again, the file
 * would lose them. */
static void skipped_report(char *err_buf, int err_len, int loaded,
                           const reclist_tfr_skipped_t &skipped)
{
    std::string text = std::to_string(loaded) + _(" loaded, ") +
                       std::to_string(skipped.count()) + _(" skipped:\n");
    const struct {
        const std::vector<int> &lines;
        const char *why;
    } reasons[] = {
        {skipped.too_long, _(" with an id, tape or profile too long for its field")},
        {skipped.with_nul, _(" with a NUL byte in its id, tape, times or profile")},
        {skipped.incomplete, _(" with lines missing")},
        {skipped.cut_char, _(" with its last line cut inside a character")},
        {skipped.not_utf8, _(" with its last line not valid UTF-8 at its end")},
        {skipped.cut_field, _(" with its last line cut inside its last field")},
        {skipped.out_before_in, _(" with its out point before its in point")},
    };
    // Only reasons that have lines are listed, in the order of the table.
    for (const auto &reason : reasons)
        if (!reason.lines.empty())
            text += skipped_lines(reason.lines, reason.why);
    text += _("Saving the list will drop the skipped items from the file.");
    strlcpy_utf8(err_buf, text.c_str(), (size_t)err_len);
}

/* A refusal for the operator, the file named last so that a long name is
 * what gets cut. */
static int refused(char *err_buf, int err_len, int r, const char *why, const char *filename)
{
    std::string text = std::string(why) + " [" + filename + "]";
    if (err_buf && err_len > 0)
        strlcpy_utf8(err_buf, text.c_str(), (size_t)err_len);
    return r;
}

int ingest_load_tfr(app_base_t *ctx, const char *filename, char *err_buf, int err_len)
{
    FILE *f = fopen(filename, "r");
    if (!f)
        return file_error(err_buf, err_len, -errno, "Failed to open file [%s], error: %s",
                          filename);
    std::vector<reclist_item_t> items;
    reclist_tfr_skipped_t skipped;
    // The whole file is read before the worker is checked; nothing in the list is touched until
    // after that check.
    int r = reclist_tfr_read(f, tfr_collect, &items, &skipped);
    fclose(f);
    if (r)
        return file_error(err_buf, err_len, r, "Failed to read file [%s], error: %s", filename);

    /* The process records by position: the list must not move under it. */
    if (worker_runs(ctx)) {
        snprintf(err_buf, err_len, _("A recording runs: [%s] is not loaded"), filename);
        return -EBUSY;
    }
    // All or nothing: a list of RECLIST_ITEMS_MAX - 2 items and a file of 3 loads none of them.
    if (ctx->reclist.count + (int)items.size() > RECLIST_ITEMS_MAX) {
        snprintf(err_buf, err_len,
                 _("[%s] holds %d items and the list %d, more than %d together: nothing loaded"),
                 filename, (int)items.size(), ctx->reclist.count, RECLIST_ITEMS_MAX);
        fprintf(stderr, "%s: %s\n", __func__, err_buf);
        return -ENOSPC;
    }
    /* A channel that gives no answer ends the probes; the list still loads.
     * Two calls an item, made off the window's thread. */
    bool silent = false;
    const int total = (int)items.size();
    srv_long_press_run(ctx->app->window, _("Open"), total, [&](srv_long_press_t *progress) {
        for (int k = 0; k < total; k++) {
            srv_long_press_step(progress, k);
            ingest_item_probe(ctx, &items[k]);
            // The first item that got no answer ends the probes; the items after it are stored
            // with the flags the file gave them.
            if ((silent = veltrox_unanswered() != 0))
                break;
        }
        srv_long_press_step(progress, total);
    });
    // Told once the progress window is gone, after the last probe.
    if (silent)
        ingest_channel_silent_tell(ctx);
    platform_lock_guard guard(&ctx->lock);
    // A store that fails stops the rest; items stored before it stay, and the list is sorted
    // either way.
    for (reclist_item_t &item : items)
        if ((r = store_probed(ctx, &item)) != 0)
            break;
    reclist_sort(&ctx->reclist);
    // The skip report is written only when every item was stored, and 0 is still returned with it.
    if (!r && skipped.count())
        skipped_report(err_buf, err_len, (int)items.size(), skipped);
    return r;
}

int ingest_save_tfr(app_base_t *ctx, const char *filename, char *err_buf, int err_len)
{
    // file_save calls tfr_writer with ctx; on failure err_buf gets only the error's text.
    int r = file_save(filename, tfr_writer, ctx);
    if (r && err_buf && err_len > 0)
        strlcpy(err_buf, strerror(-r), err_len);
    return r;
}

/* No XML record list is defined: refused, so that the list dialogs never
 * take such a file for the list's own and later write over it. */
int ingest_load_xfr(app_base_t *ctx, const char *filename, char *err_buf, int err_len)
{
    return refused(err_buf, err_len, -EOPNOTSUPP,
                   _("The Xml formatted reclist (*.xfr) is not read here: nothing loaded from"),
                   filename);
}

int ingest_save_xfr(app_base_t *ctx, const char *filename, char *err_buf, int err_len)
{
    return refused(err_buf, err_len, -EOPNOTSUPP,
                   _("The Xml formatted reclist (*.xfr) is not written here: save the list as a "
                     "Text formatted reclist (*.tfr). Nothing written to"),
                   filename);
}
