/*
 * Implements the "VeltroxBox" handlers of the simulated automation server on top of the box and
 * box_bus structs. Each method is registered through on_bus, which checks the parameter signature
 * and finds the bus named by the first parameter before the body runs. on_event_data adds
 * inflating the sent event line, and on_list resolves a whole array of indexes or system ids
 * before acting on any of them. All buses share the box's stored playlists, its system-id counter
 * and its compressed flag. Edits to a bus raise amend, touch points er at the event handled, and
 * answer replies with result and the bus state as it stands after the change.
 */
#include "tests/sim/sim_box.h"
#include "tests/sim/sim_server.h"

#include <zlib.h>

#include <algorithm>

namespace sim {

// Fields are counted from 1: the loop skips n-1 tabs. For "a\tb\tc" and n=2, the first tab is at
// 1, so at becomes 2 and the result runs up to the tab at 3, giving "b". An n of 0 or 1 gives the
// first field, and asking for field 4 of that line gives "".
std::string box_field(const std::string &line, int n)
{
    size_t at = 0;
    for (int k = 1; k < n; k++) {
        at = line.find('\t', at);
        if (at == std::string::npos)
            return "";
        at++;
    }
    // For the last field find returns npos, and npos - at is a length past the end, which substr
    // cuts at the string's end, so the last field needs no trailing tab.
    return line.substr(at, line.find('\t', at) - at);
}

std::string box_deflate(const std::string &text)
{
    // The size + 1 takes in the NUL that c_str supplies, so the stream carries the text and its
    // terminator, which box_inflate requires; compressBound gives the largest output that length
    // can need.
    uLongf len = compressBound((uLong)text.size() + 1);
    std::string out(len, '\0');
    if (compress2((Bytef *)&out[0], &len, (const Bytef *)text.c_str(), (uLong)text.size() + 1,
                  Z_BEST_COMPRESSION) != Z_OK)
        return "";
    // compress2 writes the real compressed size back into len. On failure the "" returned is
    // rejected by box_inflate, since it refuses empty data.
    out.resize(len);
    return out;
}

bool box_inflate(const std::string &data, std::string *text)
{
    // Output stops growing once it reaches 1 << 20 bytes. rc is then still Z_OK, so the
    // Z_STREAM_END check below rejects oversized text.
    static const size_t limit = 1 << 20;
    z_stream z = {};
    if (data.empty() || inflateInit(&z) != Z_OK)
        return false;
    std::string out;
    char chunk[4096];
    z.next_in = (Bytef *)data.data();
    z.avail_in = (uInt)data.size();
    int rc = Z_OK;
    while (rc == Z_OK && out.size() < limit) {
        z.next_out = (Bytef *)chunk;
        z.avail_out = sizeof(chunk);
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof(chunk) - z.avail_out);
        // All input is used, yet inflate left room in the chunk without reaching the stream end:
        // the data is cut short. Breaking with rc still Z_OK makes the check below fail instead of
        // looping forever.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)
            break; /* the data ended before the stream */
    }
    inflateEnd(&z);
    // The text is accepted only when the stream ended, no bytes follow it, and its single NUL is
    // the last byte. "abc\0" gives "abc"; "a\0b\0" fails because its first NUL is at 1, not 3.
    if (rc != Z_STREAM_END || z.avail_in != 0 || out.empty() || out.back() != '\0' ||
        out.find('\0') != out.size() - 1)
        return false;
    // The NUL is dropped, and *text is written only on success.
    out.pop_back();
    *text = out;
    return true;
}

// The box-wide counter starts at 1 and is post-incremented, so system ids never repeat within one
// box; flags and start stay 0.
box_event box::make_event(const std::string &line)
{
    box_event e;
    e.line = line;
    e.sys_id = next_sys_id++;
    return e;
}

