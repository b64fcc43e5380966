#include "playlist/playlist_transcode.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <libintl.h>

#include <string>
#include <vector>

#include "client/strl.h"
#include "common/library/library_transcoder.h"
#include "common/library/library_transcoder_items.h"
#include "common/srv/srv_busy.h"
#include "common/srv/srv_result.h"
#include "common/ui_dlg.h"
#include "playlist/playlist_model.h"

#define _(text) gettext(text)

/* Requests are large (three 4096-byte paths): kept on the heap. */
typedef veltrox_filetranscoder_request_t transcoder_request_t;

int playlist_transcode_order(int idx, int start, int stop, int loop, int *order)
{
    int c = 0;
    for (int n = 0; n <= stop - start; n++) {
        int j = idx + n;
        if (j > stop) {
            if (!loop)
                continue;
            j = start + (j - stop - 1);
        }
        order[c++] = j;
    }
    return c;
}

int playlist_transcode_list_add(char *list, const char *name)
{
    size_t len = strlen(list), sep = len ? 1 : 0, add = strlen(name);
    if (len + sep + add > PLAYLIST_TRANSCODE_LIST_MAX)
        return -36;
    if (sep)
        list[len++] = '|';
    memcpy(list + len, name, add + 1);
    return 0;
}

int playlist_transcode_dst_folder(playout_t *app, const library_transcoder_dlg_result_t *res,
                                  const char *name, char *dst, size_t size)
{
    char folder[260] = "/";
    if (!res->transfer_target[0] &&
        library_ask_destination_folder(&app->lib, folder, sizeof(folder)) < 0)
        strlcpy(folder, "/", sizeof(folder));
    /* "/" gives a name beginning "//", as the server has always been sent. */
    std::string out = std::string(folder) + "/" + name;
    strlcpy(dst, out.c_str(), size);
    return 0;
}

namespace {

/* The held items of one run, let go however the run ends, with the rows
 * they came from. */
struct held_items {
    const playlist_transcode_host_t *host;
    std::vector<void *> items;
    std::vector<int> rows;
    ~held_items()
    {
        for (void *h : items)
            if (h)
                host->release(h);
    }
};

/* The items of the block around the selection, held, in cue order; false
 * when there is no block. */
bool collect(const playlist_transcode_host_t *host, held_items *held, int *code)
{
    playout_t *app = host->app;
    playlist_lock_guard lock(app, false);
    int idx, start, stop;
    *code = host->block_info(app, &idx, &start, &stop);
    if (*code < 0)
        return false;
    bool loop = app->rec->type(playout_item(app, start)) & PLAYLIST_ITEM_BIT_LOOP;
    std::vector<int> order(stop - start + 1);
    int c = playlist_transcode_order(idx, start, stop, loop, order.data());
    for (int n = 0; n < c; n++) {
        fprintf(stderr, "%s: cue i = %d, j = %d\n", "playlist_transcode", n, order[n]);
        held->items.push_back(host->hold(app, order[n]));
        held->rows.push_back(order[n]);
    }
    return true;
}

/* "the render of row N (name)", as the operator's messages name an item. */
std::string render_what(const playlist_transcode_host_t *host, const held_items &held, size_t n)
{
    char name[300] = "";
    if (held.items[n])
        host->name(host->app, held.items[n], name, sizeof(name));
    std::string what = std::string(_("the render of row ")) + std::to_string(held.rows[n] + 1);
    return name[0] ? what + " (" + name + ")" : what;
}

/* One render, made on the busy worker while the window draws. */
struct render_step {
    const playlist_transcode_host_t *host;
    void *held;
    int n;
    char *dst;
    const char *mode_name;
};

int run_render_step(void *data)
{
    render_step *s = static_cast<render_step *>(data);
    return s->host->render(s->host->app, s->held, s->n, s->dst, s->mode_name);
}

/* Renders the held items into list; the ones not rendered are noted in
 * failed. False when the server left a render unanswered (a silent server
 * would take no request) or the program closes: the rest are not tried.
 * r: the last render's result; *full set when the list would not hold another name. */
bool render_all(const playlist_transcode_host_t *host, const held_items &held,
                const char *mode_name, char *list, srv_result_batch_t *failed, int *r,
                bool *full)
{
    playout_t *app = host->app;
    *r = 0;
    *full = false;
    for (size_t n = 0; n < held.items.size(); n++) {
        ui_busy_progress(&app->busy, (int)n);
        std::string what = render_what(host, held, n);
        char name[260] = "", why[200] = "";
        /* The program closes: its stop waits for this run's end. */
        if (ui_busy_cancelled(&app->busy))
            return false;
        if (srv_result_skip_silent(failed, what.c_str()))
            continue;
        if (!held.items[n]) {
            srv_result_note_unsent(failed, what.c_str(), _("out of memory"));
            continue;
        }
        if (host->unrenderable && host->unrenderable(app, held.items[n], why, sizeof(why))) {
            srv_result_note_unsent(failed, what.c_str(), why);
            continue;
        }
        render_step step = {host, held.items[n], (int)n, name, mode_name};
        *r = srv_busy_call(&app->busy, run_render_step, &step);
        srv_result_note(failed, *r, what.c_str());
        fprintf(stderr, "%s: template_build[%d]=%d, dst=[%s]\n", "playlist_transcode", (int)n,
                *r, name);
        if (*r < 0)
            continue;
        /* A cut list would transcode another block than the operator's. */
        if (playlist_transcode_list_add(list, name) < 0) {
            *full = true;
            return true;
        }
    }
    return !failed->unanswered;
}

} // namespace

