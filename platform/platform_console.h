#ifndef VELTROX_PLATFORM_CONSOLE_H
#define VELTROX_PLATFORM_CONSOLE_H

/* The console window that a program may hide while it runs ("--hide-console").
 * A program started from a terminal on X11 has no console window of its own
 * to hide, so both calls leave the terminal as it is. */

void platform_console_hide(void);
void platform_console_show(void);

#endif
