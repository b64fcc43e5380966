#ifndef VELTROX_LIBRARY_TRANSFER_H
#define VELTROX_LIBRARY_TRANSFER_H

/* The transfer task list window ("TRANSFER LIST") of the library server's
 * file transfer queue, and the export of selected items to a transfer
 * target. GTK thread, GDK lock held. */

#include "common/library/library.h"

#include <string>

enum {
    TRANSFER_COLUMN_ID = 0,
    TRANSFER_COLUMN_STATE,
    TRANSFER_COLUMN_EXPORT,
    TRANSFER_COLUMN_TARGET,
    TRANSFER_COLUMN_OBJECT_LOCAL,
    TRANSFER_COLUMN_OBJECT_REMOTE,
    TRANSFER_COLUMN_COMMENT,
    TRANSFER_COLUMN_UPDATED,
    TRANSFER_COLUMN_CREATED,
    TRANSFER_COLUMN_IDX,
    TRANSFER_COLUMN_ID_INT,
    TRANSFER_COLUMN_BG_SET,
    TRANSFER_COLUMN_BG,
    TRANSFER_COLUMN_FG_SET,
    TRANSFER_COLUMN_FG,
    TRANSFER_COLUMN_COUNT
};

/* "clicked" of the pane's transfer list button: opens the window. */
void library_transfer_list(GtkWidget *button, library_t *lib);

/* Starts a reload of the list (the fetch runs off this thread); 0. */
int library_transfer_list_reload(library_t *lib);

/* Writes one row from a request, idx being its place in the fetched array. */
void library_transfer_fill_row(library_t *lib, GtkListStore *store, GtkTreeIter *it,
                               const void *rec, int idx);

/* "Export selected items": asks for a target and the delete flag, queues
 * one export per selected item (folders and subclips are left out), the
 * look-ups and requests made off the window's thread (srv_long_press),
 * which keeps drawing and shows how far they have come. Returns TRUE. */
gboolean library_transfer_export(GtkWidget *button, library_t *lib);

/* The transfer targets of the server, in a heap array of at most 100 the
 * caller frees; the count, or a negative result with *ptargets NULL. */
[[nodiscard]] int library_transfer_targets(char *url,
                                          veltrox_filetransfer_target_t **ptargets);

/* The words for a target list that could not be read, r the listing's
 * result, right after it on its thread: shown empty, the list would read
 * as a server without targets. */
std::string library_transfer_targets_unread(int r);

#endif
