/*
 * Client calls for the VeltroxBox XML-RPC methods, one wrapper per method. Each wrapper checks its
 * pointers, then passes the method name, an xmlrpc-c format string and the arguments to
 * parser_std_response, which makes the call and fills the bus state *s. Its result is returned
 * unchanged. Shared helpers cover the common argument shapes: an event sent as compressed text
 * with an index or system id, a list of 64-bit indices, and the bus index alone or with one int or
 * one string. A missing argument returns -22 before any call is made.
 */
#include "events/veltroxbox.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <new>

#include "client/veltrox.h"
#include "client/xmlrpc_guard.h"
#include "events/veltroxbox_reply.h"
#include "events/veltroxbox_text.h"

/* The methods that answer with "result" and "state" alone. */

int veltroxbox_get_state(char *url, int idx, veltroxbox_bus_state_t *s)
{
    if (!url || !s)
        return -22;
    // s is zeroed only after the argument check, so a call that fails later leaves s all zero.
    memset(s, 0, sizeof(*s));

    xmlrpc_env_guard env;
    // GetState calls the client itself and parses the reply with veltroxbox_reply_state rather
    // than through parser_std_response.
    xmlrpc_value_guard reply(
        xmlrpc_client_callX(&env, url, "VeltroxBox.GetState", "(i)", idx));
    // A failed call is logged with the fault string and code and returns -14. A reply that does
    // not parse also returns -14.
    if (env.failed()) {
        fprintf(stderr, "%s/parser_std_response: xmlrpc_client_callX(%s, %s) failed: %s (%d)\n",
                __func__, url, "VeltroxBox.GetState", env.env.fault_string, env.env.fault_code);
        return -14;
    }
    return veltroxbox_reply_state(__func__, reply.get(), s) < 0 ? -14 : 0;
}

/* The event's text form compressed and sent with the index or system id. */
static int send_event(const char *caller, const char *method, char *url, int bus_idx,
                      int64_t where, veltroxbox_event_t *e, veltroxbox_bus_state_t *s)
{
    if (!url || !e || !s)
        return -22;
    memset(s, 0, sizeof(*s));

    // The text buffer is VELTROXBOX_TEXT_SIZE bytes on the heap and is released on every return. A
    // failed allocation returns -12.
    std::unique_ptr<char[]> text(new (std::nothrow) char[VELTROXBOX_TEXT_SIZE]);
    if (!text)
        return -12;
    // A negative result means the text did not fit. The logged limit is one less than the buffer
    // size, leaving room for the terminator.
    if (veltroxbox_text_format(e, text.get()) < 0) {
        fprintf(stderr, "%s: the event's text does not fit %d characters\n", caller,
                VELTROXBOX_TEXT_SIZE - 1);
        return -22;
    }

    unsigned char *data = NULL;
    // len is the compressed byte count. A negative value is returned to the caller unchanged.
    int len = veltroxbox_text_deflate(text.get(), &data);
    if (len < 0) {
        fprintf(stderr, "%s: the event's text does not compress\n", caller);
        return len;
    }
    int r = parser_std_response(caller, url, method, s, "(i6I)", bus_idx, data, (size_t)len,
                                (xmlrpc_int64)where);
    // The compressed data is freed with free after the call, whatever its result.
    free(data);
    return r;
}

int veltroxbox_insert_event(char *url, int bus_idx, int64_t idx, veltroxbox_event_t *e,
                            veltroxbox_bus_state_t *s)
{
    return send_event(__func__, "VeltroxBox.InsertEvent", url, bus_idx, idx, e, s);
}

int veltroxbox_insert_event2(char *url, int bus_idx, int64_t sys_id, veltroxbox_event_t *e,
                             veltroxbox_bus_state_t *s)
{
    return send_event(__func__, "VeltroxBox.InsertEvent2", url, bus_idx, sys_id, e, s);
}

int veltroxbox_update_event(char *url, int bus_idx, int64_t idx, veltroxbox_event_t *e,
                            veltroxbox_bus_state_t *s)
{
    return send_event(__func__, "VeltroxBox.UpdateEvent", url, bus_idx, idx, e, s);
}

