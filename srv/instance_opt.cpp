/*
 * Reads the command line, and any option files it names, into the application record through the
 * shared option parser with this program's long-option table and a per-option callback. It also
 * splits a HOST:PORT text into the preview's host and source name.
 */
#include "srv/instance_opt.h"

#include <getopt.h>
#include <stdio.h>
#include <string.h>

#include "client/strl.h"
#include "common/opts_file.h"

namespace {

enum instance_opt_id {
    // Long-only ids start above any byte value, so none can clash with the short option 'h'.
    OPT_IO = 256,
    OPT_IO_PREVIEW,
    OPT_SHOW_CONSOLE,
    OPT_TITLE,
};

const struct option long_options[] = {
    {"io", required_argument, NULL, OPT_IO},
    {"io-preview", required_argument, NULL, OPT_IO_PREVIEW},
    {"show-console", no_argument, NULL, OPT_SHOW_CONSOLE},
    {"title", required_argument, NULL, OPT_TITLE},
    {NULL, 0, NULL, 0},
};

int connection_set(srv_t *srv, const char *hostport)
{
    return opts_set_server(srv->host, sizeof(srv->host), srv->url, sizeof(srv->url), hostport);
}

/* One option of the command line or of an option file. */
int instance_option(int c, void *instance)
{
    instance_t *app = static_cast<instance_t *>(instance);
    switch (c) {
    case OPT_IO:
        // The server setter's result goes back to the parser as this option's result.
        return connection_set(&app->srv, optarg);
    case OPT_IO_PREVIEW:
        return connection_set(&app->preview, optarg);
    case OPT_SHOW_CONSOLE:
        app->f_show_console = 1;
        break;
    case OPT_TITLE:
        strlcpy(app->title, optarg, sizeof(app->title));
        break;
    default: /* "--help", "-h" and any option not in the table */
        return OPTS_OPTION_UNKNOWN;
    }
    return 0;
}

} // namespace

int instance_opt(int argc, char **argv, instance_t *app)
{
    return opts_parse(argc, argv, "h", long_options, instance_option, app, opts_from_file_cb);
}

int opts_from_file_cb(int argc, char **argv, void *app)
{
    // An option file is parsed with the same table into the same record, so its options set the
    // same fields as the command line does.
    return instance_opt(argc, argv, static_cast<instance_t *>(app));
}

void instance_usage(void)
{
    fprintf(stderr, "Usage:\n\t--io=<HOST:PORT>   Player instance connection: Host:port\n");
}

void instance_preview_source(const char *hostport, char *host, size_t host_size, char *name,
                             size_t name_size)
{
    const char *colon = strchr(hostport, ':');
    // The host is printed through %.*s, so only the bytes before the colon are taken:
    // "studio:5000" gives "studio". The name is written into at most 128 bytes even when its
    // buffer is larger.
    size_t host_len = colon ? (size_t)(colon - hostport) : strlen(hostport);
    snprintf(host, host_size, "%.*s", (int)host_len, hostport);
    if (colon)
        snprintf(name, name_size < 128 ? name_size : 128, "VeltroxIO_%s", colon + 1);
    else if (name_size)
        name[0] = 0;
}
