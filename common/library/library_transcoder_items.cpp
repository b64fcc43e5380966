/*
 * Queues transcoder requests from the library pane: transcodes of items and subclips on the
 * settings dialog's answers, and loudness normalisations at a typed level. The button handlers
 * take the current selection and run the dialogs: the settings, then a destination folder when no
 * transfer target is chosen, or else the level. They then hand the work to srv_long_press_run,
 * whose callback reuses one heap request per clip, checks through library_seen that the clip is
 * still the one shown, and sends it. Each outcome is noted in a srv_result_batch_t, which stops
 * sending once the server is silent and is told to the operator in one box afterwards.
 */
#include "common/library/library_transcoder_items.h"

#include "common/library/library_ops.h"
#include "common/library/library_seen.h"
#include "common/library/library_transcoder.h"
#include "common/library/library_ui_select_item_dialog.h"
#include "common/timecode.h"
#include "common/srv/srv_long_press.h"
#include "common/typed_number.h"
#include "common/ui_dlg.h"
#include "common/ui_g_idle_wrap.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#define _(text) gettext(text)

/* The list follows each request of a press made off the window's thread. */
G_IDLE_WRAP(library_transcoder_list_reload)

/* Requests are large (three 4096-byte paths): kept on the heap. */
typedef veltrox_filetranscoder_request_t transcoder_request_t;

// Looks for the dot only after the last slash, so "/a.b/clip" stays whole while "/a.b/clip.mxf"
// becomes "/a.b/clip". Only the last extension goes: "x.tar.gz" becomes "x.tar".
void library_path_cut_ext(char *path)
{
    char *slash = strrchr(path, '/');
    char *dot = strrchr(slash ? slash : path, '.');
    if (dot)
        *dot = 0;
}

/* folder "/" name, without doubling the root's slash. */
static std::string joined(const char *folder, const char *name)
{
    std::string out = folder;
    if (out.empty() || out.back() != '/')
        out += '/';
    return out + name;
}

// Copies s into dst, cut to fit size bytes including the terminator.
static void put(const std::string &s, char *dst, size_t size)
{
    strlcpy(dst, s.c_str(), size);
}

void library_transcoder_dst_item(const veltrox_lib_item_t *item, const char *folder,
                                 const char *mode_name, const char *enc_name, char *dst,
                                 size_t size)
{
    // With a folder, the item's name is placed in it; without one, the item's full path is kept.
    // For example, folder "/out", name "clip.mxf", mode "HD" and encoder "h264" give
    // "/out/clip_HD_h264".
    std::string path = folder ? joined(folder, item->name) : item->full;
    // A writable NUL-terminated copy, because library_path_cut_ext writes into its argument.
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back(0);
    library_path_cut_ext(buf.data());
    put(std::string(buf.data()) + "_" + mode_name + "_" + enc_name, dst, size);
}

void library_transcoder_dst_subclip(const veltrox_lib_subclip_t *sub, const char *folder,
                                    const char *mode_name, const char *enc_name, char *dst,
                                    size_t size)
{
    std::string path = folder ? joined(folder, sub->parent->name) : sub->parent->full;
    // Keeps everything up to and including the last slash, so "/news/clip.mxf" becomes "/news/".
    path.erase(path.rfind('/') + 1); /* both forms hold a "/" */
    /* A title is typed text: no "/" of it may make a folder. */
    char title[260];
    strlcpy(title, sub->title, sizeof(title));
    _fix_chars_paths(title);
    char marks[32];
    // Mark-in and duration are zero-padded to five digits: mark_in 250 and duration 1500 give
    // "_00250_01500"; larger values take more digits.
    snprintf(marks, sizeof(marks), "_%05d_%05d", sub->mark_in, sub->duration);
    // For example, "/news/", title "Goal", the marks above, mode "HD" and encoder "h264" give
    // "/news/Goal_00250_01500_HD_h264".
    put(path + title + marks + "_" + mode_name + "_" + enc_name, dst, size);
}

// For example, "/a/clip.mxf" with profile "-23.00" gives "/a/clip_-23.00LUFS.mxf".
void library_audionorm_dst(const char *full, const char *profile, char *dst, size_t size)
{
    std::vector<char> buf(full, full + strlen(full) + 1);
    library_path_cut_ext(buf.data());
    put(std::string(buf.data()) + "_" + profile + "LUFS.mxf", dst, size);
}

/* One request queued, or noted in told as not done (not sent once the
 * server has stopped answering). */
