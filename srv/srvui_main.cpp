/*
 * Runs the program once: the start-up shell, the preview library, and the record with its options.
 * Only when the options parsed does it go on to the window, the worker threads, the GTK main loop
 * and their teardown. The record and the preview library are released on both paths.
 */
#include "srv/srvui_main.h"

#include <gtk/gtk.h>

#include "client/veltrox.h"
#include "common/app_shell.h"
#include "common/srv/srv_pool.h"
#include "common/opts_file.h"
#include "common/veltrox_io_preview/veltrox_io_preview.h"
#include "srv/control.h"
#include "srv/instance.h"
#include "srv/playlist_item_thumb.h"
#include "srv/ui.h"

int srvui_main(int argc, char **argv)
{
    if (app_shell_start(&argc, &argv, INSTANCE_APP_NAME, INSTANCE_APP_VERSION))
        return 1;
    veltrox_io_preview_init();

    instance_t *app = instance_create(argc, argv);
    // The status comes from the option parser right after parsing, and it is what the function
    // returns on both paths.
    int status = opts_exit_status();
    if (!app->f_opts_failed) {
        instance_init(app);
        srv_pool_start(INSTANCE_APP_NAME, INSTANCE_APP_VERSION);
        ui_create(app);
        ui_stylish(app);
        ui_show_mode(app, UI_MODE_PLAY);
        gtk_widget_show(app->window);
        // From here to its leave, the dialog, both worker starts, the main loop and the release of
        // the record run holding the GDK lock.
        gdk_threads_enter();
        instance_lib_dialog_create(app);
        playlist_item_thumb_start(app);
        control_run(app);
        gtk_main();
        instance_lib_dialog_destroy(app);
        instance_release(app);
        gdk_threads_leave();
        veltrox_release();
    }
    instance_destroy(app);
    veltrox_io_preview_release();
    return status;
}
