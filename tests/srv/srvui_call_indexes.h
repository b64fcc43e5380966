#ifndef VELTROX_TEST_SRVUI_CALL_INDEXES_H
#define VELTROX_TEST_SRVUI_CALL_INDEXES_H

/* The channel's call log read for the indexes VeltroxSrvUI sent: each
 * playlist call's index must name a clip of the server list of `count`
 * clips (a move or insert may also name the end, `count`). */

#include "tests/sim/sim_server.h"

#include <string>
#include <vector>

/* Every call of `log` whose index lies outside the list, as "Method [a, b]". */
inline std::vector<std::string> srvui_calls_outside_list(const std::vector<sim::call> &log,
                                                         int count)
{
    struct index_param {
        const char *method;
        size_t param;
        bool may_be_end;
    };
    static const index_param checked[] = {
        {"VeltroxIO.PlaylistMove", 0, false},        {"VeltroxIO.PlaylistMove", 1, true},
        {"VeltroxIO.PlaylistSeekTo", 0, false},      {"VeltroxIO.PlaylistRemove", 0, false},
        {"VeltroxIO.PlaylistRepeatClip", 0, false},  {"VeltroxIO.PlaylistResizeClip", 0, false},
        {"VeltroxIO.PlaylistInsert", 0, true},
    };
    std::vector<std::string> out;
    for (const sim::call &c : log) {
        bool bad = false;
        for (const index_param &ip : checked) {
            if (c.method != ip.method || c.params.size() <= ip.param)
                continue;
            long long i = c.params[ip.param].i;
            bad |= i < 0 || i > count || (i == count && !ip.may_be_end);
        }
        if (!bad)
            continue;
        std::string text = c.method + " [";
        for (size_t k = 0; k < c.params.size() && k < 2; k++)
            text += (k ? ", " : "") + std::to_string(c.params[k].i);
        out.push_back(text + "]");
    }
    return out;
}

/* The channel methods of `log` from `from` on, other than the status polls
 * and the list fetches: the commands that reached the channel (the
 * library's thumbnails and items are not among them). */
inline std::vector<std::string> srvui_commands_since(const std::vector<sim::call> &log, size_t from)
{
    std::vector<std::string> out;
    for (size_t k = from; k < log.size(); k++) {
        const std::string &m = log[k].method;
        if (m.rfind("VeltroxIO.", 0) == 0 && m != "VeltroxIO.GetStatus" &&
            m != "VeltroxIO.PlaylistItems")
            out.push_back(m);
    }
    return out;
}

#endif
