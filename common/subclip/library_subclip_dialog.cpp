#include "common/subclip/library_subclip_dialog.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "client/strl.h"
#include "common/opts_file.h"
#include "common/srv/srv.h"
#include "common/srv/srv_result.h"
#include "common/srv/srv_silent.h"
#include "common/subclip/subclip_dialog.h"
#include "common/ui_dlg.h"

#define _(text) gettext(text)

namespace {

/* One subclip as the server listed it, without its parent. */
struct held_subclip {
    int mark_in, duration;
    std::string title;
    bool operator==(const held_subclip &o) const
    {
        return mark_in == o.mark_in && duration == o.duration && title == o.title;
    }
};

std::vector<held_subclip> held_of(veltrox_lib_subclip_t **list, int count)
{
    std::vector<held_subclip> held;
    for (int i = 0; list && i < count && list[i]; i++)
        held.push_back({list[i]->mark_in, list[i]->duration, list[i]->title});
    return held;
}

/* What the server holds for the clip between the editor's save attempts. */
struct save_ctx {
    library_t *lib;
    char *url;
    char *source;
    const veltrox_lib_item_t *item; /* the clip as the editor opened it */
    /* The clip's subclips on the server: listed at opening, then what the
     * last save left. */
    std::vector<held_subclip> held;
};

/* "The save failed." and what the server made of the call that stopped
 * it: a refusal with its answer, or no answer (the call may have been
 * carried out). Right after the call, on its thread. */
std::string stopped_by(int r, const char *what)
{
    char text[512];
    srv_result_text(r, what, text, sizeof(text));
    if (!text[0])
        snprintf(text, sizeof(text), _("The server answered %d to %s."), r, what);
    return std::string(_("The save failed.")) + " " + text;
}

/* Whether the path still names the clip the editor opened and it holds the
 * subclips the editor started from: another client may have added, deleted
 * or renamed since, and a save over that would lose what the operator never
 * saw. Told when not; 0 when it does. */
int still_as_opened(GtkWidget *editor, save_ctx *c)
{
    veltrox_lib_item_t *item = NULL;
    int r = veltrox_lib_meta_item(c->url, c->source, &item);
    /* The same object: a clip still being recorded when the editor opened
     * grows meanwhile (or ends at its length), and is the clip the operator
     * marks; the same object shorter is another recording made over it. */
    bool same = r == 0 && item && item->stat_ino == c->item->stat_ino &&
                item->stat_size >= c->item->stat_size;
    veltrox_lib_subclip_t **now = NULL;
    int listed = r == 0 ? veltrox_lib_list_subclips(c->url, c->source, &now, item) : r;
    if (listed < 0) {
        std::string said = stopped_by(listed, _("the listing of the clip's subclips"));
        ui_show_error(editor, c->source,
                      (said + " " + _("Nothing was changed; the editor keeps its list.")).c_str());
    } else if (!same || held_of(now, listed) != c->held) {
        ui_show_error(editor, c->source,
                      _("The save was not made: the clip or its subclips changed on the server "
                        "since the editor listed them (another client may have added, deleted or "
                        "renamed). Nothing was changed; close the editor and open it again to see "
                        "what the server holds."));
        listed = -116;
    }
    veltrox_lib_list_subclips_free(&now);
    free(item);
    return listed < 0 ? listed : 0;
}

/* Replaces the clip's subclips on the server by the list, once the server
 * is seen to hold what the editor started from: exactly those are deleted
 * (index 0 each time), then the list is registered. A delete refused stops
 * the save: registering the list over what is left would duplicate it. */
int save_list(GtkWidget *editor, veltrox_lib_subclip_t **list, void *data)
{
    save_ctx *c = (save_ctx *)data;
    int r = still_as_opened(editor, c);
    if (r < 0)
        return r;
    const int held = (int)c->held.size();
    int deleted = 0;
    for (; deleted < held; deleted++)
        if ((r = veltrox_lib_delete_subclip(c->url, c->source, 0)) != 0)
            break;
    c->held.erase(c->held.begin(), c->held.begin() + deleted);
    if (deleted < held) {
        std::string said = stopped_by(r, _("the deletion of a subclip"));
        char msg[256];
        snprintf(msg, sizeof(msg),
                 _("%d of %d subclips were deleted before it. Nothing was registered; the editor "
                   "keeps its list."),
                 deleted, held);
        ui_show_error(editor, c->source, (said + " " + msg).c_str());
        library_subclip_recollapse(c->lib, c->source);
        return r < 0 ? r : -5;
    }
    int registered = 0, total = 0;
    for (veltrox_lib_subclip_t **p = list; p && *p; p++)
        total++;
    std::string said;
    for (veltrox_lib_subclip_t **p = list; p && *p; p++, registered++) {
        if ((r = veltrox_lib_register_subclip(c->url, c->source, (*p)->mark_in, (*p)->duration,
                                              (*p)->title)) != 0) {
            said = stopped_by(r, _("the registration of a subclip"));
            break;
        }
        c->held.push_back({(*p)->mark_in, (*p)->duration, (*p)->title});
    }
    library_subclip_recollapse(c->lib, c->source);
    if (registered < total) {
        char msg[256];
        snprintf(msg, sizeof(msg), _("%d of %d saved. The editor keeps its list."), registered,
                 total);
        ui_show_error(editor, c->source, (said + " " + msg).c_str());
        return r < 0 ? r : -5;
    }
    return 0;
}

} // namespace