static bool queue(library_t *lib, transcoder_request_t *req, const char *what,
                  srv_result_batch_t *told)
{
    // Checked before sending, so once the batch holds a silent server, this request is noted as
    // not done instead of being sent.
    if (srv_result_skip_silent(told, what))
        return false;
    return srv_result_note(told, veltrox_filetranscoder_request_add(lib->url, req), what) ==
           SRV_RESULT_DONE;
}

/* The same, once the clip the request names is found to be the one the
 * operator saw: the dialogs were open a while, and another client may have
 * renamed or replaced it. */
static bool queue_seen(library_t *lib, transcoder_request_t *req, const veltrox_lib_item_t *seen,
                       const char *what, srv_result_batch_t *told)
{
    if (srv_result_skip_silent(told, what))
        return false;
    // The skip check comes first, so a silent server is not asked for the look-up either. A clip
    // that no longer matches is noted by library_seen_note and is not sent.
    if (!library_seen_note(told, library_seen_item(lib, seen), what))
        return false;
    return queue(lib, req, what, told);
}

int library_transcoder_items_add(library_t *lib, veltrox_lib_item_t *items, int items_cnt,
                                 veltrox_lib_subclip_t *subclips, int subclips_cnt,
                                 library_transcoder_dlg_result_t *enc,
                                 const char *dst_path_overrided, srv_result_batch_t *told)
{
    // A local batch when the caller passes none, so the helpers always have one to note into; its
    // notes go unreported.
    srv_result_batch_t own;
    if (!told)
        told = &own;
    // Decremented once for each request not done, giving the 0 or negative count the function
    // returns.
    int refused = 0;
    /* One request, cleared for each. */
    auto *req = (transcoder_request_t *)malloc(sizeof(transcoder_request_t));
    // Returns -12 before anything is sent when the request cannot be allocated.
    if (!req)
        return -12;
    /* The subclips' clips by value: the tree may reload a clip's row, and
     * free its record, while the calls are on their way. */
    const int subs_cnt = subclips_cnt < 0 ? 0 : subclips_cnt;
    std::vector<veltrox_lib_subclip_t> subs(subclips, subclips + subs_cnt);
    // Sized once before the loop, so the addresses taken from it stay valid. A subclip whose
    // parent is NULL keeps NULL and is skipped below.
    std::vector<veltrox_lib_item_t> parents(subs_cnt);
    for (int i = 0; i < subs_cnt; i++)
        if (subs[i].parent) {
            parents[i] = *subs[i].parent;
            subs[i].parent = &parents[i];
        }
    // Progress runs over items first, then subclips; the final step at items_cnt + subs_cnt marks
    // the end.
    srv_long_press_run(library_window(lib), _("Transcode selected items"),
                       items_cnt + subs_cnt, [&](srv_long_press_t *progress) {
        for (int i = 0; i < items_cnt; i++) {
            srv_long_press_step(progress, i);
            veltrox_lib_item_t *item = &items[i];
            // Cleared each time, so no field of the previous request, such as a subclip's in and
            // dur, carries over.
            memset(req, 0, sizeof(*req));
            library_transcoder_dlg_result_setup_req(enc, req);
            strlcpy(req->src.object, item->full, sizeof(req->src.object));
            library_transcoder_dst_item(item, dst_path_overrided, enc->mode_name, enc->enc_name,
                                        req->dst.object, sizeof(req->dst.object));
            strlcpy(req->factory, "mlt", sizeof(req->factory));
            // The dialog's timecode takes precedence; without one, the item's own timecode is
            // sent.
            if (!enc->timecode[0] && item->timecode[0])
                strlcpy(req->timecode, item->timecode, sizeof(req->timecode));
            if (!queue_seen(lib, req, item, (std::string(_("the transcode of ")) + item->full).c_str(),
                            told))
                refused--;
        }
        for (int i = 0; i < subs_cnt; i++) {
            srv_long_press_step(progress, items_cnt + i);
            veltrox_lib_subclip_t *sub = &subs[i];
            const veltrox_lib_item_t *parent = sub->parent;
            if (!parent)
                continue;
            memset(req, 0, sizeof(*req));
            library_transcoder_dlg_result_setup_req(enc, req);
            strlcpy(req->src.object, parent->full, sizeof(req->src.object));
            // The marks go as decimal text: mark_in 250 gives "250".
            snprintf(req->in, sizeof(req->in), "%d", sub->mark_in);
            snprintf(req->dur, sizeof(req->dur), "%d", sub->duration);
            strlcpy(req->factory, "mlt", sizeof(req->factory));
            library_transcoder_dst_subclip(sub, dst_path_overrided, enc->mode_name, enc->enc_name,
                                           req->dst.object, sizeof(req->dst.object));
            if (!enc->timecode[0] && parent->timecode[0]) {
                /* The parent's timecode at the subclip's first frame. */
                int frames = tc_tc2frames(parent->timecode);
                char tc[TC_TEXT_MAX];
                if (frames >= 0)
                    strlcpy(req->timecode, tc_frames2tc(frames + sub->mark_in, tc),
                            sizeof(req->timecode));
            }
            std::string what = std::string(_("the transcode of subclip ")) + sub->title + " " +
                               _("of") + " " + parent->full;
            /* The marks sent are those the row showed; the clip must be the one
             * they were marks of. */
            if (!queue_seen(lib, req, parent, what.c_str(), told))
                refused--;
        }
        srv_long_press_step(progress, items_cnt + subs_cnt);
    });
    // Every request was built in this one buffer, which is freed once the run is over.
    free(req);
    return refused;
}

