#ifndef PLAYLIST_PLT_RECORD_H
#define PLAYLIST_PLT_RECORD_H

/* The flat item record (playlist_plt.h) as the shared playout core sees it,
 * and the ".plt" and ".plx" format functions of a playout record holding
 * such items. The program names its rows with playout_view_of. */

#include <stddef.h>
#include <stdio.h>

#include "playlist/playlist_plt.h"
#include "playlist/playout.h"

/* The type counts as itself when it is one of the eight block types, else
 * as a single block, so a file's stray type never spills into its
 * neighbours' blocks; the channel is the record's player, kept as read. */
extern const playlist_record_t playlist_plt_record;

template <> const playlist_record_t *playlist_record_of<playlist_plt_item_t>();
/* Defined by the program that keeps these items: its rows. */
template <> const playout_view_t *playout_view_of<playlist_plt_item_t>();

/* Appends the file's complete records, int_idx, error and del 0, while the
 * playlist has room (PLAYLIST_MAX_ITEMS, the editing limit too, so a full
 * playlist saved loads back whole), under the playlist lock; the last
 * record's last line needs no line end. Records that lack lines or whose
 * last line ends the file short of a character or of its field's whole form,
 * with a name too long or a NUL byte in a field
 * acted on, past the 1024th, or without room are left out and told in
 * err_buf with their line numbers (0 is returned); a file that cannot be
 * opened puts "Failed to open file [%s], error: %s" there and returns the
 * negated errno. */
int playlist_load_plt(struct playout_desc *app, const char *filename, char *err_buf,
                      size_t err_len);

/* The same load from a file already open (filename names it in err_buf);
 * f stays open. */
int playlist_read_plt(struct playout_desc *app, FILE *f, const char *filename, char *err_buf,
                      size_t err_len);

/* Saves every item; 0, or the negated errno with the system's text. */
int playlist_save_plt(struct playout_desc *app, const char *filename, char *err_buf,
                      size_t err_len);
/* Writes every item's record to f: 0 or a negated errno. */
int playlist_write_plt(struct playout_desc *app, FILE *f);

/* The ".plx" format is offered but not written: both say "Method not
 * implemented" and return -1. */
int playlist_load_plx(struct playout_desc *app, const char *filename, char *err_buf,
                      size_t err_len);
int playlist_save_plx(struct playout_desc *app, const char *filename, char *err_buf,
                      size_t err_len);

#endif
