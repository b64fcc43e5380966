/*
 * Reads and writes .ply playlists. Loading opens the file and hands the stream to
 * playlist_read_ply, which parses each line into an event and keeps the good ones with their line
 * numbers, without taking any lock. Only after the whole file has been read does it append those
 * events to the playlist under the playlist lock and bump the playlist version. Skipped lines are
 * collected in a load report whose text ends up in err_buf. Saving goes through file_save with
 * write_items_cb, which calls playlist_write_ply to write each item's composed event text, a TAB
 * and its channel letter.
 */
#include "player2/playlist_ply.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "client/strl.h"
#include "common/file_save.h"
#include "events/veltroxbox_event_end.h"
#include "player2/instance.h"
#include "playlist/playlist_line.h"
#include "playlist/playlist_load_report.h"
#include "playlist/playlist_model.h"

// Writes strerror's text for err into err_buf and returns err negated, the sign convention that
// every entry point here returns.
static int report(char *err_buf, size_t err_len, int err)
{
    snprintf(err_buf, err_len, "%s", strerror(err));
    return -err;
}

/* Load */

static void normalise(veltroxbox_event_t *e)
{
    // Round-trips start_type through the start code and back, so the stored character is always
    // one that playlist_start_to_start_type produces; a dst whose first letter lies outside A to F
    // is reset to channel A.
    e->start_type = playlist_start_to_start_type(playlist_start_type_to_start(e->start_type));
    if (e->dst[0] < 'A' || e->dst[0] > 'F')
        strlcpy(e->dst, "A", sizeof(e->dst));
}

int playlist_load_ply(playout_t *base, const char *filename, char *err_buf, size_t err_len)
{
    // Cleared first so that a load with nothing to report leaves an empty message; the err_len
    // check keeps a zero-sized buffer from being written.
    if (err_len)
        err_buf[0] = '\0';
    FILE *f = fopen(filename, "r");
    if (!f) {
        // errno is saved before snprintf and strerror get a chance to change it.
        int err = errno;
        snprintf(err_buf, err_len, "Failed to open file [%s], error: %s", filename, strerror(err));
        return -err;
    }
    // The stream is closed here whatever the read returned, since playlist_read_ply leaves f open.
    int r = playlist_read_ply(base, f, filename, err_buf, err_len);
    fclose(f);
    return r;
}

