#include "playlist/playlist_plt.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "client/strl.h"
#include "common/file_save.h"
#include "common/timecode.h"

/* Read */

/* A decimal number as the writer's "%lld" gives it. */
static bool number_whole(const std::string &text)
{
    size_t digits = text.find_first_not_of('-') == 1 ? 1 : 0;
    return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

bool playlist_plt_field_whole(int i, const std::string &text)
{
    switch (i) {
    case 2: /* in */
    case 3: /* dur */
    case 9: /* timecode */
        return text.find('\0') == std::string::npos && tc_text_whole(text.c_str());
    case 4: /* channel number */
        return number_whole(text);
    case 5: /* type (a stop mode in the channel control program's records) */
        /* Written as 1024 plus the type: a number below that is the line cut
         * short of its digits ("1026" cut to "102"). */
        return number_whole(text) && strtoll(text.c_str(), NULL, 10) >= 1024;
    default:
        /* Texts: any cut of one is a text too. */
        return true;
    }
}

int playlist_plt_read(FILE *f, playlist_load_report_t *report,
                      int (*on_record)(const playlist_plt_record_t *rec, void *ctx), void *ctx)
{
    playlist_line_reader in{f};
    playlist_plt_record_t rec;
    bool open = false;
    int r = 0;

    for (int number = 1; r == 0 && in.next(); number++) {
        if (in.too_long) {
            playlist_load_report_skip(report, PLAYLIST_SKIP_TOO_LONG, number);
            continue;
        }
        if (in.line.empty() || in.line[0] == '#')
            continue;
        if (in.line[0] != '\t') {
            // A new id line ends the record before it, complete or not.
            if (open)
                r = on_record(&rec, ctx);
            rec = playlist_plt_record_t();
            rec.field[0] = in.line;
            rec.count = 1;
            rec.line = number;
            rec.cut = in.cut;
            rec.cut_why = in.cut_why;
            open = true;
        } else if (open) {
            rec.field[rec.count] = in.line.substr(1);
            in.cut_field(playlist_plt_field_whole(rec.count, rec.field[rec.count]));
            rec.count++;
            rec.cut = in.cut;
            rec.cut_why = in.cut_why;
            if (rec.count == PLAYLIST_PLT_FIELDS) {
                r = on_record(&rec, ctx);
                open = false;
            }
        }
    }
    if (r)
        return r;
    if (ferror(f))
        return -(errno ? errno : EIO);
    if (open)
        return on_record(&rec, ctx);
    return 0;
}

int playlist_plt_frames(const std::string &text)
{
    int frames = tc_tc2frames(text.c_str());
    return frames < 0 ? 0 : frames;
}

/* A decimal field less base, within an int; atol's reading of the digits. */
static int number_of(const std::string &text, long long base)
{
    long long n = strtoll(text.c_str(), NULL, 10);
    // The least number strtoll gives, less base, would wrap.
    n = n < LLONG_MIN + base ? INT_MIN : n - base;
    return n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : (int)n;
}

bool playlist_plt_record_fits(const playlist_plt_record_t *rec)
{
    static const int acted_on[] = {0, 6, 7, 8};
    for (int i : acted_on)
        if (i < rec->count && rec->field[i].size() >= PLAYLIST_PLT_TEXT)
            return false;
    return true;
}

bool playlist_plt_record_has_nul(const playlist_plt_record_t *rec, unsigned fields)
{
    for (int i = 0; i < rec->count && i < PLAYLIST_PLT_FIELDS; i++)
        if ((fields & PLAYLIST_PLT_FIELD(i)) && rec->field[i].find('\0') != std::string::npos)
            return true;
    return false;
}

void playlist_plt_item_from_record(const playlist_plt_record_t *rec, playlist_plt_item_t *item)
{
    memset(item, 0, sizeof(*item));
    const std::string *f = rec->field;
    strlcpy_utf8(item->id, f[0].c_str(), sizeof(item->id));
    strlcpy_utf8(item->title, f[1].c_str(), sizeof(item->title));
    item->in = playlist_plt_frames(f[2]);
    item->dur = playlist_plt_frames(f[3]);
    item->player = number_of(f[4], 1);
    item->type = number_of(f[5], 1024);
    strlcpy_utf8(item->overlay.name, f[6].c_str(), sizeof(item->overlay.name));
    strlcpy_utf8(item->overlay.pos, f[7].c_str(), sizeof(item->overlay.pos));
    strlcpy_utf8(item->amap, f[8].c_str(), sizeof(item->amap));
    item->timecode = playlist_plt_frames(f[9]);
}

/* Write */

/* A text field as it may stand on its line. */
static std::string field(const char *text, size_t size)
{
    std::string out(text, strnlen(text, size));
    for (char &c : out)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return out;
}

int playlist_plt_write_item(FILE *f, const playlist_plt_item_t *item)
{
    return playlist_plt_write_item_ex(f, item, 0);
}

int playlist_plt_write_item_ex(FILE *f, const playlist_plt_item_t *item, int flags)
{
    char in[TC_TEXT_MAX], dur[TC_TEXT_MAX], timecode[TC_TEXT_MAX] = "";
    tc_frames2tc(item->in, in);
    tc_frames2tc(item->dur, dur);
    if (!(flags & PLAYLIST_PLT_NO_TIMECODE))
        tc_frames2tc(item->timecode, timecode);

    // Wider than an int can be: the sums cannot wrap.
    long long player = (long long)item->player + 1, type = (long long)item->type + 1024;
    int r = fprintf(f, "%s\n\t%s\n\t%s\n\t%s\n\t%lld\n\t%lld\n\t%s\n\t%s\n\t%s\n\t%s\n",
                    field(item->id, sizeof(item->id)).c_str(),
                    field(item->title, sizeof(item->title)).c_str(), in, dur, player, type,
                    field(item->overlay.name, sizeof(item->overlay.name)).c_str(),
                    field(item->overlay.pos, sizeof(item->overlay.pos)).c_str(),
                    field(item->amap, sizeof(item->amap)).c_str(), timecode);
    return r < 0 ? -(errno ? errno : EIO) : 0;
}

namespace {

struct save_items {
    const playlist_plt_item_t *items;
    int count;
    int flags;
};

int write_items(FILE *f, void *ctx)
{
    const save_items *s = static_cast<const save_items *>(ctx);
    return playlist_plt_write(f, s->items, s->count, s->flags);
}

} // namespace

int playlist_plt_write(FILE *f, const playlist_plt_item_t *items, int count, int flags)
{
    for (int i = 0; i < count; i++) {
        int r = playlist_plt_write_item_ex(f, &items[i], flags);
        if (r)
            return r;
    }
    return 0;
}

int playlist_plt_save(const char *filename, const playlist_plt_item_t *items, int count,
                      char *err_buf, size_t err_len)
{
    return playlist_plt_save_ex(filename, items, count, 0, err_buf, err_len);
}

int playlist_plt_save_ex(const char *filename, const playlist_plt_item_t *items, int count,
                         int flags, char *err_buf, size_t err_len)
{
    if (err_len)
        err_buf[0] = '\0';
    save_items s = {items, count, flags};
    int r = file_save(filename, write_items, &s);
    if (r < 0)
        snprintf(err_buf, err_len, "%s", strerror(-r));
    return r;
}
