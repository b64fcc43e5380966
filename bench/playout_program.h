#ifndef VELTROX_BENCH_PLAYOUT_PROGRAM_H
#define VELTROX_BENCH_PLAYOUT_PROGRAM_H

/* A playout program of this build made in this process on one simulated
 * channel, its window shown and its threads started. Include it after the
 * program's own instance.h: both playout programs name their record and
 * its life the same way. */

#include "bench/bench_figures.h"
#include "tests/sim/sim_server.h"
#include "tests/support/gui_harness.h"

#include <unistd.h>

#include <string>
#include <vector>

struct playout_program {
    sim::server channel;
    instance_t *app = nullptr;

    explicit playout_program(const char *name)
    {
        channel.start();
        std::vector<std::string> args = {name, "--window-title=bench " + std::to_string(getpid()),
                                         "--io=" + channel.hostport()};
        std::vector<char *> argv = bench_argv(args);
        app = instance_create((int)args.size(), argv.data());
        if (!app || !app->window)
            return;
        gtk_widget_show(app->window);
        gui_pump_until([this] { return gtk_widget_get_mapped(app->window); }, 5000);
        instance_init(app);
        gui_pump(500);
    }
    ~playout_program()
    {
        if (!app)
            return;
        gui_close_main_window(app->window, 30000);
        instance_release(app);
        instance_destroy(&app);
    }
    playout_program(const playout_program &) = delete;
    playout_program &operator=(const playout_program &) = delete;
};

#endif
