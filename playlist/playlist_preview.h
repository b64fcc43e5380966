#ifndef PLAYLIST_PREVIEW_H
#define PLAYLIST_PREVIEW_H

/* What both playout programs' item preview does alike: the refusal when no
 * channel may show the item, and the subclip editor opened over one range
 * of a library clip. Each program chooses the channel and what it cues
 * first. GTK thread, GDK lock held. */

#include <gtk/gtk.h>

#include "client/veltrox_lib.h"
#include "common/srv/srv.h"

/* The "NO WAY TO PREVIEW" box. */
void playlist_preview_refuse(GtkWidget *window);

/* Opens the subclip editor on srv in mode f_ro (subclip_dialog.h) over
 * the range mark_in, duration of item, titled title (NULL: none). sub is
 * the editor's record: index 1, its parent item; it holds the saved range
 * when 1 is returned (the operator saved), else 0. */
int playlist_preview_subclip(GtkWidget *window, srv_t *srv, veltrox_lib_item_t *item,
                             int mark_in, int duration, const char *title, int timecode,
                             int f_ro, veltrox_lib_subclip_t *sub);

/* The editor viewing, from its first frame, the whole clip the caller cued
 * on srv with `cookie` (subclip_own.h), duration frames long; the editor
 * takes that clip off the channel when it closes. */
void playlist_preview_cued(GtkWidget *window, srv_t *srv, veltrox_lib_item_t *item,
                           int duration, const char *cookie, veltrox_lib_subclip_t *sub);

#endif
