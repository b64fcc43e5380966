/*
 * Routes the command line and option files through the shared playout parser, with each option
 * file's arguments going back through instance_opt on the same record.
 */
#include "player/instance_opt.h"

#include "playlist/playout_opt.h"

int instance_opt(int argc, char **argv, instance_t *app)
{
    // The parser gets the record, its preview connection and the option-file callback, whose
    // cookie is the record again.
    playout_opt_t o = {app, &app->preview, NULL, NULL, opts_from_file_cb, app};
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
