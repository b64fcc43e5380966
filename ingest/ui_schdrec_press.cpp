#include "ingest/ui_schdrec_press.h"

#include <errno.h>
#include <libintl.h>
#include <stdlib.h>

#include "common/srv/srv_result.h"
#include "common/ui_dlg.h"
#include "ingest/schdrec.h"
#include "ingest/ui_schdrec.h"

#define _(s) gettext(s)

int ui_schdrec_item_save(app_base_t *ctx, reclist_item_t *item)
{
    schdrec_plan_t *p = schdrec_plan_of(ctx);
    /* The item as the dialog opened on it: the list may have been listed
     * again meanwhile. */
    const reclist_item_t *seen = item->idx != -1 && p->seen.in == item->in ? &p->seen : NULL;
    srv_result_batch_t b;
    int r = schdrec_item_save(ctx, item, seen, &b);
    if (r == -ESTALE) {
        srv_result_batch_tell(ctx->app->window, _("Edit item"), &b, NULL);
        return r;
    }
    /* A refusal is told with what the listing finds, when the state thread
     * lists; a silence at once, and again once the service answers. */
    if (p->last.step != SCHDREC_STEP_NONE && (p->last.f_unanswered || !p->f_pending)) {
        char text[1024];
        schdrec_edit_text(&p->last, p->last_holds, text, sizeof(text));
        ui_show_error(ctx->app->window, _("Edit item"), text);
    }
    if (!p->f_pending)
        ui_schdrec_show_kept_row(ctx, p->last_holds);
    return r;
}

int ui_schdrec_items_delete(app_base_t *ctx, const int *idxs, int cnt)
{
    srv_result_batch_t b;
    int r = schdrec_items_delete(ctx, idxs, cnt, &b);
    srv_result_batch_tell(ctx->app->window, _("Delete item"), &b, NULL);
    return r;
}

int ui_schdrec_item_selection(app_base_t *ctx, int t)
{
    int cnt = 0;
    int *idxs = ui_schdrec_selected_items_idxs(ctx, &cnt, 0);
    if (cnt) {
        srv_result_batch_t b;
        schdrec_items_enable(ctx, idxs, cnt, t, &b);
        srv_result_batch_tell(ctx->app->window, t ? _("Select item") : _("Un select item"), &b,
                              NULL);
    }
    free(idxs);
    return cnt;
}

int ui_schdrec_expand_press(app_base_t *ctx, int dir)
{
    /* What became of the recording shows in the service's state. */
    const char *title = dir < 0 ? _("Trim recording") : dir > 0 ? _("Extend recording")
                                                                : _("Stop recording");
    const char *what = dir < 0   ? _("the trim of the current recording")
                       : dir > 0 ? _("the extension of the current recording")
                                 : _("the stop of the current recording");
    int r = schdrec_expand_curr(ctx, dir);
    srv_result_tell(ctx->app->window, title, r, what, NULL);
    return r;
}
