/*
 * Checks, before a schedule press is sent, that the service still holds the item the operator saw.
 * The item under the row's id is fetched, the shown row is converted into the service's form, and
 * the two are compared. A failed fetch or any difference is written into the press's batch as the
 * reason the press was not sent. schdrec_seen_what builds the press's name that those words use.
 */
#include "ingest/schdrec_seen.h"

#include <errno.h>
#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>

#include "client/veltrox_mark.h"
#include "client/veltrox_sched.h"
#include "ingest/schdrec.h"
#include "ingest/schdrec_edit.h"

#define _(s) gettext(s)

bool schdrec_seen_confirm(srv_result_batch_t *b, char *url, const reclist_item_t *seen, int f_mark,
                          const char *what)
{
    if (srv_result_skip_silent(b, what))
        return false;
    veltrox_sched_item_t *held = NULL;
    int r = veltrox_sched_item_get(url, seen->in, &held);
    bool same = false;
    if (r == 0 && held) {
        veltrox_sched_item_t shown;
        schdrec_item_to_service(&shown, seen);
        same = schdrec_item_same(held, &shown, f_mark);
    }
    // held is freed on every path, including a failed fetch that left it NULL.
    free(held);
    if (same)
        return true;

    fprintf(stderr, "schdrec_seen_confirm: item %d [%s]: %s (%d)\n", seen->in, seen->title,
            r == 0 ? "changed" : "not given", r);
    // Only an unanswered fetch shifts one count in the batch from refused to unanswered, which
    // makes the batch hold back its later presses as the header states.
    if (r < 0 && veltrox_unanswered()) {
        /* Nothing was sent: the words of a request that was not. */
        srv_result_note_unsent(b, what, _("the schedule service did not answer"));
        b->refused--;
        b->unanswered++;
    } else if (r == 0) {
        srv_result_note_unsent(b, what, _("the item was changed on the schedule service"));
    } else if (r == -ENOENT) {
        srv_result_note_unsent(b, what, _("the item is no longer on the schedule service"));
    } else {
        char why[128];
        snprintf(why, sizeof(why), _("the schedule service did not give the item (%d)"), r);
        srv_result_note_unsent(b, what, why);
    }
    return false;
}

std::string schdrec_seen_what(const char *press, const reclist_item_t *seen)
{
    return std::string(press) + " \"" + seen->title + "\"";
}
