/*
 * Keeps the transfer targets and the two request queues and answers the "VeltroxFileTransfer" and
 * "VeltroxFileTranscoder" methods by reading and changing the vectors held in the world's
 * `queues`. Both queues share one `next_id` counter, so transfer and transcoder ids come from a
 * single sequence. `queues::advance` steps each queue with `run_queue`, which keeps at most one
 * request running per queue. One template, handed a pointer to the member vector, installs the
 * list, delete, cancel and restart methods for either queue.
 */
#include "tests/sim/sim_queues.h"
#include "tests/sim/sim_server.h"

namespace sim {

namespace {

using params = std::vector<value>;

// The `state` codes kept in `job::state`; "RequestsList" compares its `type` parameter against
// these same numbers.
enum { pending = 0, running = 1, done = 2, failed = 3, cancelled = 4 };

// Starts the first pending job in vector order when none is running. A pending job with `fail` set
// goes straight to failed, and the scan goes on, so several can fail in one call. The job that
// starts gains progress in the same call. With `job_seconds` 20 and `seconds` 5, each call adds
// 25, so the fourth call marks it done.
template <class Job> void run_queue(std::vector<Job> &queue, double seconds, int64_t now,
                                    double job_seconds)
{
    Job *current = nullptr;
    for (Job &j : queue)
        if (j.state == running)
            current = &j;
    if (!current) {
        for (Job &j : queue) {
            if (j.state != pending)
                continue;
            j.updated = now;
            if (!j.fail.empty()) {
                j.state = failed;
                j.error = j.fail;
                continue;
            }
            j.state = running;
            current = &j;
            break;
        }
    }
    if (!current)
        return;
    // A `job_seconds` of 0 or less counts as one second, so a single call with `seconds` of 1
    // finishes the job.
    current->progress += seconds * 100 / (job_seconds > 0 ? job_seconds : 1);
    if (current->progress >= 100) {
        // Clamped so the reply, which truncates progress to an int, shows exactly 100 and not
        // more.
        current->progress = 100;
        current->state = done;
        current->updated = now;
    }
}

// Linear search by id. The pointer stays valid only until the vector is next grown or erased from.
template <class Job> Job *find(std::vector<Job> &queue, int64_t id)
{
    for (Job &j : queue)
        if (j.id == id)
            return &j;
    return nullptr;
}

/* A list slice: `type` -1 or the state, `offset` skipped, `limit` > 0 caps. */
template <class Item, class Keep>
reply slice_reply(const std::vector<Item> &items, int64_t offset, int64_t limit, Keep keep)
{
    // `seen` counts only the items that `keep` accepts, so `offset` skips matching items only. The
    // limit is checked before each push. With 10 matching items, offset 2 and limit 3, the reply
    // holds the third to fifth items. A limit of 0 or less returns everything after the offset,
    // and a negative offset skips nothing.
    std::vector<value> list;
    int64_t seen = 0;
    for (const Item &i : items) {
        if (!keep(i))
            continue;
        if (seen++ < offset)
            continue;
        if (limit > 0 && (int64_t)list.size() >= limit)
            break;
        list.push_back(i.reply_value());
    }
    return reply::ok(st({{"result", i4(0)}, {"list", arr(std::move(list))}}));
}

/* RequestsList, RequestDel, RequestCancel and RequestRestart of one queue. */
template <class Job>
void install_queue_methods(server &srv, const std::string &ns, std::vector<Job> queues::*queue)
{
    // The handlers copy `ns` and the member pointer, because they are called long after this
    // function returns.
    srv.handle(ns + ".RequestsList", [ns, queue](world &w, const params &p) {
        if (!params_match(p, "iii"))
            return reply::bad_params(ns + ".RequestsList");
        int64_t type = p[0].i;
        return slice_reply(w.queues.*queue, p[1].i, p[2].i,
                           [type](const Job &j) { return type == -1 || j.state == type; });
    });
    // Erases in any state, even running; the next `run_queue` then finds no running job and starts
    // another. It returns straight after `erase` because the iterator is then invalid.
    srv.handle(ns + ".RequestDel", [ns, queue](world &w, const params &p) {
        if (!params_match(p, "i"))
            return reply::bad_params(ns + ".RequestDel");
        auto &q = w.queues.*queue;
        for (auto it = q.begin(); it != q.end(); ++it)
            if (it->id == p[0].i) {
                q.erase(it);
                return reply::status(0);
            }
        return reply::status(-2);
    });
    // Cancelling a running job frees the queue's slot: on the next advance the oldest pending job
    // starts.
    srv.handle(ns + ".RequestCancel", [ns, queue](world &w, const params &p) {
        if (!params_match(p, "i"))
            return reply::bad_params(ns + ".RequestCancel");
        Job *j = find(w.queues.*queue, p[0].i);
        if (!j)
            return reply::status(-2);
        if (j->state != pending && j->state != running)
            return reply::status(-16);
        j->state = cancelled;
        j->updated = w.now();
        return reply::status(0);
    });
    // Done, failed, cancelled and pending jobs may all restart. `fail` is not cleared, so a job a
    // test set to fail fails again when it would start.
    srv.handle(ns + ".RequestRestart", [ns, queue](world &w, const params &p) {
        if (!params_match(p, "i"))
            return reply::bad_params(ns + ".RequestRestart");
        Job *j = find(w.queues.*queue, p[0].i);
        if (!j)
            return reply::status(-2);
        if (j->state == running)
            return reply::status(-16);
        j->state = pending;
        j->progress = 0;
        j->error.clear();
        j->updated = w.now();
        return reply::status(0);
    });
}

} // namespace

// Every field goes out as a string; the `remote` listing stays out of the reply.
value transfer_target::reply_value() const
{
    return st({{"id", str(id)}, {"type", str(type)}, {"title", str(title)}, {"host", str(host)},
               {"port", str(port)}, {"path", str(path)}, {"login", str(login)},
               {"passw", str(passw)}});
}

// `progress` is truncated, so 99.9 is reported as 99.
value transfer_request::reply_value() const
{
    return st({{"id", i4(id)}, {"target", str(target)}, {"f_delete", i4(f_delete)},
               {"f_import", i4(f_import)}, {"object_local", str(object_local)},
               {"object_remote", str(object_remote)}, {"progress", i4((int)progress)},
               {"state", i4(state)}, {"error", str(error)}, {"updated", i8(updated)},
               {"created", i8(created)}});
}

value transcoder_request::reply_value() const
{
    return st({{"id", i4(id)}, {"updated", i8(updated)}, {"created", i8(created)},
               {"f_delete", i4(f_delete)}, {"src_object", str(src_object)},
               {"src_local", str(src_local)}, {"dst_object", str(dst_object)},
               {"dst_local", str(dst_local)}, {"in", str(in)}, {"dur", str(dur)},
               {"factory", str(factory)}, {"profile", str(profile)},
               {"progress", i4((int)progress)}, {"state", i4(state)}, {"error", str(error)},
               {"audio_map", str(audio_map)}, {"audio_conf", i4(audio_conf)},
               {"timecode", str(timecode)}, {"osd", str(osd)},
               {"transfer_target", str(transfer_target)},
               {"transfer_f_delete", i4(transfer_f_delete)}});
}

// Linear search; with duplicate ids the first target wins.
const transfer_target *queues::target(const std::string &id) const
{
    for (const transfer_target &t : targets)
        if (t.id == id)
            return &t;
    return nullptr;
}

// The two queues advance independently, so one transfer and one transcode can run at the same
// time.
void queues::advance(double seconds, int64_t now)
{
    run_queue(transfers, seconds, now, job_seconds);
    run_queue(transcodes, seconds, now, job_seconds);
}

void queues_install(server &srv)
{
    // Static storage lets the capture-less lambdas below name these strings.
    static const std::string transfer = "VeltroxFileTransfer";
    static const std::string transcoder = "VeltroxFileTranscoder";

    srv.handle(transfer + ".TargetsList", [](world &w, const params &p) {
        if (!params_match(p, "ii"))
            return reply::bad_params(transfer + ".TargetsList");
        return slice_reply(w.queues.targets, p[0].i, p[1].i,
                           [](const transfer_target &) { return true; });
    });
    srv.handle(transfer + ".RequestGet", [](world &w, const params &p) {
        if (!params_match(p, "i"))
            return reply::bad_params(transfer + ".RequestGet");
        transfer_request *r = find(w.queues.transfers, p[0].i);
        if (!r)
            return reply::status(-2);
        return reply::ok(st({{"result", i4(0)}, {"item", r->reply_value()}}));
    });
    srv.handle(transfer + ".RequestAdd", [](world &w, const params &p) {
        // Parameters: target id, f_import, f_delete, local object, remote object. The
        // unknown-target check (-2) comes before the empty-object check (-22).
        if (!params_match(p, "siiss"))
            return reply::bad_params(transfer + ".RequestAdd");
        if (!w.queues.target(p[0].s))
            return reply::status(-2);
        if (p[3].s.empty())
            return reply::status(-22);
        transfer_request r;
        r.id = w.queues.next_id++;
        r.target = p[0].s;
        r.f_import = (int)p[1].i;
        r.f_delete = (int)p[2].i;
        r.object_local = p[3].s;
        r.object_remote = p[4].s;
        r.created = r.updated = w.now();
        w.queues.transfers.push_back(r);
        return reply::status(0);
    });
    srv.handle(transfer + ".ProbeRemote", [](world &w, const params &p) {
        if (!params_match(p, "ss"))
            return reply::bad_params(transfer + ".ProbeRemote");
        const transfer_target *t = w.queues.target(p[0].s);
        if (!t)
            return reply::status(-2);
        // An exact name match is needed; prefixes do not count.
        for (const std::string &name : t->remote)
            if (name == p[1].s)
                return reply::status(0);
        return reply::status(-2);
    });
    srv.handle(transfer + ".ListRemote", [](world &w, const params &p) {
        if (!params_match(p, "ss"))
            return reply::bad_params(transfer + ".ListRemote");
        // An unknown target still gets an ok reply, with result -2 and an empty list, rather than
        // a bare status.
        const transfer_target *t = w.queues.target(p[0].s);
        std::vector<value> names;
        if (t)
            for (const std::string &name : t->remote)
                if (name.compare(0, p[1].s.size(), p[1].s) == 0)
                    names.push_back(str(name));
        return reply::ok(st({{"result", i4(t ? 0 : -2)}, {"list", arr(std::move(names))}}));
    });
    install_queue_methods(srv, transfer, &queues::transfers);

    srv.handle(transcoder + ".RequestAdd", [](world &w, const params &p) {
        if (!params_match(p, "ssssssisisssi"))
            return reply::bad_params(transcoder + ".RequestAdd");
        // The source (p[0]) and destination (p[3]) objects are required. An empty transfer target
        // (p[11]) is allowed and skips the target check; `src_local` and `dst_local` are never set
        // here and stay empty.
        if (p[0].s.empty() || p[3].s.empty())
            return reply::status(-22);
        if (!p[11].s.empty() && !w.queues.target(p[11].s))
            return reply::status(-2);
        transcoder_request r;
        r.id = w.queues.next_id++;
        r.src_object = p[0].s;
        r.in = p[1].s;
        r.dur = p[2].s;
        r.dst_object = p[3].s;
        r.factory = p[4].s;
        r.profile = p[5].s;
        r.f_delete = (int)p[6].i;
        r.audio_map = p[7].s;
        r.audio_conf = (int)p[8].i;
        r.timecode = p[9].s;
        r.osd = p[10].s;
        r.transfer_target = p[11].s;
        r.transfer_f_delete = (int)p[12].i;
        r.created = r.updated = w.now();
        w.queues.transcodes.push_back(r);
        return reply::status(0);
    });
    install_queue_methods(srv, transcoder, &queues::transcodes);
}

} // namespace sim