int playlist_transcode_run(const playlist_transcode_host_t *host)
{
    playout_t *app = host->app;
    fprintf(stderr, "%s: here\n", "playlist_transcode");

    held_items held{host, {}, {}};
    int code = 0;
    if (!collect(host, &held, &code))
        return code;
    fprintf(stderr, "%s: c=%d\n", "playlist_transcode", (int)held.items.size());

    library_transcoder_dlg_result_t res;
    if (library_transcoder_dlg(&app->lib, &res) <= 0)
        return 0;
    fprintf(stderr, "%s: mode_name=[%s]\n", "playlist_transcode", res.mode_name);

    std::vector<char> list(PLAYLIST_TRANSCODE_LIST_MAX + 1, 0);
    srv_result_batch_t failed;
    int r = 0;
    bool full = false;
    bool answered;
    {
        /* One render a row: a long block on a slow library server keeps the
         * window drawing, and counts. */
        ui_busy_scope run(&app->busy, _("Rendering the block"), (int)held.items.size());
        if (!run.begun())
            return run.result();
        answered = render_all(host, held, res.mode_name, list.data(), &failed, &r, &full);
    }
    if (!answered) {
        /* A closing program shows no box: nothing was requested. */
        if (ui_busy_cancelled(&app->busy))
            return -ECANCELED;
        srv_result_batch_tell(NULL, "ERROR", &failed, _("No transcode was requested."));
        return r;
    }
    if (full) {
        ui_show_error(NULL, "ERROR",
                      _("The block has too many files to transcode in one request"));
        return -36;
    }
    fprintf(stderr, "%s: lst=[%s]\n", "playlist_transcode", list.data());
    if (!list[0]) {
        std::string text = std::string(_("No item of the block could be rendered: nothing was sent")) +
                           ".\n" + srv_result_batch_text(&failed, NULL);
        ui_show_error(NULL, "ERROR", text.c_str());
        return -2;
    }
    if (failed.refused) {
        /* A shorter file than the block is the operator's choice, not ours. */
        std::string question = std::string(_("Some items of the block could not be rendered:")) +
                               "\n" + srv_result_batch_text(&failed, NULL) + "\n\n" +
                               _("Request the transcode without them?");
        if (!ui_dialog_ok_cancel(question.c_str()))
            return 0;
    }

    char name[260] = "";
    if (!ui_dialog_input(_("Input name of destination file"), 259, name, sizeof(name)) || !name[0])
        return 0;

    auto *req = (transcoder_request_t *)calloc(1, sizeof(transcoder_request_t));
    if (!req)
        return -12;
    library_transcoder_dlg_result_setup_req(&res, req);
    strlcpy(req->src.object, list.data(), sizeof(req->src.object));
    strlcpy(req->factory, "mltp", sizeof(req->factory));
    r = host->destination(app, &res, name, req->dst.object, sizeof(req->dst.object));
    if (r == 0) {
        fprintf(stderr, "%s:%d req->dst.object=[%s]\n", "playlist_transcode", __LINE__,
                req->dst.object);
        std::string dst = std::string(req->dst.object) + "_" + res.mode_name + "_" + res.enc_name;
        strlcpy(req->dst.object, dst.c_str(), sizeof(req->dst.object));
        fprintf(stderr, "%s:%d req->dst.object=[%s]\n", "playlist_transcode", __LINE__,
                req->dst.object);
        r = veltrox_filetranscoder_request_add(app->lib.url, req);
        srv_result_batch_t told;
        srv_result_note(&told, r, _("the transcode request"));
        fprintf(stderr, "%s: veltrox_filetranscoder_request_add=%d\n", "playlist_transcode", r);
        library_transcoder_list_reload(&app->lib);
        /* Else the operator waits for a file that never comes, or sends
         * a lost request again and gets the block twice. */
        srv_result_batch_tell(NULL, "ERROR", &told, _(library_transcoder_list_hint));
    }
    free(req);
    return r;
}
