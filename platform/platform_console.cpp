/*
 * Both calls do nothing here; the terminal stays as it is.
 */
#include "platform/platform_console.h"

void platform_console_hide(void)
{
}

void platform_console_show(void)
{
}
