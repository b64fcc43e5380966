/* Reading events back from the automation server. */

#include "events/veltroxbox.h"

#include <stdio.h>
#include <string.h>

#include "client/veltrox.h"
#include "client/xmlrpc_guard.h"
#include "events/veltroxbox_reply.h"

// *pe and the state are cleared before the call, so a failure leaves neither holding stale data. A
// failed call returns the code veltroxbox_call stored; otherwise the parse's result is returned.
int veltroxbox_get_event(char *url, int bus_idx, int event_idx, veltroxbox_event_t **pe,
                         veltroxbox_bus_state_t *s)
{
    if (!url || !pe || !s)
        return -22;
    *pe = NULL;
    memset(s, 0, sizeof(*s));

    int result = 0;
    xmlrpc_value_guard reply(veltroxbox_call(__func__, url, "VeltroxBox.GetEvent", &result,
                                             "(ii)", bus_idx, event_idx));
    if (!reply)
        return result;
    return veltroxbox_event_reply_parse(__func__, reply.get(), pe, s);
}

int veltroxbox_snapshot_get_event(char *url, int bus_idx, int snapshot_idx, int event_idx,
                                  veltroxbox_event_t **pe, veltroxbox_bus_state_t *s)
{
    static const char method[] = "VeltroxBox.SnapshotGetEvent";
    if (!url || !pe || !s)
        return -22;

    // This calls the client directly, so the reply's result member is not read. s is not cleared
    // first, and *pe is written only after a successful parse, so it keeps its old value on any
    // failure.
    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(
        xmlrpc_client_callX(&env, url, method, "(iii)", bus_idx, snapshot_idx, event_idx));
    if (env.failed()) {
        fprintf(stderr, "%s/parser_std_response: xmlrpc_client_callX(%s, %s) failed: %s (%d)\n",
                __func__, url, method, env.env.fault_string, env.env.fault_code);
        return -14;
    }
    veltroxbox_event_t *e = NULL;
    int r = veltroxbox_event_reply_parse(__func__, reply.get(), &e, s);
    if (r == 0)
        *pe = e;
    return r;
}

namespace {

// Shared state for take_entry over one list walk. pe and idxs are the caller's arrays of cnt
// slots, and stored counts the slots already filled.
struct events2_walk {
    veltroxbox_event_t **pe;
    int64_t *idxs;
    int cnt;
    int stored;
    int outcome; /* of the last entry read */
};

// Parses each entry into its own event and state. A good entry fills the next slot with the event
// and with the index its state reports. A bad entry is skipped, but its code is kept in outcome.
// Returning 0 keeps the walk going past bad entries.
int take_entry(const char *caller, xmlrpc_value *entry, void *cookie, int, int)
{
    auto *w = static_cast<events2_walk *>(cookie);
    if (w->stored >= w->cnt)
        return 0; /* more entries than asked for: the caller's array is full */

    veltroxbox_bus_state_t own = {};
    veltroxbox_event_t *e = NULL;
    w->outcome = veltroxbox_event_reply_parse(caller, entry, &e, &own);
    if (w->outcome == 0) {
        w->pe[w->stored] = e;
        w->idxs[w->stored] = own.er[VELTROXBOX_BUS_STATE_ER_IDX];
        w->stored++;
    }
    return 0;
}

} // namespace

int veltroxbox_get_events2(char *url, int bus_idx, int cnt, int64_t *idxs,
                           veltroxbox_event_t **pe, veltroxbox_bus_state_t *s)
{
    // A cnt of 0 allows NULL arrays; the server is then asked for an empty index list.
    if (!url || !s || cnt < 0 || (cnt > 0 && (!idxs || !pe)))
        return -22;
    memset(s, 0, sizeof(*s));

    xmlrpc_env_guard env;
    xmlrpc_value_guard list(veltroxbox_index_list(&env, cnt, idxs));
    if (env.failed()) {
        fprintf(stderr, "%s: cannot build the list: %s (%d)\n", __func__, env.env.fault_string,
                env.env.fault_code);
        return -12;
    }
    int result = 0;
    xmlrpc_value_guard reply(veltroxbox_call(__func__, url, "VeltroxBox.GetEvents2", &result,
                                             "(iA)", bus_idx, list.get()));
    if (!reply)
        return result;

    events2_walk w = {pe, idxs, cnt, 0, 0};
    int r = veltroxbox_reply_list(__func__, reply.get(), "events", take_entry, &w);
    // Stored events give their count. With none stored, a failed walk gives its own code, else the
    // last entry's outcome applies. For example, entries good, bad, good give 2; a single entry
    // failing with -22 gives -22; an empty list gives 0.
    int outcome = w.stored > 0 ? w.stored : r < 0 ? r : w.outcome;
    if (outcome >= 0) {
        // A state that does not decode writes its line; the result stands.
        (void)veltroxbox_reply_state(__func__, reply.get(), s);
    }
    return outcome;
}
