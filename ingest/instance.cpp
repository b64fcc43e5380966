/*
 * Builds, starts and tears down the application record and its sub-applications. instance_create
 * parses the options and builds the window. instance_init, on the GTK thread, starts the library,
 * the preview channel and, for each sub-application, its channel, deck service, signals and
 * panels, then the clock timer and the library status thread. A close request goes through
 * on_main_window_delete_event to app_close_request, which runs instance_stop_wait on its own
 * thread. instance_release joins that thread and frees the services, and instance_destroy frees
 * what is left.
 */
#include "ingest/instance.h"
#include "platform/platform_mutex.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "client/strl.h"
#include "common/lcd_timer.h"
#include "common/library/library_icons.h"
#include "common/library/library_stat.h"
#include "common/timecode.h"
#include "common/app_close.h"
#include "ingest/app_worker.h"
#include "ingest/ingest_list.h"
#include "ingest/ingest_process.h"
#include "ingest/instance_opt.h"
#include "ingest/rec_coupler.h"
#include "ingest/schdrec.h"
#include "ingest/ui.h"
#include "ingest/ui_crashrecord.h"
#include "ingest/ui_grid.h"
#include "ingest/ui_schdrec.h"
#include "ingest/ui_srv.h"
#include "platform/platform_console.h"
#include "platform/platform_net.h"

namespace {

const char *const row_colors_default[ROW_COLORS_CNT] = {
    "red", "white", "green", "yellow", "yellow", "black", "blue", "green",
};

// Every sub-application that has a clock shows the same time of day in frames. Returning TRUE
// keeps the 100 ms timeout running.
gboolean clocks_update(gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    int frames = tc_time_of_day_frames();
    for (int i = 0; i < app->apps_count; i++)
        if (app->apps_ctx[i].base.clock)
            lcd_timer_set_value(app->apps_ctx[i].base.clock, frames);
    return TRUE;
}

gboolean on_main_window_delete_event(GtkWidget *widget, GdkEvent *event, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    fprintf(stderr, "%s: app->f_exit=%d\n", __func__, app->f_exit.load());
    // The timer is removed only on the first request, while f_exit is still 0. Zeroing its id
    // keeps a later request from removing it a second time.
    if (app->f_exit == 0 && app->clock_update_timer) {
        g_source_remove(app->clock_update_timer);
        app->clock_update_timer = 0;
    }
    return app_close_request(app->window, &app->f_exit, &app->th_stop_wait, instance_stop_wait,
                             app);
}

void on_main_window_destroy(GtkWidget *widget, gpointer data)
{
    gtk_main_quit();
}

/* Slots 1 to 19; 0 when the widget is none of the sub-application's. */
int button_slot(const app_base_t *ctx, const GtkWidget *w)
{
    // The loop starts at 1, so the return value 0 can mean that the widget is not one of this
    // sub-application's buttons.
    for (int i = 1; i < BUTTON_LAST; i++)
        if (ctx->buttons[i] == w)
            return i;
    return 0;
}

/* Preview and settings share one place in the status column. */
void show_preview_area(app_base_t *ctx, bool preview)
{
    gtk_widget_set_visible(ctx->buttons[BUTTON_SHOW_CFG], preview);
    gtk_widget_set_visible(ctx->area_prv, preview);
    gtk_widget_set_visible(ctx->buttons[BUTTON_SHOW_PRV], !preview);
    gtk_widget_set_visible(ctx->area_cfg, !preview);
}

/* The list, crash record and schedule slots join here with their panels. */
void on_button_click(GtkButton *button, gpointer data)
{
    app_base_t *ctx = static_cast<app_base_t *>(data);
    switch (button_slot(ctx, GTK_WIDGET(button))) {
    case BUTTON_SHOW_PRV:
        show_preview_area(ctx, true);
        break;
    case BUTTON_SHOW_CFG:
        show_preview_area(ctx, false);
        break;
    case BUTTON_INGEST:
        ingest_run(ctx);
        break;
    default:
        // The grid gets first try at the slot. Only a slot the grid does not take, in a scheduled
        // record sub-application, is passed on to the schedule panel.
        if (!ui_grid_button_click(ctx, button_slot(ctx, GTK_WIDGET(button))) &&
            ctx->type == APP_TYPE_SCHDREC)
            ui_schdrec_button_click(ctx, button_slot(ctx, GTK_WIDGET(button)));
        break;
    }
}

void on_vtr_button_eject(GtkButton *, gpointer data)
{
    ingest_eject_tape(static_cast<app_base_t *>(data));
}

/* The deck's service: stopped by the close's stop thread (never on the GTK
 * thread, where its callbacks may wait), freed by instance_release. */
void vtr_service_stop(void *cookie)
{
    vtr_srv_stop(static_cast<vtr_srv_t *>(cookie));
}

void vtr_service_start(instance_t *app, app_ctx_t *ingest)
{
    ingest->vtr.ctx = vtr_srv_create();
    // Without a service, nothing of the deck is wired: no status callbacks, no control panel, no
    // eject and no stop step.
    if (!ingest->vtr.ctx)
        return;
    // A port the service refuses is only logged, and the service is still started.
    if (vtr_srv_set(ingest->vtr.ctx, VTR_SRV_PORT, ingest->vtr.port))
        fprintf(stderr, "%s: unusable VTR port [%s]\n", __func__, ingest->vtr.port);
    ui_vtr_status_cb_setup(ingest->vtr.ctx, &ingest->vtr.ui);
    if (ingest->vtr.ctl)
        vtr_control_setup(ingest->vtr.ctl, ingest->vtr.ctx);
    if (ingest->vtr.ui.eject)
        g_signal_connect(ingest->vtr.ui.eject, "clicked", G_CALLBACK(on_vtr_button_eject),
                         &ingest->base);
    // The stop step is registered before the service starts, so the close's stop thread also
    // reaches a service that is already running.
    instance_stop_step_add(app, vtr_service_stop, ingest->vtr.ctx);
    vtr_srv_start(ingest->vtr.ctx);
}

} // namespace