int veltroxbox_update_event2(char *url, int bus_idx, int64_t sys_id, veltroxbox_event_t *e,
                             veltroxbox_bus_state_t *s)
{
    return send_event(__func__, "VeltroxBox.UpdateEvent2", url, bus_idx, sys_id, e, s);
}

static int send_list(const char *caller, const char *method, char *url, int bus_idx, int cnt,
                     const int64_t *ns, veltroxbox_bus_state_t *s)
{
    // An empty list is allowed with ns NULL. A negative count, or a positive count with no array,
    // returns -22.
    if (!url || !s || cnt < 0 || (cnt > 0 && !ns))
        return -22;

    xmlrpc_env_guard env;
    // The indices become an XML-RPC array value, passed with A. If building it fails, the call is
    // not made and -12 is returned.
    xmlrpc_value_guard list(veltroxbox_index_list(&env, cnt, ns));
    if (env.failed()) {
        fprintf(stderr, "%s: cannot build the list: %s (%d)\n", caller, env.env.fault_string,
                env.env.fault_code);
        return -12;
    }
    return parser_std_response(caller, url, method, s, "(iA)", bus_idx, list.get());
}

int veltroxbox_delete_event(char *url, int bus_idx, int cnt, const int64_t *idxs,
                            veltroxbox_bus_state_t *s)
{
    return send_list(__func__, "VeltroxBox.DeleteEvents", url, bus_idx, cnt, idxs, s);
}

int veltroxbox_delete_event2(char *url, int bus_idx, int cnt, const int64_t *idxs,
                             veltroxbox_bus_state_t *s)
{
    return send_list(__func__, "VeltroxBox.DeleteEvents2", url, bus_idx, cnt, idxs, s);
}

int veltroxbox_reset_tc_event(char *url, int bus_idx, int cnt, const int64_t *list,
                              veltroxbox_bus_state_t *s)
{
    return send_list(__func__, "VeltroxBox.ResetEventsTC", url, bus_idx, cnt, list, s);
}

/* Methods of the bus index alone, then of one more int or one name. */
static int bus_only(const char *caller, const char *method, char *url, int bus_idx,
                    veltroxbox_bus_state_t *s)
{
    if (!url || !s)
        return -22;
    return parser_std_response(caller, url, method, s, "(i)", bus_idx);
}

static int bus_int(const char *caller, const char *method, char *url, int bus_idx, int v,
                   veltroxbox_bus_state_t *s)
{
    if (!url || !s)
        return -22;
    // v is sent as the method's second int, for example the run flag, the event index for TakeN or
    // the trim/pad value.
    return parser_std_response(caller, url, method, s, "(ii)", bus_idx, v);
}

static int bus_name(const char *caller, const char *method, char *url, int bus_idx,
                    const char *name, veltroxbox_bus_state_t *s)
{
    if (!url || !s || !name)
        return -22;
    return parser_std_response(caller, url, method, s, "(is)", bus_idx, name);
}

int veltroxbox_run(char *url, int bus_idx, int f_run, veltroxbox_bus_state_t *s)
{
    return bus_int(__func__, "VeltroxBox.Run", url, bus_idx, f_run, s);
}

int veltroxbox_append_playlist(char *url, int bus_idx, char *name, veltroxbox_bus_state_t *s)
{
    return bus_name(__func__, "VeltroxBox.AppendPlaylist", url, bus_idx, name, s);
}

int veltroxbox_load_playlist(char *url, int bus_idx, char *name, veltroxbox_bus_state_t *s)
{
    return bus_name(__func__, "VeltroxBox.LoadPlaylist", url, bus_idx, name, s);
}

int veltroxbox_save_playlist(char *url, int bus_idx, char *name, veltroxbox_bus_state_t *s)
{
    return bus_name(__func__, "VeltroxBox.SavePlaylist", url, bus_idx, name, s);
}

int veltroxbox_close_playlist(char *url, int bus_idx, veltroxbox_bus_state_t *s)
{
    return bus_only(__func__, "VeltroxBox.ClosePlaylist", url, bus_idx, s);
}

