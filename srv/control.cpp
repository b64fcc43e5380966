#include "srv/control_private.h"

#include "client/veltrox_mark.h"
#include "common/srv/srv_result.h"
#include "common/srv/srv_silent.h"
#include "common/ui_dlg.h"

#include <errno.h>
#include <libintl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <unordered_map>

#define CONTROL_WAIT_NS 10000000L

static char *control_strdup(const char *s)
{
    return s ? strdup(s) : NULL;
}

static int control_async_cmd_init(control_async_cmd_t *cmd, void *func, va_list ap)
{
    cmd->func = func;
    if (func != (void *)veltrox_playlist_insert)
        return 0;
    auto &a = cmd->u.veltrox_playlist_insert;
    a.idx = va_arg(ap, int);
    const char *name = va_arg(ap, const char *);
    a.in = va_arg(ap, int);
    a.dur = va_arg(ap, int);
    const char *overlay_name = va_arg(ap, const char *);
    const char *overlay_pos = va_arg(ap, const char *);
    const char *cookie = va_arg(ap, const char *);
    a.name = control_strdup(name);
    a.overlay_name = control_strdup(overlay_name);
    a.overlay_pos = control_strdup(overlay_pos);
    a.cookie = control_strdup(cookie);
    if ((name && !a.name) || (overlay_name && !a.overlay_name) ||
        (overlay_pos && !a.overlay_pos) || (cookie && !a.cookie))
        return -12;
    return 0;
}

void control_async_cmd_release(control_async_cmd_t *cmd)
{
    if (!cmd)
        return;
    if (cmd->func == (void *)veltrox_playlist_insert) {
        auto &a = cmd->u.veltrox_playlist_insert;
        free(a.name);
        free(a.overlay_name);
        free(a.overlay_pos);
        free(a.cookie);
    }
    free(cmd);
}

int control_async_cmd_exec(control_async_cmd_t *cmd, char *url)
{
    if (cmd->func == (void *)veltrox_play)
        return veltrox_play(url);
    if (cmd->func == (void *)veltrox_pause)
        return veltrox_pause(url);
    if (cmd->func == (void *)veltrox_playlist_insert) {
        auto &a = cmd->u.veltrox_playlist_insert;
        return veltrox_playlist_insert(url, a.idx, a.name, a.in, a.dur, a.overlay_name,
                                       a.overlay_pos, a.cookie);
    }
    return -22;
}

int control_cmd_enqueue(instance_t *app, void *func, ...)
{
    if (!func) {
        pthread_cond_broadcast(&app->cmd_queue.cond);
        return 0;
    }
    control_async_cmd_t *cmd = (control_async_cmd_t *)calloc(1, sizeof(*cmd));
    if (!cmd)
        return -12;
    va_list ap;
    va_start(ap, func);
    int r = control_async_cmd_init(cmd, func, ap);
    va_end(ap);
    int len = app->cmd_queue.len;
    control_async_cmd_t **list =
        r ? NULL
          : (control_async_cmd_t **)realloc(app->cmd_queue.list,
                                            sizeof(control_async_cmd_t *) * (size_t)(len + 1));
    if (!list) {
        control_async_cmd_release(cmd);
        return -12;
    }
    list[len] = cmd;
    app->cmd_queue.list = list;
    app->cmd_queue.len = len + 1;
    pthread_cond_broadcast(&app->cmd_queue.cond);
    return len;
}

/* Replaces the kept list by a fresh one and rebuilds the cookie index.
 * 0, or the failed call's result (the old list then stays). */
