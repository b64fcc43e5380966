#ifndef VELTROX_SIM_SCHEDULE_H
#define VELTROX_SIM_SCHEDULE_H

/* The schedule service in the simulator: a plan of recurring recordings that
 * it starts and ends by itself on the world clock, a log of the recordings
 * made and its state, answering the "VeltroxSched" methods.
 *
 * Choices where the client's contract leaves the service open:
 * - An item starts `start_time` seconds into each day (UTC) that its weekday,
 *   day and month masks allow (a mask of 0 allows every one); the minute,
 *   hour and year fields are kept but not used. `calc` is its next start at
 *   or after the clock, -1 when none falls in the next four years; it is
 *   computed on add and again when the item's recording ends.
 * - The earliest enabled item whose `calc` has come starts recording from
 *   `calc` for `duration` seconds; when it ends, a log entry with status 1 is
 *   added (2 when it was stopped; `end_status` instead of 1 when set, as a
 *   recorder that failed gives a negative one).
 * - "SchedExpandCurr"(f) moves the end of the recording by f seconds (it
 *   ends at once when the end is then past); 0 stops it; -16 when idle.
 * - Items are listed in id order, logs oldest first; "transfer" and "prefix"
 *   are left out of an item when empty. An unknown id gives -2; a duration
 *   of 0 or less -22.
 * - With `down` set every method answers a fault, as a service that is not
 *   there. With `add_status` set "SchedAddItem" answers it and plans
 *   nothing, as a service that refuses the plan change; with `del_status`
 *   set "SchedDeleteItem" answers it and deletes nothing.
 * - With `add_late_ms` set "SchedAddItem" is carried out at once but
 *   answered that long after, and the service answers no other call before
 *   then, as a service busy with the change. */

#include "tests/sim/sim_value.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class server;

struct sched_item {
    int id = 0;
    int enabled = 1;
    int duration = 0; /* seconds */
    int tc = -1;
    int start_time = 0; /* seconds of the day */
    int64_t min = 0, hour = 0, day = 0, weekday = 0, month = 0, year = 0;
    std::string title, path, mode, enc, transfer, prefix;
    int64_t calc = -1;

    /* The first start at or after `from`, -1 when none. */
    int64_t next_start(int64_t from) const;
    value reply_value() const;
};

struct sched_log {
    int64_t start = 0;
    int64_t calc = 0;
    int status = 1;
    int start_time = 0;
    int duration = 0;
    int tc = -1;
    std::string origin, mode, enc, transfer, prefix;

    value reply_value() const;
};

struct schedule {
    std::vector<sched_item> items;
    std::vector<sched_log> logs;
    bool down = false;
    int next_id = 1;
    int end_status = 0; /* non-zero: the log status of recordings that run out */
    int add_status = 0; /* non-zero: the status of every "SchedAddItem", which adds nothing */
    int del_status = 0; /* non-zero: the status of every "SchedDeleteItem", which deletes nothing */
    int add_late_ms = 0; /* non-zero: "SchedAddItem" answered this late, nothing else before */
    std::chrono::steady_clock::time_point busy_until{}; /* no answer before this */

    /* The recording in progress. */
    bool recording = false;
    sched_item current;
    int64_t t_start = 0;
    int64_t t_end = 0;

    sched_item *find(int id);
    /* Adds with a new id and its `calc` from `now`; returns the id. */
    int add(sched_item item, int64_t now);
    /* Adds n daily items "plan_1" .. "plan_n", one a minute from one past
     * midnight (UTC), for a plan longer than a client's list. */
    void fill(int n, int64_t now);
    /* Milliseconds until the service answers again (0: it answers). */
    int busy_ms() const;
    /* Ends the recording in progress at `at` and logs it. */
    void finish(int64_t at, int status);
    /* Starts and ends recordings as the clock reaches `now`. */
    void advance(int64_t now);
    /* The "SchedGetState" reply. */
    value state_reply(int64_t now) const;
};

/* The month (0 January) before the one of `now` in UTC: an item planned
 * in it alone starts about eleven months on, after every daily item. */
int sched_month_before(int64_t now);

/* "YYYY-MM-DD HH:MM:SS" in UTC, the service's time texts. */
std::string sched_time_text(int64_t t);

/* Registers the "VeltroxSched" methods. */
void schedule_install(server &srv);

} // namespace sim

#endif
