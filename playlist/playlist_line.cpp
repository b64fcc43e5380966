#include "playlist/playlist_line.h"

#include <string.h>

#include "client/strl.h"

bool playlist_line_reader::next()
{
    line.clear();
    too_long = ended = cut = false;
    bool any = false;
    /* Byte by byte rather than by fgets: a NUL inside a line must not hide
     * the line end after it, or the next line would run on into this one. */
    flockfile(f);
    for (int c; (c = getc_unlocked(f)) != EOF;) {
        any = true;
        if (c == '\n') {
            ended = true;
            break;
        }
        if (too_long)
            continue;
        if (line.size() == PLAYLIST_LINE_MAX) {
            too_long = true;
            line.clear();
            line.shrink_to_fit();
            continue;
        }
        line += (char)c;
    }
    funlockfile(f);
    enum utf8_end tail = ended || too_long ? UTF8_END_WHOLE : utf8_end_of(line.data(), line.size());
    cut = tail != UTF8_END_WHOLE;
    cut_why = tail == UTF8_END_CUT_CHAR ? PLAYLIST_SKIP_CUT_CHAR : PLAYLIST_SKIP_NOT_UTF8;
    size_t end = line.find_first_of("\r\n");
    if (end != std::string::npos)
        line.resize(end);
    return any;
}

void playlist_line_reader::cut_field(bool whole)
{
    if (ended || too_long || cut || whole)
        return;
    cut = true;
    cut_why = PLAYLIST_SKIP_CUT_FIELD;
}
