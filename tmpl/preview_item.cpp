#include "tmpl/preview_item.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "client/strl.h"
#include "client/veltrox_mark.h"
#include "client/veltrox_tmpl.h"
#include "common/srv/srv_result.h"
#include "common/srv/srv_silent.h"
#include "common/ui_dlg.h"
#include "platform/platform_run_id.h"
#include "tmpl/timeline_ui.h"

namespace {

const char what_insert[] = "the insertion of the preview item";

int silent_at(instance_t *app, int r)
{
    return srv_silent_check_channel(app->ui[UI_WINDOW], app->srv.host, r);
}

/* The preview's position for a new item: the channel's when it is on the
 * preview item, else the last one read from it (another item's is never
 * the preview's). */
int position_for(instance_t *app, int r, const veltrox_status_t *status)
{
    if (r >= 0 && status->result >= 0 && preview_item_is_own(app, status->cookie))
        return status->clip_pos;
    return timeline_ui_get_current_pos(app);
}

/* The index of the last of this run's preview items other than `keep`
 * (NULL: any), -1 when none; the list call's result in *r, the number of
 * items listed in *n. */
int last_own(instance_t *app, const char *keep, int *r, int *n)
{
    int gen = 0, pos = 0, idx = 0;
    veltrox_io_clip_t *items = NULL;
    *r = veltrox_playlist_items(app->srv.url, &gen, &pos, &idx, &items);
    *n = *r < 0 ? 0 : *r;
    int victim = -1;
    for (int i = *n - 1; i >= 0 && victim < 0; i--)
        if (preview_item_is_own(app, items[i].cookie) &&
            (!keep || strcmp(items[i].cookie, keep) != 0))
            victim = i;
    free(items);
    return victim;
}

/* Removes this run's preview items other than `keep` (NULL: all), the last
 * one first, reading the list again before each removal so that an index
 * is never one the channel has given to another item meanwhile. At most one
 * try more than the items first listed: a server that answers a removal
 * and removes nothing cannot hold the window. 0 when done (or given up on a
 * server that keeps them); the failed call's negative result otherwise,
 * written to standard error. */
int remove_own(instance_t *app, const char *keep)
{
    long long tries = -1;
    for (;;) {
        int r = 0, n = 0;
        int victim = last_own(app, keep, &r, &n);
        if (r < 0) {
            fprintf(stderr, "%s: the channel's list was refused or not answered (%d): no "
                            "preview item removed\n",
                    __func__, r);
            return r;
        }
        if (tries < 0)
            tries = (long long)n + 1;
        if (victim < 0 || tries-- <= 0)
            return 0;
        r = veltrox_playlist_remove(app->srv.url, victim);
        if (r < 0) {
            fprintf(stderr, "%s: removal of preview item %d refused or not answered (%d)\n",
                    __func__, victim, r);
            return r;
        }
    }
}

/* The insertion's clean-up: a silent channel is told in the window. */
int remove_older(instance_t *app, const char *cookie)
{
    int r = remove_own(app, cookie);
    if (silent_at(app, r))
        return -14;
    return 0;
}

/* The refusals of one press (an open re-inserts more than once) make one
 * box, shown once the press is over. */
gboolean tell_refused(gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    /* An idle call runs without the GDK lock; the box's own loop wants it. */
    gdk_threads_enter();
    std::string text;
    text.swap(app->insert_refused);
    if (app->f_exit == 0 && !text.empty())
        ui_show_error(app->ui[UI_WINDOW], "PREVIEW", text.c_str());
    gdk_threads_leave();
    return FALSE;
}

void note_refused(instance_t *app, int r)
{
    char text[1024];
    srv_result_text(r, what_insert, text, sizeof(text));
    fprintf(stderr, "%s\n", text);
    if (app->insert_refused.empty())
        g_idle_add(tell_refused, app);
    if (app->insert_refused.find(text) == std::string::npos)
        app->insert_refused += std::string(app->insert_refused.empty() ? "" : "\n") + text;
}

gboolean put_back(gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    if (app->f_exit != 0) {
        app->f_put_back_pending = 0;
        return FALSE;
    }
    fprintf(stderr, "%s: the preview item is not on air: putting it back\n", __func__);
    gdk_threads_enter();
    timeline_ui_reinsert(app);
    gdk_threads_leave();
    app->f_put_back_pending = 0;
    return FALSE;
}

} // namespace

