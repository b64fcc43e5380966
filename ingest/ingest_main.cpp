#include "ingest/ingest_main.h"

#include <gtk/gtk.h>
#include <stdio.h>

#include "client/veltrox.h"
#include "common/app_shell.h"
#include "common/single_instance_check.h"
#include "common/veltrox_io_preview/veltrox_io_preview.h"
#include "ingest/instance.h"

int ingest_main(int argc, char **argv)
{
    if (app_shell_tc_mode_from_env())
        return 1;
    app_shell_bind_catalogue();
    app_shell_gtk_init(&argc, &argv);
    app_shell_add_pixmaps(INSTANCE_APP_NAME);

    /* The client pool lives as long as the process: the tests keep one. */
    char name[] = INSTANCE_APP_NAME, version[] = INSTANCE_APP_VERSION;
    veltrox_init(name, version);
    veltrox_io_preview_init();
    instance_t *app = instance_create(argc, argv);
    if (app->f_debug)
        veltrox_io_preview_debug(1);
    if (app->f_single_instance)
        single_instance_check(INSTANCE_APP_NAME, app->window_title);

    if (app->window) {
        gtk_widget_show(app->window);
        gdk_threads_enter();
        instance_init(app);
        gtk_main();
        fprintf(stderr, "=> %s:%s:%d\n", "main", "main", 100);
        instance_release(app);
        gdk_threads_leave();
    }

    instance_destroy(app);
    veltrox_io_preview_release();
    veltrox_release();
    return 0;
}
