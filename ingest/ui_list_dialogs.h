#ifndef INGEST_UI_LIST_DIALOGS_H
#define INGEST_UI_LIST_DIALOGS_H

/* The list dialogs of any sub-application, through its procedures: open,
 * save and save as, edit or add an item, delete, and the help window. GTK
 * thread. */

#include "ingest/instance.h"

/* The load's result, -1 when cancelled. */
int ui_dialog_open(app_base_t *ctx);
/* Quick save to filename (falls back to save as after a "save error"), or
 * save as: the save's result, -1 when cancelled. */
int ui_dialog_save(app_base_t *ctx, int f_saveas);
/* f_new: a blank item, else the first selected one (none: -1). */
int ui_dialog_edit(app_base_t *ctx, int f_new);
/* 1 stored, 0 cancelled, negative: the kind refused the dialog. */
int ui_dialog_edit_item(app_base_t *ctx, int f_new, reclist_item_t *item);
/* -2 without a selection, else the kind's delete result. */
int ui_dialog_delete(app_base_t *ctx);
void ui_help_dialog(instance_t *app);

/* The folder the dialogs start in: that of filename (cut at its last "/"
 * or "\"), else $USERPROFILE, else $HOME; empty when none. */
void ui_dialog_start_folder(const char *filename, char *dst, size_t size);
/* name with ext ("*.tfr") appended unless it ends with it (case ignored):
 * 0, or -36 with name empty when the whole name does not fit size. */
int ui_dialog_add_ext(char *name, size_t size, const char *pattern);

#endif
