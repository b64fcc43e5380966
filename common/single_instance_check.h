#ifndef VELTROX_SINGLE_INSTANCE_CHECK_H
#define VELTROX_SINGLE_INSTANCE_CHECK_H

/* The "--single-instance" switch every program shares: when another process
 * of the same executable already shows its main window, bring that window to
 * the front and end this copy. */

#include "platform/platform_window.h"

/* Looks for a top-level window of another process running this process's
 * executable whose title is app_name, or window_title when that is not
 * empty (NULL counts as empty). Returns 1 with the window in *found, 0 when
 * there is none, -2 when the display cannot be opened. */
int single_instance_find(const char *app_name, const char *window_title,
                         platform_window_t *found);

/* With a match: activates it and ends the process with status 0. Otherwise
 * returns 0 and start-up goes on. */
int single_instance_check(const char *app_name, const char *window_title);

#endif
