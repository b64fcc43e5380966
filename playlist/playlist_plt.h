#ifndef PLAYLIST_PLT_H
#define PLAYLIST_PLT_H

/* ".plt" text playlists, the flat item record they hold, and its reader and
 * writer, shared by the playout program (whole records) and the channel
 * control program (as many fields as a record has).
 *
 * Each record is ten lines: the id, then nine lines of a TAB and one field:
 * title, in, dur (timecode texts), the channel number + 1, the type + 1024,
 * the overlay's name and position, the audio map, and the timecode. */

#include <stddef.h>
#include <stdio.h>

#include <string>

#include "playlist/playlist_line.h"
#include "playlist/playlist_load_report.h"

#define PLAYLIST_PLT_FIELDS 10
#define PLAYLIST_PLT_TEXT 260 /* the record's text fields, their NUL included */

/* One flat playlist item; it owns nothing, so it is copied with memcpy and
 * travels whole in drags between views. */
typedef struct playlist_plt_item_desc {
    char id[PLAYLIST_PLT_TEXT]; /* the media object's name on the server */
    char title[PLAYLIST_PLT_TEXT];
    int timecode; /* start timecode of the material in frames, 0 none */
    int in;       /* mark-in, frames */
    int dur;      /* duration, frames */
    int player;   /* channel index, 0 is "A" */
    int type;     /* block type, a playlist_item_type_t */
    int int_idx;  /* position in the channel's server playlist after a cue, else -1 */
    int error;    /* PLAYLIST_ITEM_ERROR_CUE when its last cue failed */
    int del;      /* source row of a drag that moves it */
    struct {
        char name[PLAYLIST_PLT_TEXT]; /* "folder/name" on the library server, empty none */
        char pos[PLAYLIST_PLT_TEXT];  /* "L", "C" or "R", then "T", "M" or "B" */
    } overlay;
    char amap[PLAYLIST_PLT_TEXT]; /* audio-map string, empty none */
} playlist_plt_item_t;

/* One record as read: field[0] is its id line, field[i] the text after the
 * TAB of its line i + 1; count lines were read (1 .. PLAYLIST_PLT_FIELDS). */
typedef struct playlist_plt_record_desc {
    std::string field[PLAYLIST_PLT_FIELDS];
    int count;
    int line; /* line number of its id line, from 1 */
    bool cut; /* its last line read ends the file short of a character or a field */
    enum playlist_skip_reason cut_why; /* how, when cut */
} playlist_plt_record_t;

/* Whether field[i] is whole in the form the writer gives it: a timecode
 * whole or empty, a number with its digits; a text is whole however it
 * ends. Asked of the file's last line when it has no line end. */
bool playlist_plt_field_whole(int i, const std::string &text);

/* Reads every record of f in order, complete or not, and hands each to
 * on_record (a non-zero answer stops the read). Empty and "#" lines are
 * passed over, as are TAB lines outside a record; lines past
 * PLAYLIST_LINE_MAX bytes are skipped into report. The file's last line
 * needs no line end. Returns 0, the callback's answer, or the negated errno
 * of a read error. */
int playlist_plt_read(FILE *f, playlist_load_report_t *report,
                      int (*on_record)(const playlist_plt_record_t *rec, void *ctx), void *ctx);

/* False when a field the servers act on (the id, the overlay's name and
 * position, the audio map) is longer than its member: such a record is
 * skipped, since cut it would name another object. */
bool playlist_plt_record_fits(const playlist_plt_record_t *rec);

/* Fields of a record as bits, by their index in field[]. */
#define PLAYLIST_PLT_FIELD(i) (1u << (i))
/* What the playout program acts on: every field but the title. */
#define PLAYLIST_PLT_ACTED_ON (((1u << PLAYLIST_PLT_FIELDS) - 1) & ~PLAYLIST_PLT_FIELD(1))

/* True when one of the given fields holds a NUL byte: cut at it, the field
 * would name another object or time, so the record is skipped. Any other
 * field is read up to its NUL. */
bool playlist_plt_record_has_nul(const playlist_plt_record_t *rec, unsigned fields);

/* The item of a record's fields: texts cut to 259 bytes on a character
 * boundary, missing fields empty; a time field without digits reads 0. */
void playlist_plt_item_from_record(const playlist_plt_record_t *rec, playlist_plt_item_t *item);

/* Frames of a time field (in, dur, timecode); a field without digits is no
 * time and reads 0, never -1. */
int playlist_plt_frames(const std::string &text);

/* Writes one item's ten lines; TAB, CR and LF in its texts are written as
 * spaces so that no field breaks the record. Returns 0 or a negated errno. */
int playlist_plt_write_item(FILE *f, const playlist_plt_item_t *item);

/* Writer flags: the timecode line left empty (the channel control
 * program's records carry none). */
#define PLAYLIST_PLT_NO_TIMECODE 1
int playlist_plt_write_item_ex(FILE *f, const playlist_plt_item_t *item, int flags);

/* Writes count items' records to f in order: 0 or a negated errno. */
int playlist_plt_write(FILE *f, const playlist_plt_item_t *items, int count, int flags);

/* Saves count items through a temporary file renamed over filename; on
 * failure the system's text goes into err_buf and the old file stays.
 * Returns 0 or a negated errno. */
int playlist_plt_save(const char *filename, const playlist_plt_item_t *items, int count,
                      char *err_buf, size_t err_len);
int playlist_plt_save_ex(const char *filename, const playlist_plt_item_t *items, int count,
                         int flags, char *err_buf, size_t err_len);

#endif
