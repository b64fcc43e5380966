#ifndef VELTROX_LIBRARY_STAT_H
#define VELTROX_LIBRARY_STAT_H

/* Keeps a browser in step with its library server: polls the server's state,
 * moves the capacity gauge, applies the changes new since the last poll to
 * the tree (oldest first) and tells the registered callbacks. Runs on the
 * GTK thread holding the GDK lock (f_gtk_thread 1) or on a worker holding no
 * lock the GTK thread may take (f_gtk_thread 0): a worker hands every tree
 * change to the GTK thread and waits for it. */

#include "common/library/library.h"

/* At most this many changes are asked for per poll; older ones are lost. */
#define LIBRARY_STAT_AMEND_LIMIT 128
#define LIBRARY_STAT_CALLBACKS 64

/* The server's negative result, or 0. */
int library_stat_notify(library_t *lib, int f_gtk_thread);
int library_stat_notify_data(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread);

/* The slot taken (0-63), or -16 when all are; del: -14 outside 0-63, -2 for
 * an empty slot. Each callback is called after every poll with a NULL
 * entry, then once per change applied, operation character first. After a
 * poll whose changes the list could not tell, only the NULL entry comes,
 * and library_stat_resync_gen has moved. */
int library_stat_notify_add(library_t *lib, library_stat_notify_cb proc, void *cookie);
int library_stat_notify_del(library_t *lib, int idx);

/* How many times the library had to be looked at whole again (restart,
 * overflowed amend list); any thread. */
int library_stat_resync_gen(library_t *lib);

/* The used-space percentage of a state: 0 for a total of 0 (no figure). */
int library_stat_capacity(const veltrox_lib_state_t *state);

/* Tree changes of the amend list; GTK thread. add_dir: -14 when the path
 * holds no "/". */
int library_amend_add_dir(library_t *lib, const char *path);
int library_reload_dir_items(library_t *lib, const char *path);
/* After changes the list no longer holds: every open folder lists its
 * folders and items again. */
void library_reload_open_dirs(library_t *lib);

#endif
