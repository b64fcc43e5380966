/*
 * Runs this program's record on the shared playout life cycle. instance_init wires the two-staged
 * close, the key and mouse handlers of each playlist view, the client pool, the library, the
 * channels, the buttons and drag-and-drop, then starts the library status notices, its thread and
 * a 100 ms time-of-day clock. On close, stop_clock removes the clock and instance_stop_wait runs
 * on the stop thread to join the status thread and stop the channels before the close is finished.
 */
#include "player2/instance.h"

#include <stdio.h>
#include <sys/time.h>
#include <time.h>

#include "common/timecode.h"
#include "common/lcd_timer.h"
#include "common/app_close.h"
#include "common/library/library_stat.h"
#include "common/library/library_stat_thread.h"
#include "player2/control.h"
#include "player2/instance_opt.h"
#include "player2/library_events.h"
#include "playlist/playlist_dnd.h"
#include "playlist/playlist_input.h"
#include "playlist/playlist_model.h"
#include "playlist/playout_life.h"
#include "player2/ui.h"
#include "player2/ui_buttons.h"

namespace {

/* The "System Time" clock: the time of day as a timecode. */
gboolean lcd1_update(gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    lcd_timer_set_value(app->lcd1_timer, tc_time_of_day_frames());
    return TRUE;
}

/* The clock stops with the first close request. */
void stop_clock(void *data)
{
    instance_t *app = static_cast<instance_t *>(data);
    if (app->clock_update_timer) {
        // The id is zeroed so a second close request does not remove the source again.
        g_source_remove(app->clock_update_timer);
        app->clock_update_timer = 0;
    }
}

} // namespace

instance_t *instance_create(int argc, char **argv)
{
    return playout_life_create(argc, argv, instance_opt, instance_usage, ui_create);
}

int instance_init(instance_t *app)
{
    playout_life_start(app);

    app->close = app_close_t{&app->f_exit, &app->th_stop_wait, instance_stop_wait, app, stop_clock};
    app_close_connect(app->window, &app->close);

    // Page 0 shows all channels and pages 1 to count show one channel each, hence the <=.
    for (int page = 0; page <= app->players.count; page++) {
        GtkWidget *view = app->playlist_sep_grid[page];
        gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK);
        g_signal_connect(view, "key-press-event", G_CALLBACK(playlist_grid_key), app);
        g_signal_connect(view, "button-press-event", G_CALLBACK(playlist_grid_button), app);
    }

    control_init(app);

    playout_life_init_library(app);
    library_events_attach(app);

    playout_life_run_channels(app, &app->preview.srv);

    // Slots 1 to 17 (ADD to HELP) are connected; slot 0 and slot 18 (BUTTON_LAST) are not, and
    // empty slots are skipped.
    for (int id = 1; id < INSTANCE_BUTTONS - 1; id++)
        if (app->buttons[id])
            g_signal_connect(app->buttons[id], "clicked", G_CALLBACK(on_button_click), app);

    playlist_init(app);

    library_stat_notify_add(&app->lib, ui_library_stat_update, app);
    // The first status notice is asked for only when a library host is set.
    if (app->lib.host[0])
        library_stat_notify(&app->lib, 1);

    // Returning TRUE keeps the clock firing every 100 ms until stop_clock removes it.
    app->clock_update_timer = gdk_threads_add_timeout(100, lcd1_update, app);
    library_stat_thread_start(&app->lib_stat_notify_th, &app->lib, &app->f_exit);
    return 0;
}

void *instance_stop_wait(void *arg)
{
    instance_t *app = static_cast<instance_t *>(arg);

    /* First: it may be waiting for the GTK thread, which still runs. */
    library_stat_thread_join(&app->lib_stat_notify_th);
    playout_life_stop_channels(app, &app->preview.srv);

    // Runs only after the channels have stopped, completing the close.
    app_close_finish(app->window, &app->f_exit);
    return NULL;
}

int instance_release(instance_t *app)
{
    playout_life_release(app, &app->preview.srv);
    return 0;
}

int instance_destroy(instance_t **papp)
{
    return playout_life_destroy(papp);
}
