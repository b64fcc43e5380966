/*
 * Adapts the flat item record to the shared playout core and moves it between the playlist and
 * ".plt" files. The adapter table gives the core the item size, a plain memcpy for copies (a
 * record owns nothing, so release does nothing), and type and channel accessors. It also gives the
 * offsets of the int fields every record carries. Loading reads every record through
 * playlist_plt_read, which hands each to keep_record; kept items are buffered with their line
 * numbers, then appended under the playlist lock. Every entry point first checks that app->rec is
 * this adapter and returns -22 otherwise.
 */
#include "playlist/playlist_plt_record.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "playlist/playlist_model.h"

namespace {

const playlist_plt_item_t *item_of(const void *item)
{
    return static_cast<const playlist_plt_item_t *>(item);
}

int clone(void *dst, const void *src)
{
    memcpy(dst, src, sizeof(playlist_plt_item_t));
    return 0;
}

void release(void *item) {}

// Values are clamped only when read: set_type stores whatever it is given, and the stored field
// keeps a stray value from the file.
int type(const void *item)
{
    int t = item_of(item)->type;
    return t < PLAYLIST_ITEM_BLOCK_BODY || t > PLAYLIST_ITEM_LOOP_SINGLE ? PLAYLIST_ITEM_BLOCK_SINGLE
                                                                         : t;
}

void set_type(void *item, int t)
{
    static_cast<playlist_plt_item_t *>(item)->type = t;
}

int channel(const void *item)
{
    return item_of(item)->player;
}

void set_channel(void *item, int idx)
{
    static_cast<playlist_plt_item_t *>(item)->player = idx;
}

const char *clip_name(const void *item)
{
    return item_of(item)->id;
}

} // namespace

// The three row-reference hooks are NULL, so the core finds the playing row again by its last
// index alone; clip_name lets rows be matched to the clip the server reports on air.
const playlist_record_t playlist_plt_record = {
    sizeof(playlist_plt_item_t),
    clone,
    release,
    type,
    set_type,
    channel,
    set_channel,
    offsetof(playlist_plt_item_t, int_idx),
    offsetof(playlist_plt_item_t, error),
    offsetof(playlist_plt_item_t, del),
    NULL,
    NULL,
    NULL,
    clip_name,
};

template <> const playlist_record_t *playlist_record_of<playlist_plt_item_t>()
{
    return &playlist_plt_record;
}

/* Load */

namespace {

struct loaded_item {
    playlist_plt_item_t item;
    int line;
};

struct load_state {
    std::vector<loaded_item> items;
    playlist_load_report_t *report;
};

int keep_record(const playlist_plt_record_t *rec, void *ctx)
{
    load_state *s = static_cast<load_state *>(ctx);
    // The tests run in this order and only the first that fails is reported, so a record that is
    // both short and too long counts as incomplete. Returning 0 keeps the read going after a skip.
    if (rec->cut)
        playlist_load_report_skip(s->report, rec->cut_why, rec->line);
    else if (rec->count < PLAYLIST_PLT_FIELDS)
        playlist_load_report_skip(s->report, PLAYLIST_SKIP_INCOMPLETE, rec->line);
    else if (!playlist_plt_record_fits(rec))
        playlist_load_report_skip(s->report, PLAYLIST_SKIP_FIELD_TOO_LONG, rec->line);
    else if (playlist_plt_record_has_nul(rec, PLAYLIST_PLT_ACTED_ON))
        playlist_load_report_skip(s->report, PLAYLIST_SKIP_NUL, rec->line);
    else if (s->items.size() >= PLAYLIST_MAX_ITEMS)
        playlist_load_report_skip(s->report, PLAYLIST_SKIP_PAST_MAX, rec->line);
    else {
        // The slot is appended first and then filled in place, and the record's line is kept so a
        // later FULL skip can still name it.
        s->items.emplace_back();
        playlist_plt_item_from_record(rec, &s->items.back().item);
        s->items.back().line = rec->line;
    }
    return 0;
}

} // namespace

int playlist_load_plt(playout_t *app, const char *filename, char *err_buf, size_t err_len)
{
    // A zero err_len leaves err_buf untouched, since there is no byte to clear.
    if (err_len)
        err_buf[0] = '\0';
    if (app->rec != &playlist_plt_record)
        return -22;
    FILE *f = fopen(filename, "r");
    if (!f) {
        int err = errno;
        snprintf(err_buf, err_len, "Failed to open file [%s], error: %s", filename, strerror(err));
        // For example, a missing file gives ENOENT, so -ENOENT is returned and the system's text
        // lands in err_buf.
        return -err;
    }
    int r = playlist_read_plt(app, f, filename, err_buf, err_len);
    fclose(f);
    return r;
}

int playlist_read_plt(playout_t *app, FILE *f, const char *filename, char *err_buf, size_t err_len)
{
    if (err_len)
        err_buf[0] = '\0';
    if (app->rec != &playlist_plt_record)
        return -22;

    playlist_load_report_t report;
    report.unit = "record";
    load_state s{{}, &report};
    // The whole file is read into s.items before the lock is taken, so the playlist lock is never
    // held during file input.
    int r = playlist_plt_read(f, &report, keep_record, &s);
    // A read that stops short of the end is a failure, not a shorter playlist.
    if (r < 0) {
        snprintf(err_buf, err_len, "Failed to read file [%s], error: %s", filename, strerror(-r));
        return r;
    }

    {
        playlist_lock_guard lock(app, false);
        for (loaded_item &l : s.items) {
            // Items already in the playlist share the limit: with 1000 rows and 30 buffered, 24
            // are appended and 6 are reported as FULL with their lines.
            if (app->list->count < PLAYLIST_MAX_ITEMS) {
                memcpy(playout_item(app, app->list->count++), &l.item, sizeof(l.item));
                report.loaded++;
            } else {
                playlist_load_report_skip(&report, PLAYLIST_SKIP_FULL, l.line);
            }
        }
        // The version rises once per load, even when nothing was appended.
        app->list->ver_curr++;
    }
    // Success still leaves the report's summary of loaded and skipped records in err_buf.
    playlist_load_report_text(&report, err_buf, err_len);
    return 0;
}

/* Save */

int playlist_save_plt(playout_t *app, const char *filename, char *err_buf, size_t err_len)
{
    if (app->rec != &playlist_plt_record)
        return -22;
    // Only the GTK thread changes the set of items, and the save runs there.
    return playlist_plt_save(filename, reinterpret_cast<const playlist_plt_item_t *>(app->items),
                             app->list->count, err_buf, err_len);
}

int playlist_write_plt(playout_t *app, FILE *f)
{
    if (app->rec != &playlist_plt_record)
        return -22;
    return playlist_plt_write(f, reinterpret_cast<const playlist_plt_item_t *>(app->items),
                              app->list->count, 0);
}

int playlist_load_plx(playout_t *app, const char *filename, char *err_buf, size_t err_len)
{
    snprintf(err_buf, err_len, "Method not implemented");
    return -1;
}

int playlist_save_plx(playout_t *app, const char *filename, char *err_buf, size_t err_len)
{
    snprintf(err_buf, err_len, "Method not implemented");
    return -1;
}
