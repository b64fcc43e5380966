#ifndef VELTROX_SIM_WORLD_H
#define VELTROX_SIM_WORLD_H

/* Everything one simulated server keeps between calls. Read and change it
 * only through server::lock(). Each method family keeps its state in one
 * member here and installs its handlers with its own *_install function. */

#include "tests/sim/sim_box.h"
#include "tests/sim/sim_channel.h"
#include "tests/sim/sim_library.h"
#include "tests/sim/sim_queues.h"
#include "tests/sim/sim_schedule.h"
#include "tests/sim/sim_settings.h"
#include "tests/sim/sim_templates.h"

#include <cstdint>
#include <ctime>

namespace sim {

struct world {
    sim::channel channel;
    sim::templates templates;
    sim::settings settings;
    sim::library library;
    sim::box box;
    sim::schedule schedule;
    sim::queues queues;

    /* The wall clock of the schedule and the queues, in seconds since the
     * epoch; server::advance() moves it on at `fps` frames a second. */
    double seconds = (double)time(nullptr);
    double fps = 25;
    int64_t now() const { return (int64_t)seconds; }
};

} // namespace sim

#endif
