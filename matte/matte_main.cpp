/*
 * Runs the program from GTK set-up to tear-down, following the life cycle in instance.h.
 */
#include "matte/matte_main.h"

#include <gtk/gtk.h>

#include "common/app_shell.h"
#include "common/opts_file.h"
#include "common/single_instance_check.h"
#include "matte/instance.h"

int matte_main(int argc, char **argv)
{
    /* No timecode mode: nothing here counts frames. */
    app_shell_bind_catalogue();
    app_shell_gtk_init(&argc, &argv);
    app_shell_add_pixmaps(INSTANCE_APP_NAME);

    g_print("%s-%s\n", INSTANCE_APP_NAME, INSTANCE_APP_VERSION);

    instance_t *app = instance_create(argc, argv);
    // Taken right after parsing; this is the status the process returns.
    int status = opts_exit_status();
    if (app->f_single_instance)
        single_instance_check(INSTANCE_APP_NAME, app->window_title);

    // A NULL window means the options did not parse; the record is still destroyed and the status
    // returned.
    if (app->ui[UI_WINDOW]) {
        gtk_widget_show(app->ui[UI_WINDOW]);
        // The GDK lock is held from instance_init through instance_release, as instance_init
        // requires.
        gdk_threads_enter();
        instance_init(app);
        gtk_main();
        instance_release(app);
        gdk_threads_leave();
    }

    instance_destroy(&app);
    return status;
}
