/*
 * Runs the modal channel settings dialog: reads the modes and settings from the channel, builds
 * three frames of widgets into one record, and on OK writes each value back in a fixed order
 * through a writer that collects what failed. The record holds the modes list and the copy of the
 * settings; they are freed after the dialog is destroyed. Choice combos go through
 * settings_choice_keep, so values the dialog does not list are written back unchanged. After one
 * unanswered write no more are sent, and one error box lists what was refused, left unanswered or
 * never sent.
 */
#include "common/settings/settings_dialog.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "common/settings/settings_amap.h"
#include "common/settings/settings_choice_keep.h"
#include "common/settings/settings_modes_ui.h"
#include "common/srv/srv_result.h"
#include "common/ui_dlg.h"
#include "common/ui_entry_filter.h"

#define _(text) gettext(text)

namespace {

// Allocated zeroed by settings_dialog_run; the embedded editor records must outlive the dialog's
// widgets.
struct srv_settings_dialog_desc {
    GtkWidget *playback_buffer_entry, *playback_prefill_entry, *playback_preroll_entry,
        *record_buffer_entry;
    GtkWidget *keyer_combo, *record_timecode_src, *playback_timecode_src,
        *playback_consumer_noscale;
    veltrox_io_mode_t **modes;
    veltrox_io_settings_t settings;
    settings_modes_ui_t modes_ui;
    settings_aconf_ui_t aconf_ui;
    settings_amap_ui_t amap_ui;
};

/* Entries hold lengths in frames: at most 5 digits typed. A longer stored
 * value is shown whole: cut, OK would write it back as another length. */
GtkWidget *number_entry(const char *name, const char *value)
{
    GtkWidget *entry = gtk_entry_new();
    gtk_widget_set_name(entry, name);
    // E.g. a stored "1234567" raises the limit to 7 so the whole value shows; "25" keeps the limit
    // at 5.
    gtk_entry_set_max_length(GTK_ENTRY(entry), MAX(5, (int)strlen(value)));
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 5);
    gtk_entry_set_text(GTK_ENTRY(entry), value);
    ui_attach_entry_filter(entry, "0123456789", NULL);
    return entry;
}

/* A text combo of the given rows, the stored value's row chosen (a row of
 * its own when it is none of them). */
GtkWidget *choice_combo(const char *name, const char *const *rows, int n, const char *stored,
                        bool translate)
{
    GtkWidget *combo = gtk_combo_box_new_text();
    gtk_widget_set_name(combo, name);
    for (int i = 0; i < n; i++)
        gtk_combo_box_append_text(GTK_COMBO_BOX(combo), translate ? _(rows[i]) : rows[i]);
    settings_choice_keep_set(combo, n, stored);
    return combo;
}

std::string number_text(int v)
{
    return std::to_string(v);
}

void labelled(GtkWidget *vbox, const char *label, GtkWidget *w)
{
    GtkWidget *l = gtk_label_new(label);
    gtk_misc_set_alignment(GTK_MISC(l), 0, 0.5);
    gtk_box_pack_start(GTK_BOX(vbox), l, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(vbox), w, FALSE, FALSE, 0);
}

GtkWidget *frame_of(GtkWidget *hbox, const char *title)
{
    GtkWidget *frame = gtk_frame_new(title);
    GtkWidget *vbox = gtk_vbox_new(FALSE, 2);
    gtk_container_add(GTK_CONTAINER(frame), vbox);
    gtk_box_pack_start(GTK_BOX(hbox), frame, TRUE, TRUE, 0);
    return vbox;
}

const char *const record_tc_rows[] = {"VITC", "Local Time", "LTC", "Custom"};
const char *const keyer_rows[] = {"None", "Internal", "External"};
const char *const playback_tc_rows[] = {
    "Item Position",       "Playlist Position",        "Timecode+Item Position",
    "Preset+Item Position", "Preset+Playlist Position", "OriginIn+Item Position",
};
const char *const noscale_rows[] = {"Normal", "No Scale"};

// Expands to the array and its element count, filling both the rows and n parameters.
#define ROWS(a) a, (int)(sizeof(a) / sizeof(a[0]))

