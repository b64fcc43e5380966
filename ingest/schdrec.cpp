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
#include "common/subclip/subclip_calc.h"
#include "common/subclip/subclip_dialog.h"
#include "common/ui_dlg.h"
#include "common/ui_g_idle_wrap.h"
#include "ingest/app_worker.h"
#include "ingest/ingest_stop.h"
#include "ingest/schdrec_texts.h"
#include "ingest/ui_grid.h"
#include "ingest/ui_schdrec.h"
#include "ingest/ui_schdrec_item.h"
#include "platform/platform_mutex.h"

#define _(s) gettext(s)

G_IDLE_WRAP(ui_schdrec_ctl_update)
G_IDLE_WRAP(ui_schdrec_reload_log)
G_IDLE_WRAP(ui_schdrec_reload_pending)

namespace {

app_ctx_t *schd(app_base_t *ctx) { return reinterpret_cast<app_ctx_t *>(ctx); }
char *service_url(app_base_t *ctx) { return schd(ctx)->service.url; }

void logs_free(veltrox_sched_log_t **list, int count)
{
    for (int i = 0; i < count; i++)
        free(list[i]);
    free(list);
}

void *schdrec_state_update_proc(void *arg)
{
    app_base_t *ctx = static_cast<app_base_t *>(arg);
    /* A status poll: a hung service shows OFFLINE after the poll time-out,
     * not the much longer one of other calls. */
    veltrox_thread_polls();
    while (!ctx->app->f_exit) {
        veltrox_sched_state_t s;
        int r = veltrox_sched_get_state(service_url(ctx), &s);
        G_IDLE_WRAP_RUN_ui_schdrec_ctl_update(ctx, r < 0 ? NULL : &s);
        /* The service answers again: the reload it left waiting. */
        if (!veltrox_unanswered() && schd(ctx)->plan->f_reload)
            G_IDLE_WRAP_RUN_ui_schdrec_reload_pending(ctx);
        for (int i = 0; i < 100 && !ctx->app->f_exit; i++)
            usleep(10000);
    }
    return NULL;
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

/* Lists the plan into the list. With an edit, finds the item it added (kept
 * in the list from now on) and what the service holds, in *holds. */
int plan_reload(app_base_t *ctx, const schdrec_edit_t *edit, const std::vector<int> &before,
                int *holds)
{
    schdrec_plan_t *p = schdrec_plan_of(ctx);
    veltrox_sched_item_t **items = NULL;
    int r = veltrox_sched_item_list(service_url(ctx), &items);
    if (r < 0) {
        if (veltrox_unanswered())
            p->f_reload = 1;
        return r;
    }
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
        fprintf(stderr, "%s: the service plans %d items, the first %d are listed\n",
                "ui_schdrec_reload_plan", r, RECLIST_ITEMS_MAX);
        n = RECLIST_ITEMS_MAX;
    }
    p->planned = r;
    p->keep_row = keep < RECLIST_ITEMS_MAX ? keep : RECLIST_ITEMS_MAX - 1;
    p->f_kept_past = keep >= RECLIST_ITEMS_MAX;
    {
        platform_lock_guard guard(&ctx->lock);
        for (int i = 0; i < n; i++)
            schdrec_item_from_service(&ctx->reclist.items[i], items[source_of_row(i, keep)], i);
        ctx->reclist.count = n;
    }
    for (int i = 0; i < r; i++)
        free(items[i]);
    free(items);
    ui_grid_redraw_all(ctx, 0);
    ui_schdrec_plan_note(ctx);
    return n;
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
    p->grid_rows = ui_schdrec_grid_rows;
    p->item_ui_draw = ui_schdrec_draw_item;
    p->item_ui_finish = ui_schdrec_finish_item;
    p->item_default = schdrec_item_default;
    p->item_save = ui_schdrec_item_save;
    p->items_delete = schdrec_items_delete;
    p->library_stat_notify = schdrec_library_stat_notify;
    p->items_ui_selected = ui_schdrec_selected_items_idxs;
    p->items_selection = schdrec_item_selection;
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
    int holds = SCHDREC_HOLDS_UNKNOWN;
    int r = plan_reload(ctx, e.step != SCHDREC_STEP_NONE ? &e : NULL, p->pending_ids, &holds);
    if (p->f_reload)
        return; /* silent again: the report waits with the reload */
    p->pending.step = SCHDREC_STEP_NONE;
    if (e.step != SCHDREC_STEP_NONE)
        ui_schdrec_edit_report_later(ctx, &e, r < 0 ? SCHDREC_HOLDS_UNKNOWN : holds);
}

int ui_schdrec_reload_log(app_base_t *ctx)
{
    app_ctx_t *s = schd(ctx);
    {
        /* Count and list go together: a preview never reads a freed log. */
        platform_lock_guard guard(&ctx->lock);
        logs_free(s->logs.list, s->logs.count);
        s->logs.list = NULL;
        s->logs.count = 0;
    }
    veltrox_sched_log_t **list = NULL;
    int r = veltrox_sched_log_list(service_url(ctx), &list);
    if (r >= 0) {
        platform_lock_guard guard(&ctx->lock);
        s->logs.list = list;
        s->logs.count = r;
    }
    ui_grid_redraw_all(ctx, 1);
    return r;
}

int schdrec_item_save(app_base_t *ctx, reclist_item_t *item)
{
    schdrec_plan_t *p = schdrec_plan_of(ctx);
    schdrec_edit_t e = {};
    e.old_id = item->idx != -1 ? item->in : -1;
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
    /* A silent service is not asked again at once: its answer brings the
     * reload (the state thread's poll reaches it first). */
    int holds = SCHDREC_HOLDS_UNKNOWN;
    if (e.f_unanswered)
        p->f_reload = 1;
    else if (plan_reload(ctx, &e, before, &holds) >= 0 || !p->f_reload)
        p->last_holds = holds;
    if (p->f_reload && e.step != SCHDREC_STEP_NONE) {
        p->pending = e;
        p->pending_ids = before;
    }
    return e.result;
}

/* A failed delete or enable is written as its line; the reload after the
 * operation shows what the service holds. Non-zero when the service gave no
 * answer: the rest of the selection is not sent then. */
static int op_failed(const char *func, const char *op, int id, int r)
{
    if (r >= 0)
        return 0;
    int unanswered = veltrox_unanswered();
    fprintf(stderr, "%s: %s(%d) failed (%d), %s\n", func, op, id, r,
            unanswered ? "unanswered: the service may have done it" : "refused");
    return unanswered;
}

int schdrec_items_delete(app_base_t *ctx, const int *idxs, int cnt)
{
    for (int i = 0; i < cnt; i++) {
        int id;
        {
            platform_lock_guard guard(&ctx->lock);
            if (idxs[i] < 0 || idxs[i] >= ctx->reclist.count)
                continue;
            id = ctx->reclist.items[idxs[i]].in;
        }
        if (op_failed(__func__, "veltrox_sched_item_del", id,
                      veltrox_sched_item_del(service_url(ctx), id)))
            break;
    }
    ui_schdrec_reload_plan(ctx);
    return 0;
}

int schdrec_item_default(app_base_t *ctx, reclist_item_t *item)
{
    item->idx = -1;
    item->tc = -1; /* no custom timecode: 0 is one */
    return 0;
}

int schdrec_items_enable(app_base_t *ctx, const int *idxs, int cnt, int t)
{
    for (int i = 0; i < cnt; i++) {
        int id, flag;
        {
            platform_lock_guard guard(&ctx->lock);
            if (idxs[i] < 0 || idxs[i] >= ctx->reclist.count)
                continue;
            const reclist_item_t *item = &ctx->reclist.items[idxs[i]];
            id = item->in;
            flag = t < 0 ? !item->sel : t;
        }
        if (op_failed(__func__, "veltrox_sched_item_enable", id,
                      veltrox_sched_item_enable(service_url(ctx), id, flag)))
            break;
    }
    ui_schdrec_reload_plan(ctx);
    return cnt;
}

int schdrec_item_selection(app_base_t *ctx, int t)
{
    int cnt = 0;
    int *idxs = ui_schdrec_selected_items_idxs(ctx, &cnt, 0);
    if (cnt)
        schdrec_items_enable(ctx, idxs, cnt, t);
    free(idxs);
    return cnt;
}

int schdrec_items_doselect(app_base_t *ctx) { return schdrec_item_selection(ctx, 1); }
int schdrec_items_unselect(app_base_t *ctx) { return schdrec_item_selection(ctx, 0); }
int schdrec_items_reselect(app_base_t *ctx) { return schdrec_item_selection(ctx, -1); }

void schdrec_library_stat_notify(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread,
                                 void *cookie, char *entry)
{
    if (!entry)
        return;
    g_warning("%s: [%s]", __func__, entry);
    app_base_t *ctx = static_cast<app_base_t *>(cookie);
    if (f_gtk_thread)
        ui_schdrec_reload_log(ctx);
    else
        G_IDLE_WRAP_RUN_ui_schdrec_reload_log(ctx);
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
