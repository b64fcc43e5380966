#ifndef SRV_UI_PLAYLIST_PLT_H
#define SRV_UI_PLAYLIST_PLT_H

/* The slots as a ".plt" text playlist, the playout program's format: the
 * clips of a file are added after the last used slot; saving writes every
 * clip in slot order. GTK thread. */

#include <stddef.h>

#include "srv/srvui_app.h"

/* Adds the clips of filename's records (as many fields as each record has,
 * the library's figures for the lines it lacks) after the last used slot;
 * the file's last line needs no line end. Records whose paths the library
 * does not know, or whose last line ends the file short of a character or
 * of its field's whole form, are skipped. 0, with the load report in err
 * naming every record skipped, and every one loaded in part with the fields
 * the library clip filled (empty when there is none), or a negated errno with "Failed to open file
 * [%s], error: %s" in err. When the library gives no answer, nothing is
 * added: -14 with "Library HOST:PORT is not answering" in err. On the GTK
 * thread the look-ups (one a record) are made off it (srv_long_press): the
 * window keeps drawing and shows how far they have come. */
int _playlist_load_plt(instance_t *app, const char *filename, char *err, int err_len);

/* Writes every clip (path, title, in, dur, "1", stop mode + 1024, four
 * empty lines) through a temporary file renamed over filename. 0, or a
 * negated errno with the system's text in err. */
int _playlist_save_plt(instance_t *app, const char *filename, char *err, int err_len);

/* The chosen name with ".plt" added unless it already ends in it (any
 * case): 0, or -36 with dst empty when the whole name does not fit size. */
int ui_playlist_plt_complete(const char *chosen, char *dst, size_t size);

/* The open and save dialogs of the toolbar: the load or save result, -1
 * when cancelled. */
int ui_playlist_open(instance_t *app);
int ui_playlist_save(instance_t *app);

#endif
