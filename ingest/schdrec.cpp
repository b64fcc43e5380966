#include "ingest/schdrec.h"

#include <errno.h>
#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "client/strl.h"
#include "client/veltrox_io.h"
#include "client/veltrox_lib.h"
#include "client/veltrox_mark.h"
#include "common/srv/srv_long_press.h"
#include "common/subclip/subclip_calc.h"
#include "common/subclip/subclip_dialog.h"
#include "common/ui_dlg.h"
#include "common/ui_g_idle_wrap.h"
#include "ingest/app_worker.h"
#include "ingest/ingest_stop.h"
#include "ingest/schdrec_relist.h"
#include "ingest/schdrec_seen.h"
#include "ingest/schdrec_texts.h"
#include "ingest/ui_grid.h"
#include "ingest/ui_schdrec.h"
#include "ingest/ui_schdrec_item.h"
#include "ingest/ui_schdrec_press.h"
#include "ingest/ui_schdrec_rows.h"
#include "platform/platform_mutex.h"

#define _(s) gettext(s)

G_IDLE_WRAP(ui_schdrec_ctl_update)
G_IDLE_WRAP(ui_schdrec_plan_listed)
G_IDLE_WRAP(ui_schdrec_log_listed)
G_IDLE_WRAP(schdrec_log_request)

