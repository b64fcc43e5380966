#ifndef INGEST_INGEST_LIST_H
#define INGEST_INGEST_LIST_H

/* The ingest kind's record list: probe against the channel's library,
 * store and sort, delete, queue marks, deleting recordings, preview, the
 * ".tfr" files, and the procedure table. GTK thread unless said otherwise;
 * the list itself is guarded by the sub-application's lock. */

#include "ingest/instance.h"

#include <string>

/* Fills the procedure table and marks the sub-application idle. */
int ingest_init(app_base_t *ctx);

/* Any thread: clears flags, resolves id into origin on the channel and
 * reads the object's duration (taken as dur when dur is unset). Returns
 * whether flags changed. */
int ingest_item_probe(app_base_t *ctx, reclist_item_t *item);

/* Probes, then appends (idx -1) or replaces the item and sorts. 0; -28
 * when the list is full (logged, nothing lost); -22 for a bad idx; -16
 * while a worker runs (the process records by position). */
int ingest_item_save(app_base_t *ctx, reclist_item_t *item);
int ingest_item_default(app_base_t *ctx, reclist_item_t *item);
void ingest_items_sort(app_base_t *ctx);

/* -16 while a worker of the sub-application runs. */
int ingest_items_delete(app_base_t *ctx, const int *idxs, int cnt);
/* Deletes the recordings of the selected items the probe found; a
 * selected item whose object name did not fit is named in an error box
 * and -36 returned (the others are still deleted). */
int ingest_items_cleanup(app_base_t *ctx);
/* "Item [ID] not handled: ...": the line that names an item whose object
 * name did not fit (RECLIST_FLAG_TOO_LONG), translated. */
std::string ingest_item_too_long_text(const char *id);

/* Queue marks of the selected rows: t 1 set, 0 clear, -1 toggle. Returns
 * the number of selected rows. */
int ingest_item_selection(app_base_t *ctx, int t);
int ingest_items_doselect(app_base_t *ctx);
int ingest_items_unselect(app_base_t *ctx);
int ingest_items_reselect(app_base_t *ctx);

/* The first selected recording in the subclip editor on the preview
 * channel; -22 without one ("NO WAY TO PREVIEW"). */
int ingest_item_preview(app_base_t *ctx);

/* Library state callback (cookie: the sub-application): re-probes and
 * redraws the items whose origin the amend entry names and those whose
 * lookup failed; after a poll, every item once the library could not tell
 * its changes (a restart), else the items whose lookup failed, at most
 * every INGEST_RECHECK_RETRY_US. */
#define INGEST_RECHECK_RETRY_US 2000000
void ingest_library_stat_notify(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread,
                                void *cookie, char *entry);

/* ".tfr" files; load appends and is refused (-16) while a worker runs. A
 * load that skipped items returns 0 with their report in err_buf (room for
 * a few hundred bytes is wanted). */
int ingest_load_tfr(app_base_t *ctx, const char *filename, char *err_buf, int err_len);
int ingest_save_tfr(app_base_t *ctx, const char *filename, char *err_buf, int err_len);
/* ".xfr" files are neither read nor written: both refuse with -95 and the
 * reason in err_buf, and touch no file. */
int ingest_load_xfr(app_base_t *ctx, const char *filename, char *err_buf, int err_len);
int ingest_save_xfr(app_base_t *ctx, const char *filename, char *err_buf, int err_len);

extern const app_io_func_t ingest_io[];

#endif
