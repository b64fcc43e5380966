#include "player/player_main.h"

#include <gtk/gtk.h>

#include "common/app_shell.h"
#include "common/single_instance_check.h"
#include "common/veltrox_io_preview/veltrox_io_preview.h"
#include "player/instance.h"

int player_main(int argc, char **argv)
{
    if (app_shell_tc_mode_from_env())
        return 1;
    app_shell_bind_catalogue();
    app_shell_gtk_init(&argc, &argv);
    app_shell_add_pixmaps(INSTANCE_APP_NAME);

    g_print("%s-%s\n", INSTANCE_APP_NAME, INSTANCE_APP_VERSION);

    /* Without a runtime the program runs on; previews stay dark. */
    veltrox_io_preview_init();

    instance_t *app = instance_create(argc, argv);
    if (app->f_debug)
        veltrox_io_preview_debug(1);
    if (app->f_single_instance)
        single_instance_check(INSTANCE_APP_NAME, app->window_title);

    if (app->window)
        app_shell_run(
            app->window, [](void *a) { return instance_init(static_cast<instance_t *>(a)); },
            [](void *a) { return instance_release(static_cast<instance_t *>(a)); }, app);

    instance_destroy(&app);
    veltrox_io_preview_release();
    return 0;
}
