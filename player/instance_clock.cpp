// The "System Time" clock's own thread: the time of day as a timecode, set
// on the GTK thread through the hand-off about ten times a second.

#include "player/instance.h"

#include <stdio.h>
#include <unistd.h>

#include "common/lcd_timer.h"
#include "common/timecode.h"
#include "common/ui_g_idle_wrap.h"

G_IDLE_WRAP(lcd_timer_set_value)

void *clock_update_timer_proc(void *arg)
{
    instance_t *app = static_cast<instance_t *>(arg);
    while (!app->f_exit) {
        G_IDLE_WRAP_RUN_lcd_timer_set_value(app->lcd1_timer, tc_time_of_day_frames());
        /* Short waits, so a close is seen within about 100 ms. */
        for (int i = 0; i < 10 && !app->f_exit; i++)
            usleep(10000);
    }
    fprintf(stderr, "%s: finished\n", "clock_update_timer_proc");
    return NULL;
}
