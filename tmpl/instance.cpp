/*
 * Carries the application record through its life: instance_create parses the options and builds
 * the window, and instance_init starts networking, hooks the two-staged close and starts the
 * preview channel when one is named. When the main loop ends, instance_release and
 * instance_destroy undo this. The close's stop thread runs instance_stop_wait, which stops the
 * channel and takes this run's preview items off before the window goes.
 */
#include "tmpl/instance.h"

#include <stdio.h>

#include "common/app_close.h"
#include "common/library/library_ui_select_item_dialog.h"
#include "platform/platform_console.h"
#include "platform/platform_net.h"
#include "tmpl/instance_opt.h"
#include "tmpl/preview_item.h"
#include "tmpl/tmpl_op.h"
#include "tmpl/tmpl_op_metas.h"
#include "tmpl/tmpl_ui.h"

instance_t *instance_create(int argc, char **argv)
{
    instance_t *app = new instance_t(); /* value-initialised: all zero */
    // On an option failure the usage is printed and the record is returned without a channel, a
    // preview mark or a window, so ui[UI_WINDOW] is still NULL.
    if (instance_opt(argc, argv, app)) {
        instance_usage();
        return app;
    }
    srv_init(&app->srv);
    preview_item_init(app);
    app->ui[UI_WINDOW] = ui_create(app);
    return app;
}

int instance_init(instance_t *app)
{
    platform_net_startup();
    if (app->f_hide_console)
        platform_console_hide();

    app->close = app_close_t{&app->f_exit, &app->th_stop_wait, instance_stop_wait, app, NULL};
    app_close_connect(app->ui[UI_WINDOW], &app->close);

    // An empty host means no --io was given; instance_stop_wait and preview_item_remove_all test
    // the same host.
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
    /* With the status thread stopped nothing puts the preview back: this
     * run's preview items leave the channel with the program. */
    preview_item_remove_all(app);
    app_close_finish(app->ui[UI_WINDOW], &app->f_exit);
    return NULL;
}

int instance_lib_dialog_create(instance_t *app)
{
    return library_ui_select_item_dialog_create(&app->lib_dialog_ctx, NULL,
                                                "Select Library Items", app->lib_url);
}

int instance_lib_dialog_destroy(instance_t *app)
{
    return library_ui_select_item_dialog_destroy(&app->lib_dialog_ctx);
}

int instance_release(instance_t *app)
{
    // Waits for the stop thread first, so the channel and the idle calls are released only after
    // it has finished with them.
    app_close_join(&app->ui[UI_WINDOW], &app->f_exit, app->th_stop_wait);
    preview_item_forget(app);
    srv_release(&app->srv);
    if (app->f_hide_console)
        platform_console_show();
    return 0;
}

int instance_destroy(instance_t **papp)
{
    // -22 for a NULL pointer or record; *papp is cleared before the delete, so the caller keeps no
    // dangling pointer.
    if (!papp || !*papp)
        return -22;
    instance_t *app = *papp;
    *papp = NULL;
    tmpl_op_fonts_free(&app->fonts);
    delete app;
    return 0;
}
