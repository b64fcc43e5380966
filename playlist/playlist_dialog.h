#ifndef PLAYLIST_DIALOG_H
#define PLAYLIST_DIALOG_H

/* The open and save dialogs of the playlist, over the table of file formats
 * that the playlist can be read from and written to. GTK thread. */

#include <stddef.h>

struct playout_desc;

typedef struct ui_playlist_io_funcs {
    const char *title; /* filter name */
    const char *ext;   /* filter pattern, "*" and the extension */
    int (*load)(struct playout_desc *app, const char *filename, char *err_buf, size_t err_len);
    int (*save)(struct playout_desc *app, const char *filename, char *err_buf, size_t err_len);
} ui_playlist_io_funcs;

/* Open the dialog over the program's formats in the folder used last, or in
 * "HOME" the first time. */
int playlist_load(struct playout_desc *app);
int playlist_save(struct playout_desc *app);

/* Run the file chooser in path and the chosen format's function; an error
 * is shown in a box. Return the function's result, or -1 when cancelled. */
int ui_playlist_load(struct playout_desc *app, const char *path, const ui_playlist_io_funcs *procs);
int ui_playlist_save(struct playout_desc *app, const char *path, const ui_playlist_io_funcs *procs);

#endif