instance_t *instance_create(int argc, char **argv)
{
    instance_t *app = new instance_t(); /* value-initialised: all zero */
    for (int i = 0; i < ROW_COLORS_CNT; i++)
        strlcpy(app->row_colors[i], row_colors_default[i], sizeof(app->row_colors[i]));
    // With bad options or no sub-application, the record comes back with window still NULL and no
    // channel initialised.
    if (instance_opt(argc, argv, app) || !app->apps_count) {
        instance_usage();
        return app;
    }
    /* Every slot, the coupler's too: the panels use their channels' locks. */
    for (int i = 0; i < INSTANCE_APPS_SLOTS; i++)
        srv_init(&app->apps_ctx[i].base.srv.ctx);
    app->window = ui_create(app);
    return app;
}

int instance_init(instance_t *app)
{
    platform_net_startup();
    if (app->f_hide_console)
        platform_console_hide();

    g_signal_connect(app->window, "delete-event", G_CALLBACK(on_main_window_delete_event), app);
    g_signal_connect(app->window, "destroy", G_CALLBACK(on_main_window_destroy), app);

    /* The library's subclip editor previews on the preview channel. */
    if (app->preview.host[0])
        strlcpy(app->lib.preview_io_host, app->preview.host, sizeof(app->lib.preview_io_host));
    library_init(&app->lib);
    if (app->preview.host[0]) {
        srv_init(&app->preview);
        srv_run(&app->preview);
    }

    for (int i = 0; i < app->apps_count; i++) {
        app_base_t *ctx = &app->apps_ctx[i].base;
        ctx->app = app;
        // Only the counted slots get a lock. instance_release destroys it under the same i <
        // apps_count bound.
        platform_mutex_init_recursive(&ctx->lock);
        ctx->runtime.idx = -1;
        if (ctx->settings)
            settings_update(ctx->settings);
        if (ctx->type == APP_TYPE_INGEST)
            ingest_init(ctx);
        else if (ctx->type == APP_TYPE_SCHDREC)
            schdrec_init(ctx);
        // The status callback is added before srv_run starts the channel, so the panel is
        // registered before polling begins.
        if (ctx->srv.ctx.host[0]) {
            srv_status_cb_add(&ctx->srv.ctx, ui_srv_status_received, &ctx->srv.ui);
            srv_run(&ctx->srv.ctx);
        }
        app_ctx_t *slot = &app->apps_ctx[i];
        if (ctx->type == APP_TYPE_INGEST && slot->vtr.port[0])
            vtr_service_start(app, slot);
        if (ctx->srv.ctx.host[0]) {
            library_stat_notify_add(&app->lib, ui_srv_library_stat_update, &ctx->srv.ui);
            if (ctx->procs.library_stat_notify)
                library_stat_notify_add(&app->lib, ctx->procs.library_stat_notify, ctx);
        }
        // The record coupler has no list grid. It gets rec_coupler_init, and every other type gets
        // the crash record panel.
        if (ctx->type != APP_TYPE_REC_COUPLER)
            ui_grid_signals_connect(ctx);
        for (int b = 0; b < BUTTON_LAST; b++)
            if (ctx->buttons[b])
                g_signal_connect(ctx->buttons[b], "clicked", G_CALLBACK(on_button_click), ctx);
        // Grid 1 is the schedule log. It must be asked for key and button events before its
        // handlers can receive them.
        if (ctx->grid[1]) {
            gtk_widget_add_events(ctx->grid[1], GDK_KEY_PRESS_MASK | GDK_BUTTON_PRESS_MASK);
            g_signal_connect(ctx->grid[1], "key-press-event", G_CALLBACK(on_grid1_key_press_event),
                             ctx);
            g_signal_connect(ctx->grid[1], "button-press-event",
                             G_CALLBACK(on_grid1_button_press_event), ctx);
        }
        if (ctx->type == APP_TYPE_REC_COUPLER)
            rec_coupler_init(ctx);
        else
            ui_crashrecord_attach(ctx);
    }

    if (app->lib.host[0])
        library_stat_notify(&app->lib, 1);
    app->clock_update_timer = gdk_threads_add_timeout(100, clocks_update, app);
    library_stat_thread_start(&app->lib_stat_notify_th, &app->lib, &app->f_exit);
    return 0;
}

