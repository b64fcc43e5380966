/*
 * Creates, starts, stops and frees the application record in the order set out in instance.h. The
 * close hook that instance_init connects runs instance_stop_wait on its own thread, and
 * instance_release joins that thread before it releases the conversion.
 */
#include "matte/instance.h"

#include <stdio.h>
#include <unistd.h>

#include "common/app_close.h"
#include "matte/conv.h"
#include "matte/instance_opt.h"
#include "matte/ui.h"
#include "platform/platform_console.h"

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

    // The close record points at this record's f_exit and stop-thread handle, so it is filled in
    // before the window is connected to it.
    app->close = app_close_t{&app->f_exit, &app->th_stop_wait, instance_stop_wait, app, NULL};
    app_close_connect(app->ui[UI_WINDOW], &app->close);
    return 0;
}

void *instance_stop_wait(void *arg)
{
    instance_t *app = static_cast<instance_t *>(arg);

    /* A conversion left running would outlive its window and record: end
     * ffmpeg and let the GTK thread take the conversion back first. */
    conv_stop(app);
    // Polls every 40 ms; f_running drops only after the GTK thread has handled the end, so the
    // window is not finished while that callback is still queued.
    while (app->conv.f_running)
        usleep(40000);

    app_close_finish(app->ui[UI_WINDOW], &app->f_exit);
    return NULL;
}

int instance_release(instance_t *app)
{
    app_close_join(&app->ui[UI_WINDOW], &app->f_exit, app->th_stop_wait);
    // After the join the widgets are gone; clearing the slots keeps later code from reaching them.
    for (GtkWidget *&w : app->ui)
        w = NULL;
    conv_release(app);

    if (app->f_hide_console)
        platform_console_show();
    return 0;
}

int instance_destroy(instance_t **papp)
{
    // Returns -22 and frees nothing when either pointer is NULL.
    if (!papp || !*papp)
        return -22;
    delete *papp;
    *papp = NULL;
    return 0;
}
