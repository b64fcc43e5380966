#ifndef PLAYER2_PLAYLIST_PLY_H
#define PLAYER2_PLAYLIST_PLY_H

/* ".ply" playlist files: one item per line, the event's text form (15 TAB-
 * separated fields), a TAB and the item's channel letter.
 *
 * Both return 0, or a negated errno with a message in err_buf. */

#include <stddef.h>
#include <stdio.h>

struct playout_desc;

/* Appends the file's items under the playlist lock (the caller redraws).
 * Empty lines and "#" lines are passed over; the last line needs no line
 * end. Lines that do not read as an event, with a name too long or a NUL
 * byte in a field acted on (a NUL in the start time or title cuts that field
 * only), a last line without its line end that stops short of a character or
 * of the writers' last field (an aspect ratio or a channel letter), lines longer
 * than 1 MiB, lines past the item limit and items the playlist has no room
 * for (it holds PLAYLIST_MAX_ITEMS, as editing does) are skipped: the load
 * still returns 0, with the report of the skipped lines in err_buf for the
 * operator (empty when none was skipped). */
int playlist_load_ply(struct playout_desc *app, const char *filename, char *err_buf,
                      size_t err_len);

/* The same load from a file already open (filename names it in err_buf);
 * f stays open. */
int playlist_read_ply(struct playout_desc *app, FILE *f, const char *filename, char *err_buf,
                      size_t err_len);

/* Writes every item. The file is written beside its final name and renamed
 * over it once complete, so a failed save leaves the previous file as it was. */
int playlist_save_ply(struct playout_desc *app, const char *filename, char *err_buf,
                      size_t err_len);
/* Writes every item's line to f: 0, -12 without memory, or a negated errno. */
int playlist_write_ply(struct playout_desc *app, FILE *f);

#endif
