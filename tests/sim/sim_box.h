#ifndef VELTROX_SIM_BOX_H
#define VELTROX_SIM_BOX_H

/* The automation server in the simulator: numbered buses of event lines,
 * playlists stored by name and snapshots, answering the "VeltroxBox"
 * methods. It inflates what it receives and writes every reply, "state"
 * included, with its own value code.
 *
 * Choices where the client's contract leaves the server open:
 * - Events are kept as their text lines; the server reads only field 1
 *   (start time), 7 (media id) and 8 (title) of them. Each event gets a
 *   system id from a counter of the whole server.
 * - Every reply but "GetState" and "SnapshotGetEvent" carries "result";
 *   every reply on a known bus carries "state". An unknown bus gives -2 and
 *   no state. An index, system id, snapshot or playlist name that is not
 *   there gives -2; event data that does not inflate to one NUL-terminated
 *   text gives -22.
 * - `amend` rises with every change of a bus playlist; `er` describes the
 *   last event touched (inserted, updated, deleted, reset, taken, previewed,
 *   read): its flags, system id, start, the current event's system id, its
 *   index.
 * - "InsertEvent"(idx) inserts before idx, at the end for an index outside
 *   the bus; "InsertEvent2"(sys_id) before that event, at the end for -1.
 * - "Take" moves the current event to the next one (the first when none is
 *   current) and runs the bus; -2 on an empty bus. "Fallback" moves back
 *   one, -2 without an event before the current one. "TakeN" makes the
 *   given event current.
 * - "ResetEventsTC" empties the start time field and zeroes `start`.
 * - "SearchEvent"(key, from, flags) answers the index of the first event
 *   at or after `from` whose media id holds key, -2 if none; flags are not
 *   used.
 * - "TrimPadEvent"(val) adds val to the bus's `trimpad`; -2 without a
 *   current event.
 * - "SnapshotNew", "SnapshotCurr" (a copy of the bus) and "SnapshotLoad"
 *   (a copy of a playlist) answer the new snapshot's number.
 * - "GetEvent", "GetEvents2" and "SnapshotGetEvent" answer "event_c" while
 *   `compressed` is set, else "event". An index of "GetEvents2" outside the
 *   bus gives an entry with its state alone. */

#include "tests/sim/sim_value.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sim {

class server;

struct box_event {
    std::string line; /* the text form, without its NUL */
    int64_t sys_id = 0;
    int64_t flags = 0;
    int64_t start = 0;
    /* Members its "ErrorFlagList" entry leaves out (a test's hook). */
    std::set<std::string> entry_omits;
};

struct box_lib_entry {
    std::string origin;
    std::string object;
    int ref = 0;
};

struct box_bus {
    std::vector<box_event> events;
    int running = 0;
    int64_t amend = 0;
    int curr = -1; /* the current event, -1 for none */
    std::vector<int64_t> er = std::vector<int64_t>(5);
    std::string time = "00:00:00:00";
    std::string curr_remain = "00:00:00:00";
    std::string ply_remain = "00:00:00:00";
    int lib_queued_count = 0;
    int lib_absent_count = 0;
    int lib_present_count = 0;
    int ply_stat_flag_range = 0;
    int ply_stat_flag_subclip = 0;
    std::string last_playlist; /* sent only when not empty */
    /* "absent_remain", "type_C_remain", "type_L_remain": sent when set. */
    std::map<std::string, std::string> remains;
    /* State members left out of every reply (a test's hook). */
    std::set<std::string> state_omits;
    int64_t trimpad = 0;
    int64_t preview_event = -1;
    std::string preview_url;
    std::map<int, std::vector<box_event>> snapshots;
    int next_snapshot = 0;
    std::map<int, std::vector<box_lib_entry>> libs; /* by target */

    /* Points `er` at event idx of `list` (the bus's own by default). */
    void touch(int idx, const std::vector<box_event> *list = nullptr);
    /* The "state" struct. */
    value state() const;
};

struct box {
    std::map<int, box_bus> buses = {{0, box_bus{}}};
    std::map<std::string, std::vector<box_event>> playlists;
    bool compressed = true;
    int64_t next_sys_id = 1;

    /* A new event with the next system id. */
    box_event make_event(const std::string &line);
};

/* Field n (from 1) of an event line, empty when it has fewer. */
std::string box_field(const std::string &line, int n);

/* zlib data of text and its NUL, and back: false unless the data is one
 * whole stream ending in the text's only NUL. */
std::string box_deflate(const std::string &text);
bool box_inflate(const std::string &data, std::string *text);

/* Registers the "VeltroxBox" methods. */
void box_install(server &srv);

} // namespace sim

#endif
