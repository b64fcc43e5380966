/*
 * Runs the modal transcode settings dialog and turns its answers into a transcoder request.
 * library_transcoder_dlg reads the server's IO modes and transfer targets into a
 * library_transcoder_dlg_ui_desc. build lays out the widgets over those lists, and read_answers
 * copies the widget state into the result each time OK is pressed; the dialog stays open while the
 * timecode is refused. The descriptor owns both lists and frees them when it goes out of scope,
 * after the dialog has been destroyed. library_transcoder_dlg_result_setup_req then copies an
 * accepted result into a request.
 */
#include "common/library/library_transcoder_dlg.h"

#include "common/library/library_transfer.h"
#include "common/settings/settings_amap.h"
#include "common/settings/settings_modes_ui.h"
#include "common/timecode.h"
#include "common/ui_dlg.h"
#include "common/ui_entry_filter.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#define _(text) gettext(text)

namespace {

/* The dialog's widgets. */
struct library_transcoder_dlg_ui_desc {
    // Filled by veltrox_io_settings_get_modes before build runs, handed to the modes widget there,
    // and released by the destructor.
    veltrox_io_mode_t **modes = NULL;
    settings_modes_ui_t modes_ui = {};
    settings_aconf_ui_t aconf_ui = {};
    settings_amap_ui_t amap_ui = {};
    GtkWidget *timecode = NULL;
    GtkWidget *osd = NULL;
    GtkWidget *target = NULL;
    GtkWidget *target_delete = NULL;
    // An owned array of targets_cnt records from library_transfer_targets; row n (n >= 1) of the
    // target combo stands for targets[n - 1].
    veltrox_filetransfer_target_t *targets = NULL;
    int targets_cnt = 0;
    std::string targets_unread; /* why the target list is empty: not read */

    // Runs when library_transcoder_dlg returns, after gtk_widget_destroy, so both lists outlive
    // the dialog's widgets.
    ~library_transcoder_dlg_ui_desc()
    {
        veltrox_io_settings_free_modes(&modes);
        free(targets);
    }
};

// Packs a left-aligned caption and then w into vbox, neither expanding, so each field reads as a
// caption above its widget.
void labelled(GtkWidget *vbox, const char *label, GtkWidget *w)
{
    GtkWidget *l = gtk_label_new(label);
    gtk_misc_set_alignment(GTK_MISC(l), 0, 0.5);
    gtk_box_pack_start(GTK_BOX(vbox), l, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(vbox), w, FALSE, FALSE, 0);
}

// Creates the dialog and stores in d the widgets read_answers later reads. d's lists must already
// be filled, because the target combo is populated only here.
GtkWidget *build(library_t *lib, library_transcoder_dlg_ui_desc *d)
{
    GtkWidget *dialog = gtk_dialog_new_with_buttons(_("Transcode settings"), NULL,
                                                    GTK_DIALOG_MODAL, GTK_STOCK_OK,
                                                    GTK_RESPONSE_ACCEPT, GTK_STOCK_CANCEL,
                                                    GTK_RESPONSE_REJECT, NULL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkWidget *frame = gtk_frame_new(_("Settings"));
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), frame, TRUE,
                       TRUE, 2);
    GtkWidget *vbox = gtk_vbox_new(FALSE, 2);
    gtk_container_add(GTK_CONTAINER(frame), vbox);

    GtkWidget *modes = settings_modes_ui_create(&d->modes_ui, d->modes, NULL, NULL, NULL);
    gtk_box_pack_start(GTK_BOX(vbox), modes, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(vbox), settings_aconf_ui_create(&d->aconf_ui, 6), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(vbox), settings_amap_ui_create(&d->amap_ui, NULL), FALSE, FALSE, 0);

    d->timecode = gtk_entry_new();
    gtk_widget_set_name(d->timecode, "timecode");
    gtk_entry_set_max_length(GTK_ENTRY(d->timecode), 259);
    ui_attach_tc_completition(d->timecode);
    gtk_entry_set_activates_default(GTK_ENTRY(d->timecode), TRUE);
    labelled(vbox, _("Timecode:"), d->timecode);

    d->osd = gtk_combo_box_new_text();
    gtk_widget_set_name(d->osd, "osd");
    // Row 0 is empty, so read_answers yields an empty osd unless "TC" is picked.
    gtk_combo_box_append_text(GTK_COMBO_BOX(d->osd), "");
    gtk_combo_box_append_text(GTK_COMBO_BOX(d->osd), "TC");
    gtk_combo_box_set_active(GTK_COMBO_BOX(d->osd), 0);
    labelled(vbox, _("OSD:"), d->osd);

    /* Every target the server returns, after the empty "no transfer". */
    d->target = gtk_combo_box_new_text();
    gtk_widget_set_name(d->target, "transfer_target");
    gtk_combo_box_append_text(GTK_COMBO_BOX(d->target), "");
    for (int i = 0; i < d->targets_cnt; i++)
        gtk_combo_box_append_text(GTK_COMBO_BOX(d->target), d->targets[i].title);
    gtk_combo_box_set_active(GTK_COMBO_BOX(d->target), 0);
    labelled(vbox, _("TRANSFER TARGET:"), d->target);
    // Set only when the listing failed. library_transcoder_dlg then leaves targets_cnt at 0, and
    // this label explains why the combo holds only the empty row.
    if (!d->targets_unread.empty()) {
        GtkWidget *why = gtk_label_new(d->targets_unread.c_str());
        gtk_widget_set_name(why, "transfer_targets_unread");
        gtk_label_set_line_wrap(GTK_LABEL(why), TRUE);
        gtk_misc_set_alignment(GTK_MISC(why), 0, 0.5);
        gtk_box_pack_start(GTK_BOX(vbox), why, FALSE, FALSE, 0);
    }

