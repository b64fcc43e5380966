#ifndef PLAYLIST_LINE_H
#define PLAYLIST_LINE_H

/* Lines of a playlist file, whole whatever their length up to
 * PLAYLIST_LINE_MAX bytes, without their line end (the first "\r" or "\n"
 * ends the text). A NUL byte stays in the text: the reader of the format
 * tells a field that holds one.
 * A longer line is read on to its end but not kept, so one bad line never
 * splits into several. The last line of a file needs no line end: without
 * one it is a line like any other, unless the file ends inside one of its
 * characters. */

#include <stdio.h>

#include <string>

#include "playlist/playlist_load_report.h"

struct playlist_line_reader {
    FILE *f;
    std::string line;
    bool too_long = false;
    bool ended = false; /* the line had its line end */
    bool cut = false;   /* the file ends inside a UTF-8 character of this line */

    /* False at the end of the file or on a read error (see ferror). */
    bool next();
};

#endif