static int control_fetch_playlist(instance_t *app)
{
    int gen = 0, pos = 0, idx = 0;
    veltrox_io_clip_t *items = NULL;
    pthread_mutex_unlock(&app->lock);
    int n = veltrox_playlist_items(app->srv.url, &gen, &pos, &idx, &items);
    pthread_mutex_lock(&app->lock);
    if (n < 0) {
        free(items);
        return n;
    }
    auto &ps = app->playlist_srv;
    free(ps.items);
    ps.items = items;
    ps.items_count = n;
    ps.status.playlist_count = n;
    ps.status.playlist_gen = gen;
    ps.status.playlist_pos = pos;
    ps.status.clip_idx = idx;
    if (!ps.index)
        ps.index = new std::unordered_map<uint64_t, int>();
    ps.index->clear();
    for (int i = 0; i < n; i++) {
        uint64_t id;
        if (playlist_item_cookie_parse(items[i].cookie, &id) == 0)
            ps.index->emplace(id, i); /* the first one stands */
    }
    pthread_mutex_unlock(&app->lock);

    fprintf(stderr, "%s: gen=%d, len=%d, pos=%d, idx=%d\n", "control_fetch_playlist", gen, n, pos,
            idx);
    for (int i = 0; i < n; i++)
        fprintf(stderr,
                "%s:     [%4d] idx=%5d, start=%5d, in=%5d, dur=%5d, length=%5d, name=[%s], "
                "cookie=[%s], repeat=%d\n",
                "control_fetch_playlist", i, items[i].idx, items[i].start, items[i].in,
                items[i].dur, items[i].length, items[i].name, items[i].cookie, items[i].repeat);
    if (app->ui.playlist_updated)
        g_idle_add(app->ui.playlist_updated, &app->playlist_srv.app0);
    pthread_mutex_lock(&app->lock);
    return 0;
}

void control_get_playlist(srv_t *, veltrox_status_t *status, void *cookie, int f_new)
{
    instance_t *app = (instance_t *)cookie;
    pthread_mutex_lock(&app->lock);
    auto &ps = app->playlist_srv;
    ps.poll_result = status->result;
    /* A list that did not come back is asked for again at the next
     * answered poll, changed or not. */
    if (!f_new && (ps.f_fresh || status->result != 0)) {
        pthread_mutex_unlock(&app->lock);
        return;
    }
    if (status->result != 0) {
        /* A failed poll's zeroed numbers describe no list and no clip: the
         * window keeps what the channel last said and tells it is silent. */
        ps.f_fresh = 0;
    } else {
        int gen = ps.status.playlist_gen, clip_idx = ps.status.clip_idx;
        int f_first = !ps.index;
        ps.status = *status;
        /* A restarted server may count its generations from where the kept
         * list's stood: a status whose count or current clip the kept list
         * does not show is read again too. */
        const veltrox_io_clip_t *cur = control_current_clip(app);
        int f_other = status->playlist_count != ps.items_count ||
                      (cur && strcmp(cur->cookie, status->cookie) != 0);
        if (!ps.f_fresh || f_first || f_other || gen != status->playlist_gen ||
            clip_idx != status->clip_idx)
            ps.f_fresh = control_fetch_playlist(app) == 0;
    }
    pthread_mutex_unlock(&app->lock);
    if (app->ui.status_updated)
        g_idle_add(app->ui.status_updated, &app->playlist_srv.app1);
}

/* Runs the first queued command, if any, with the lock released. One
 * queued while the channel is silent is dropped and the operator told, so
 * it is not carried out whenever the channel answers again. */
static int control_cmd_run_one(instance_t *app)
{
    if (!app->cmd_queue.len)
        return 0;
    control_async_cmd_t *cmd = app->cmd_queue.list[0];
    app->cmd_queue.len--;
    memmove(app->cmd_queue.list, app->cmd_queue.list + 1,
            sizeof(*app->cmd_queue.list) * (size_t)app->cmd_queue.len);
    if (control_channel_silent(app)) {
        control_tell_silent(app);
    } else {
        const char *what = cmd->func == (void *)veltrox_play    ? "the play"
                           : cmd->func == (void *)veltrox_pause ? "the pause"
                                                                : "the cue";
        pthread_mutex_unlock(&app->lock);
        int r = control_async_cmd_exec(cmd, app->srv.url);
        if (r < 0)
            fprintf(stderr, "%s: queued command=%d\n", "control_proc", r);
        /* Refused or without an answer, it is told; the status shows what
         * the channel does. */
        control_told(app, r, what);
        pthread_mutex_lock(&app->lock);
    }
    control_async_cmd_release(cmd);
    return 1;
}

/* Waits up to 10 ms for a request; 1 when woken, 0 on time-out. */
static int control_wait(instance_t *app)
{
    struct timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += CONTROL_WAIT_NS;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec++;
        until.tv_nsec -= 1000000000L;
    }
    return pthread_cond_timedwait(&app->cmd_queue.cond, &app->lock, &until) != ETIMEDOUT;
}