void build(srv_settings_dialog_desc *d, GtkWidget *content)
{
    veltrox_io_settings_t *s = &d->settings;
    GtkWidget *hbox = gtk_hbox_new(TRUE, 2);
    gtk_box_pack_start(GTK_BOX(content), hbox, TRUE, TRUE, 0);

    GtkWidget *video = frame_of(hbox, _("Video mode settings"));
    // Created before settings_modes_ui_create is given the record, and packed later into the
    // Playback frame rather than the video one.
    d->modes_ui.osds_combo = gtk_combo_box_new_text();
    gtk_widget_set_name(d->modes_ui.osds_combo, "playback_osd");
    gtk_box_pack_start(GTK_BOX(video),
                       settings_modes_ui_create(&d->modes_ui, d->modes, s->mode, s->enc,
                                                s->playback_osd),
                       FALSE, FALSE, 0);

    GtkWidget *record = frame_of(hbox, _("Recording settings"));
    gtk_box_pack_start(GTK_BOX(record), settings_aconf_ui_create(&d->aconf_ui, s->record_channels_conf),
                       FALSE, FALSE, 0);
    // The integer conf is turned into text, so a count past the combo's rows keeps a row of its
    // own and is written back as it was.
    settings_choice_keep_set(d->aconf_ui.achannels_combo,
                             veltrox_settings_get_record_channels_conf_cnt(),
                             number_text(s->record_channels_conf).c_str());
    gtk_box_pack_start(GTK_BOX(record), settings_amap_ui_create(&d->amap_ui, s->record_channels_map),
                       FALSE, FALSE, 0);
    d->record_buffer_entry = number_entry("record_producer_buffer", s->record_producer_buffer);
    labelled(record, _("Buffer len:"), d->record_buffer_entry);
    d->record_timecode_src = choice_combo("record_timecode_src", ROWS(record_tc_rows),
                                          s->record_timecode_src, false);
    labelled(record, _("Timecode source:"), d->record_timecode_src);

    GtkWidget *playback = frame_of(hbox, _("Playback settings"));
    d->playback_buffer_entry = number_entry("playback_consumer_buffer", s->playback_consumer_buffer);
    labelled(playback, _("Buffer len:"), d->playback_buffer_entry);
    d->playback_prefill_entry = number_entry("playback_consumer_prefill", s->playback_consumer_prefill);
    labelled(playback, _("Prefill len:"), d->playback_prefill_entry);
    d->playback_preroll_entry = number_entry("playback_consumer_preroll", s->playback_consumer_preroll);
    labelled(playback, _("Preroll len:"), d->playback_preroll_entry);
    labelled(playback, _("OSD:"), d->modes_ui.osds_combo);
    // The keyer is held as an integer too; its text picks the row or a row of its own.
    d->keyer_combo = choice_combo("keyer", ROWS(keyer_rows), number_text(s->keyer).c_str(), true);
    labelled(playback, _("KEYER:"), d->keyer_combo);
    d->playback_timecode_src = choice_combo("playback_timecode_src", ROWS(playback_tc_rows),
                                            s->playback_timecode_src, true);
    labelled(playback, _("Timecode source:"), d->playback_timecode_src);
    d->playback_consumer_noscale = choice_combo("playback_consumer_noscale", ROWS(noscale_rows),
                                                s->playback_consumer_noscale, true);
    labelled(playback, _("Scale mode:"), d->playback_consumer_noscale);

    gtk_widget_show_all(hbox);
}

/* The writes, each checked; the names of those that failed are collected. */
struct writer {
    // Points at the server's URL; the writer does not own it.
    char *url;
    std::string failed;
    std::string silent; /* the words for the write left unanswered */
    std::string unsent; /* the writes after it, never sent */

    // Joins names with ", " so each list reads as one line.
    static void add(std::string *list, const char *name)
    {
        if (!list->empty())
            *list += ", ";
        *list += name;
    }
    /* After a write left unanswered the channel is asked nothing more: it
     * is silent, and the window waits one time-out at most. */
    bool skip(const char *name)
    {
        if (silent.empty())
            return false;
        add(&unsent, name);
        return true;
    }
    void check(int r, const char *name)
    {
        // Unanswered puts a text naming the setting into silent, which turns every later skip
        // true; refused names are listed; any other kind counts as written.
        srv_result_kind_t kind = srv_result_kind(r);
        if (kind == SRV_RESULT_UNANSWERED) {
            char text[512];
            srv_result_text(r, (std::string("the setting ") + name).c_str(), text, sizeof(text));
            silent = text;
        } else if (kind == SRV_RESULT_REFUSED) {
            add(&failed, name);
        }
    }
    void value(const char *name, const char *text)
    {
        if (!skip(name))
            check(veltrox_io_settings_set_value(url, name, text), name);
    }
    /* The box's text: empty when every write was done. */
    std::string told() const
    {
        std::string text;
        if (!failed.empty())
            text = std::string(_("These settings were not written: ")) + failed;
        for (const std::string &line :
             {silent, unsent.empty() ? unsent : _("These settings were not sent: ") + unsent})
            if (!line.empty())
                text += (text.empty() ? "" : "\n") + line;
        return text;
    }
    void row(const char *name, GtkWidget *combo)
    {
        char text[16];
        value(name, settings_choice_keep_get(combo, text, sizeof(text)));
    }
    void entry(const char *name, GtkWidget *e)
    {
        const char *text = gtk_entry_get_text(GTK_ENTRY(e));
        // An empty entry is neither sent nor listed as unsent.
        if (*text)
            value(name, text);
    }
};

