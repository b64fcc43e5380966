#include "ingest/reclist_tfr.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "client/strl.h"
#include "common/timecode.h"

namespace {

/* The TAB lines of an item in file order. */
enum { FIELD_TAPE, FIELD_IN, FIELD_DUR, FIELD_PROFILE, FIELD_TC, FIELDS };

/* A field cut to 259 bytes on a whole UTF-8 character; a field that is no
 * UTF-8 at all is cut on bytes instead, so it never comes out empty. */
void cut_field(char *dst, const char *src, size_t size)
{
    if (!strlcpy_utf8(dst, src, size) && src[0])
        strlcpy(dst, src, size);
}

int timecode_field(const char *text)
{
    return text[0] ? tc_tc2frames(text) : -1;
}

/* False when a profile does not fit its field: cut, it would name another
 * one. The tape, only compared here, is cut to fit. */
bool set_field(reclist_item_t *item, int field, const char *text)
{
    if (field == FIELD_PROFILE && strlen(text) >= sizeof(item->profile))
        return false;
    switch (field) {
    case FIELD_TAPE:
        cut_field(item->tape, text, sizeof(item->tape));
        break;
    case FIELD_IN:
        item->in = timecode_field(text);
        break;
    case FIELD_DUR:
        item->dur = timecode_field(text);
        break;
    case FIELD_PROFILE:
        cut_field(item->profile, text, sizeof(item->profile));
        break;
    case FIELD_TC:
        item->tc = timecode_field(text);
        break;
    }
    return true;
}

/* The text of a line of n bytes: up to its first LF, then its first CR.
 * A NUL byte stays in it. */
std::string line_text(const char *line, size_t n)
{
    std::string text(line, n);
    size_t end = text.find('\n');
    if (end != std::string::npos)
        text.resize(end);
    end = text.find('\r');
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

bool has_nul(const std::string &text)
{
    return text.find('\0') != std::string::npos;
}

} // namespace

int reclist_tfr_read(FILE *f, reclist_tfr_item_cb cb, void *cookie, std::vector<int> *too_long,
                     std::vector<int> *with_nul)
{
    reclist_item_t item;
    int next = FIELDS; /* the field the next TAB line gives; FIELDS: none */
    int number = 0, id_line = 0;
    bool fits = true; /* the item's texts fit their fields */
    bool nul = false; /* a field acted on holds a NUL byte */
    char *line = NULL;
    size_t cap = 0;
    int r = 0;
    errno = 0;
    for (ssize_t n; (n = getline(&line, &cap, f)) >= 0;) {
        number++;
        std::string text = line_text(line, (size_t)n);
        if (text.empty() || text[0] == '#')
            continue;
        if (text[0] != '\t') {
            reclist_item_blank(&item);
            fits = text.size() < sizeof(item.id);
            nul = has_nul(text);
            cut_field(item.id, text.c_str(), sizeof(item.id));
            id_line = number;
            next = FIELD_TAPE;
            continue;
        }
        if (next >= FIELDS)
            continue;
        /* The tape, only compared here, is read up to a NUL; the times and
         * the profile are acted on. */
        if (next != FIELD_TAPE && has_nul(text))
            nul = true;
        fits = set_field(&item, next++, text.c_str() + 1) && fits;
        if (next < FIELDS)
            continue;
        if (nul) {
            if (with_nul)
                with_nul->push_back(id_line);
            continue;
        }
        if (!fits) {
            if (too_long)
                too_long->push_back(id_line);
            continue;
        }
        if ((r = cb(cookie, &item)) != 0)
            break;
    }
    if (!r && ferror(f))
        r = errno ? -errno : -EIO;
    free(line);
    return r;
}

int reclist_tfr_write(FILE *f, const reclist_item_t *items, int count)
{
    for (int i = 0; i < count; i++) {
        const reclist_item_t *it = &items[i];
        char in[TC_TEXT_MAX], dur[TC_TEXT_MAX], tc[TC_TEXT_MAX];
        if (fprintf(f, "%s\n\t%s\n\t%s\n\t%s\n\t%s\n\t%s\n", it->id, it->tape,
                    tc_frames2tc(it->in, in), tc_frames2tc(it->dur, dur), it->profile,
                    tc_frames2tc(it->tc, tc)) < 0)
            return errno ? -errno : -EIO;
    }
    return 0;
}
