#ifndef VELTROX_LIBRARY_TRANSCODER_H
#define VELTROX_LIBRARY_TRANSCODER_H

/* The transcoder task list window ("TRANSCODER LIST") of the library
 * server's transcoding queue. GTK thread, GDK lock held. */

#include "common/library/library.h"

enum {
    TRANSCODER_COLUMN_ID = 0,
    TRANSCODER_COLUMN_STATE,
    TRANSCODER_COLUMN_SRC,
    TRANSCODER_COLUMN_PROFILE,
    TRANSCODER_COLUMN_IN,
    TRANSCODER_COLUMN_DUR,
    TRANSCODER_COLUMN_TIMECODE,
    TRANSCODER_COLUMN_OSD,
    TRANSCODER_COLUMN_DST,
    TRANSCODER_COLUMN_AUDIO_CONF,
    TRANSCODER_COLUMN_AUDIO_MAP,
    TRANSCODER_COLUMN_COMMENT,
    TRANSCODER_COLUMN_TRANSFER_TARGET,
    TRANSCODER_COLUMN_UPDATED,
    TRANSCODER_COLUMN_CREATED,
    TRANSCODER_COLUMN_IDX,
    TRANSCODER_COLUMN_ID_INT,
    TRANSCODER_COLUMN_BG_SET,
    TRANSCODER_COLUMN_BG,
    TRANSCODER_COLUMN_FG_SET,
    TRANSCODER_COLUMN_FG,
    TRANSCODER_COLUMN_COUNT
};

/* "clicked" of the pane's transcoder list button: opens the window. */
void library_transcoder_list(GtkWidget *button, library_t *lib);

/* Starts a reload of the list (the fetch runs off this thread); 0. */
int library_transcoder_list_reload(library_t *lib);

/* Writes one row from a request, idx being its place in the fetched array. */
void library_transcoder_fill_row(library_t *lib, GtkListStore *store, GtkTreeIter *it,
                                 const void *rec, int idx);

/* Where the operator looks for a transcode request whose answer was lost,
 * before sending it again. */
extern const char library_transcoder_list_hint[];

#endif
