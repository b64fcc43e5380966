#include "ingest/schdrec_relist.h"

int schdrec_relist_due(schdrec_relist_t *l, const veltrox_sched_state_t *state, int f_plan,
                       int f_log)
{
    if (!state) {
        l->f_silent = 1;
        return 0;
    }
    /* Which recording the state shows: the current one, else the next. */
    const int rec = state->r != 0;
    const int64_t sig = rec ? state->rec.t_start : state->idle.t_next;
    const bool back = l->f_silent;
    const bool changed = l->f_sig && (rec != l->sig_rec || sig != l->sig);
    l->f_silent = 0;
    l->f_sig = 1;
    l->sig_rec = rec;
    l->sig = sig;
    l->polls++;

    int due = back || changed || f_log ? SCHDREC_RELIST_LOG : 0;
    /* A service back from a silence may be another one: listed at once. */
    if (back)
        return due | SCHDREC_RELIST_PLAN;
    if (l->wait > 0)
        return due | (l->polls >= l->wait ? SCHDREC_RELIST_PLAN : 0);
    if (changed || f_plan || l->polls >= SCHDREC_RELIST_POLLS)
        due |= SCHDREC_RELIST_PLAN;
    return due;
}

void schdrec_relist_done(schdrec_relist_t *l, int f_answered)
{
    l->polls = 0;
    if (f_answered) {
        l->wait = 0;
        return;
    }
    int next = l->wait ? l->wait * 2 : SCHDREC_RELIST_POLLS * 2;
    l->wait = next > SCHDREC_RELIST_WAIT_MAX ? SCHDREC_RELIST_WAIT_MAX : next;
}
