#ifndef VELTROX_PLATFORM_WINDOW_H
#define VELTROX_PLATFORM_WINDOW_H

/* The top-level windows of the X display and the processes that own them,
 * for the programs' single-instance switch. Every call opens its own
 * connection to the display named by DISPLAY, so it works before, beside and
 * without GDK, and X errors about windows that vanish meanwhile are absorbed.
 * Called on one thread at a time (start-up). */

#include <stddef.h>

/* An X window id; 0 is none. */
typedef unsigned long platform_window_t;

typedef struct platform_window_info_desc {
    platform_window_t id;
    int pid;            /* the owner's process id (_NET_WM_PID), 0 when not told */
    char title[4096];   /* _NET_WM_NAME, else WM_NAME; empty when it has none */
    int f_title;        /* the window has a title property at all */
} platform_window_info_t;

typedef int (*platform_window_cb)(const platform_window_info_t *w, void *cookie);

/* Calls cb for every top-level window: those of the window manager's client
 * list (_NET_CLIENT_LIST), or the root window's mapped children when no
 * window manager keeps one. Stops at the first non-zero answer of cb and returns
 * it; 0 after the last window; -2 when the display cannot be opened. */
int platform_window_foreach(platform_window_cb cb, void *cookie);

/* Brings the window to the front and gives it the input focus: asks the
 * window manager (_NET_ACTIVE_WINDOW) and raises and focuses it directly,
 * which is all there is when no manager runs. Returns 0, or -2 when the
 * display cannot be opened or the window is gone. */
int platform_window_activate(platform_window_t w);

/* The full path of the executable that process pid runs, into buf (at most
 * size bytes). Returns its length, or a negated errno (-2 for no such
 * process, -13 for another user's process). */
int platform_window_process_exe(int pid, char *buf, size_t size);

#endif
