/*
 * Runs the schedule service: items carry day, weekday and month masks, and `next_start` turns them
 * into the next start `calc`. `advance` begins the earliest due item by copying it into `current`,
 * so deleting or changing the item does not touch the recording. `finish` writes the log entry and
 * plans the item's next run. Every handler is wrapped in one guard, which first answers the `down`
 * fault, then checks the parameters. The guard also holds back each answer until `busy_until`, a
 * time that "SchedAddItem" can set for all methods.
 */
#include "tests/sim/sim_schedule.h"
#include "tests/sim/sim_server.h"

#include <time.h>

namespace sim {

namespace {

using params = std::vector<value>;

// Day d of the clock begins at d * 86400, since the clock's seconds count no leap seconds.
constexpr int64_t day_seconds = 86400;

/* Bit `bit` of a mask, with an empty mask allowing everything. */
bool allows(int64_t mask, int bit) { return mask == 0 || (mask >> bit) & 1; }

// Answered by every method while `down` is set, before the parameters are looked at.
reply down_reply() { return reply::fault(-32300, "schedule service down"); }

reply list_reply(std::vector<value> list)
{
    return reply::ok(st({{"result", i4(0)}, {"list", arr(std::move(list))}}));
}

} // namespace

// Formats in UTC; the 32-byte buffer fits the 19 characters of a four-digit year. For example, 0
// gives "1970-01-01 00:00:00".
std::string sched_time_text(int64_t t)
{
    time_t tt = (time_t)t;
    struct tm tm;
    char text[32];
    gmtime_r(&tt, &tm);
    strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

int sched_month_before(int64_t now)
{
    time_t tt = (time_t)now;
    struct tm tm;
    gmtime_r(&tt, &tm);
    // January (0) gives 11, December; March (2) gives 1, February.
    return (tm.tm_mon + 11) % 12;
}

// Scans whole UTC days from the day holding `from`, for up to 4 * 366 days. The masks are tested
// on the date of the day's midnight: the weekday bit is `tm_wday` (0 Sunday), the day bit is the
// day of the month less one, and the month bit is `tm_mon`. With `from` 1000 and `start_time` 600,
// day 0 gives 600, which is too early, so day 1 gives 87000 if the masks allow it. A negative
// `from` starts at day 0.
int64_t sched_item::next_start(int64_t from) const
{
    int64_t first = from >= 0 ? from / day_seconds : 0;
    for (int64_t d = first; d < first + 4 * 366; d++) {
        int64_t t = d * day_seconds + start_time;
        if (t < from)
            continue;
        time_t tt = (time_t)(d * day_seconds);
        struct tm tm;
        gmtime_r(&tt, &tm);
        if (allows(weekday, tm.tm_wday) && allows(day, tm.tm_mday - 1) && allows(month, tm.tm_mon))
            return t;
    }
    return -1;
}

value sched_item::reply_value() const
{
    value v = st({{"start_time", i4(start_time)}, {"duration", i4(duration)}, {"tc", i4(tc)},
                  {"enabled", i4(enabled)}, {"id", i4(id)}, {"path", str(path)},
                  {"title", str(title)}, {"min", i8(min)}, {"hour", i8(hour)}, {"day", i8(day)},
                  {"weekday", i8(weekday)}, {"month", i8(month)}, {"year", i8(year)},
                  {"calc", i8(calc)}, {"mode", str(mode)}, {"enc", str(enc)}});
    // Through `members`, these two keys are added only when non-empty.
    if (!transfer.empty())
        v.members["transfer"] = str(transfer);
    if (!prefix.empty())
        v.members["prefix"] = str(prefix);
    return v;
}

value sched_log::reply_value() const
{
    return st({{"start", i8(start)}, {"calc", i8(calc)}, {"status", i4(status)},
               {"start_time", i4(start_time)}, {"duration", i4(duration)}, {"tc", i4(tc)},
               {"origin", str(origin)}, {"mode", str(mode)}, {"enc", str(enc)},
               {"transfer", str(transfer)}, {"prefix", str(prefix)}});
}

sched_item *schedule::find(int id)
{
    for (sched_item &i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

// Any id already in `item` is replaced.
int schedule::add(sched_item item, int64_t now)
{
    item.id = next_id++;
    item.calc = item.next_start(now);
    items.push_back(std::move(item));
    return items.back().id;
}

void schedule::fill(int n, int64_t now)
{
    for (int k = 1; k <= n; k++) {
        sched_item i;
        i.title = "plan_" + std::to_string(k);
        i.path = "/media/rec";
        i.mode = "1080i50";
        i.enc = "xdcam50";
        // plan_1 starts at 60 s (00:01:00), plan_3 at 180 s. Past 1440 items the times wrap around
        // the day. The masks stay 0, so every item is daily.
        i.start_time = (60 * k) % (int)day_seconds;
        i.duration = 30;
        add(std::move(i), now);
    }
}

int schedule::busy_ms() const
{
    // Measured on the steady clock, not the world clock; 0 once `busy_until` has passed.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    busy_until - std::chrono::steady_clock::now())
                    .count();
    return left > 0 ? (int)left : 0;
}

// Does nothing when idle. `origin` joins path, prefix and title: "/media/rec", "a_" and "plan_1"
// give "/media/rec/a_plan_1".
void schedule::finish(int64_t at, int status)
{
    if (!recording)
        return;
    sched_log log;
    log.start = t_start;
    log.calc = current.calc;
    log.status = status;
    log.start_time = current.start_time;
    log.duration = (int)(at - t_start);
    log.tc = current.tc;
    log.origin = (current.path.empty() ? "" : current.path + "/") + current.prefix + current.title;
    log.mode = current.mode;
    log.enc = current.enc;
    log.transfer = current.transfer;
    log.prefix = current.prefix;
    logs.push_back(log);
    recording = false;

    /* The item may have been deleted meanwhile; if not, plan its next run. */
    if (sched_item *item = find(current.id))
        item->calc = item->next_start(t_start + 1 > at ? t_start + 1 : at);
}

void schedule::advance(int64_t now)
{
    // A recording that runs out is logged at `t_end`, not at `now`. `end_status` takes the place
    // of 1 only when non-zero.
    if (recording && now >= t_end)
        finish(t_end, end_status ? end_status : 1);
    if (recording)
        return;

    sched_item *due = nullptr;
    // Ties on `calc` keep the first item in vector order. The start is backdated to `calc`: an
    // item with calc 100 and duration 30 found at now 200 gets t_start 100 and t_end 130. The next
    // call then ends it at 130. The item's own `calc` is left as it is; the `recording` flag alone
    // keeps it from starting twice.
    for (sched_item &i : items)
        if (i.enabled && i.calc >= 0 && i.calc <= now && i.duration > 0 &&
            (!due || i.calc < due->calc))
            due = &i;
    if (!due)
        return;
    recording = true;
    current = *due;
    t_start = due->calc;
    t_end = due->calc + due->duration;
}

value schedule::state_reply(int64_t now) const
{
    if (recording)
        return st({{"result", i4(1)},
                   {"state", st({{"status", i4(1)}, {"duration", i4((int)(t_end - t_start))},
                                 {"s_now", str(sched_time_text(now))}, {"t_now", i8(now)},
                                 {"s_start", str(sched_time_text(t_start))},
                                 {"t_start", i8(t_start)}, {"s_end", str(sched_time_text(t_end))},
                                 {"t_end", i8(t_end)}})}});

    // When idle, the reply gives the earliest `calc` among the enabled items, or -1 and an empty
    // text when there is none.
    int64_t next = -1;
    for (const sched_item &i : items)
        if (i.enabled && i.calc >= 0 && (next < 0 || i.calc < next))
            next = i.calc;
    return st({{"result", i4(0)},
               {"state", st({{"s_now", str(sched_time_text(now))}, {"t_now", i8(now)},
                             {"s_next", str(next < 0 ? "" : sched_time_text(next))},
                             {"t_next", i8(next)}})}});
}

void schedule_install(server &srv)
{
    /* Every method checks the switch and its parameters first. */
    auto handle = [&srv](const std::string &method, const char *sig, auto body) {
        // `sig` points to a string literal, so copying the pointer is enough. After the body runs,
        // the delay is raised to the time still busy: 200 ms into a 500 ms late add, any other
        // call is held back about 300 ms.
        srv.handle(method, [method, sig, body](world &w, const params &p) {
            if (w.schedule.down)
                return down_reply();
            if (!params_match(p, sig))
                return reply::bad_params(method);
            reply r = body(w, p);
            if (w.schedule.busy_ms() > r.delay_ms)
                r.delay_ms = w.schedule.busy_ms();
            return r;
        });
    };

    // Parameters in order: min, hour, day, weekday, month, year, enabled, duration, tc, title,
    // path, mode, enc, start_time, transfer, prefix. `add_status` is checked before the duration,
    // so a refusal wins even over a bad duration.
    handle("VeltroxSched.SchedAddItem", "IIIIIIiiissssiss", [](world &w, const params &p) {
        sched_item i;
        i.min = p[0].i;
        i.hour = p[1].i;
        i.day = p[2].i;
        i.weekday = p[3].i;
        i.month = p[4].i;
        i.year = p[5].i;
        i.enabled = (int)p[6].i;
        i.duration = (int)p[7].i;
        i.tc = (int)p[8].i;
        i.title = p[9].s;
        i.path = p[10].s;
        i.mode = p[11].s;
        i.enc = p[12].s;
        i.start_time = (int)p[13].i;
        i.transfer = p[14].s;
        i.prefix = p[15].s;
        if (w.schedule.add_status)
            return reply::status(w.schedule.add_status);
        if (i.duration <= 0)
            return reply::status(-22);
        w.schedule.add(std::move(i), w.now());
        reply r = reply::status(0);
        // Only a successful add makes the service busy.
        if (w.schedule.add_late_ms) {
            r.delay_ms = w.schedule.add_late_ms;
            w.schedule.busy_until =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(r.delay_ms);
        }
        return r;
    });
    handle("VeltroxSched.SchedDeleteItem", "i", [](world &w, const params &p) {
        // Deleting the item being recorded lets the recording run on from its copy in `current`;
        // `finish` then finds no item and plans nothing.
        if (w.schedule.del_status)
            return reply::status(w.schedule.del_status);
        auto &items = w.schedule.items;
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->id == p[0].i) {
                items.erase(it);
                return reply::status(0);
            }
        return reply::status(-2);
    });
    handle("VeltroxSched.SchedEnableItem", "ii", [](world &w, const params &p) {
        sched_item *i = w.schedule.find((int)p[0].i);
        if (!i)
            return reply::status(-2);
        // Any non-zero value enables. Disabling does not stop a running recording, but it leaves
        // the item out of the state reply's next start and out of later starts.
        i->enabled = p[1].i != 0;
        return reply::status(0);
    });
    handle("VeltroxSched.SchedExpandCurr", "i", [](world &w, const params &p) {
        schedule &s = w.schedule;
        if (!s.recording)
            return reply::status(-16);
        int64_t now = w.now();
        // 0 stops the recording now with status 2. Any other value shifts the end, and a negative
        // one shortens it. When the new end is not after now, the recording ends with status 1
        // (not `end_status`) at the later of t_end and t_start. With t_start 100, t_end 130, now
        // 120 and f -50, t_end becomes 80, and the recording is logged at 100 with duration 0.
        if (p[0].i == 0) {
            s.finish(now, 2);
        } else {
            s.t_end += p[0].i;
            if (s.t_end <= now)
                s.finish(s.t_end > s.t_start ? s.t_end : s.t_start, 1);
        }
        return reply::status(0);
    });
    handle("VeltroxSched.SchedGetItem", "i", [](world &w, const params &p) {
        sched_item *i = w.schedule.find((int)p[0].i);
        if (!i)
            return reply::status(-2);
        return reply::ok(st({{"result", i4(0)}, {"item", i->reply_value()}}));
    });
    // Items come out in vector order, which is id order because `add` appends with rising ids.
    handle("VeltroxSched.SchedListItems", "", [](world &w, const params &) {
        std::vector<value> list;
        for (const sched_item &i : w.schedule.items)
            list.push_back(i.reply_value());
        return list_reply(std::move(list));
    });
    handle("VeltroxSched.SchedListLogs", "", [](world &w, const params &) {
        std::vector<value> list;
        for (const sched_log &l : w.schedule.logs)
            list.push_back(l.reply_value());
        return list_reply(std::move(list));
    });
    handle("VeltroxSched.SchedGetState", "", [](world &w, const params &) {
        return reply::ok(w.schedule.state_reply(w.now()));
    });
}

} // namespace sim
