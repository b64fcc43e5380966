/*
 * Runs the program from start-up to exit status. A failed shell start returns 1 at once. Only when
 * the instance built a main window is it shown and the GTK main loop run, between the instance's
 * init and release.
 */
#include "tmpl/tmpl_main.h"

#include <gtk/gtk.h>

#include "client/veltrox.h"
#include "common/app_shell.h"
#include "common/srv/srv_pool.h"
#include "common/opts_file.h"
#include "common/single_instance_check.h"
#include "tmpl/instance.h"

int tmpl_main(int argc, char **argv)
{
    if (app_shell_start(&argc, &argv, INSTANCE_APP_NAME, INSTANCE_APP_VERSION))
        return 1;
    srv_pool_start(INSTANCE_APP_NAME, INSTANCE_APP_VERSION);

    instance_t *app = instance_create(argc, argv);
    int status = opts_exit_status();
    if (app->f_single_instance)
        single_instance_check(INSTANCE_APP_NAME, app->window_title);

    if (app->ui[UI_WINDOW]) {
        gtk_widget_show(app->ui[UI_WINDOW]);
        // The GDK lock is held from init through release, because the channel's status thread
        // takes it for its widget updates.
        gdk_threads_enter();
        instance_init(app);
        instance_lib_dialog_create(app);
        gtk_main();
        instance_lib_dialog_destroy(app);
        instance_release(app);
        gdk_threads_leave();
    }

    // The instance is destroyed whether or not a window was built.
    instance_destroy(&app);
    veltrox_release();
    return status;
}
