#ifndef VELTROX_COMMON_SUBCLIP_DIALOG_H
#define VELTROX_COMMON_SUBCLIP_DIALOG_H

/* The subclip editor: a modal dialog that plays one library clip on a
 * channel (the preview channel), shows its NDI preview, and lets the
 * operator move through it, mark a range, title it and keep a list of such
 * ranges for the clip. */

#include <gtk/gtk.h>

#include "client/veltrox_lib.h"
#include "common/srv/srv.h"

typedef struct subclip_dialog_desc subclip_dialog_t;

/* Modes. */
enum { SUBCLIP_EDIT = 0, SUBCLIP_VIEW = 1, SUBCLIP_VIEW_CUED = 2 };

/* GTK thread, GDK lock held. srv runs (its status thread started);
 * subclip->parent is the clip's item record; timecode is the display offset
 * in frames, negative for the item's own timecode. f_ro: SUBCLIP_EDIT,
 * SUBCLIP_VIEW, or SUBCLIP_VIEW_CUED for a channel the caller has cued (no
 * cue here; the channel is still stopped on close). psubclips may be NULL
 * (no list); otherwise *psubclips, a NULL-terminated list or NULL, is freed
 * and replaced by the editor's list when it closes, saved or not.
 * Returns 1 when the operator saved the edited range, else 0. */
int subclip_dialog(GtkWidget *window, srv_t *srv, veltrox_lib_subclip_t *subclip, int timecode,
                   int f_ro, veltrox_lib_subclip_t ***psubclips);

/* SUBCLIP_VIEW_CUED over the clip the caller cued with `cookie`
 * (subclip_own.h): the editor seeks and reads positions only on that clip,
 * whatever else the channel holds, and takes it off the channel when it
 * closes. */
int subclip_dialog_cued(GtkWidget *window, srv_t *srv, veltrox_lib_subclip_t *subclip,
                        int timecode, const char *cookie);

/* Writes the editor's list where it belongs when the operator saves, while
 * the editor (the dialog, a parent for any message) is still open. list is the rows' records as they stand
 * (NULL-terminated; borrowed for the call). 0 lets the
 * editor close; a negative result keeps it open with its list and unsaved
 * state, the callback having told the operator why. */
typedef int (*subclip_dialog_save_cb)(GtkWidget *editor, veltrox_lib_subclip_t **list,
                                      void *data);

/* subclip_dialog with a list (psubclips not NULL) whose Save response runs
 * save first; a NULL save is subclip_dialog. */
int subclip_dialog_with_save(GtkWidget *window, srv_t *srv, veltrox_lib_subclip_t *subclip,
                             int timecode, int f_ro, veltrox_lib_subclip_t ***psubclips,
                             subclip_dialog_save_cb save, void *save_data);

/* Looks at the result r of a stop or pause on a preview channel (`what`
 * names it, as "the stop of the preview channel"), right after the call: one
 * the channel refused is told in an error box over window with its answer,
 * one it did not answer as of unknown outcome. Non-zero then: the channel is
 * not known to have done it. GTK thread. */
int subclip_preview_told(GtkWidget *window, int r, const char *what);

#endif
