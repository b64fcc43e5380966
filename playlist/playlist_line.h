#ifndef PLAYLIST_LINE_H
#define PLAYLIST_LINE_H

/* Lines of a playlist file, whole whatever their length up to
 * PLAYLIST_LINE_MAX bytes, without their line end (the first "\r" or "\n"
 * ends the text). A NUL byte stays in the text: the reader of the format
 * tells a field that holds one.
 * A longer line is read on to its end but not kept, so one bad line never
 * splits into several. The last line of a file needs no line end: without
 * one it is a line like any other, unless its bytes end short of a UTF-8
 * character; whether its last field is whole is the format reader's to
 * tell (cut_field). */

#include <stdio.h>

#include <string>

#include "playlist/playlist_load_report.h"

struct playlist_line_reader {
    FILE *f;
    std::string line;
    bool too_long = false;
    bool ended = false; /* the line had its line end */
    bool cut = false;   /* the file ends short of a UTF-8 character of this line */
    enum playlist_skip_reason cut_why = PLAYLIST_SKIP_CUT_CHAR; /* how, when cut */

    /* False at the end of the file or on a read error (see ferror). */
    bool next();

    /* Names the line as cut when it is the file's last, without its line
     * end, and the format's last field (whole: its writer's form) says it
     * stops short. Lines with their line end are left as they are. */
    void cut_field(bool whole);
};

#endif
