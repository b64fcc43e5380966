#ifndef VELTROX_SIM_WORLD_H
#define VELTROX_SIM_WORLD_H

/* Everything one simulated server keeps between calls. Read and change it
 * only through server::lock(). Each method family keeps its state in one
 * member here and installs its handlers with its own *_install function. */

#include "tests/sim/sim_box.h"
#include "tests/sim/sim_channel.h"
#include "tests/sim/sim_settings.h"
#include "tests/sim/sim_library.h"
#include "tests/sim/sim_templates.h"

namespace sim {

struct world {
    sim::channel channel;
    sim::templates templates;
    sim::settings settings;
    sim::library library;
    sim::box box;
};

} // namespace sim

#endif
