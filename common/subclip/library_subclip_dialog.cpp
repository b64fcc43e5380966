#include "common/subclip/library_subclip_dialog.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "client/strl.h"
#include "common/opts_file.h"
#include "common/srv/srv.h"
#include "common/srv/srv_result.h"
#include "common/srv/srv_silent.h"
#include "common/subclip/subclip_dialog.h"
#include "common/ui_dlg.h"

#define _(text) gettext(text)

namespace {

/* What the server holds for the clip between the editor's save attempts. */
struct save_ctx {
    library_t *lib;
    char *url;
    char *source;
    int held; /* subclips on the server: listed, then what a failed save left */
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

/* Replaces every subclip of the clip on the server by the list. Deleting
 * index 0 until it fails empties the clip; the count held bounds it, as a
 * server that accepts every delete would keep it going for ever. A delete
 * refused before the held ones are gone stops the save: registering the
 * list over what is left would duplicate it. */
int save_list(GtkWidget *editor, veltrox_lib_subclip_t **list, void *data)
{
    save_ctx *c = (save_ctx *)data;
    int deleted = 0, r = 0;
    for (int k = 0; k <= c->held; k++) {
        r = veltrox_lib_delete_subclip(c->url, c->source, 0);
        if (r != 0)
            break;
        deleted++;
    }
    if (deleted < c->held) {
        std::string said = stopped_by(r, _("the deletion of a subclip"));
        char msg[256];
        snprintf(msg, sizeof(msg),
                 _("%d of %d subclips were deleted before it. Nothing was registered; the editor "
                   "keeps its list."),
                 deleted, c->held);
        c->held -= deleted;
        ui_show_error(editor, c->source, (said + " " + msg).c_str());
        library_subclip_recollapse(c->lib, c->source);
        return r < 0 ? r : -5;
    }
    int registered = 0, total = 0;
    for (veltrox_lib_subclip_t **p = list; p && *p; p++)
        total++;
    std::string said;
    for (veltrox_lib_subclip_t **p = list; p && *p; p++, registered++)
        if ((r = veltrox_lib_register_subclip(c->url, c->source, (*p)->mark_in, (*p)->duration,
                                              (*p)->title)) != 0) {
            said = stopped_by(r, _("the registration of a subclip"));
            break;
        }
    library_subclip_recollapse(c->lib, c->source);
    c->held = registered;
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
        save_ctx ctx = {lib, srv->url, source, listed};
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
