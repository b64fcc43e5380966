#ifndef VELTROX_SIM_QUEUES_H
#define VELTROX_SIM_QUEUES_H

/* The file transfer and transcoder services in the simulator: transfer
 * targets with a listing of remote names each, and two queues of requests
 * that run on the world clock, answering the "VeltroxFileTransfer" and
 * "VeltroxFileTranscoder" methods.
 *
 * Choices where the client's contract leaves the services open:
 * - `state`: 0 pending, 1 running, 2 done, 3 error, 4 cancelled. Each queue
 *   runs one request at a time, the oldest pending first; a running one's
 *   `progress` rises from 0 to 100 over `job_seconds` of the clock, then it
 *   is done. A request whose `fail` text is set goes to the error state
 *   with that text when it would start.
 * - "RequestCancel" cancels a pending or running request (-16 otherwise);
 *   "RequestRestart" puts any request but a running one back to pending with
 *   no progress and no error (-16 for a running one); "RequestDel" removes
 *   it. An unknown id gives -2.
 * - "RequestsList"(type, offset, limit): `type` -1 lists all, another value
 *   only the requests in that state; `offset` skips, a `limit` above 0 caps.
 *   "TargetsList"(offset, limit) likewise.
 * - A transfer request naming an unknown target, or a transcoder request an
 *   unknown transfer target, gives -2; one without its library object -22.
 * - "ListRemote"(target, object) lists the target's remote names that begin
 *   with `object`, as plain strings; "ProbeRemote" gives 0 when the name is
 *   there and -2 when not; an unknown target -2. */

#include "tests/sim/sim_value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class server;

struct transfer_target {
    std::string id, type, title, host, port, path, login, passw;
    std::vector<std::string> remote; /* names on the target */

    value reply_value() const;
};

/* What both queues keep of a request. */
struct job {
    int id = 0;
    int state = 0;
    double progress = 0;
    std::string error;
    std::string fail; /* set by a test: the error it ends with */
    int64_t created = 0;
    int64_t updated = 0;
};

struct transfer_request : job {
    std::string target;
    int f_import = 0;
    int f_delete = 0;
    std::string object_local, object_remote;

    value reply_value() const;
};

struct transcoder_request : job {
    std::string src_object, src_local, dst_object, dst_local, in, dur, factory, profile;
    int f_delete = 0;
    std::string audio_map;
    int audio_conf = 0;
    std::string timecode, osd, transfer_target;
    int transfer_f_delete = 0;

    value reply_value() const;
};

struct queues {
    std::vector<transfer_target> targets;
    std::vector<transfer_request> transfers;
    std::vector<transcoder_request> transcodes;
    int next_id = 1;
    double job_seconds = 20;

    const transfer_target *target(const std::string &id) const;
    /* Starts and runs requests for `seconds` up to the clock `now`. */
    void advance(double seconds, int64_t now);
};

/* Registers the "VeltroxFileTransfer" and "VeltroxFileTranscoder" methods. */
void queues_install(server &srv);

} // namespace sim

#endif