void write_back(srv_settings_dialog_desc *d, writer &w)
{
    // The channel sees the writes in this order; after a silence everything below is listed as
    // unsent, and the save comes last so it keeps what was set before it.
    w.entry("playback_consumer_buffer", d->playback_buffer_entry);
    w.entry("record_producer_buffer", d->record_buffer_entry);
    w.row("record_timecode_src", d->record_timecode_src);
    w.row("playback_timecode_src", d->playback_timecode_src);
    w.row("playback_consumer_noscale", d->playback_consumer_noscale);
    /* The operator has no choice of depth: the channel's own goes back
     * (8 when it reports none). */
    w.value("record_bitdepth", d->settings.record_bitdepth[0] ? d->settings.record_bitdepth : "8");
    w.entry("playback_consumer_prefill", d->playback_prefill_entry);
    w.entry("playback_consumer_preroll", d->playback_preroll_entry);

    veltrox_io_mode_t *mode = settings_modes_ui_active_mode(&d->modes_ui);
    int enc_idx = settings_modes_ui_active_enc_idx(&d->modes_ui);
    // Without a chosen mode and encoding no mode change is sent or listed; skip runs only when one
    // would be sent.
    if (mode && enc_idx >= 0 && !w.skip("VeltroxIO.SettingsSetMode"))
        w.check(veltrox_io_settings_set_mode(w.url, mode->idx, enc_idx), "VeltroxIO.SettingsSetMode");

    w.row("record_channels_conf", d->aconf_ui.achannels_combo);
    char map[260];
    // A matrix with a destination that has no active radio sends a shorter map.
    w.value("record_channels_map", settings_amap_get(&d->amap_ui, map, sizeof(map)));
    int osd = gtk_combo_box_get_active(GTK_COMBO_BOX(d->modes_ui.osds_combo));
    // Row 0 sends an empty value; rows 1 to osd_cnt send mode->osd[row-1], e.g. row 2 sends
    // osd[1]; any other row, or no mode, sends an empty value.
    w.value("playback_osd", mode && osd >= 1 && osd <= mode->osd_cnt ? mode->osd[osd - 1] : "");
    w.row("keyer", d->keyer_combo);
    if (!w.skip("VeltroxIO.SettingsSave"))
        w.check(veltrox_io_settings_save(w.url), "VeltroxIO.SettingsSave");
}

} // namespace

int settings_dialog_run(GtkWidget *parent, srv_t *srv)
{
    g_warning("%s:", "on_button_button_modify_settings_click");
    // Zeroed, so every widget pointer and the modes list start NULL.
    srv_settings_dialog_desc *d = (srv_settings_dialog_desc *)calloc(1, sizeof(*d));
    if (!d)
        return -14;
    // Either read failing gives the same result, and the modes are freed in both cases.
    if (veltrox_io_settings_get_modes(srv->url, &d->modes) < 0 ||
        veltrox_io_settings_get(srv->url, &d->settings) < 0) {
        veltrox_io_settings_free_modes(&d->modes);
        free(d);
        return -14;
    }

    GtkWidget *dialog = gtk_dialog_new_with_buttons(
        _("Channel settings"), parent ? GTK_WINDOW(parent) : NULL, GTK_DIALOG_MODAL, "gtk-ok",
        GTK_RESPONSE_ACCEPT, "gtk-cancel", GTK_RESPONSE_REJECT, NULL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    ui_window_set_icons_list(dialog);
    build(d, gtk_dialog_get_content_area(GTK_DIALOG(dialog)));

    int r = SETTINGS_DIALOG_CANCELLED;
    gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
    // Any response other than these four counts as OK and writes the values.
    if (answer != GTK_RESPONSE_CANCEL && answer != GTK_RESPONSE_REJECT &&
        answer != GTK_RESPONSE_DELETE_EVENT && answer != GTK_RESPONSE_NONE) {
        // The writer reads the server's URL; its lists start empty.
        writer w{srv->url, {}};
        write_back(d, w);
        std::string told = w.told();
        // The box is shown over the dialog, which is still up at this point.
        if (!told.empty())
            ui_show_error(dialog, _("Channel settings"), told.c_str());
        // Written is returned even when some writes failed; the box has told the operator which.
        r = SETTINGS_DIALOG_WRITTEN;
    }

    veltrox_io_settings_free_modes(&d->modes);
    gtk_widget_hide(dialog);
    // The dialog goes before free(d): the editor records embedded in d must outlive its widgets.
    gtk_widget_destroy(dialog);
    free(d);
    return r;
}
