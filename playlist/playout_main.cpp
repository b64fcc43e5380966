/*
 * Wraps the shared start-up, the process-wide effects of the options and the end around a playout
 * program's own record, for playout_main to call in that order.
 */
#include "playlist/playout_main.h"

#include "common/single_instance_check.h"
#include "common/veltrox_io_preview/veltrox_io_preview.h"

int playout_main_start(int *argc, char ***argv, const char *name, const char *version)
{
    if (app_shell_start(argc, argv, name, version))
        return 1;
    /* Without a runtime the program runs on; previews stay dark. */
    veltrox_io_preview_init();
    return 0;
}

void playout_main_options(const playout_t *app, const char *name)
{
    if (app->f_debug)
        veltrox_io_preview_debug(1);
    // Runs after parsing, so window_title already holds any --window-title value.
    if (app->f_single_instance)
        single_instance_check(name, app->window_title);
}

void playout_main_end(void)
{
    veltrox_io_preview_release();
}