int playlist_read_ply(playout_t *base, FILE *f, const char *filename, char *err_buf,
                      size_t err_len)
{
    instance_t *app = instance_of(base);
    if (err_len)
        err_buf[0] = '\0';

    // Counts loaded items and records each skipped line with its reason and line number.
    playlist_load_report_t report;
    // Events are parsed before the lock is taken, so a read failure can discard them all without
    // the playlist ever changing.
    std::vector<std::pair<veltroxbox_event_t *, int>> events; /* with their line numbers */
    playlist_line_reader in{f};
    // number advances for every line read, including blank, comment and skipped ones, so reported
    // numbers match the line numbers in the file.
    for (int number = 1; in.next(); number++) {
        if (in.too_long) {
            playlist_load_report_skip(&report, PLAYLIST_SKIP_TOO_LONG, number);
            continue;
        }
        if (in.line.empty() || in.line[0] == '#')
            continue;
        // The cap is checked before parsing, so once PLAYLIST_MAX_ITEMS events are kept, every
        // later non-empty line is reported as past the maximum instead of being parsed.
        if (events.size() >= PLAYLIST_MAX_ITEMS) {
            playlist_load_report_skip(&report, PLAYLIST_SKIP_PAST_MAX, number);
            continue;
        }
        /* Cut inside a character, its last field may still parse: a
         * shorter name than the file meant. */
        if (in.cut) {
            playlist_load_report_skip(&report, in.cut_why, number);
            continue;
        }
        char why[64] = "";
        veltroxbox_event_t *e = veltroxbox_event_create_from_line(
            in.line.data(), in.line.size(), why, sizeof(why));
        if (!e) {
            // The reason text chooses the skip kind: a mention of a NUL byte, then any other
            // non-empty reason as an over-long field, and an empty reason as the fields skip.
            playlist_load_report_skip(&report, strstr(why, "NUL byte") ? PLAYLIST_SKIP_NUL
                                               : why[0] ? PLAYLIST_SKIP_FIELD_TOO_LONG
                                                        : PLAYLIST_SKIP_FIELDS,
                                      number);
            continue;
        }
        /* Cut inside its last field, a line read as an event on another
         * channel or with another aspect than the file meant. */
        in.cut_field(veltroxbox_event_line_ends_whole(in.line.data(), in.line.size()));
        // cut_field sets cut from whether the event's text ends whole; the event already built
        // from that line must be freed before the line is skipped.
        if (in.cut) {
            veltroxbox_event_destroy(&e);
            playlist_load_report_skip(&report, in.cut_why, number);
            continue;
        }
        normalise(e);
        events.emplace_back(e, number);
    }
    // errno is taken right after the loop, before ferror or any destroy call can alter it.
    int err = errno;
    // A read that stops short of the end is a failure, not a shorter playlist.
    bool failed = ferror(f);

    // On a read error nothing reaches the playlist: every parsed event is freed and the saved
    // errno is returned negated.
    if (failed) {
        for (auto &e : events)
            veltroxbox_event_destroy(&e.first);
        snprintf(err_buf, err_len, "Failed to read file [%s], error: %s", filename, strerror(err));
        return -err;
    }

    {
        playlist_lock_guard lock(app, false);
        // The count is checked again under the lock because the playlist may already hold items.
        // For example, with room for 2 and 5 events kept, 2 are appended and 3 are freed and
        // reported as full, each with its own line number.
        for (auto &e : events) {
            if (app->playlist.count < PLAYLIST_MAX_ITEMS) {
                // The new item takes ownership of the event, and its other fields start at zero.
                app->playlist.item[app->playlist.count++] = playlist_item_t{e.first, 0, 0, 0};
                report.loaded++;
            } else {
                veltroxbox_event_destroy(&e.first);
                playlist_load_report_skip(&report, PLAYLIST_SKIP_FULL, e.second);
            }
        }
        // ver_curr rises once per load, even when nothing was appended.
        app->playlist.ver_curr++;
    }
    // Skipped lines do not fail the load; they are only listed in the report text.
    playlist_load_report_text(&report, err_buf, err_len);
    return 0;
}

/* Save */

int playlist_write_ply(playout_t *base, FILE *f)
{
    instance_t *app = instance_of(base);
    // Each item becomes one line: the composed event text, a TAB, dst and a newline.
    for (int i = 0; i < app->playlist.count; i++) {
        const veltroxbox_event_t *e = app->playlist.item[i].event;
        char *text = veltroxbox_event_compose_string(e, NULL);
        // Stops at the first item that cannot be composed, leaving earlier lines already in f;
        // playlist_save_ply turns this -12 into "Not enough memory".
        if (!text)
            return -12;
        bool ok = fputs(text, f) >= 0 && fputc('\t', f) != EOF && fputs(e->dst, f) >= 0 &&
                  fputc('\n', f) != EOF;
        // errno is read before free can change it.
        int err = errno;
        free(text);
        if (!ok)
            return -err;
    }
    return 0;
}

// Adapts playlist_write_ply to file_save's callback shape, with ctx carrying the playout.
static int write_items_cb(FILE *f, void *ctx)
{
    return playlist_write_ply(static_cast<playout_t *>(ctx), f);
}

int playlist_save_ply(playout_t *base, const char *filename, char *err_buf, size_t err_len)
{
    int r = file_save(filename, write_items_cb, base);
    // -12 gets its own message and any other negative result gets strerror's text; in both cases r
    // is returned unchanged.
    if (r == -12)
        snprintf(err_buf, err_len, "Not enough memory");
    else if (r < 0)
        report(err_buf, err_len, -r);
    return r;
}