int veltroxbox_take(char *url, int bus_idx, veltroxbox_bus_state_t *s)
{
    return bus_only(__func__, "VeltroxBox.Take", url, bus_idx, s);
}

int veltroxbox_take_n(char *url, int bus_idx, int event_idx, veltroxbox_bus_state_t *s)
{
    // event_idx is a plain int here, while the event methods above take 64-bit indices.
    return bus_int(__func__, "VeltroxBox.TakeN", url, bus_idx, event_idx, s);
}

int veltroxbox_fallback(char *url, int bus_idx, veltroxbox_bus_state_t *s)
{
    return bus_only(__func__, "VeltroxBox.Fallback", url, bus_idx, s);
}

int veltroxbox_preview(char *url, int bus_idx, int64_t ev, char *io_url,
                       veltroxbox_bus_state_t *s)
{
    if (!url || !s || !io_url)
        return -22;
    // The event is sent as a 64-bit I, followed by io_url as a string.
    return parser_std_response(__func__, url, "VeltroxBox.Preview", s, "(iIs)", bus_idx,
                               (xmlrpc_int64)ev, io_url);
}

int veltroxbox_search_event(char *url, int bus_idx, char *key, int start_idx, int flags,
                            veltroxbox_bus_state_t *s)
{
    if (!url || !s || !key)
        return -22;
    // key, start_idx and flags follow the bus index in that order.
    return parser_std_response(__func__, url, "VeltroxBox.SearchEvent", s, "(isii)", bus_idx,
                               key, start_idx, flags);
}

int veltroxbox_trimpad_event(char *url, int bus_idx, int val, veltroxbox_bus_state_t *s)
{
    return bus_int(__func__, "VeltroxBox.TrimPadEvent", url, bus_idx, val, s);
}

int veltroxbox_snapshot_add_event(char *url, int bus_idx, int snapshot_idx, veltroxbox_event_t *e,
                                  veltroxbox_bus_state_t *s)
{
    // SnapshotAddEvent gets the same formatted text as send_event, but uncompressed, sent as a
    // string after the snapshot index.
    if (!url || !e || !s)
        return -22;
    memset(s, 0, sizeof(*s));

    std::unique_ptr<char[]> text(new (std::nothrow) char[VELTROXBOX_TEXT_SIZE]);
    if (!text)
        return -12;
    if (veltroxbox_text_format(e, text.get()) < 0) {
        fprintf(stderr, "%s: the event's text does not fit %d characters\n", __func__,
                VELTROXBOX_TEXT_SIZE - 1);
        return -22;
    }
    return parser_std_response(__func__, url, "VeltroxBox.SnapshotAddEvent", s, "(iis)", bus_idx,
                               snapshot_idx, text.get());
}

int veltroxbox_snapshot_curr(char *url, int bus_idx, veltroxbox_bus_state_t *s)
{
    return bus_only(__func__, "VeltroxBox.SnapshotCurr", url, bus_idx, s);
}

int veltroxbox_snapshot_destroy(char *url, int bus_idx, int snapshot_idx,
                                veltroxbox_bus_state_t *s)
{
    return bus_int(__func__, "VeltroxBox.SnapshotDestroy", url, bus_idx, snapshot_idx, s);
}

int veltroxbox_snapshot_load(char *url, int bus_idx, char *name, veltroxbox_bus_state_t *s)
{
    return bus_name(__func__, "VeltroxBox.SnapshotLoad", url, bus_idx, name, s);
}

int veltroxbox_snapshot_new(char *url, int bus_idx, veltroxbox_bus_state_t *s)
{
    return bus_only(__func__, "VeltroxBox.SnapshotNew", url, bus_idx, s);
}

int veltroxbox_snapshot_save(char *url, int bus_idx, int snapshot_idx, char *name,
                             veltroxbox_bus_state_t *s)
{
    // name is required, as in bus_name, because it is sent as the string argument.
    if (!url || !s || !name)
        return -22;
    return parser_std_response(__func__, url, "VeltroxBox.SnapshotSave", s, "(iis)", bus_idx,
                               snapshot_idx, name);
}