int library_pick_folder(int paths_cnt, char **paths, int items_cnt, char **items, char *folder,
                        size_t size)
{
    // Example: paths {"/news"} with no items gives "/news".
    if (paths_cnt == 1 && items_cnt == 0) {
        strlcpy(folder, paths[0], size);
        return 0;
    }
    if (paths_cnt == 0 && items_cnt == 1) {
        std::string item = items[0];
        // An item with no slash returns -2. A slash at position 0 means the item sits in the root:
        // "/clip" gives "/", while "/news/clip" gives "/news".
        size_t slash = item.rfind('/');
        if (slash == std::string::npos)
            return -2;
        /* An item in the root has the root as its folder. */
        strlcpy(folder, slash ? item.substr(0, slash).c_str() : "/", size);
        return 0;
    }
    return -2;
}

int library_ask_destination_folder(library_t *lib, char *folder, size_t size)
{
    void *dialog = NULL;
    // Failing to create the dialog returns -2, the same as a pick that names no folder.
    if (library_ui_select_item_dialog_create(&dialog, NULL, "Override destination path",
                                             lib->url) < 0)
        return -2;
    int paths_cnt = 0, items_cnt = 0;
    char **paths = NULL, **items = NULL;
    // A writable "/" where the dialog starts, since the run call takes a char pointer.
    char root[] = "/";
    library_ui_select_item_dialog_run(dialog, root, &paths_cnt, &paths, &items_cnt, &items);
    int r = library_pick_folder(paths_cnt, paths, items_cnt, items, folder, size);
    // The lists the run returned are released whatever was picked.
    library_ui_select_item_dialog_list_destroy(&paths);
    library_ui_select_item_dialog_list_destroy(&items);
    library_ui_select_item_dialog_destroy(&dialog);
    return r;
}

int library_transcoder_items_dlg(library_t *lib, veltrox_lib_item_t *items, int items_cnt,
                                 veltrox_lib_subclip_t *subclips, int subclips_cnt)
{
    // Returns -2 with nothing selected, before any dialog opens.
    if (items_cnt <= 0 && subclips_cnt <= 0)
        return -2;
    library_transcoder_dlg_result_t enc;
    int r = library_transcoder_dlg(lib, &enc);
    // Cancel (0) and unreadable modes (-14) are passed straight through.
    if (r <= 0)
        return r;
    char folder[260];
    // The folder is asked for only when no transfer target is set. Cancel or an unusable pick
    // leaves f_override false, and each clip's own folder is used.
    bool f_override = !enc.transfer_target[0] &&
                      library_ask_destination_folder(lib, folder, sizeof(folder)) == 0;
    srv_result_batch_t told;
    library_transcoder_items_add(lib, items, items_cnt, subclips, subclips_cnt, &enc,
                                 f_override ? folder : NULL, &told);
    // Reloaded after the run, so the list shows the requests just queued.
    library_transcoder_list_reload(lib);
    srv_result_batch_tell(library_window(lib), "ERROR", &told, _(library_transcoder_list_hint));
    return r;
}

void library_transcoder_item(GtkWidget *button, library_t *lib)
{
    if (library_selection_refused(lib))
        return;
    int items_cnt = 0, subclips_cnt = 0;
    // Both arrays are owned here and freed on every path, including when both counts are 0.
    veltrox_lib_item_t *items = library_get_selected_items(lib, &items_cnt);
    veltrox_lib_subclip_t *subclips = library_get_selected_subclips(lib, &subclips_cnt);
    if (!items_cnt && !subclips_cnt)
        ui_show_error(NULL, "ERROR", _("No library item selected"));
    else
        library_transcoder_items_dlg(lib, items, items_cnt, subclips, subclips_cnt);
    free(items);
    free(subclips);
}

