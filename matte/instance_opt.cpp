#include "matte/instance_opt.h"

#include <getopt.h>
#include <stdio.h>

#include "common/opts_file.h"

namespace {

enum instance_opt_id {
    OPT_HIDE_CONSOLE = 256,
    OPT_SINGLE_INSTANCE,
};

const struct option instance_long_options[] = {
    {"hide-console", no_argument, NULL, OPT_HIDE_CONSOLE},
    {"single-instance", no_argument, NULL, OPT_SINGLE_INSTANCE},
    {NULL, 0, NULL, 0},
};

} // namespace

int instance_opt(int argc, char **argv, instance_t *app)
{
    /* Start getopt afresh: this parser is entered again for each option file. */
    optind = 0;
    opterr = 0;
    optopt = 0;

    int c;
    while ((c = getopt_long(argc, argv, "h", instance_long_options, NULL)) != -1) {
        switch (c) {
        case OPT_HIDE_CONSOLE:
            app->f_hide_console = 1;
            break;
        case OPT_SINGLE_INSTANCE:
            app->f_single_instance = 1;
            break;
        default: /* "--help", "-h" and any option not in the table */
            fprintf(stderr, "ERROR: Incorrect argument!\n");
            return 1;
        }
    }

    return opts_from_files(argc, argv, optind, app, opts_from_file_cb);
}

int opts_from_file_cb(int argc, char **argv, void *app)
{
    return instance_opt(argc, argv, static_cast<instance_t *>(app));
}

void instance_usage(void)
{
    fprintf(stderr, "Usage:\n\t--hide-console\n--single-instance\n");
}
