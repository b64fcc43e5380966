#include "ingest/reclist_tfr.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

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

/* Cuts a line at its first LF, then at its first CR. */
void cut_line(char *line)
{
    line[strcspn(line, "\n")] = 0;
    line[strcspn(line, "\r")] = 0;
}

} // namespace

int reclist_tfr_read(FILE *f, reclist_tfr_item_cb cb, void *cookie, std::vector<int> *too_long)
{
    reclist_item_t item;
    int next = FIELDS; /* the field the next TAB line gives; FIELDS: none */
    int number = 0, id_line = 0;
    bool fits = true; /* the item's texts fit their fields */
    char *line = NULL;
    size_t cap = 0;
    int r = 0;
    errno = 0;
    while (getline(&line, &cap, f) >= 0) {
        number++;
        cut_line(line);
        if (!line[0] || line[0] == '#')
            continue;
        if (line[0] != '\t') {
            reclist_item_blank(&item);
            fits = strlen(line) < sizeof(item.id);
            cut_field(item.id, line, sizeof(item.id));
            id_line = number;
            next = FIELD_TAPE;
            continue;
        }
        if (next >= FIELDS)
            continue;
        fits = set_field(&item, next++, line + 1) && fits;
        if (next < FIELDS)
            continue;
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
