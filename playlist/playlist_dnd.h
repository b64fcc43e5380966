#ifndef PLAYLIST_DND_H
#define PLAYLIST_DND_H

/* Drag and drop on the playlist views of a playout record (either
 * program's, through its record adapter): rows are copied between views and
 * moved within one, and library rows are dropped in from the library
 * browser, made into records by the program's library_row hook. Both kinds
 * of data are records as they lie in this process's memory (pointers
 * included), so both targets are restricted to this application and a drop
 * whose length is not a whole number of records is refused. GTK thread;
 * every handler takes the playout record as data. */

#include <gtk/gtk.h>

struct playout_desc;

enum {
    PLAYLIST_DRAG_INFO_ITEMS = 123,        /* an array of the program's item records */
    PLAYLIST_DRAG_INFO_LIBRARY_ROWS = 126, /* the library browser's row records */
};

/* "application/playlist_item_t", then "application/library_row_datas". */
extern const GtkTargetEntry drag_targets[2];

/* Makes every playlist view a drag source of its rows and a drop
 * destination of rows and library rows, and connects the handlers below. */
void playlist_init(struct playout_desc *app);

void playlist_drag_begin_cb(GtkWidget *view, GdkDragContext *context, gpointer app);
gboolean playlist_drag_motion(GtkWidget *view, GdkDragContext *context, gint x, gint y,
                              guint time, gpointer app);
/* Asks the source for its data; the drag is finished once it arrives. */
gboolean playlist_drag_drop(GtkWidget *view, GdkDragContext *context, gint x, gint y, guint time,
                            gpointer app);

/* Source side: the selected rows of the view, marked to go when the drag is
 * a move; after a drop that inserted them, the marked rows that are not cued
 * are deleted. */
void playlist_drag_data_get_cb(GtkWidget *view, GdkDragContext *context, GtkSelectionData *data,
                               guint info, guint time, gpointer app);
void playlist_drag_data_delete(GtkWidget *view, GdkDragContext *context, gpointer app);

/* Destination side: inserts the dropped rows before the row above the one
 * under (x, y), or at the end, and finishes the drag, asking the source to
 * delete its rows only when they were inserted by a move. */
void playlist_drag_data_received(GtkWidget *view, GdkDragContext *context, gint x, gint y,
                                 GtkSelectionData *data, guint info, guint time, gpointer app);

#endif
