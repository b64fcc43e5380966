/*
 * Runs the ingest program from start to exit: it starts the shell, the server client pool and the
 * preview layer, builds the instance, runs the window's loop with an init and a release callback,
 * and then tears the pieces down in reverse order.
 */
#include "ingest/ingest_main.h"

#include <gtk/gtk.h>
#include <stdio.h>

#include "client/veltrox.h"
#include "common/app_shell.h"
#include "common/srv/srv_pool.h"
#include "common/opts_file.h"
#include "common/settings/settings_amap_load.h"
#include "common/single_instance_check.h"
#include "common/veltrox_io_preview/veltrox_io_preview.h"
#include "ingest/instance.h"

int ingest_main(int argc, char **argv)
{
    if (app_shell_start(&argc, &argv, INSTANCE_APP_NAME, INSTANCE_APP_VERSION))
        return 1;

    /* The client pool lives as long as the process: the tests keep one. */
    srv_pool_start(INSTANCE_APP_NAME, INSTANCE_APP_VERSION);
    veltrox_io_preview_init();
    instance_t *app = instance_create(argc, argv);
    // The status comes from option parsing and is returned even after the window ran; an instance
    // without a window goes straight to teardown.
    int status = opts_exit_status();
    if (app->f_debug)
        veltrox_io_preview_debug(1);
    if (app->f_single_instance)
        single_instance_check(INSTANCE_APP_NAME, app->window_title);

    if (app->window)
        app_shell_run(
            app->window,
            [](void *a) {
                instance_t *app = static_cast<instance_t *>(a);
                int r = instance_init(app);
                settings_amap_load_tell(app->window);
                return r;
            },
            [](void *a) {
                fprintf(stderr, "=> %s:%s:%d\n", "main", "main", 100);
                return instance_release(static_cast<instance_t *>(a));
            },
            app);

    instance_destroy(app);
    veltrox_io_preview_release();
    veltrox_release();
    return status;
}