namespace {

app_ctx_t *schd(app_base_t *ctx) { return reinterpret_cast<app_ctx_t *>(ctx); }
char *service_url(app_base_t *ctx) { return schd(ctx)->service.url; }

void logs_free(veltrox_sched_log_t **list, int count)
{
    for (int i = 0; i < count; i++)
        free(list[i]);
    free(list);
}

bool log_same(const veltrox_sched_log_t *a, const veltrox_sched_log_t *b)
{
    return a->start == b->start && a->calc == b->calc && a->status == b->status &&
           a->start_time == b->start_time && a->duration == b->duration && a->tc == b->tc &&
           !strcmp(a->origin, b->origin) && !strcmp(a->mode, b->mode) &&
           !strcmp(a->enc, b->enc) && !strcmp(a->transfer, b->transfer) &&
           !strcmp(a->prefix, b->prefix);
}

bool logs_same(veltrox_sched_log_t *const *a, int a_count, veltrox_sched_log_t *const *b,
               int b_count)
{
    if (a_count != b_count)
        return false;
    for (int i = 0; i < a_count; i++)
        if (!log_same(a[i], b[i]))
            return false;
    return true;
}

/* The state thread's listings, made on its own thread with the call
 * time-out a whole listing needs, and handed to the GTK thread. `seen`
 * keeps the reply of the last listing handed over: a listing answered with
 * the same bytes is the plan the grid shows, so it is neither read nor
 * handed over (a long plan listed every few polls costs the transfer
 * alone). A listing a change asked for is handed over whatever it holds:
 * the change's report waits for it. */
void relist_plan(app_base_t *ctx, schdrec_relist_t *relist, veltrox_reply_seen_t *seen)
{
    if (schd(ctx)->plan->f_reload.exchange(0)) /* a change from now on asks again */
        veltrox_reply_seen_forget(seen);
    veltrox_thread_calls();
    veltrox_sched_item_t **items = NULL;
    int same = 0;
    int r = veltrox_sched_item_list_seen(service_url(ctx), seen, &items, &same);
    int unanswered = r < 0 && veltrox_unanswered();
    veltrox_thread_polls();
    schdrec_relist_done(relist, !unanswered);
    if (!same)
        G_IDLE_WRAP_RUN_ui_schdrec_plan_listed(ctx, r < 0 ? NULL : items, r, unanswered);
}

void relist_log(app_base_t *ctx)
{
    schd(ctx)->plan->f_relog = 0;
    veltrox_thread_calls();
    veltrox_sched_log_t **list = NULL;
    int r = veltrox_sched_log_list(service_url(ctx), &list);
    veltrox_thread_polls();
    G_IDLE_WRAP_RUN_ui_schdrec_log_listed(ctx, r < 0 ? NULL : list, r);
}

void *schdrec_state_update_proc(void *arg)
{
    app_base_t *ctx = static_cast<app_base_t *>(arg);
    schdrec_plan_t *p = schd(ctx)->plan;
    /* A status poll: a hung service shows OFFLINE after the poll time-out,
     * not the much longer one of other calls. */
    veltrox_thread_polls();
    schdrec_relist_t relist;
    veltrox_reply_seen_t seen = {};
    while (!ctx->app->f_exit) {
        veltrox_sched_state_t s;
        int r = veltrox_sched_get_state(service_url(ctx), &s);
        G_IDLE_WRAP_RUN_ui_schdrec_ctl_update(ctx, r < 0 ? NULL : &s);
        int due = schdrec_relist_due(&relist, r < 0 ? NULL : &s, p->f_reload, p->f_relog);
        if ((due & SCHDREC_RELIST_PLAN) && !ctx->app->f_exit)
            relist_plan(ctx, &relist, &seen);
        if ((due & SCHDREC_RELIST_LOG) && !ctx->app->f_exit)
            relist_log(ctx);
        /* A change asks for its listing at once, while the service answers
         * and its listings do. */
        for (int i = 0; i < 100 && !ctx->app->f_exit; i++) {
            if (!relist.f_silent && !relist.wait && (p->f_reload || p->f_relog))
                break;
            usleep(10000);
        }
    }
    veltrox_reply_seen_forget(&seen);
    return NULL;
}

bool has_state_thread(app_base_t *ctx)
{
    const ui_schdrec_ctx_t *ui = schd(ctx)->ui;
    return ui && ui->f_th_started && !ctx->app->f_exit;
}

/* Stop step of the close: f_exit is set, the GTK thread still runs the
 * hand-off the thread may wait in. */
void schdrec_state_join(void *cookie)
{
    ui_schdrec_ctx_t *ui = schd(static_cast<app_base_t *>(cookie))->ui;
    if (ui && ui->f_th_started) {
        pthread_join(ui->th, NULL);
        ui->f_th_started = 0;
    }
}

/* The listed item at row `row` of a plan cut to the list: the first ones,
 * and in the last row the kept item when it sorts past it. */
int source_of_row(int row, int keep)
{
    return keep >= RECLIST_ITEMS_MAX && row == RECLIST_ITEMS_MAX - 1 ? keep : row;
}

/* A listed plan into the list (items freed here). With an edit, finds the
 * item it added (kept in the list from now on) and what the service holds,
 * in *holds. */
int plan_apply(app_base_t *ctx, veltrox_sched_item_t **items, int r, const schdrec_edit_t *edit,
               const std::vector<int> &before, int *holds)
{
    schdrec_plan_t *p = schdrec_plan_of(ctx);
    if (edit) {
        int added = schdrec_edit_find_added(edit, before, items, r);
        *holds = schdrec_edit_holds(edit, added, items, r);
        if (added >= 0)
            p->keep_id = items[added]->id;
    }
    int keep = -1;
    p->ids.clear();
    for (int i = 0; i < r; i++) {
        p->ids.push_back(items[i]->id);
        if (items[i]->id == p->keep_id)
            keep = i;
    }
    int n = r;
    if (n > RECLIST_ITEMS_MAX) {
        /* Said once per length: the state thread lists it every few polls. */
        if (r != p->planned)
            fprintf(stderr, "%s: the service plans %d items, the first %d are listed\n",
                    "ui_schdrec_reload_plan", r, RECLIST_ITEMS_MAX);
        n = RECLIST_ITEMS_MAX;
    }
    p->planned = r;
    p->keep_row = keep < RECLIST_ITEMS_MAX ? keep : RECLIST_ITEMS_MAX - 1;
    p->f_kept_past = keep >= RECLIST_ITEMS_MAX;
    p->listed.resize(n);
    for (int i = 0; i < n; i++)
        schdrec_item_from_service(&p->listed[i], items[source_of_row(i, keep)], i);
    for (int i = 0; i < r; i++)
        free(items[i]);
    free(items);
    ui_schdrec_plan_rows(ctx, p->listed.data(), n);
    ui_schdrec_plan_note(ctx);
    return n;
}

/* Lists the plan into the list, in place. */
int plan_reload(app_base_t *ctx, const schdrec_edit_t *edit, const std::vector<int> &before,
                int *holds)
{
    veltrox_sched_item_t **items = NULL;
    int r = veltrox_sched_item_list(service_url(ctx), &items);
    if (r < 0) {
        if (veltrox_unanswered())
            schdrec_plan_of(ctx)->f_reload = 1;
        return r;
    }
    return plan_apply(ctx, items, r, edit, before, holds);
}

/* The log's records in place of the old ones (list taken over; NULL and a
 * negative r leave it empty), and grid 1 redrawn. */
void log_store(app_base_t *ctx, veltrox_sched_log_t **list, int r)
{
    app_ctx_t *s = schd(ctx);
    if (r >= 0 && logs_same(s->logs.list, s->logs.count, list, r)) {
        /* The log shown: its rows, selection and scroll stay. */
        logs_free(list, r);
        return;
    }
    {
        platform_lock_guard guard(&ctx->lock);
        logs_free(s->logs.list, s->logs.count);
        s->logs.list = r >= 0 ? list : NULL;
        s->logs.count = r >= 0 ? r : 0;
    }
    ui_grid_rebuild(ctx, 1);
}

/* A row as the operator sees it now; false past the list. */
bool listed_row(app_base_t *ctx, int idx, reclist_item_t *row)
{
    platform_lock_guard guard(&ctx->lock);
    if (idx < 0 || idx >= ctx->reclist.count)
        return false;
    *row = ctx->reclist.items[idx];
    return true;
}

} // namespace

