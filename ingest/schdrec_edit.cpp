/*
 * Judges a plan save once the service's plan is listed again, and words its report for the
 * operator. schdrec_edit_find_added finds the row the save added among ids not listed before it;
 * schdrec_edit_holds turns that row and the old id into SCHDREC_HOLDS_NEW and SCHDREC_HOLDS_OLD
 * bits; schdrec_edit_text joins the failed step, whether it went unanswered and those bits into
 * one message in the caller's buffer.
 */
#include "ingest/schdrec_edit.h"

#include <libintl.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "client/strl.h"

#define _(s) gettext(s)

namespace {

const char *step_name(const schdrec_edit_t *e)
{
    // Only a failed delete names the delete; any other step is reported as the add.
    if (e->step == SCHDREC_STEP_DELETE)
        return _("the delete of the old item");
    return e->old_id != -1 ? _("the add of the edited item") : _("the add of the new item");
}

const char *holds_text(const schdrec_edit_t *e, int holds)
{
    if (holds == SCHDREC_HOLDS_WAITING)
        return _("The list is reloaded once the service answers.");
    if (holds == SCHDREC_HOLDS_UNKNOWN)
        return _("It did not list its plan: the list may not show what it holds.");
    // Past the two waiting and unknown cases, holds is read as bits.
    const bool added = holds & SCHDREC_HOLDS_NEW, old = holds & SCHDREC_HOLDS_OLD;
    if (e->old_id == -1)
        return added ? _("It holds the new item, as the list shows.")
                     : _("It does not hold the new item, as the list shows.");
    if (added && old)
        return _("It holds the edited item and the old one, as the list shows: delete the one "
                 "not wanted.");
    if (old)
        return _("It holds the old item only, as the list shows: the edit is not saved.");
    if (added)
        return _("It holds the edited item only, as the list shows.");
    return _("It holds neither the edited item nor the old one, as the list shows.");
}

} // namespace

// f_mark 0 ignores the enable mark; id and calc are never compared, and schdrec_item_to_service
// sets neither on the sent item.
bool schdrec_item_same(const veltrox_sched_item_t *a, const veltrox_sched_item_t *s, int f_mark)
{
    return (!f_mark || a->enabled == s->enabled) && a->duration == s->duration &&
           a->start_time == s->start_time && a->tc == s->tc && a->min == s->min &&
           a->hour == s->hour && a->day == s->day && a->weekday == s->weekday &&
           a->month == s->month && a->year == s->year && !strcmp(a->title, s->title) &&
           !strcmp(a->path, s->path) && !strcmp(a->mode, s->mode) && !strcmp(a->enc, s->enc) &&
           !strcmp(a->transfer, s->transfer) && !strcmp(a->prefix, s->prefix);
}

int schdrec_edit_find_added(const schdrec_edit_t *e, const std::vector<int> &before,
                            veltrox_sched_item_t *const *items, int count)
{
    // The first row, in list order, with a new id that matches the sent fields including the mark
    // is taken; two identical new rows give the earlier one.
    for (int i = 0; i < count; i++)
        if (std::find(before.begin(), before.end(), items[i]->id) == before.end() &&
            schdrec_item_same(items[i], &e->sent, 1))
            return i;
    return -1;
}

int schdrec_edit_holds(const schdrec_edit_t *e, int added, veltrox_sched_item_t *const *items,
                       int count)
{
    int holds = added >= 0 ? SCHDREC_HOLDS_NEW : 0;
    // A new item (old_id -1) never gets the OLD bit.
    for (int i = 0; e->old_id != -1 && i < count; i++)
        if (items[i]->id == e->old_id)
            holds |= SCHDREC_HOLDS_OLD;
    return holds;
}

char *schdrec_edit_text(const schdrec_edit_t *e, int holds, char *buf, size_t size)
{
    /* The words the operator knew before: a refused add changed nothing. */
    const bool unchanged = !(holds & SCHDREC_HOLDS_NEW) &&
                           (e->old_id == -1 || (holds & SCHDREC_HOLDS_OLD));
    // Example: a new item's add is answered with error -5 and the listing has no new row, so holds
    // is 0, unchanged is true and the short message is written.
    if (e->step == SCHDREC_STEP_ADD && !e->f_unanswered && holds >= 0 && unchanged) {
        snprintf(buf, size,
                 _("The schedule service did not save the item (error %d): the plan is left as "
                   "it was"),
                 e->result);
        return buf;
    }
    // snprintf cuts the step sentence at 255 bytes and the whole text at size.
    char what[256];
    if (!e->f_unanswered)
        snprintf(what, sizeof(what), _("The schedule service refused %s (error %d)."),
                 step_name(e), e->result);
    else if (holds == SCHDREC_HOLDS_WAITING)
        snprintf(what, sizeof(what), _("The schedule service did not answer %s in time (error %d)."),
                 step_name(e), e->result);
    else
        snprintf(what, sizeof(what),
                 _("The schedule service did not answer %s in time (error %d); it answers again."),
                 step_name(e), e->result);
    // The step's sentence, then what the listing showed the service holding.
    snprintf(buf, size, "%s %s", what, holds_text(e, holds));
    return buf;
}
