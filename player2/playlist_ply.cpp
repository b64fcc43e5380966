#include "player2/playlist_ply.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "client/strl.h"
#include "common/file_save.h"
#include "player2/instance.h"
#include "player2/playlist_model.h"

/* The reader appends while the playlist holds fewer items than this. */
#define PLAYLIST_LOAD_LIMIT (PLAYLIST_MAX_ITEMS - 1)

static int report(char *err_buf, size_t err_len, int err)
{
    snprintf(err_buf, err_len, "%s", strerror(err));
    return -err;
}

/* Load */

static void normalise(veltroxbox_event_t *e)
{
    e->start_type = playlist_start_to_start_type(playlist_start_type_to_start(e->start_type));
    if (e->dst[0] < 'A' || e->dst[0] > 'F')
        strlcpy(e->dst, "A", sizeof(e->dst));
}

int playlist_load_ply(instance_t *app, const char *filename, char *err_buf, size_t err_len)
{
    FILE *f = fopen(filename, "r");
    if (!f) {
        int err = errno;
        snprintf(err_buf, err_len, "Failed to open file [%s], error: %s", filename, strerror(err));
        return -err;
    }

    std::vector<veltroxbox_event_t *> events;
    char *line = NULL;
    size_t cap = 0;
    while (events.size() < PLAYLIST_MAX_ITEMS && getline(&line, &cap, f) >= 0) {
        line[strcspn(line, "\n")] = 0;
        line[strcspn(line, "\r")] = 0;
        if (!line[0] || line[0] == '#')
            continue;

        veltroxbox_event_t *e = veltroxbox_event_create_from_string(line, NULL, 0);
        if (!e)
            continue;
        normalise(e);
        events.push_back(e);
    }
    int err = errno;
    // A read that stops short of the end is a failure, not a shorter playlist.
    bool failed = events.size() < PLAYLIST_MAX_ITEMS && !feof(f);
    free(line);
    fclose(f);

    if (failed) {
        for (veltroxbox_event_t *&e : events)
            veltroxbox_event_destroy(&e);
        snprintf(err_buf, err_len, "Failed to read file [%s], error: %s", filename, strerror(err));
        return -err;
    }

    playlist_lock_guard lock(app, false);
    for (veltroxbox_event_t *&e : events) {
        if (app->playlist.count < PLAYLIST_LOAD_LIMIT)
            app->playlist.item[app->playlist.count++] = playlist_item_t{e, 0, 0, 0};
        else
            veltroxbox_event_destroy(&e);
    }
    app->playlist.ver_curr++;
    return 0;
}

/* Save */

/* Writes every item's line; returns 0, -12 without memory, or a negated
 * errno of the write. */
static int write_items(instance_t *app, FILE *f)
{
    for (int i = 0; i < app->playlist.count; i++) {
        const veltroxbox_event_t *e = app->playlist.item[i].event;
        char *text = veltroxbox_event_compose_string(e, NULL);
        if (!text)
            return -12;
        bool ok = fputs(text, f) >= 0 && fputc('\t', f) != EOF && fputs(e->dst, f) >= 0 &&
                  fputc('\n', f) != EOF;
        int err = errno;
        free(text);
        if (!ok)
            return -err;
    }
    return 0;
}

static int write_items_cb(FILE *f, void *ctx)
{
    return write_items(static_cast<instance_t *>(ctx), f);
}

int playlist_save_ply(instance_t *app, const char *filename, char *err_buf, size_t err_len)
{
    int r = file_save(filename, write_items_cb, app);
    if (r == -12)
        snprintf(err_buf, err_len, "Not enough memory");
    else if (r < 0)
        report(err_buf, err_len, -r);
    return r;
}
