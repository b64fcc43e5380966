#include "matte/instance.h"

#include <stdio.h>
#include <unistd.h>

#include "common/ui_g_idle_wrap.h"
#include "matte/conv.h"
#include "matte/instance_opt.h"
#include "matte/ui.h"
#include "platform/platform_console.h"

G_IDLE_WRAP(gtk_widget_destroy)

namespace {

gboolean on_main_window_delete_event(GtkWidget *widget, GdkEvent *event, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    fprintf(stderr, "%s: app->f_exit=%d\n", __func__, app->f_exit.load());

    if (app->f_exit == 0) {
        app->f_exit = 1;
        /* Nothing new may start on a window that is about to go. */
        gtk_widget_set_sensitive(app->ui[UI_WINDOW], FALSE);
        /* Kept alive until instance_release: a close request let through
         * once f_exit is 2 may destroy the window before the stop thread's
         * own destroy has run. */
        g_object_ref(app->ui[UI_WINDOW]);
        int r = pthread_create(&app->th_stop_wait, NULL, instance_stop_wait, app);
        if (r) {
            fprintf(stderr, "%s: failed to start the stop thread, r=%d\n", __func__, r);
            g_object_unref(app->ui[UI_WINDOW]);
            gtk_widget_set_sensitive(app->ui[UI_WINDOW], TRUE);
            app->f_exit = 0;
        }
        return TRUE;
    }
    return app->f_exit == 2 ? FALSE : TRUE;
}

void on_main_window_destroy(GtkWidget *widget, gpointer data)
{
    gtk_main_quit();
}

} // namespace

instance_t *instance_create(int argc, char **argv)
{
    instance_t *app = new instance_t(); /* value-initialised: all zero */

    if (instance_opt(argc, argv, app))
        instance_usage();
    else
        app->ui[UI_WINDOW] = ui_create(app);
    return app;
}

int instance_init(instance_t *app)
{
    if (app->f_hide_console)
        platform_console_hide();

    g_signal_connect(app->ui[UI_WINDOW], "delete-event", G_CALLBACK(on_main_window_delete_event),
                     app);
    g_signal_connect(app->ui[UI_WINDOW], "destroy", G_CALLBACK(on_main_window_destroy), app);
    return 0;
}

void *instance_stop_wait(void *arg)
{
    instance_t *app = static_cast<instance_t *>(arg);

    /* A conversion left running would outlive its window and record: end
     * ffmpeg and let the GTK thread take the conversion back first. */
    conv_stop(app);
    while (app->conv.f_running)
        usleep(40000);

    app->f_exit = 2;
    G_IDLE_WRAP_RUN_gtk_widget_destroy(app->ui[UI_WINDOW]);
    return NULL;
}

int instance_release(instance_t *app)
{
    /* Only the stop thread moves f_exit to 2, so 2 means it was started. */
    if (app->f_exit == 2) {
        pthread_join(app->th_stop_wait, NULL);
        g_object_unref(app->ui[UI_WINDOW]);
    }
    for (GtkWidget *&w : app->ui)
        w = NULL;
    conv_release(app);

    if (app->f_hide_console)
        platform_console_show();
    return 0;
}

int instance_destroy(instance_t **papp)
{
    if (!papp || !*papp)
        return -22;
    delete *papp;
    *papp = NULL;
    return 0;
}
