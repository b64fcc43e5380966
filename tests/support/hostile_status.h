#ifndef VELTROX_TEST_HOSTILE_STATUS_H
#define VELTROX_TEST_HOSTILE_STATUS_H

/* A program's status poll against a hostile server: the simulator answers
 * "VeltroxIO.GetStatus" with 100,000 nested arrays, then with 2,000,000
 * empty values. Each reply fails the poll; the program lives, its status
 * thread polls on, and its memory peaks less than 64 MiB above where it
 * stood (xmlrpc-c alone would overflow the stack on the first and take
 * some 900 MB for the second). Run on the GTK thread of a program started
 * against `sim`; the simulator answers sound replies again afterwards. */

#include "tests/sim/sim_hostile.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"
#include "tests/support/peak_memory.h"

#include <gtest/gtest.h>

#include <string>

inline void hostile_status_polls(sim::server &sim)
{
    const char method[] = "VeltroxIO.GetStatus";
    ASSERT_TRUE(gui_pump_until([&] { return !sim.calls(method).empty(); }, 10000))
        << "the program polls its channel";
    for (const char *kind : {"deep", "wide"}) {
        auto body = sim::hostile_reply(kind);
        peak_memory peak;
        sim.raw_reply(method, body);
        size_t seen = sim.calls(method).size();
        /* The poll after the next has read a hostile reply and failed. */
        EXPECT_TRUE(gui_pump_until([&] { return sim.calls(method).size() >= seen + 3; }, 15000))
            << kind << ": the status thread polls on";
        if (peak.works()) {
            EXPECT_LT(peak.grown_mib(), 64) << kind;
        }
    }
    sim.clear_overrides(method);
    size_t seen = sim.calls(method).size();
    EXPECT_TRUE(gui_pump_until([&] { return sim.calls(method).size() >= seen + 2; }, 15000))
        << "and on once the channel answers soundly";
}

#endif