void *instance_stop_wait(void *arg)
{
    instance_t *app = static_cast<instance_t *>(arg);
    /* First: it may be waiting for the GTK thread, which still runs. */
    library_stat_thread_join(&app->lib_stat_notify_th);
    // The workers stop before the channels' status threads, because a worker's channel stop waits
    // for a status that shows the channel out of record mode.
    instance_stop_workers(app);
    if (app->preview.host[0])
        srv_stop(&app->preview);
    for (int i = 0; i < app->apps_count; i++)
        if (app->apps_ctx[i].base.srv.ctx.host[0])
            srv_stop(&app->apps_ctx[i].base.srv.ctx);
    // Only after every thread has ended does this set f_exit to 2 and let the GTK thread destroy
    // the window.
    app_close_finish(app->window, &app->f_exit);
    return NULL;
}

int instance_release(instance_t *app)
{
    // Waits for the stop thread before anything it might still touch is freed.
    app_close_join(&app->window, &app->f_exit, app->th_stop_wait);
    library_release(&app->lib);
    if (app->preview.host[0])
        srv_release(&app->preview);
    // Runs over every slot, not only the counted ones, to match the srv_init of every slot in
    // instance_create.
    for (int i = 0; i < INSTANCE_APPS_SLOTS; i++) {
        app_base_t *ctx = &app->apps_ctx[i].base;
        // Slot types are checked only below apps_count, because the types of the remaining slots
        // are left at zero.
        if (i < app->apps_count && ctx->type == APP_TYPE_REC_COUPLER)
            rec_coupler_release(ctx);
        srv_release(&ctx->srv.ctx);
        vtr_srv_destroy(app->apps_ctx[i].vtr.ctx);
        app->apps_ctx[i].vtr.ctx = NULL;
        if (i < app->apps_count && ctx->type == APP_TYPE_SCHDREC)
            schdrec_release(ctx);
        if (i < app->apps_count)
            pthread_mutex_destroy(&ctx->lock);
    }
    if (app->f_hide_console)
        platform_console_show();
    return 0;
}

int instance_destroy(instance_t *app)
{
    for (int i = 0; i < INSTANCE_APPS_SLOTS; i++) {
        settings_release(&app->apps_ctx[i].base.settings);
        // free(NULL) does nothing, so slots without a schedule panel pass through unharmed.
        free(app->apps_ctx[i].ui); /* a panel whose sub-application never ran */
    }
    library_icons_release(&app->lib);
    delete app;
    return 0;
}