int library_audionorm_level(const char *text, double *v, char *msg, size_t msg_len)
{
    double d = 0;
    int r = typed_number_double(_("Loudness level"), text, LIBRARY_AUDIONORM_MIN,
                                LIBRARY_AUDIONORM_MAX, 1, &d, msg, msg_len);
    // d is copied only on success, so any refusal leaves *v as it was. For example, "-23" stores
    // -23.0, while "5" is refused as above the 0 maximum.
    if (r == 0)
        *v = d;
    return r;
}

/* The level dialog: 1 with the level, 0 when cancelled. A text that is not
 * a level is refused and asked again: atof would queue 0 LUFS. */
static int audionorm_dlg(double *v)
{
    GtkWidget *dialog = gtk_dialog_new_with_buttons(
        _("Audio normalization settings"), NULL, GTK_DIALOG_MODAL, GTK_STOCK_OK,
        GTK_RESPONSE_ACCEPT, GTK_STOCK_CANCEL, GTK_RESPONSE_REJECT, NULL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkWidget *hbox = gtk_hbox_new(FALSE, 4);
    gtk_box_pack_start(GTK_BOX(hbox), gtk_label_new(_("Loudness level:")), FALSE, FALSE, 0);
    GtkWidget *entry = gtk_entry_new();
    gtk_entry_set_max_length(GTK_ENTRY(entry), 7);
    gtk_entry_set_text(GTK_ENTRY(entry), "-23.0");
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_box_pack_start(GTK_BOX(hbox), entry, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(hbox), gtk_label_new(_("LUFS")), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), hbox, FALSE,
                       FALSE, 2);
    gtk_widget_show_all(hbox);

    int r = 0;
    // Each refused text shows its message and the dialog runs again; only Cancel or close ends it
    // without a level.
    while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        char msg[512];
        if (library_audionorm_level(gtk_entry_get_text(GTK_ENTRY(entry)), v, msg, sizeof(msg)) ==
            0) {
            r = 1;
            break;
        }
        ui_show_error(NULL, "ERROR", msg);
    }
    gtk_widget_destroy(dialog);
    return r;
}

void library_audionorm_item(GtkWidget *button, library_t *lib)
{
    if (library_selection_refused(lib))
        return;
    /* The clips the operator chose are those selected now: the pane may
     * follow another client's changes while the level is asked. */
    int items_cnt = 0;
    veltrox_lib_item_t *items = library_get_selected_items(lib, &items_cnt);
    if (!items_cnt) {
        ui_show_error(library_window(lib), "ERROR", _("No library item selected"));
        return;
    }
    double v = 0;
    // The selected items are freed here because nothing is sent after a cancelled level dialog.
    if (!audionorm_dlg(&v)) {
        free(items);
        return;
    }
    // A failed allocation does not return early: the loop's req test sends nothing, and the batch
    // reports it after the run.
    auto *req = (transcoder_request_t *)malloc(sizeof(transcoder_request_t));
    srv_result_batch_t told;
    srv_long_press_run(library_window(lib), _("Normalize audio of selected items"), items_cnt,
                       [&](srv_long_press_t *progress) {
        for (int i = 0; req && i < items_cnt; i++) {
            srv_long_press_step(progress, i);
            memset(req, 0, sizeof(*req));
            strlcpy(req->src.object, items[i].full, sizeof(req->src.object));
            strlcpy(req->factory, "audionorm", sizeof(req->factory));
            // The level with two decimals, so -23 gives "-23.00"; library_audionorm_dst then uses
            // the same text in the destination name.
            snprintf(req->profile, sizeof(req->profile), "%.2lf", v);
            library_audionorm_dst(items[i].full, req->profile, req->dst.object,
                                  sizeof(req->dst.object));
            // The result is not checked, because the batch records each outcome for the final
            // report.
            queue_seen(lib, req, &items[i],
                       (std::string(_("the audio normalization of ")) + items[i].full).c_str(),
                       &told);
            G_IDLE_WRAP_RUN_library_transcoder_list_reload(lib);
        }
        srv_long_press_step(progress, items_cnt);
    });
    if (!req)
        srv_result_note_unsent(&told, _("the audio normalization"), _("out of memory"));
    free(req);
    free(items);
    srv_result_batch_tell(library_window(lib), "ERROR", &told, _(library_transcoder_list_hint));
}
