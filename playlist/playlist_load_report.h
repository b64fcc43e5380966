#ifndef PLAYLIST_LOAD_REPORT_H
#define PLAYLIST_LOAD_REPORT_H

/* What a playlist load left out and why, told to the operator after the
 * load: a save writes only what was kept, so the skipped lines would be
 * lost from the file for good. */

#include <stddef.h>

#include <string>
#include <utility>
#include <vector>

enum playlist_skip_reason {
    PLAYLIST_SKIP_CUT_CHAR,  /* the file ends inside a character of its last line */
    PLAYLIST_SKIP_NOT_UTF8,  /* the file ends in bytes of its last line that are no UTF-8 */
    PLAYLIST_SKIP_CUT_FIELD, /* the file ends short of the last field's whole form */
    PLAYLIST_SKIP_FIELDS,    /* a field count the reader refuses */
    PLAYLIST_SKIP_TOO_LONG,  /* a line past PLAYLIST_LINE_MAX bytes */
    PLAYLIST_SKIP_PAST_MAX,  /* past the item limit of one file */
    PLAYLIST_SKIP_FULL,      /* read, but the playlist had no room left */
    PLAYLIST_SKIP_INCOMPLETE, /* a record of several lines that lacks some */
    PLAYLIST_SKIP_FIELD_TOO_LONG, /* a name the servers act on, longer than its field */
    PLAYLIST_SKIP_NUL,       /* a NUL byte in a field the servers act on */
    PLAYLIST_SKIP_UNKNOWN_CLIP, /* a clip the library does not know */
    PLAYLIST_SKIP_REASONS
};

/* Longest playlist line read; a longer one is skipped without being kept. */
#define PLAYLIST_LINE_MAX (1024 * 1024)

/* Line numbers shown for each reason. */
#define PLAYLIST_SKIP_LINES_SHOWN 5

typedef struct playlist_load_report_desc {
    int loaded = 0; /* items added to the playlist */
    const char *unit = "line"; /* what the file holds an item in: "line", "record" */
    std::vector<int> skipped[PLAYLIST_SKIP_REASONS]; /* line numbers, from 1 */
    /* Records loaded though they lack lines, grouped by what stands in for
     * the file's fields ("the library clip's duration and stop mode"): a save
     * then writes those figures. */
    std::vector<std::pair<std::string, std::vector<int>>> partial;
} playlist_load_report_t;

void playlist_load_report_skip(playlist_load_report_t *r, enum playlist_skip_reason why, int line);
void playlist_load_report_partial(playlist_load_report_t *r, int line, const char *filled);

/* Skipped lines in all. */
int playlist_load_report_skipped(const playlist_load_report_t *r);

/* The text of the warning box, into buf; empty when nothing was skipped
 * and no record was loaded in part. */
void playlist_load_report_text(const playlist_load_report_t *r, char *buf, size_t len);

#endif