    d->target_delete = gtk_check_button_new_with_label(_("Delete source after transfer"));
    gtk_box_pack_start(GTK_BOX(vbox), d->target_delete, FALSE, FALSE, 0);
    // Shows the frame's contents; gtk_dialog_run shows the dialog window itself.
    gtk_widget_show_all(frame);
    return dialog;
}

/* The answers into res; false when the timecode is refused. */
bool read_answers(library_transcoder_dlg_ui_desc *d, library_transcoder_dlg_result_t *res)
{
    // The encoder is matched by its idx field, not by its position in mode->enc; if no mode is
    // active or no idx matches, enc stays NULL.
    veltrox_io_mode_t *mode = settings_modes_ui_active_mode(&d->modes_ui);
    int enc_idx = settings_modes_ui_active_enc_idx(&d->modes_ui);
    veltrox_io_enc_t *enc = NULL;
    for (int j = 0; mode && j < mode->enc_cnt; j++)
        if (mode->enc[j]->idx == enc_idx)
            enc = mode->enc[j];
    // Cleared first, so every field left unset reads as an empty string or 0; with no mode or
    // encoder active, the names, timecode and osd stay empty.
    memset(res, 0, sizeof(*res));
    if (mode && enc) {
        strlcpy(res->mode_name, mode->name, sizeof(res->mode_name));
        strlcpy(res->enc_name, enc->name, sizeof(res->enc_name));
        strlcpy(res->timecode, gtk_entry_get_text(GTK_ENTRY(d->timecode)), sizeof(res->timecode));
        // An empty timecode is accepted and means none. A non-empty one must pass
        // library_transcoder_tc_valid; otherwise false keeps the dialog running.
        if (res->timecode[0] && !library_transcoder_tc_valid(res->timecode)) {
            ui_show_error(NULL, _("Wrong timecode value!"), _("Wrong timecode format"));
            return false;
        }
        gchar *osd = gtk_combo_box_get_active_text(GTK_COMBO_BOX(d->osd));
        // gtk_combo_box_get_active_text returns a newly allocated string or NULL, hence the
        // fallback and the g_free.
        strlcpy(res->osd, osd ? osd : "", sizeof(res->osd));
        g_free(osd);
    }
    int conf = gtk_combo_box_get_active(GTK_COMBO_BOX(d->aconf_ui.achannels_combo));
    // -1, meaning no active row, is stored as 0.
    res->audio_conf = conf < 0 ? 0 : conf;
    char map[260];
    settings_amap_get(&d->amap_ui, map, 9);
    strlcpy(res->audio_map, map, sizeof(res->audio_map));
    // Row 0 is the empty "no transfer" row, so row n maps to targets[n - 1]. For example, row 2
    // copies targets[1].id. Row 0 leaves transfer_target empty from the memset.
    int target = gtk_combo_box_get_active(GTK_COMBO_BOX(d->target));
    if (target >= 1 && target <= d->targets_cnt)
        strlcpy(res->transfer_target, d->targets[target - 1].id, sizeof(res->transfer_target));
    res->transfer_f_delete =
        gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->target_delete)) ? 1 : 0;
    return true;
}

} // namespace

// Accepts the text only if it parses to a non-negative frame count and formatting that count back
// gives exactly the same text; a text that parses but prints differently is refused.
int library_transcoder_tc_valid(const char *tc)
{
    char back[TC_TEXT_MAX];
    int frames = tc_tc2frames(tc);
    return frames >= 0 && !strcmp(tc_frames2tc(frames, back), tc);
}

// The targets failing to list is not an error: the dialog still opens with only the empty target
// row and the reason shown. r stays 0 on Cancel or close, even after a refused attempt has already
// written part of res.
int library_transcoder_dlg(library_t *lib, library_transcoder_dlg_result_t *res)
{
    library_transcoder_dlg_ui_desc d;
    if (veltrox_io_settings_get_modes(lib->url, &d.modes) < 0) {
        ui_show_error(NULL, "ERROR", _("Failed to get IO channel modes"));
        return -14;
    }
    d.targets_cnt = library_transfer_targets(lib->url, &d.targets);
    if (d.targets_cnt < 0) {
        /* Shown in the dialog: an empty choice would read as "no target". */
        d.targets_unread = library_transfer_targets_unread(d.targets_cnt);
        // Reset so that build adds no target rows and read_answers maps no row to a target.
        d.targets_cnt = 0;
    }

    GtkWidget *dialog = build(lib, &d);
    int r = 0;
    while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (read_answers(&d, res)) {
            r = 1;
            break;
        }
    }
    gtk_widget_destroy(dialog);
    return r;
}

// The profile is mode_name, "/" and enc_name: mode "HD" and encoder "h264" give "HD/h264". req's
// timecode is written only when the result has one, and no field is cleared here, so
// library_transcoder_items_add clears req before each call.
int library_transcoder_dlg_result_setup_req(library_transcoder_dlg_result_t *enc,
                                            veltrox_filetranscoder_request_t *req)
{
    if (enc->timecode[0])
        strlcpy(req->timecode, enc->timecode, sizeof(req->timecode));
    std::string profile = std::string(enc->mode_name) + "/" + enc->enc_name;
    strlcpy(req->profile, profile.c_str(), sizeof(req->profile));
    req->audio_conf = enc->audio_conf;
    strlcpy(req->audio_map, enc->audio_map, sizeof(req->audio_map));
    strlcpy(req->osd, enc->osd, sizeof(req->osd));
    strlcpy(req->transfer_target, enc->transfer_target, sizeof(req->transfer_target));
    req->transfer_f_delete = enc->transfer_f_delete;
    return 0;
}