void preview_item_init(instance_t *app)
{
    snprintf(app->preview_run, sizeof(app->preview_run), "%s-%016" PRIX64, INSTANCE_APP_NAME,
             platform_run_id());
}

int preview_item_is_own(const instance_t *app, const char *cookie)
{
    size_t len = strlen(app->preview_run);
    return len && cookie && strncmp(cookie, app->preview_run, len) == 0 && cookie[len] == '/';
}

int preview_item_insert(instance_t *app, int n, char **names, int count, char **keys,
                        char **values)
{
    char *url = app->srv.url;
    veltrox_status_t status = {};
    if (silent_at(app, veltrox_pause(url)))
        return -14;
    int r = veltrox_getstatus(url, &status);
    if (silent_at(app, r))
        return -14;
    int pos = position_for(app, r, &status);

    char cookie[PREVIEW_ITEM_COOKIE_SIZE];
    snprintf(cookie, sizeof(cookie), "%s/%u", app->preview_run, ++app->preview_seq);
    r = veltrox_playlist_insert_template(url, 0, app->media_id, 0, timeline_ui_media_dur(app), n,
                                         names, count, keys, values, cookie);
    if (silent_at(app, r))
        return -14;
    if (r < 0) {
        /* Not on the channel: nothing is sought or removed after it, and
         * the item that was there (if any) stays the preview's. */
        note_refused(app, r);
        return r;
    }
    app->f_preview_inserted = 1;

    if (silent_at(app, veltrox_playlist_seek_to(url, 0, pos)))
        return -14;
    return remove_older(app, cookie);
}

int preview_item_status(instance_t *app, const veltrox_status_t *status)
{
    if (status->result != 0) {
        /* Its zeroed numbers are nobody's: the read-outs keep the last. */
        app->preview_state = PREVIEW_ITEM_SILENT;
        return 0;
    }
    if (preview_item_is_own(app, status->cookie)) {
        app->preview_idx = status->clip_idx;
        app->preview_state = PREVIEW_ITEM_ON_AIR;
        app->f_put_back_done = 0;
        return 1;
    }
    app->preview_state = PREVIEW_ITEM_ELSEWHERE;
    /* Restarted, cleared or moved on by someone else: put back once, and
     * again only after it has been seen on air. */
    if (app->f_preview_inserted && app->f_exit == 0 && !app->f_put_back_done.exchange(1)) {
        app->f_put_back_pending = 1;
        g_idle_add(put_back, app);
    }
    return 0;
}

int preview_item_position(instance_t *app, const char *what, int *p)
{
    int state = app->preview_state;
    if (state == PREVIEW_ITEM_SILENT || !veltrox_server_answering(app->srv.url)) {
        char name[300];
        snprintf(name, sizeof(name), "Channel %s", app->srv.host);
        srv_silent_show(app->ui[UI_WINDOW], name);
        return -14;
    }
    const char *why = NULL;
    if (state == PREVIEW_ITEM_ELSEWHERE)
        why = "the preview channel is not on the preview item";
    else if (state == PREVIEW_ITEM_UNKNOWN && p)
        why = "the preview channel has not told its position yet";
    else if (state == PREVIEW_ITEM_UNKNOWN && !app->f_preview_inserted)
        why = "the preview channel holds no preview item";
    /* Not polled yet, an item just put there is the one on air. */
    if (why) {
        srv_result_batch_t b;
        srv_result_note_unsent(&b, what, why);
        srv_result_batch_tell(app->ui[UI_WINDOW], "PREVIEW", &b, NULL);
        return -2;
    }
    if (p)
        *p = timeline_ui_get_current_pos(app);
    return 0;
}

int preview_item_seek_to(instance_t *app, int frames, const char *what)
{
    if (preview_item_position(app, what, NULL) < 0)
        return -2;
    int r = veltrox_playlist_seek_to(app->srv.url, app->preview_idx.load(), frames);
    silent_at(app, r);
    return r;
}

int preview_item_remove_all(instance_t *app)
{
    /* An insertion left without an answer may have been carried out, so
     * the list is read whether or not one was confirmed. */
    if (!app->srv.host[0])
        return 0;
    return remove_own(app, NULL);
}

void preview_item_forget(instance_t *app)
{
    /* The status thread has stopped: nothing adds one any more. */
    while (g_idle_remove_by_data(app))
        ;
    app->f_put_back_pending = 0;
    app->insert_refused.clear();
}
