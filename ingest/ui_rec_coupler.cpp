/*
 * Builds the record coupler's panel and keeps its widgets in the coupler record of the app_ctx_t
 * that ctx must point at. The left column holds the path entry with its browse button, the media
 * id entry and the segment length combo. On the right sits a row of six buttons, centred between
 * two expanding spacers. show_state, show_channels and press_busy set which buttons are visible
 * and which take input. Two error boxes sit beside the window: tell adds new lines below those
 * already shown, while tell_unconfirmed replaces its text.
 */
#include "ingest/ui_rec_coupler.h"

#include <libintl.h>
#include <stdio.h>

#include <initializer_list>
#include <string>

#include "common/ui_entry_filter.h"
#include "common/ui_message_box.h"
#include "common/ui_tools.h"
#include "ingest/rec_coupler.h"
#include "ingest/ui_images.h"

#define _(s) gettext(s)

namespace {

// The descriptors given to ui_create_button for the six control buttons, each with its own
// compiled picture and widget name.
const ui_button_desc_t stop_button_info = {1, "Stop ALL", NULL, NULL, "stop_server_button",
                                           stop_button_image};
const ui_button_desc_t rec_button_info = {1, "Cue record all", NULL, NULL, "crash_record_button",
                                          rec_button_image};
const ui_button_desc_t rec_unpause_button_info = {1, "Record Unpause", NULL, NULL,
                                                  "crash_record_button4", rec_unpause_button_image};
const ui_button_desc_t rec_pause_button_info = {1, "Record Pause", NULL, NULL,
                                                "crash_record_button3", rec_pause_button_image};
const ui_button_desc_t rec2_button_info = {1, "Record", NULL, NULL, "crash_record_button2",
                                           rec2_button_image};
const ui_button_desc_t rec_next_button_info = {1, "Record Next", NULL, NULL,
                                               "crash_record_button5", rec_next_button_image};
// The browse button uses a stock icon instead of a compiled picture.
const ui_button_desc_t button_lib_browse_info = {BUTTON_LIB_BROWSE, "Browse library", "gtk-open",
                                                 NULL, NULL, NULL};

auto &coupler_of(app_base_t *ctx)
{
    // Returns a reference, so widgets stored through it land in ctx's own coupler record.
    return reinterpret_cast<app_ctx_t *>(ctx)->coupler;
}

GtkWidget *caption(GtkWidget *parent, GtkWidget *box, const char *text)
{
    // Left-aligned and packed without expanding; the "  " captions below serve as vertical gaps.
    GtkWidget *label = ui_create_label(parent, text, NULL, GTK_JUSTIFY_LEFT);
    gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.5);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    return label;
}

GtkWidget *expanding_spacer(GtkWidget *box)
{
    // An empty label that takes spare height; one above and one below the button row keep the row
    // centred vertically.
    GtkWidget *label = gtk_label_new("");
    gtk_widget_show(label);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    return label;
}

GtkWidget *entry(GtkWidget *box, const char *text, bool expand)
{
    GtkWidget *e = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(e), text);
    gtk_widget_show(e);
    // expand sets both expand and fill: the path entry takes the row's width, while the media id
    // entry keeps its natural width.
    gtk_box_pack_start(GTK_BOX(box), e, expand, expand, 0);
    return e;
}

} // namespace

GtkWidget *ui_rec_coupler_create(GtkWidget *parent, app_base_t *ctx)
{
    auto &c = coupler_of(ctx);
    GtkWidget *frame = gtk_frame_new(_("RECORD CHANNEL COUPLER"));
    gtk_widget_show(frame);
    GtkWidget *hbox = gtk_hbox_new(FALSE, 10);
    gtk_widget_show(hbox);
    gtk_container_add(GTK_CONTAINER(frame), hbox);

    GtkWidget *left = gtk_vbox_new(FALSE, 0);
    gtk_widget_show(left);
    gtk_box_pack_start(GTK_BOX(hbox), left, FALSE, FALSE, 4);
    caption(parent, left, _("Path for recorded:"));
    GtkWidget *row = gtk_hbox_new(FALSE, 2);
    gtk_widget_show(row);
    gtk_box_pack_start(GTK_BOX(left), row, FALSE, FALSE, 0);
    c.path_value = entry(row, "/", TRUE);
    c.path_browse = ui_create_button(parent, &button_lib_browse_info);
    gtk_widget_show(c.path_browse);
    gtk_box_pack_start(GTK_BOX(row), c.path_browse, FALSE, FALSE, 0);
    caption(parent, left, "  ");
    caption(parent, left, _("Media id:"));
    c.item_value = entry(left, "FOOBAR", FALSE);
    ui_attach_entry_filter_media_id(c.item_value);
    caption(parent, left, "  ");
    caption(parent, left, _("Segment length:"));
    c.item_seg_len = gtk_combo_box_new_text();
    // One combo entry per title, translated, with the first made active.
    for (const char *title : item_seg_titles)
        gtk_combo_box_append_text(GTK_COMBO_BOX(c.item_seg_len), _(title));
    gtk_combo_box_set_active(GTK_COMBO_BOX(c.item_seg_len), 0);
    gtk_widget_show(c.item_seg_len);
    gtk_box_pack_start(GTK_BOX(left), c.item_seg_len, FALSE, FALSE, 0);

    GtkWidget *right = gtk_vbox_new(FALSE, 0);
    gtk_widget_show(right);
    gtk_box_pack_start(GTK_BOX(hbox), right, TRUE, TRUE, 0);
    expanding_spacer(right);
    GtkWidget *buttons = gtk_hbox_new(FALSE, 0);
    gtk_widget_show(buttons);
    gtk_box_pack_start(GTK_BOX(right), buttons, FALSE, FALSE, 0);
    expanding_spacer(right);
    // Pairs each coupler slot with its descriptor, so one loop creates and packs all six buttons.
    const struct {
        GtkWidget **slot;
        const ui_button_desc_t *info;
    } controls[] = {
        {&c.button_stop, &stop_button_info},
        {&c.button_cue_record, &rec_button_info},
        {&c.button_unpause_record, &rec_unpause_button_info},
        {&c.button_pause_record, &rec_pause_button_info},
        {&c.button_cont_record, &rec2_button_info},
        {&c.button_next_record, &rec_next_button_info},
    };
    for (const auto &b : controls) {
        *b.slot = ui_create_button(parent, b.info);
        gtk_box_pack_start(GTK_BOX(buttons), *b.slot, FALSE, FALSE, 20);
    }
    // Starts in the idle state: stop and cue record visible, the inputs editable.
    ui_rec_coupler_show_state(ctx, REC_COUPLER_IDLE);
    return frame;
}