int library_subclip_dialog(library_t *lib)
{
    GtkWidget *window = library_window(lib);
    if (!lib->preview_io_host[0]) {
        ui_show_error(window, _("NO WAY TO PREVIEW"), _("No available player for preview"));
        return -22;
    }
    if (library_selection_refused(lib))
        return -36;
    int items_cnt = 0, subs_cnt = 0;
    veltrox_lib_item_t *items = library_get_selected_items(lib, &items_cnt);
    veltrox_lib_subclip_t *subs = library_get_selected_subclips(lib, &subs_cnt);
    if (!((items_cnt == 1 && subs_cnt == 0) || (subs_cnt == 1 && items_cnt == 0))) {
        ui_show_error(window, _("NOT SINGLE ITEM SELECTION"), _("Select ONE clips or subclip"));
        free(items);
        free(subs);
        return 0;
    }

    srv_t *srv = new srv_t();
    strlcpy(srv->host, lib->preview_io_host, sizeof(srv->host));
    /* The host was taken by the option parser only when its URL fits. */
    opts_server_url(srv->url, sizeof(srv->url), srv->host);
    char source[260];
    strlcpy(source, items_cnt ? items[0].full : subs[0].parent->full, sizeof(source));
    int idx = items_cnt ? -1 : subs[0].idx;

    /* A server that gave no answer is told as not answering: it has not
     * said the clip or its subclips are missing. */
    std::string silent = std::string("Server ") + srv->host;
    veltrox_lib_item_t *item = NULL;
    int r = veltrox_lib_meta_item(srv->url, source, &item);
    if (r != 0) {
        if (!srv_silent_check(window, silent.c_str(), r))
            ui_show_error(window, source, "veltrox_lib_meta_item failed");
    } else {
        veltrox_lib_subclip_t **list = NULL;
        int listed = veltrox_lib_list_subclips(srv->url, source, &list, item);
        if (listed < 0 && !srv_silent_check(window, silent.c_str(), listed))
            ui_show_error(window, source, "veltrox_lib_list_subclips failed");

        veltrox_lib_subclip_t subclip = {};
        if (idx >= 0 && idx < listed) {
            subclip = *list[idx];
        } else {
            subclip.idx = -1;
            subclip.parent = item;
        }
        subclip.parent = item;

        srv_init(srv);
        srv_run(srv);
        save_ctx ctx = {lib, srv->url, source, item, held_of(list, listed)};
        /* Without the server's list a save would wipe every subclip of the
         * clip that the operator never saw: the editor only closes. */
        if (subclip_dialog_with_save(window, srv, &subclip, -1, SUBCLIP_EDIT, &list,
                                     listed < 0 ? NULL : save_list, &ctx) &&
            listed < 0)
            ui_show_error(window, source,
                          _("The subclips could not be listed, so they are not saved"));
        /* On this thread: the editor's callback, the only one, never waited
         * for it and is cleared already. */
        srv_stop(srv);
        srv_release(srv);
        veltrox_lib_list_subclips_free(&list);
        free(item);
    }
    delete srv;
    free(items);
    free(subs);
    return 0;
}
