#include "tmpl/instance.h"

#include <stdio.h>

#include "common/ui_g_idle_wrap.h"
#include "platform/platform_console.h"
#include "platform/platform_net.h"
#include "tmpl/instance_opt.h"
#include "tmpl/tmpl_op.h"
#include "tmpl/tmpl_op_metas.h"
#include "tmpl/tmpl_ui.h"

G_IDLE_WRAP(gtk_widget_destroy)

namespace {

gboolean on_main_window_delete_event(GtkWidget *widget, GdkEvent *event, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    if (app->f_exit == 0) {
        app->f_exit = 1;
        /* Nothing new may start on a window that is about to go. */
        gtk_widget_set_sensitive(app->ui[UI_WINDOW], FALSE);
        /* Kept alive until instance_release, whatever destroys it first. */
        g_object_ref(app->ui[UI_WINDOW]);
        int r = pthread_create(&app->th_stop_wait, NULL, instance_stop_wait, app);
        if (r)
            fprintf(stderr, "%s: failed to start the stop thread, r=%d\n", __func__, r);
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
    if (instance_opt(argc, argv, app)) {
        instance_usage();
        return app;
    }
    srv_init(&app->srv);
    app->ui[UI_WINDOW] = ui_create(app);
    return app;
}

int instance_init(instance_t *app)
{
    platform_net_startup();
    if (app->f_hide_console)
        platform_console_hide();

    GtkWidget *window = app->ui[UI_WINDOW];
    g_signal_connect(window, "delete-event", G_CALLBACK(on_main_window_delete_event), app);
    g_signal_connect(window, "destroy", G_CALLBACK(on_main_window_destroy), app);

    if (app->srv.host[0])
        srv_run(&app->srv);
    tmpl_op_list_reload(app);
    tmpl_op_metas_reload(app);
    return 0;
}

void *instance_stop_wait(void *arg)
{
    instance_t *app = static_cast<instance_t *>(arg);
    if (app->srv.host[0])
        srv_stop(&app->srv);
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
        app->ui[UI_WINDOW] = NULL;
    }
    srv_release(&app->srv);
    if (app->f_hide_console)
        platform_console_show();
    return 0;
}

int instance_destroy(instance_t **papp)
{
    if (!papp || !*papp)
        return -22;
    instance_t *app = *papp;
    *papp = NULL;
    tmpl_op_fonts_free(&app->fonts);
    delete app;
    return 0;
}
