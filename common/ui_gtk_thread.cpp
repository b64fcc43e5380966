/*
 * Hands the GTK-thread record and its check to the platform thread layer.
 */
#include "common/ui_gtk_thread.h"

#include "platform/platform_thread.h"

void ui_gtk_thread_init(void)
{
    platform_thread_window_set();
}

int ui_gtk_thread_is_current(void)
{
    return platform_thread_window_is_current();
}
