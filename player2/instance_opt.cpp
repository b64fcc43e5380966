/*
 * Extends the shared option parser with the metadata lookup options. Each of them writes into the
 * record's whois settings, and options read from a file come back through opts_from_file_cb into
 * instance_opt, so they get the same handling.
 */
#include "player2/instance_opt.h"

#include <stdlib.h>

#include "client/strl.h"
#include "playlist/playout_opt.h"

namespace {

/* The metadata lookup service's options, this program's own. */
enum instance_opt_id {
    // The ids start at PLAYOUT_OPT_PROGRAM, away from the shared parser's own ids.
    OPT_WHOIS_METHOD = PLAYOUT_OPT_PROGRAM,
    OPT_WHOIS_ARG_0,
    OPT_WHOIS_ARG_1,
    OPT_WHOIS_ARG_2,
    OPT_WHOIS_ARG_3,
};

const struct option whois_options[] = {
    {"whois-method", required_argument, NULL, OPT_WHOIS_METHOD},
    {"whois-arg-0", required_argument, NULL, OPT_WHOIS_ARG_0},
    {"whois-arg-1", required_argument, NULL, OPT_WHOIS_ARG_1},
    {"whois-arg-2", required_argument, NULL, OPT_WHOIS_ARG_2},
    {"whois-arg-3", required_argument, NULL, OPT_WHOIS_ARG_3},
    {NULL, 0, NULL, 0},
};

int whois_option(int id, const char *arg, void *ctx)
{
    instance_t *app = static_cast<instance_t *>(ctx);
    // atol reads a non-numeric method as 0.
    if (id == OPT_WHOIS_METHOD)
        app->whois.method = atol(arg);
    else
        strlcpy(app->whois.args[id - OPT_WHOIS_ARG_0], arg, sizeof(app->whois.args[0]));
    return 0;
}

} // namespace

int instance_opt(int argc, char **argv, instance_t *app)
{
    playout_opt_t o = {app, &app->preview.srv, whois_options, whois_option, opts_from_file_cb, app};
    return playout_opt(argc, argv, &o);
}

int opts_from_file_cb(int argc, char **argv, void *app)
{
    return instance_opt(argc, argv, static_cast<instance_t *>(app));
}

void instance_usage(void)
{
    playout_usage();
}
