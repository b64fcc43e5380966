#ifndef VELTROX_LIBRARY_OPS_H
#define VELTROX_LIBRARY_OPS_H

/* What the library pane's toolbar does on the server: create a folder,
 * rename, move and delete the selection, search by name or duration, and
 * the capacity question asked before a recording. GTK thread, GDK lock
 * held. Apart from dropped folders and reloaded subclips the tree is left
 * alone: the server's amend list brings every change back. Every request
 * the server refused or left unanswered is told. The calls of a move or a
 * delete, one or two an object, are made off the window's thread
 * (srv_long_press), which keeps drawing and shows how far they have come. */

#include "common/library/library.h"
#include "common/srv/srv_result.h"

#include <stddef.h>

/* The requests of one press: srv_result's batch, and how many of its
 * lines are requests left unsent after the library fell silent. */
typedef struct library_press_desc {
    srv_result_batch_t told;
    int skipped = 0;
} library_press_t;

/* True, with what noted as not sent, once a request of the press went
 * unanswered: a silent library is asked nothing more. */
bool library_press_skip(library_press_t *press, const char *what);

/* True when r, the look-up of an object the press names (library_seen),
 * found the object the operator saw; else noted as not sent, with why. */
bool library_press_seen(library_press_t *press, int r, const char *what);

/* What one press did not get done, told once: with any refusal, one box
 * titled "Library" naming each request not done; a press whose only trouble
 * was a silent library, by the library's "not answering" box. Nothing when
 * all was done. tell_one: the same for a press of one call, r its result,
 * right after it. */
void library_tell(library_t *lib, const library_press_t *press);
void library_tell_one(library_t *lib, int r, const char *what);

/* "clicked" handlers, connected by library_init on the filled slots; data
 * is the library_t. Each returns TRUE. The move asks for the destination in
 * a select-item dialog of the browser's own ("Select PATH"), made on first
 * use and opened at the folder chosen last. */
gboolean library_create_dir_srv(GtkWidget *widget, gpointer data);
gboolean library_rename_item_srv(GtkWidget *widget, gpointer data);
gboolean library_move_items_srv(GtkWidget *widget, gpointer data);
gboolean library_delete_items_srv(GtkWidget *widget, gpointer data);
gboolean library_search_cb(GtkWidget *widget, gpointer data);
gboolean library_search_next_cb(GtkWidget *widget, gpointer data);

/* Renames the given folders, then the given items, into `folder`; one
 * call per object, each result logged, what was not done told as one
 * press. A silent library is asked nothing more. */
void library_move_items_into(library_t *lib, const char *folder, const veltrox_lib_dir_t *dirs,
                             int dirs_cnt, const veltrox_lib_item_t *items, int items_cnt);

/* Searches from index idx (-1: the start); a hit is kept in last_search and
 * selected. Returns the server's result; a negative one changes nothing. */
[[nodiscard]] int library_search(library_t *lib, int idx, const char *key);

/* 1 to go on, 0 when the operator declined, or the failed state call's
 * negative result. */
[[nodiscard]] int library_capacity_lim_warning(library_t *lib);

/* Puts "_" in place of every "/", "\", double quote, CR, LF and TAB of a
 * typed name, in place; returns str. */
char *_fix_chars_paths(char *str);

/* A cleaned name that the server would take as a path step ("", ".",
 * "..") is no name. */
bool library_name_usable(const char *name);

/* Destinations into dst (size bytes): the full path with its last
 * component replaced by name, or folder "/" name. 0, -22 for a full path
 * without a component to replace, -36 when the result does not fit. */
int library_path_replace_name(const char *full, const char *name, char *dst, size_t size);
int library_path_join(const char *folder, const char *name, char *dst, size_t size);

/* Room for a search bound ("%.2d" of a carried pair may take 3 digits). */
#define LIBRARY_SEARCH_TC_MAX 16

/* A key of timecode shape gives its bounds as timecode texts and 1; any
 * other key is a name (0). */
int library_search_key(const char *key, char *lower, char *upper);

#endif