schdrec_plan_t *schdrec_plan_of(app_base_t *ctx)
{
    app_ctx_t *s = schd(ctx);
    if (!s->plan)
        s->plan = new schdrec_plan_t();
    return s->plan;
}

void schdrec_item_from_service(reclist_item_t *item, const veltrox_sched_item_t *s, int idx)
{
    memset(item, 0, sizeof(*item));
    item->sel = s->enabled;
    item->in = s->id;
    item->dur = schdrec_sec2frames(s->duration);
    item->tc = s->tc;
    item->start_time = schdrec_sec2frames(s->start_time);
    strlcpy(item->title, s->title, sizeof(item->title));
    strlcpy(item->path, s->path, sizeof(item->path));
    strlcpy(item->prefix, s->prefix, sizeof(item->prefix));
    strlcpy(item->transfer, s->transfer, sizeof(item->transfer));
    item->schd[SCHDREC_SCHD_MIN] = s->min;
    item->schd[SCHDREC_SCHD_HOUR] = s->hour;
    item->schd[SCHDREC_SCHD_WEEKDAY] = s->weekday;
    item->schd[SCHDREC_SCHD_DAY] = s->day;
    item->schd[SCHDREC_SCHD_MONTH] = s->month;
    item->schd[SCHDREC_SCHD_CALC] = s->calc;
    item->schd[SCHDREC_SCHD_YEAR] = s->year;
    strlcpy(item->profile_mode, s->mode, sizeof(item->profile_mode));
    strlcpy(item->profile_enc, s->enc, sizeof(item->profile_enc));
    item->idx = idx;
}

void schdrec_item_to_service(veltrox_sched_item_t *s, const reclist_item_t *item)
{
    memset(s, 0, sizeof(*s));
    s->enabled = item->sel;
    s->duration = schdrec_frames2sec(item->dur);
    s->start_time = schdrec_start2sec(item->start_time);
    s->tc = item->tc;
    strlcpy(s->title, item->title, sizeof(s->title));
    strlcpy(s->path, item->path, sizeof(s->path));
    strlcpy(s->mode, item->profile_mode, sizeof(s->mode));
    strlcpy(s->enc, item->profile_enc, sizeof(s->enc));
    strlcpy(s->transfer, item->transfer, sizeof(s->transfer));
    strlcpy(s->prefix, item->prefix, sizeof(s->prefix));
    s->min = item->schd[SCHDREC_SCHD_MIN];
    s->hour = item->schd[SCHDREC_SCHD_HOUR];
    s->weekday = item->schd[SCHDREC_SCHD_WEEKDAY];
    s->day = item->schd[SCHDREC_SCHD_DAY];
    s->month = item->schd[SCHDREC_SCHD_MONTH];
    s->year = item->schd[SCHDREC_SCHD_YEAR];
}

