#include "playlist/playlist_load_report.h"

#include "client/strl.h"
#include "playlist/playout.h"

#include <stdio.h>

#include <string>

void playlist_load_report_skip(playlist_load_report_t *r, enum playlist_skip_reason why, int line)
{
    r->skipped[why].push_back(line);
}

void playlist_load_report_partial(playlist_load_report_t *r, int line, const char *filled)
{
    for (auto &group : r->partial)
        if (group.first == filled) {
            group.second.push_back(line);
            return;
        }
    r->partial.push_back({filled, {line}});
}

int playlist_load_report_skipped(const playlist_load_report_t *r)
{
    int n = 0;
    for (const auto &lines : r->skipped)
        n += (int)lines.size();
    return n;
}

static const char *reason_text(int why)
{
    static char past_max[64];
    switch (why) {
    case PLAYLIST_SKIP_CUT_CHAR:
        return "the last line, cut inside a character";
    case PLAYLIST_SKIP_NOT_UTF8:
        return "the last line, not valid UTF-8 at its end";
    case PLAYLIST_SKIP_CUT_FIELD:
        return "the last line, cut inside its last field";
    case PLAYLIST_SKIP_FIELDS:
        return "not an event (a field count the reader refuses)";
    case PLAYLIST_SKIP_TOO_LONG:
        return "longer than 1 MiB";
    case PLAYLIST_SKIP_PAST_MAX:
        snprintf(past_max, sizeof(past_max), "past the limit of %d items", PLAYLIST_MAX_ITEMS);
        return past_max;
    case PLAYLIST_SKIP_INCOMPLETE:
        return "an incomplete record";
    case PLAYLIST_SKIP_FIELD_TOO_LONG:
        return "with an id or name too long for its field";
    case PLAYLIST_SKIP_NUL:
        return "with a NUL byte in a field the server acts on";
    case PLAYLIST_SKIP_UNKNOWN_CLIP:
        return "naming a clip the library does not know";
    default:
        return "the playlist was full";
    }
}

/* "N what: lines a, b, ...", its first line numbers shown. */
static std::string lines_text(const std::vector<int> &lines, const char *what)
{
    std::string text = std::to_string(lines.size()) + " " + what + ": line";
    text += lines.size() > 1 ? "s " : " ";
    for (size_t i = 0; i < lines.size() && i < PLAYLIST_SKIP_LINES_SHOWN; i++)
        text += (i ? ", " : "") + std::to_string(lines[i]);
    if (lines.size() > PLAYLIST_SKIP_LINES_SHOWN)
        text += ", ...";
    return text + "\n";
}

void playlist_load_report_text(const playlist_load_report_t *r, char *buf, size_t len)
{
    if (!len)
        return;
    buf[0] = '\0';
    int skipped = playlist_load_report_skipped(r);
    if (!skipped && r->partial.empty())
        return;

    std::string unit = r->unit;
    std::string text = std::to_string(r->loaded) + (r->loaded == 1 ? " item" : " items") +
                       " loaded";
    if (skipped)
        text += ", " + std::to_string(skipped) + " " + unit + (skipped == 1 ? "" : "s") +
                " skipped";
    text += ":\n";
    for (int why = 0; why < PLAYLIST_SKIP_REASONS; why++)
        if (!r->skipped[why].empty())
            text += lines_text(r->skipped[why], reason_text(why));
    for (const auto &group : r->partial)
        text += lines_text(group.second, ((group.second.size() == 1 ? "incomplete record"
                                                                    : "incomplete records") +
                                          std::string(", loaded with ") + group.first)
                                             .c_str());
    if (skipped)
        text += "Saving the playlist will drop the skipped " + unit + "s from the file.";
    else
        text += "Saving the playlist will write them with those figures.";
    strlcpy_utf8(buf, text.c_str(), len);
}