// Snapshots pass their own vector as list. er[3] still reads the bus's own current event, so it
// can describe a different list than the other slots.
void box_bus::touch(int idx, const std::vector<box_event> *list)
{
    const std::vector<box_event> &in = list ? *list : events;
    // er is a public vector that may have been resized, so it is grown to five slots before the
    // fixed writes.
    if (er.size() < 5)
        er.resize(5);
    // idx is not checked here; callers pass an index they have already checked against in.
    const box_event &e = in[(size_t)idx];
    er[0] = e.flags;
    er[1] = e.sys_id;
    er[2] = e.start;
    // 0 when no event is current (curr is -1).
    er[3] = curr >= 0 && curr < (int)events.size() ? events[(size_t)curr].sys_id : 0;
    er[4] = idx;
}

// The state struct is rebuilt on each call, so it always reflects the bus at the moment of the
// reply.
value box_bus::state() const
{
    std::vector<value> ers;
    for (int64_t v : er)
        ers.push_back(i8(v));
    value s = st({
        {"f_running", i4(running)},
        {"amend", i8(amend)},
        {"count", i8((int64_t)events.size())},
        {"time", str(time)},
        {"er", arr(std::move(ers))},
        {"curr_remain", str(curr_remain)},
        {"ply_remain", str(ply_remain)},
        {"lib_queued_count", i4(lib_queued_count)},
        {"lib_absent_count", i4(lib_absent_count)},
        {"lib_present_count", i4(lib_present_count)},
        {"ply_stat_flag_range", i4(ply_stat_flag_range)},
        {"ply_stat_flag_subclip", i4(ply_stat_flag_subclip)},
    });
    if (!last_playlist.empty())
        s.members["last_playlist"] = str(last_playlist);
    // remains are written after the fixed members, so a key equal to one of them replaces it with
    // a string.
    for (const auto &r : remains)
        s.members[r.first] = str(r.second);
    // Omits are applied last, so a name is dropped whether it came from the fixed members,
    // last_playlist or remains.
    for (const std::string &name : state_omits)
        s.members.erase(name);
    return s;
}

