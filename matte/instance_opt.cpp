/*
 * Parses the command line, and the option files that opts_parse hands to opts_from_file_cb, into
 * the instance record. Both paths end in instance_option, so either source sets the same flags.
 */
#include "matte/instance_opt.h"

#include <getopt.h>
#include <stdio.h>

#include "common/opts_file.h"

namespace {

enum instance_opt_id {
    // Starts at 256 so these ids cannot clash with a single-character short option such as 'h'.
    OPT_HIDE_CONSOLE = 256,
    OPT_SINGLE_INSTANCE,
};

const struct option instance_long_options[] = {
    {"hide-console", no_argument, NULL, OPT_HIDE_CONSOLE},
    {"single-instance", no_argument, NULL, OPT_SINGLE_INSTANCE},
    {NULL, 0, NULL, 0},
};

/* One option of the command line or of an option file. */
int instance_option(int c, void *instance)
{
    instance_t *app = static_cast<instance_t *>(instance);
    switch (c) {
    case OPT_HIDE_CONSOLE:
        app->f_hide_console = 1;
        break;
    case OPT_SINGLE_INSTANCE:
        app->f_single_instance = 1;
        break;
    default: /* "--help", "-h" and any option not in the table */
        return OPTS_OPTION_UNKNOWN;
    }
    return 0;
}

} // namespace

int instance_opt(int argc, char **argv, instance_t *app)
{
    // A non-zero result makes instance_create print the usage and build no window.
    return opts_parse(argc, argv, "h", instance_long_options, instance_option, app, opts_from_file_cb);
}

int opts_from_file_cb(int argc, char **argv, void *app)
{
    return instance_opt(argc, argv, static_cast<instance_t *>(app));
}

void instance_usage(void)
{
    fprintf(stderr, "Usage:\n\t--hide-console\n--single-instance\n");
}