int schdrec_init(app_base_t *ctx)
{
    ctx->runtime.idx = -1;
    app_procs_t *p = &ctx->procs;
    p->item_ui_set = ui_schdrec_item_set;
    p->grid_redraw = ui_schdrec_grid_redraw;
    p->grid_rows = ui_schdrec_grid_rows;
    p->item_ui_draw = ui_schdrec_draw_item;
    p->item_ui_finish = ui_schdrec_finish_item;
    p->item_default = schdrec_item_default;
    p->item_save = ui_schdrec_item_save;
    p->items_delete = ui_schdrec_items_delete;
    p->library_stat_notify = schdrec_library_stat_notify;
    p->items_ui_selected = ui_schdrec_selected_items_idxs;
    p->items_selection = ui_schdrec_item_selection;
    p->item_preview = schdrec_item_preview;
    schdrec_plan_of(ctx);
    ui_schdrec_reload_plan(ctx);
    ui_schdrec_reload_log(ctx);

    ui_schdrec_ctx_t *ui = schd(ctx)->ui;
    if (!ui)
        return 0;
    int r = pthread_create(&ui->th, NULL, schdrec_state_update_proc, ctx);
    if (r) {
        fprintf(stderr, "%s: pthread_create failed: %s\n", __func__, strerror(r));
        return -r;
    }
    ui->f_th_started = 1;
    instance_stop_step_add(ctx->app, schdrec_state_join, ctx);
    return 0;
}

int schdrec_release(app_base_t *ctx)
{
    schdrec_state_join(ctx);
    app_ctx_t *s = schd(ctx);
    free(s->ui);
    s->ui = NULL;
    if (s->plan) {
        for (guint source : {s->plan->report_source, s->plan->row_source})
            if (source)
                g_source_remove(source);
        delete s->plan;
        s->plan = NULL;
    }
    platform_lock_guard guard(&ctx->lock);
    logs_free(s->logs.list, s->logs.count);
    s->logs.list = NULL;
    s->logs.count = 0;
    return 0;
}

int ui_schdrec_reload_plan(app_base_t *ctx)
{
    return plan_reload(ctx, NULL, {}, NULL);
}

void ui_schdrec_reload_pending(app_base_t *ctx)
{
    schdrec_plan_t *p = schdrec_plan_of(ctx);
    if (!p->f_reload)
        return;
    p->f_reload = 0;
    schdrec_edit_t e = p->pending;
    const bool edit = p->f_pending;
    int holds = SCHDREC_HOLDS_UNKNOWN;
    int r = plan_reload(ctx, edit ? &e : NULL, p->pending_ids, &holds);
    if (p->f_reload)
        return; /* silent again: the report waits with the reload */
    p->f_pending = 0;
    p->pending.step = SCHDREC_STEP_NONE;
    if (edit)
        ui_schdrec_edit_listed(ctx, &e, r < 0 ? SCHDREC_HOLDS_UNKNOWN : holds);
}

void ui_schdrec_plan_listed(app_base_t *ctx, veltrox_sched_item_t **items, int r, int unanswered)
{
    schdrec_plan_t *p = schdrec_plan_of(ctx);
    const bool edit = p->f_pending;
    schdrec_edit_t e = p->pending;
    if (r < 0 && unanswered) {
        if (edit)
            p->f_reload = 1; /* the save's report waits for the listing */
        return;
    }
    int holds = SCHDREC_HOLDS_UNKNOWN;
    if (r >= 0)
        plan_apply(ctx, items, r, edit ? &e : NULL, p->pending_ids, &holds);
    if (!edit)
        return;
    p->f_pending = 0;
    p->pending.step = SCHDREC_STEP_NONE;
    p->last_holds = holds;
    ui_schdrec_edit_listed(ctx, &e, holds);
}

int ui_schdrec_reload_log(app_base_t *ctx)
{
    /* Count and list go together: a preview never reads a freed log. */
    log_store(ctx, NULL, -1);
    veltrox_sched_log_t **list = NULL;
    int r = veltrox_sched_log_list(service_url(ctx), &list);
    log_store(ctx, list, r);
    return r;
}

void ui_schdrec_log_listed(app_base_t *ctx, veltrox_sched_log_t **list, int r)
{
    log_store(ctx, list, r);
}

void schdrec_plan_request(app_base_t *ctx)
{
    if (has_state_thread(ctx))
        schdrec_plan_of(ctx)->f_reload = 1;
    else
        ui_schdrec_reload_plan(ctx);
}

void schdrec_log_request(app_base_t *ctx)
{
    if (has_state_thread(ctx))
        schdrec_plan_of(ctx)->f_relog = 1;
    else
        ui_schdrec_reload_log(ctx);
}

