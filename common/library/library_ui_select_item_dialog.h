#ifndef VELTROX_LIBRARY_UI_SELECT_ITEM_DIALOG_H
#define VELTROX_LIBRARY_UI_SELECT_ITEM_DIALOG_H

/* A modal window with a library tree of its own, from which a program picks
 * folders and items by full path. Created once and run as often as needed:
 * it keeps its expanded rows between runs. GTK thread, GDK lock held. */

#include <gtk/gtk.h>

/* -22 when pp is NULL, else 0 with the dialog in *pp. */
int library_ui_select_item_dialog_create(void **pp, GtkWidget *window, const char *title,
                                         char *lib_url);

/* Preselects item_select (NULL: nothing) and runs the dialog. Returns the
 * number of full paths handed back, folders in *p_paths_list and items in
 * *p_items_list (NULL-terminated heap lists, each output pair optional);
 * 0 with NULL lists when cancelled. */
int library_ui_select_item_dialog_run(void *p, char *item_select, int *p_paths_cnt,
                                      char ***p_paths_list, int *p_items_cnt,
                                      char ***p_items_list);

/* -22 when pp or *pp is NULL, else 0; clears *pp. */
int library_ui_select_item_dialog_destroy(void **pp);

/* Frees a list handed back by a run; -22 when plist is NULL, else 0 (a NULL
 * list too); clears *plist. */
int library_ui_select_item_dialog_list_destroy(char ***plist);

#endif
