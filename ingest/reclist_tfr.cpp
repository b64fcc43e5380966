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

int timecode_field(const char *text)
{
    return text[0] ? tc_tc2frames(text) : -1;
}

/* False when a tape or profile does not fit its field: cut, it would name
 * another one. */
bool set_field(reclist_item_t *item, int field, const char *text)
{
    switch (field) {
    case FIELD_TAPE:
        return strlcpy(item->tape, text, sizeof(item->tape)) == strlen(text);
    case FIELD_IN:
        item->in = timecode_field(text);
        break;
    case FIELD_DUR:
        item->dur = timecode_field(text);
        break;
    case FIELD_PROFILE:
        return strlcpy(item->profile, text, sizeof(item->profile)) == strlen(text);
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

/* The item being read and what is wrong with it so far. */
struct item_read {
    reclist_item_t item;
    int next = FIELDS;  /* the field the next TAB line gives; FIELDS: none open */
    int line = 0;       /* its id line */
    bool fits = true;   /* its names fit their fields */
    bool nul = false;   /* a field holds a NUL byte */
    bool stray = false; /* TAB lines without an id are being passed over */
};

/* Whether a field's text is whole in the form the writer gives it: a
 * timecode whole or empty; a name is whole however it ends. */
bool field_whole(int field, const std::string &text)
{
    if (field == FIELD_IN || field == FIELD_DUR || field == FIELD_TC)
        return !has_nul(text) && tc_text_whole(text.c_str());
    return true;
}

/* How the file's last line, read without its line end, was cut, or -1. */
enum cut_how { CUT_NONE = -1, CUT_CHAR, CUT_NOT_UTF8, CUT_FIELD };

/* Where a complete item goes: to the callback, or named in skipped. */
int item_done(item_read &r, int cut, reclist_tfr_skipped_t *skipped,
              reclist_tfr_item_cb cb, void *cookie)
{
    if (cut == CUT_CHAR)
        skipped->cut_char.push_back(r.line);
    else if (cut == CUT_NOT_UTF8)
        skipped->not_utf8.push_back(r.line);
    else if (cut == CUT_FIELD)
        skipped->cut_field.push_back(r.line);
    else if (r.nul)
        skipped->with_nul.push_back(r.line);
    else if (!r.fits)
        skipped->too_long.push_back(r.line);
    else if (r.item.dur != -1 && r.item.dur < 1)
        skipped->out_before_in.push_back(r.line);
    else
        return cb(cookie, &r.item);
    return 0;
}

} // namespace

int reclist_tfr_read(FILE *f, reclist_tfr_item_cb cb, void *cookie,
                     reclist_tfr_skipped_t *skipped)
{
    reclist_tfr_skipped_t none;
    if (!skipped)
        skipped = &none;
    item_read r;
    int number = 0;
    char *line = NULL;
    size_t cap = 0;
    int e = 0;
    errno = 0;
    for (ssize_t n; (n = getline(&line, &cap, f)) >= 0;) {
        number++;
        /* The last line needs no line end, but one that ends the file
         * short of a character or of its field's whole form was cut there. */
        const bool ended = n > 0 && line[n - 1] == '\n';
        const enum utf8_end end = ended ? UTF8_END_WHOLE : utf8_end_of(line, (size_t)n);
        int cut = end == UTF8_END_CUT_CHAR    ? CUT_CHAR
                  : end == UTF8_END_NOT_UTF8 ? CUT_NOT_UTF8
                                             : CUT_NONE;
        std::string text = line_text(line, (size_t)n);
        if (text.empty() || text[0] == '#')
            continue;
        if (text[0] != '\t') {
            if (r.next < FIELDS)
                skipped->incomplete.push_back(r.line);
            reclist_item_blank(&r.item);
            r.fits = strlcpy(r.item.id, text.c_str(), sizeof(r.item.id)) == text.size();
            r.nul = has_nul(text);
            r.line = number;
            r.next = FIELD_TAPE;
            r.stray = false;
            continue;
        }
        if (r.next >= FIELDS) {
            /* The lines of an item whose id line is missing. */
            if (!r.stray)
                skipped->incomplete.push_back(number);
            r.stray = true;
            continue;
        }
        r.nul = has_nul(text) || r.nul;
        if (!ended && cut == CUT_NONE && !field_whole(r.next, text.substr(1)))
            cut = CUT_FIELD;
        r.fits = set_field(&r.item, r.next++, text.c_str() + 1) && r.fits;
        if (r.next < FIELDS)
            continue;
        if ((e = item_done(r, cut, skipped, cb, cookie)) != 0)
            break;
    }
    if (!e && r.next < FIELDS)
        skipped->incomplete.push_back(r.line);
    if (!e && ferror(f))
        e = errno ? -errno : -EIO;
    free(line);
    return e;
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