int schdrec_item_save(app_base_t *ctx, reclist_item_t *item, const reclist_item_t *seen,
                      srv_result_batch_t *b)
{
    schdrec_plan_t *p = schdrec_plan_of(ctx);
    schdrec_edit_t e = {};
    e.old_id = item->idx != -1 ? item->in : -1;
    if (e.old_id != -1) {
        /* The edit replaces the item the operator opened, never another
         * one now under its id, nor one changed since. */
        reclist_item_t shown;
        srv_result_batch_t own;
        if (!b)
            b = &own;
        bool found = seen ? (shown = *seen, true) : listed_row(ctx, item->idx, &shown);
        std::string what = schdrec_seen_what(_("the edit of"), found ? &shown : item);
        if (!found || shown.in != e.old_id)
            srv_result_note_unsent(b, what.c_str(), _("the item is no longer listed"));
        if (!found || shown.in != e.old_id ||
            !schdrec_seen_confirm(b, service_url(ctx), &shown, 1, what.c_str())) {
            p->last = e;
            p->last_holds = SCHDREC_HOLDS_UNKNOWN;
            schdrec_plan_request(ctx);
            return -ESTALE;
        }
    }
    schdrec_item_to_service(&e.sent, item);
    const std::vector<int> before = p->ids;
    int r = veltrox_sched_item_add(service_url(ctx), &e.sent);
    if (r < 0) {
        e.step = SCHDREC_STEP_ADD;
        e.f_unanswered = veltrox_unanswered();
        fprintf(stderr, "%s: veltrox_sched_item_add failed (%d), %s\n", __func__, r,
                e.f_unanswered ? "unanswered: the service may hold the item"
                               : "the plan is left as it was");
    } else if (e.old_id != -1) {
        r = veltrox_sched_item_del(service_url(ctx), e.old_id);
        if (r < 0) {
            e.step = SCHDREC_STEP_DELETE;
            e.f_unanswered = veltrox_unanswered();
            fprintf(stderr, "%s: veltrox_sched_item_del(%d) failed (%d), %s\n", __func__,
                    e.old_id, r, e.f_unanswered ? "unanswered" : "the old item stays");
        }
    }
    e.result = r < 0 ? r : 0;
    p->last = e;
    p->last_holds = SCHDREC_HOLDS_WAITING;
    if (has_state_thread(ctx)) {
        /* The state thread lists the plan, once the service answers, and
         * the listing tells what became of the save. */
        p->pending = e;
        p->pending_ids = before;
        p->f_pending = 1;
        p->f_reload = 1;
        return e.result;
    }
    /* A silent service is not asked again at once: its answer brings the
     * reload. */
    int holds = SCHDREC_HOLDS_UNKNOWN;
    if (e.f_unanswered)
        p->f_reload = 1;
    else if (plan_reload(ctx, &e, before, &holds) >= 0 || !p->f_reload)
        p->last_holds = holds;
    if (p->f_reload && e.step != SCHDREC_STEP_NONE) {
        p->pending = e;
        p->pending_ids = before;
        p->f_pending = 1;
    }
    return e.result;
}

namespace {

/* One request of a press on a listed row: the row as shown, confirmed on
 * the service first; what became of it noted in b. */
void row_request(app_base_t *ctx, srv_result_batch_t *b, int idx, int f_mark, const char *press,
                 int (*send)(app_base_t *, const reclist_item_t *, int), int arg)
{
    reclist_item_t row;
    if (!listed_row(ctx, idx, &row))
        return;
    std::string what = schdrec_seen_what(press, &row);
    if (!schdrec_seen_confirm(b, service_url(ctx), &row, f_mark, what.c_str()))
        return;
    int r = send(ctx, &row, arg);
    if (srv_result_note(b, r, what.c_str()) != SRV_RESULT_DONE)
        fprintf(stderr, "schdrec: %s (item %d) failed (%d)\n", what.c_str(), row.in, r);
}

int send_delete(app_base_t *ctx, const reclist_item_t *row, int)
{
    return veltrox_sched_item_del(service_url(ctx), row->in);
}

int send_enable(app_base_t *ctx, const reclist_item_t *row, int t)
{
    return veltrox_sched_item_enable(service_url(ctx), row->in, t < 0 ? !row->sel : t);
}

} // namespace

