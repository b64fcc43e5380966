/*
 * Reads the command line and the option files it names into the application record. opts_parse
 * walks argv with the "h" short option and the long table, and hands each option to
 * instance_option, which writes it into the record's fixed-size buffers. opts_from_file_cb is
 * passed to opts_parse and runs instance_opt again on a file's arguments, so an option file can
 * name further ones.
 */
#include "tmpl/instance_opt.h"

#include <getopt.h>
#include <stdio.h>

#include "client/strl.h"
#include "common/opts_file.h"

namespace {

enum instance_opt_id {
    // Starting at 256 keeps every id clear of a short option's character code, since getopt
    // reports both as the same int.
    OPT_TC_MODE = 256,
    OPT_LIB,
    OPT_IO,
    OPT_MEDIA_ID,
    OPT_MEDIA_DUR,
    OPT_METALIST_FILENAME,
    OPT_HIDE_CONSOLE,
    OPT_SINGLE_INSTANCE,
    OPT_HELP,
};

// Closed by the all-NULL entry that getopt_long needs to find the table's end.
const struct option instance_long_options[] = {
    {"tc-mode", required_argument, NULL, OPT_TC_MODE},
    {"lib", required_argument, NULL, OPT_LIB},
    {"io", required_argument, NULL, OPT_IO},
    {"media-id", required_argument, NULL, OPT_MEDIA_ID},
    {"media-dur", required_argument, NULL, OPT_MEDIA_DUR},
    {"metalist-filename", required_argument, NULL, OPT_METALIST_FILENAME},
    {"hide-console", no_argument, NULL, OPT_HIDE_CONSOLE},
    {"single-instance", no_argument, NULL, OPT_SINGLE_INSTANCE},
    {"help", no_argument, NULL, OPT_HELP},
    {NULL, 0, NULL, 0},
};

/* One option of the command line or of an option file. */
int instance_option(int c, void *instance)
{
    instance_t *app = static_cast<instance_t *>(instance);
    switch (c) {
    case OPT_TC_MODE:
        opts_tc_mode(optarg);
        break;
    case OPT_LIB:
        // One HOST:PORT argument fills both the host and the URL buffer, each bounded by its size;
        // the helper's result becomes the option's result.
        return opts_set_server(app->lib_host, sizeof(app->lib_host), app->lib_url,
                               sizeof(app->lib_url), optarg);
    case OPT_IO:
        return opts_set_server(app->srv.host, sizeof(app->srv.host), app->srv.url,
                               sizeof(app->srv.url), optarg);
    case OPT_MEDIA_ID:
        strlcpy(app->media_id, optarg, sizeof(app->media_id));
        break;
    case OPT_MEDIA_DUR:
        strlcpy(app->media_dur, optarg, sizeof(app->media_dur));
        break;
    case OPT_METALIST_FILENAME:
        // opts_path writes the path into the fixed buffer, bounded by its size, and its result is
        // returned as the option's.
        return opts_path(app->metalist_filename, sizeof(app->metalist_filename), optarg);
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
    // Any non-zero result makes instance_create print the usage and skip the channel and window
    // set-up.
    return opts_parse(argc, argv, "h", instance_long_options, instance_option, app, opts_from_file_cb);
}

int opts_from_file_cb(int argc, char **argv, void *app)
{
    return instance_opt(argc, argv, static_cast<instance_t *>(app));
}

void instance_usage(void)
{
    // Lists only --lib and --io; the other long options are not described here.
    fprintf(stderr,
            "Usage:\n"
            "\t--lib=<HOST:PORT>            Library instance connection: Host:port\n"
            "\t--io=<HOST:PORT>             Server channel instance connection: Host:port\n");
}
