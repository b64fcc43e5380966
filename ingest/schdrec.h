#ifndef INGEST_SCHDREC_H
#define INGEST_SCHDREC_H

/* The scheduled record sub-application's model: a copy of the schedule
 * service's plan in the record list (grid 0) and of its log (grid 1),
 * edits of the plan through the service, the recording in progress trimmed,
 * extended or stopped, and the state thread that polls the service about
 * once a second for the panel's control frame.
 *
 * The edits run on the GTK thread, each on the item the operator saw
 * (ingest/schdrec_seen.h). The state thread polls the service on its own,
 * lists the plan and the log again when they may have changed
 * (ingest/schdrec_relist.h) and hands state and lists to the GTK thread;
 * a plan listed in the very bytes of the last one handed over is the plan
 * shown, and is neither read nor handed over again.
 * Every edit ends with a listing, so the plan shows what the service
 * holds; without the state thread (no panel) the listings run in place. */

#include <atomic>
#include <vector>

#include "common/srv/srv_result.h"
#include "ingest/instance.h"
#include "ingest/schdrec_edit.h"

/* The plan's reloads, the sub-application's `plan` (made on first use,
 * before the state thread starts). GTK thread but for f_reload. */
typedef struct schdrec_plan_desc {
    int planned = 0;      /* items of the service's plan at the last reload */
    std::vector<int> ids; /* their ids, listed or not */
    int keep_id = -1;     /* the last item saved: kept in the list though it sorts past it */
    int keep_row = -1;    /* its row after the last reload, -1 none */
    int f_kept_past = 0;  /* it sorts past the list: shown in the last row */
    /* A listing asked for: the state thread lists the plan once the
     * service answers, and finds there the save of `pending`. */
    std::atomic<int> f_reload{0};
    std::atomic<int> f_relog{0}; /* the same for the log */
    int f_pending = 0;        /* a save waits for the listing: `pending` */
    schdrec_edit_t pending{}; /* step SCHDREC_STEP_NONE: nothing to report */
    std::vector<int> pending_ids; /* the ids listed before that change */
    reclist_item_t seen{};    /* the item as the edit dialog opened on it */
    schdrec_edit_t last{}; /* the last save */
    int last_holds = 0;    /* what the service held after it (SCHDREC_HOLDS_*) */
    guint report_source = 0; /* the panel's queued late report, removed on release */
    guint row_source = 0;    /* the panel's queued showing of keep_row */
    std::vector<reclist_item_t> listed; /* the last listing's rows, kept for the next */
} schdrec_plan_t;

schdrec_plan_t *schdrec_plan_of(app_base_t *ctx);

/* A plan item from the service's item at list position idx, and back: id in
 * `in`, seconds kept as frames, masks in `schd` (entries below). */
enum schdrec_schd {
    SCHDREC_SCHD_MIN = 0,
    SCHDREC_SCHD_HOUR = 1,
    SCHDREC_SCHD_WEEKDAY = 2,
    SCHDREC_SCHD_DAY = 3,
    SCHDREC_SCHD_MONTH = 4,
    SCHDREC_SCHD_CALC = 5, /* next start, seconds since the epoch; -1 none */
    SCHDREC_SCHD_YEAR = 6, /* kept so an edit sends it back */
};
void schdrec_item_from_service(reclist_item_t *item, const veltrox_sched_item_t *s, int idx);
void schdrec_item_to_service(veltrox_sched_item_t *s, const reclist_item_t *item);

/* runtime.idx -1, plan and log loaded, the state thread started when the
 * panel exists (joined by a stop step of the close); fills the procedure
 * table. GTK thread, in instance_init. */
int schdrec_init(app_base_t *ctx);
/* Joins the state thread when the close's stop step has not. */
int schdrec_release(app_base_t *ctx);

/* The plan: the number of items now listed, or the service's negative
 * result with the list unchanged (and, when the service did not answer, a
 * reload once it does). At most RECLIST_ITEMS_MAX are kept: the first
 * ones, and the last item saved in the last row when it sorts past it. */
int ui_schdrec_reload_plan(app_base_t *ctx);
/* The reload that waits for the service to answer, with the report of the
 * change that left it waiting (GTK thread, without the state thread). */
void ui_schdrec_reload_pending(app_base_t *ctx);
/* The state thread's listing of the plan on the GTK thread: the items (its
 * own, freed here) or the negative result, and whether it was unanswered. */
void ui_schdrec_plan_listed(app_base_t *ctx, veltrox_sched_item_t **items, int r, int unanswered);
/* The log: its count, or the negative result with the log empty. */
int ui_schdrec_reload_log(app_base_t *ctx);
/* The state thread's listing of the log on the GTK thread (list taken
 * over; a negative r leaves the log empty). */
void ui_schdrec_log_listed(app_base_t *ctx, veltrox_sched_log_t **list, int r);
/* The plan (or the log) listed again: by the state thread when it runs,
 * else at once. GTK thread. */
void schdrec_plan_request(app_base_t *ctx);
void schdrec_log_request(app_base_t *ctx);

/* Adds the item to the service; an edited item (idx not -1) is first
 * asked for and must be as `seen` shows it (NULL: the row listed at idx),
 * and is deleted on the service only once the add succeeded, so a failed
 * add loses nothing. Then the plan is listed again (once the service
 * answers, when a step got no answer). Returns 0, the failed step's result,
 * or -ESTALE when the edited item changed or went (why, in b). The plan's
 * `last` and `last_holds` tell the steps and what the service holds. */
int schdrec_item_save(app_base_t *ctx, reclist_item_t *item, const reclist_item_t *seen = nullptr,
                      srv_result_batch_t *b = nullptr);
/* Deletes the items of the listed plan indices that the service still
 * holds as listed; what was not done is noted in b. Then a listing. Called
 * on the GTK thread, the calls (two an item) are made off it
 * (srv_long_press): the window keeps drawing and shows how far they are. */
int schdrec_items_delete(app_base_t *ctx, const int *idxs, int cnt,
                         srv_result_batch_t *b = nullptr);
int schdrec_item_default(app_base_t *ctx, reclist_item_t *item);

/* Enable marks of the listed plan indices: t 1 set, 0 clear, -1 toggle the
 * mark shown; one call per valid index whose item the service still holds
 * as listed (what was not done noted in b), then a listing, the calls made
 * as the delete's are. Returns cnt. */
int schdrec_items_enable(app_base_t *ctx, const int *idxs, int cnt, int t,
                         srv_result_batch_t *b = nullptr);

/* The library callback: an amend entry reloads the log on the GTK thread. */
void schdrec_library_stat_notify(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread,
                                 void *cookie, char *entry);

/* The recorded object of the first selected log row (or the first log
 * record) into origin; 0 when there is none. Under the list lock. */
int schdrec_log_origin(app_base_t *ctx, const int *idxs, int cnt, char *origin, size_t size);
/* Opens that recording read-only in the subclip editor on the preview
 * channel; -22 without a preview channel (after the error box). */
int schdrec_item_preview(app_base_t *ctx);

/* The panel's channel stop, as the channel panel's (ingest/ingest_stop.h):
 * a worker stops the channel until a status confirms it, the window waiting
 * for no server. 0, or -16 once the program closes. */
int schdrec_channel_stop(app_base_t *ctx);

/* The recording in progress: dir -1 trims and +1 extends by dur_step
 * minutes (0 means 15, and is set so), 0 stops it. The service's result. */
int schdrec_expand_curr(app_base_t *ctx, int dir);

#endif
