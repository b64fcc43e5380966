#include "playlist/playlist_line.h"

#include <string.h>

bool playlist_line_reader::next()
{
    line.clear();
    too_long = ended = false;
    char chunk[64 * 1024];
    bool any = false;
    while (fgets(chunk, sizeof(chunk), f)) {
        any = true;
        size_t n = strlen(chunk);
        ended = n > 0 && chunk[n - 1] == '\n';
        if (!too_long && line.size() + n > PLAYLIST_LINE_MAX + 1) {
            too_long = true;
            line.clear();
            line.shrink_to_fit();
        }
        if (!too_long)
            line.append(chunk, n);
        if (ended)
            break;
    }
    line.resize(strcspn(line.c_str(), "\r\n"));
    return any;
}