int control_rest_position(instance_t *app, int f_stop)
{
    char *url = app->srv.url;
    if (f_stop) {
        /* Failures are the call layer's lines: the fetch that follows shows
         * the channel as it is. */
        (void)veltrox_stop(url);
        (void)veltrox_cue_play(url);
        (void)veltrox_playlist_loop(url, 0);
        (void)veltrox_pause(url);
    }
    if (!app->black_full[0]) {
        veltrox_lib_item_t *item = NULL;
        int r = veltrox_lib_meta_item(url, (char *)"black.png", &item);
        if (r < 0 || !item) {
            free(item);
            return srv_result_kind(r) == SRV_RESULT_UNANSWERED ? r : -2;
        }
        snprintf(app->black_full, sizeof(app->black_full), "%s", item->full);
        free(item);
    }
    char cookie[PLAYLIST_ITEM_COOKIE_SIZE];
    playlist_item_cookie_format(0, cookie);
    int a = veltrox_playlist_append(url, app->black_full, 0, 1, (char *)"", (char *)"", cookie);
    fprintf(stderr, "%s:%d veltrox_playlist_append([%s], %d, %d, [%s])=%d\n",
            "control_rest_position", __LINE__, app->black_full, 0, 1, cookie, a);
    return a < 0 ? a : 0;
}

/* r: control_rest_position's result, right after it, with no black.png
 * known. A silent server has not said that black.png is missing. */
static void control_show_fatal(instance_t *app, int r)
{
    const char *title = gettext("NO black.png LIB ITEM");
    const char *message = gettext("Check if black.png is present in the library root");
    char silent[300];
    if (srv_result_kind(r) == SRV_RESULT_UNANSWERED) {
        srv_silent_text(app->srv.host, silent, sizeof(silent));
        title = gettext("Not answering");
        message = silent;
    }
    if (app->ui.show_error)
        app->ui.show_error(title, message);
    else
        ui_show_error_async(NULL, title, message, NULL);
}

static void *control_proc(void *arg)
{
    instance_t *app = (instance_t *)arg;
    int f_preview = app->preview.host[0] != 0;
    fprintf(stderr, "%s: entering...\n", "control_proc");
    app->playlist_srv.app0 = app;
    app->playlist_srv.app1 = app;

    /* A refused rest clip is told and tried again by the lazy arranging;
     * only a library without black.png (or not answering) ends here. */
    int started = control_rest_position(app, 1);
    if (started != 0 && !app->black_full[0]) {
        control_show_fatal(app, started);
        exit(0);
    }
    control_rest_told(app, started);

    srv_init(&app->srv);
    if (f_preview)
        srv_init(&app->preview);
    srv_status_cb_add(&app->srv, control_get_playlist, app);
    srv_run(&app->srv);
    if (f_preview)
        srv_run(&app->preview);

    pthread_mutex_lock(&app->lock);
    while (!app->f_exit) {
        control_proc_req_process(app);
        if (control_cmd_run_one(app))
            continue;
        if (!control_wait(app))
            control_lazy_process(app);
    }
    pthread_mutex_unlock(&app->lock);

    /* The program closes: a stop the channel did not confirm is left in
     * the log, as no window is left to tell it. */
    int stopped = veltrox_stop(app->srv.url);
    if (stopped < 0)
        fprintf(stderr, "%s: channel %s did not confirm its stop (%d)%s\n", "control_proc",
                app->srv.host, stopped, veltrox_unanswered() ? ", no answer" : "");
    srv_stop(&app->srv);
    if (f_preview)
        srv_stop(&app->preview);
    srv_release(&app->srv);
    if (f_preview)
        srv_release(&app->preview);
    while (g_idle_remove_by_data(&app->playlist_srv.app0))
        ;
    while (g_idle_remove_by_data(&app->playlist_srv.app1))
        ;
    fprintf(stderr, "%s: exiting...\n", "control_proc");
    return NULL;
}

int control_run(instance_t *app)
{
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    int r = pthread_cond_init(&app->cmd_queue.cond, &attr);
    pthread_condattr_destroy(&attr);
    if (r)
        return -r;
    r = pthread_create(&app->th_control, NULL, control_proc, app);
    if (r)
        pthread_cond_destroy(&app->cmd_queue.cond);
    return -r;
}

int control_stop(instance_t *app)
{
    pthread_join(app->th_control, NULL);
    pthread_cond_destroy(&app->cmd_queue.cond);
    return 0;
}