namespace {

using params = std::vector<value>;

// result and state are set after the caller's members, so they override any entry of the same name
// in more.
reply answer(const box_bus &b, int result, std::map<std::string, value> more = {})
{
    more["result"] = i4(result);
    more["state"] = b.state();
    return reply::ok(st(std::move(more)));
}

/* The event's text as "event" or "event_c". */
void put_event(const box &x, const box_event &e, std::map<std::string, value> &members)
{
    // The compressed flag is read at reply time, so flipping it changes the form of later replies
    // without touching stored events.
    if (x.compressed)
        members["event_c"] = b64(box_deflate(e.line));
    else
        members["event"] = str(e.line);
}

// Compares as int64_t, so large parameters are rejected before any cast to int could wrap them
// into range.
bool in_range(int64_t idx, const std::vector<box_event> &list)
{
    return idx >= 0 && idx < (int64_t)list.size();
}

// Linear scan returning the first matching index, or -1 when no event has that id.
int find_sys_id(const box_bus &b, int64_t sys_id)
{
    for (size_t k = 0; k < b.events.size(); k++)
        if (b.events[k].sys_id == sys_id)
            return (int)k;
    return -1;
}

/* [[n], [n], ...] as the list of n; false when it has another shape. */
bool index_list(const value &v, std::vector<int64_t> *out)
{
    // An empty array gives an empty list and true. On failure, out may already hold the items
    // before the bad one; callers discard it.
    for (const value &item : v.items) {
        if (item.kind != kind::array || item.items.size() != 1 || item.items[0].kind != kind::i8)
            return false;
        out->push_back(item.items[0].i);
    }
    return true;
}

/* A handler on a known bus: checks the parameters' types and finds the bus
 * named by the first one. */
template <class F>
void on_bus(server &srv, const std::string &name, const char *sig, F body)
{
    // The full method name is built once and captured for the bad-params reply.
    std::string method = "VeltroxBox." + name;
    srv.handle(method, [method, sig, body](world &w, const params &p) {
        if (!params_match(p, sig))
            return reply::bad_params(method);
        // The signature check comes first, so p[0] is known to hold an integer before it is used
        // as the bus number.
        auto b = w.box.buses.find((int)p[0].i);
        if (b == w.box.buses.end())
            return reply::status(-2);
        return body(w.box, b->second, p);
    });
}

/* Sending an event: data that inflates, then where it goes. */
template <class F>
void on_event_data(server &srv, const std::string &name, F place)
{
    // p[1] carries the deflated line and p[2] the index or system id passed on to place.
    on_bus(srv, name, "i6I", [place](box &x, box_bus &b, const params &p) {
        std::string line;
        // Data that fails to inflate gets a bare -22 status with no state, and the bus is left
        // unchanged.
        if (!box_inflate(p[1].s, &line))
            return reply::status(-22);
        int at = place(x, b, line, p[2].i);
        // A negative place result goes out as result with state, and amend is not raised.
        if (at < 0)
            return answer(b, at);
        b.amend++;
        b.touch(at);
        return answer(b, 0);
    });
}

// Inserts before at; an at equal to the list size appends.
int insert_at(box &x, box_bus &b, const std::string &line, int at)
{
    b.events.insert(b.events.begin() + at, x.make_event(line));
    // Keeps curr on the same event: with curr=2, an insert at 2 moves it to 3. A curr of -1 stays
    // -1.
    if (b.curr >= at)
        b.curr++;
    return at;
}

/* Acting on a list of indexes or system ids, each turned into an index. */
template <class Index, class Act>
void on_list(server &srv, const std::string &name, Index index_of, Act act)
{
    // Every entry is resolved before anything changes, so one bad index or id fails the whole call
    // with -2 and leaves the bus untouched.
    on_bus(srv, name, "iA", [name, index_of, act](box &, box_bus &b, const params &p) {
        std::vector<int64_t> ns;
        if (!index_list(p[1], &ns))
            return reply::bad_params("VeltroxBox." + name);
        std::vector<int> idxs;
        for (int64_t n : ns) {
            int idx = index_of(b, n);
            if (idx < 0)
                return answer(b, -2);
            idxs.push_back(idx);
        }
        if (idxs.empty())
            return answer(b, 0);
        // Touching before act lets er describe deleted events while they still exist; with several
        // indexes, er ends on the last one in request order.
        for (int idx : idxs)
            b.touch(idx);
        act(b, idxs);
        b.amend++;
        return answer(b, 0);
    });
}

int by_index(const box_bus &b, int64_t n) { return in_range(n, b.events) ? (int)n : -1; }

// idxs is taken by value, so sorting it does not affect the caller.
void remove_events(box_bus &b, std::vector<int> idxs)
{
    // Descending order means erasing one index never shifts those still to come; after sorting,
    // unique drops repeats so an index listed twice is erased once.
    std::sort(idxs.rbegin(), idxs.rend());
    idxs.erase(std::unique(idxs.begin(), idxs.end()), idxs.end());
    for (int idx : idxs) {
        b.events.erase(b.events.begin() + idx);
        // A deletion before the current event moves curr down. If the current event itself goes
        // and it was last, curr falls to the new last one, or -1 on an emptied bus: 3 events,
        // curr=2, delete 2 gives curr=1. A deleted middle event leaves curr on its successor.
        if (b.curr > idx || b.curr >= (int)b.events.size())
            b.curr--;
    }
}

value flagged_entry(const box_event &e)
{
    value entry = st({
        {"media_id", str(box_field(e.line, 7))},
        {"start_time", str(box_field(e.line, 1))},
        {"start", i8(e.start)},
        {"comment", str(box_field(e.line, 8))},
        {"sys_id", i8(e.sys_id)},
        {"flags", i8(e.flags)},
    });
    // Omits are applied after the entry is built, so any member, sys_id included, can be dropped.
    for (const std::string &name : e.entry_omits)
        entry.members.erase(name);
    return entry;
}

void install_events(server &srv)
{
    on_event_data(srv, "InsertEvent", [](box &x, box_bus &b, const std::string &line, int64_t idx) {
        // Any index outside the list, negatives included, appends.
        return insert_at(x, b, line, in_range(idx, b.events) ? (int)idx : (int)b.events.size());
    });
    on_event_data(srv, "InsertEvent2",
                  [](box &x, box_bus &b, const std::string &line, int64_t sys_id) {
                      // -1 appends; any other system id not on the bus gives -2.
                      int at = sys_id == -1 ? (int)b.events.size() : find_sys_id(b, sys_id);
                      return at < 0 ? -2 : insert_at(x, b, line, at);
                  });
    // Only the text is replaced; sys_id, flags and start are kept.
    on_event_data(srv, "UpdateEvent", [](box &, box_bus &b, const std::string &line, int64_t idx) {
        if (!in_range(idx, b.events))
            return -2;
        b.events[(size_t)idx].line = line;
        return (int)idx;
    });
    on_event_data(srv, "UpdateEvent2",
                  [](box &, box_bus &b, const std::string &line, int64_t sys_id) {
                      int at = find_sys_id(b, sys_id);
                      if (at >= 0)
                          b.events[(size_t)at].line = line;
                      return at < 0 ? -2 : at;
                  });

    on_list(srv, "DeleteEvents", by_index, remove_events);
    on_list(
        srv, "DeleteEvents2", [](const box_bus &b, int64_t n) { return find_sys_id(b, n); },
        remove_events);
    on_list(srv, "ResetEventsTC", by_index, [](box_bus &b, const std::vector<int> &idxs) {
        for (int idx : idxs) {
            box_event &e = b.events[(size_t)idx];
            size_t tab = e.line.find('\t');
            // Erases up to the first tab but keeps the tab, so the other fields keep their
            // numbers: "10:00\tA" becomes "\tA". A line without a tab is emptied.
            e.line.erase(0, tab == std::string::npos ? e.line.size() : tab);
            e.start = 0;
        }
    });

    // This reply carries no result member.
    on_bus(srv, "GetState", "i", [](box &, box_bus &b, const params &) {
        return reply::ok(st({{"state", b.state()}}));
    });
    on_bus(srv, "GetEvent", "ii", [](box &x, box_bus &b, const params &p) {
        if (!in_range(p[1].i, b.events))
            return answer(b, -2);
        b.touch((int)p[1].i);
        std::map<std::string, value> more;
        put_event(x, b.events[(size_t)p[1].i], more);
        return answer(b, 0, std::move(more));
    });
    // Each entry's state is taken right after touching that index, so er differs per entry. An
    // index outside the bus leaves er as it was and gives state alone.
    on_bus(srv, "GetEvents2", "iA", [](box &x, box_bus &b, const params &p) {
        std::vector<int64_t> ns;
        if (!index_list(p[1], &ns))
            return reply::bad_params("VeltroxBox.GetEvents2");
        std::vector<value> entries;
        for (int64_t n : ns) {
            std::map<std::string, value> entry;
            if (in_range(n, b.events)) {
                b.touch((int)n);
                put_event(x, b.events[(size_t)n], entry);
            }
            entry["state"] = b.state();
            entries.push_back(st(std::move(entry)));
        }
        return answer(b, 0, {{"events", arr(std::move(entries))}});
    });
}

void install_transport(server &srv)
{
    on_bus(srv, "Run", "ii", [](box &, box_bus &b, const params &p) {
        b.running = p[1].i != 0;
        return answer(b, 0);
    });
    on_bus(srv, "Take", "i", [](box &, box_bus &b, const params &) {
        if (b.events.empty())
            return answer(b, -2);
        // From no current event this gives 0; at the last event curr stays put: with 3 events and
        // curr=2, min(3, 2) keeps 2.
        b.curr = std::min(b.curr + 1, (int)b.events.size() - 1);
        b.running = 1;
        b.touch(b.curr);
        return answer(b, 0);
    });
    on_bus(srv, "TakeN", "ii", [](box &, box_bus &b, const params &p) {
        if (!in_range(p[1].i, b.events))
            return answer(b, -2);
        b.curr = (int)p[1].i;
        b.running = 1;
        b.touch(b.curr);
        return answer(b, 0);
    });
    on_bus(srv, "Fallback", "i", [](box &, box_bus &b, const params &) {
        // Also covers curr of -1, when no event is current.
        if (b.curr <= 0)
            return answer(b, -2);
        b.curr--;
        b.touch(b.curr);
        return answer(b, 0);
    });
    on_bus(srv, "Preview", "iIs", [](box &, box_bus &b, const params &p) {
        if (!in_range(p[1].i, b.events))
            return answer(b, -2);
        b.preview_event = p[1].i;
        b.preview_url = p[2].s;
        b.touch((int)p[1].i);
        return answer(b, 0);
    });
    on_bus(srv, "SearchEvent", "isii", [](box &, box_bus &b, const params &p) {
        // A negative start is treated as 0, and the flags in p[3] are ignored. The answer's result
        // is the found index.
        for (int64_t k = std::max<int64_t>(p[2].i, 0); k < (int64_t)b.events.size(); k++)
            if (box_field(b.events[(size_t)k].line, 7).find(p[1].s) != std::string::npos)
                return answer(b, (int)k);
        return answer(b, -2);
    });
    on_bus(srv, "TrimPadEvent", "ii", [](box &, box_bus &b, const params &p) {
        if (!in_range(b.curr, b.events))
            return answer(b, -2);
        // Only the accumulated trimpad changes; events and er are untouched.
        b.trimpad += p[1].i;
        b.amend++;
        return answer(b, 0);
    });
    on_bus(srv, "ErrorFlagList", "ii", [](box &, box_bus &b, const params &p) {
        std::vector<value> list;
        for (const box_event &e : b.events)
            if (e.flags & p[1].i)
                list.push_back(flagged_entry(e));
        return answer(b, 0, {{"list", arr(std::move(list))}});
    });
    on_bus(srv, "LibList", "ii", [](box &, box_bus &b, const params &p) {
        std::vector<value> list;
        // operator[] creates an empty entry for an unknown target, so it gets an empty list rather
        // than -2.
        for (const box_lib_entry &l : b.libs[(int)p[1].i])
            list.push_back(st({{"origin", str(l.origin)}, {"object", str(l.object)}, {"ref", i4(l.ref)}}));
        return answer(b, 0, {{"list", arr(std::move(list))}});
    });
}

/* Copies of stored events get system ids of their own. */
std::vector<box_event> copied(box &x, const std::vector<box_event> &from)
{
    std::vector<box_event> out;
    for (const box_event &e : from) {
        box_event c = e;
        c.sys_id = x.next_sys_id++;
        out.push_back(c);
    }
    return out;
}

void install_playlists(server &srv)
{
    on_bus(srv, "AppendPlaylist", "is", [](box &x, box_bus &b, const params &p) {
        auto pl = x.playlists.find(p[1].s);
        if (pl == x.playlists.end())
            return answer(b, -2);
        // Appends after the current events; curr and er are left as they were.
        for (box_event &e : copied(x, pl->second))
            b.events.push_back(e);
        b.amend++;
        return answer(b, 0);
    });
    on_bus(srv, "LoadPlaylist", "is", [](box &x, box_bus &b, const params &p) {
        auto pl = x.playlists.find(p[1].s);
        if (pl == x.playlists.end())
            return answer(b, -2);
        // The bus is replaced wholesale, so no event is current afterwards.
        b.events = copied(x, pl->second);
        b.curr = -1;
        b.last_playlist = p[1].s;
        b.amend++;
        return answer(b, 0);
    });
    on_bus(srv, "SavePlaylist", "is", [](box &x, box_bus &b, const params &p) {
        // Stores the events unchanged, system ids included, replacing any playlist of the same
        // name; amend stays as is because the bus itself does not change.
        x.playlists[p[1].s] = b.events;
        b.last_playlist = p[1].s;
        return answer(b, 0);
    });
    on_bus(srv, "ClosePlaylist", "i", [](box &, box_bus &b, const params &) {
        b.events.clear();
        b.curr = -1;
        b.last_playlist.clear();
        b.amend++;
        return answer(b, 0);
    });
    on_bus(srv, "ListPlaylists", "i", [](box &x, box_bus &b, const params &) {
        std::vector<value> list;
        // Each name goes in its own one-element array, in the map's sorted order.
        for (const auto &pl : x.playlists)
            list.push_back(arr({str(pl.first)}));
        return answer(b, 0, {{"list", arr(std::move(list))}});
    });
}

void install_snapshots(server &srv)
{
    // Numbers start at 0 and only rise, so a destroyed snapshot's number is never reused. The
    // returned number becomes result, and it cannot be negative.
    auto add = [](box_bus &b, std::vector<box_event> events) {
        b.snapshots[b.next_snapshot] = std::move(events);
        return b.next_snapshot++;
    };
    on_bus(srv, "SnapshotNew", "i", [add](box &, box_bus &b, const params &) {
        return answer(b, add(b, {}));
    });
    on_bus(srv, "SnapshotCurr", "i", [add](box &x, box_bus &b, const params &) {
        return answer(b, add(b, copied(x, b.events)));
    });
    on_bus(srv, "SnapshotLoad", "is", [add](box &x, box_bus &b, const params &p) {
        auto pl = x.playlists.find(p[1].s);
        if (pl == x.playlists.end())
            return answer(b, -2);
        return answer(b, add(b, copied(x, pl->second)));
    });
    on_bus(srv, "SnapshotSave", "iis", [](box &x, box_bus &b, const params &p) {
        auto snap = b.snapshots.find((int)p[1].i);
        if (snap == b.snapshots.end())
            return answer(b, -2);
        x.playlists[p[2].s] = snap->second;
        return answer(b, 0);
    });
    on_bus(srv, "SnapshotDestroy", "ii", [](box &, box_bus &b, const params &p) {
        // erase returns how many snapshots it removed, so an unknown number gives -2.
        return answer(b, b.snapshots.erase((int)p[1].i) ? 0 : -2);
    });
    on_bus(srv, "SnapshotAddEvent", "iis", [](box &x, box_bus &b, const params &p) {
        auto snap = b.snapshots.find((int)p[1].i);
        if (snap == b.snapshots.end())
            return answer(b, -2);
        // The new event takes the next id from the box-wide counter.
        snap->second.push_back(x.make_event(p[2].s));
        return answer(b, 0);
    });
    // No result member here; an unknown snapshot or an index outside it gives state alone.
    on_bus(srv, "SnapshotGetEvent", "iii", [](box &x, box_bus &b, const params &p) {
        std::map<std::string, value> members;
        auto snap = b.snapshots.find((int)p[1].i);
        if (snap != b.snapshots.end() && in_range(p[2].i, snap->second)) {
            // er[4] then holds the index within the snapshot, while er[3] still names the bus's
            // current event.
            b.touch((int)p[2].i, &snap->second);
            put_event(x, snap->second[(size_t)p[2].i], members);
        }
        members["state"] = b.state();
        return reply::ok(st(std::move(members)));
    });
}

} // namespace

void box_install(server &srv)
{
    // Each group registers through on_bus, so each method name gets the "VeltroxBox." prefix and
    // the bus lookup.
    install_events(srv);
    install_transport(srv);
    install_playlists(srv);
    install_snapshots(srv);
}

} // namespace sim