namespace {

/* A box left open beside the window, one per title: *box while it is up. */
void box_show(app_base_t *ctx, GtkWidget **box, const char *title, const char *text)
{
    // Every message also goes to stderr, including those that only update a box already up.
    fprintf(stderr, "%s\n", text);
    // A box already up takes the new text and is raised instead of a second one opening.
    if (*box) {
        ui_message_box_set_text(*box, text);
        gtk_window_present(GTK_WINDOW(*box));
        return;
    }
    *box = ui_message_box_new(GTK_WINDOW(gtk_widget_get_toplevel(ctx->app->window)),
                              GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                              text);
    gtk_window_set_title(GTK_WINDOW(*box), title);
    // Any response destroys the box, and the destroy handler then sets *box back to NULL, so the
    // next call builds a new one; box must therefore point at storage that outlives the box.
    g_signal_connect(*box, "response", G_CALLBACK(gtk_widget_destroy), NULL);
    g_signal_connect(*box, "destroy", G_CALLBACK(gtk_widget_destroyed), box);
    gtk_widget_show(*box);
}

// Both live for the whole program; press_text gathers every line told since press_box opened.
GtkWidget *press_box;   /* ui_rec_coupler_tell's */
std::string press_text; /* its lines while it is up */

void on_press_box_destroy(GtkWidget *, gpointer)
{
    // Empties the gathered lines, so the next box starts with only its own.
    press_text.clear();
}

} // namespace

void ui_rec_coupler_tell_unconfirmed(app_base_t *ctx, const char *names)
{
    // Static, so the destroy handler connected in box_show can clear it after the box closes.
    static GtkWidget *box; /* the box while it is up: one at a time */
    char text[300];
    // A list of names too long for text is cut short by snprintf.
    snprintf(text, sizeof(text), _(UI_REC_COUPLER_UNCONFIRMED), names);
    box_show(ctx, &box, UI_REC_COUPLER_UNCONFIRMED_TITLE, text);
}

void ui_rec_coupler_tell(app_base_t *ctx, const char *lines)
{
    // Read before box_show, which sets press_box when it creates the box.
    const bool up = press_box != NULL;
    // Lines build up while the box is up: "A\n" and then "B\n" show as "A\nB".
    press_text += lines;
    std::string text = press_text;
    // The last newline is dropped so the box does not end with an empty line.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    box_show(ctx, &press_box, UI_REC_COUPLER_TELL_TITLE, text.c_str());
    // Connected only to a newly created box, so each box gets one handler that clears press_text.
    if (!up)
        g_signal_connect(press_box, "destroy", G_CALLBACK(on_press_box_destroy), NULL);
}

void ui_rec_coupler_show_channels(app_base_t *ctx, bool recording, bool paused)
{
    auto &c = coupler_of(ctx);
    /* Each button set once: a button hidden and shown again would move
     * under the operator's pointer at every tick. */
    gtk_widget_show(c.button_stop);
    gtk_widget_hide(c.button_cue_record);
    gtk_widget_hide(c.button_cont_record);
    gtk_widget_set_visible(c.button_pause_record, recording);
    gtk_widget_set_visible(c.button_next_record, recording);
    gtk_widget_set_visible(c.button_unpause_record, paused);
    // Path, browse, media id and segment length stay locked for as long as the coupler runs.
    for (GtkWidget *input : {c.path_value, c.path_browse, c.item_value, c.item_seg_len})
        gtk_widget_set_sensitive(input, FALSE);
}

void ui_rec_coupler_press_busy(app_base_t *ctx, bool busy)
{
    auto &c = coupler_of(ctx);
    // Stop and cue record are left out, so stop still works while a press is in flight.
    for (GtkWidget *b : {c.button_cont_record, c.button_pause_record, c.button_unpause_record,
                         c.button_next_record})
        gtk_widget_set_sensitive(b, !busy);
}

void ui_rec_coupler_show_state(app_base_t *ctx, int state)
{
    auto &c = coupler_of(ctx);
    gtk_widget_show(c.button_stop);
    // Besides stop, each state shows its own buttons: for REC_COUPLER_CUED only Record appears,
    // and the inputs are locked.
    gtk_widget_set_visible(c.button_cue_record, state == REC_COUPLER_IDLE);
    gtk_widget_set_visible(c.button_cont_record, state == REC_COUPLER_CUED);
    gtk_widget_set_visible(c.button_pause_record, state == REC_COUPLER_RECORDING);
    gtk_widget_set_visible(c.button_next_record, state == REC_COUPLER_RECORDING);
    gtk_widget_set_visible(c.button_unpause_record, state == REC_COUPLER_PAUSED);
    for (GtkWidget *input : {c.path_value, c.path_browse, c.item_value, c.item_seg_len})
        gtk_widget_set_sensitive(input, state == REC_COUPLER_IDLE);
}