int schdrec_items_delete(app_base_t *ctx, const int *idxs, int cnt, srv_result_batch_t *b)
{
    srv_result_batch_t own;
    srv_long_press_run(ctx->app->window, _("Delete item"), cnt, [&](srv_long_press_t *progress) {
        for (int i = 0; i < cnt; i++) {
            srv_long_press_step(progress, i);
            row_request(ctx, b ? b : &own, idxs[i], 0, _("the delete of"), send_delete, 0);
        }
        srv_long_press_step(progress, cnt);
    });
    schdrec_plan_request(ctx);
    return 0;
}

int schdrec_item_default(app_base_t *ctx, reclist_item_t *item)
{
    item->idx = -1;
    item->tc = -1; /* no custom timecode: 0 is one */
    return 0;
}

int schdrec_items_enable(app_base_t *ctx, const int *idxs, int cnt, int t, srv_result_batch_t *b)
{
    srv_result_batch_t own;
    const char *title = t ? _("Select item") : _("Un select item");
    srv_long_press_run(ctx->app->window, title, cnt, [&](srv_long_press_t *progress) {
        for (int i = 0; i < cnt; i++) {
            srv_long_press_step(progress, i);
            reclist_item_t row;
            if (!listed_row(ctx, idxs[i], &row))
                continue;
            /* The mark the press sets: a toggle flips the one shown. */
            const bool on = t < 0 ? !row.sel : t != 0;
            row_request(ctx, b ? b : &own, idxs[i], 0,
                        on ? _("the enable of") : _("the disable of"), send_enable, t);
        }
        srv_long_press_step(progress, cnt);
    });
    schdrec_plan_request(ctx);
    return cnt;
}

void schdrec_library_stat_notify(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread,
                                 void *cookie, char *entry)
{
    if (!entry)
        return;
    g_warning("%s: [%s]", __func__, entry);
    app_base_t *ctx = static_cast<app_base_t *>(cookie);
    /* Listed by the state thread; in place only without it. */
    if (has_state_thread(ctx) || f_gtk_thread)
        schdrec_log_request(ctx);
    else
        G_IDLE_WRAP_RUN_schdrec_log_request(ctx);
}

int schdrec_log_origin(app_base_t *ctx, const int *idxs, int cnt, char *origin, size_t size)
{
    platform_lock_guard guard(&ctx->lock);
    app_ctx_t *s = schd(ctx);
    if (size)
        origin[0] = 0;
    int i = cnt > 0 ? idxs[0] : 0;
    if (i < 0 || i >= s->logs.count)
        return 0;
    return (int)strlcpy(origin, s->logs.list[i]->origin, size);
}

int schdrec_item_preview(app_base_t *ctx)
{
    instance_t *app = ctx->app;
    char origin[260];
    int cnt = 0;
    int *idxs = ui_schdrec_selected_items_idxs(ctx, &cnt, 1);
    schdrec_log_origin(ctx, idxs, cnt, origin, sizeof(origin));
    free(idxs);
    if (!origin[0])
        return 0;
    if (!app->preview.host[0]) {
        ui_show_error(app->window, _("NO WAY TO PREVIEW"), _("No available player for preview"));
        return -EINVAL;
    }
    veltrox_lib_item_t *item = NULL;
    int r = veltrox_lib_meta_item(app->preview.url, origin, &item);
    fprintf(stderr, "schdrec_item_preview: veltrox_lib_meta_item(%s) => %d\n", origin, r);
    if (r != 0)
        return r;
    veltrox_lib_subclip_t sub = {};
    sub.idx = -1;
    sub.parent = item;
    sub.mark_in = 0;
    sub.duration = subclip_whole_clip(item);
    subclip_dialog(app->window, &app->preview, &sub, -1, SUBCLIP_VIEW, NULL);
    free(item);
    return 0;
}

int schdrec_channel_stop(app_base_t *ctx)
{
    fprintf(stderr, "schdrec_channel_stop:\n");
    /* Done only once confirmed, and the window waits for no server. */
    return ingest_stop(ctx);
}

int schdrec_expand_curr(app_base_t *ctx, int dir)
{
    app_ctx_t *s = schd(ctx);
    if (!s->dur_step)
        s->dur_step = 15;
    /* The service takes seconds as an int: a larger step is held there. */
    long long seconds = (long long)dir * s->dur_step * 60;
    seconds = seconds > INT_MAX ? INT_MAX : seconds < -INT_MAX ? -INT_MAX : seconds;
    return veltrox_sched_expand_curr(service_url(ctx), (int)seconds);
}
