/*
 * Builds one server's panel and keeps it up to date from two feeds. ui_srv_create lays out a frame
 * with an online/offline image and status label, a duration/timecode switch beside an LCD timer,
 * the record and stop buttons, a clip label and a table of library figures. Statuses become texts
 * in ui_srv_status_received, are dropped when they equal the last texts drawn, and otherwise reach
 * ui_srv_draw through the idle wrapper. Library statistics pass through figures_changed and are
 * drawn directly or through the wrapper, depending on the calling thread. Clearing f_new (stop
 * asked, timecode switch) lets the next status through even if unchanged.
 */
#include "ingest/ui_srv.h"

#include <libintl.h>
#include <stdio.h>
#include <string.h>

#include <mutex>

#include "common/lcd_timer.h"
#include "common/ui_g_idle_wrap.h"
#include "common/ui_lcd_images/ui_lcd_images.h"
#include "common/ui_tools.h"
#include "ingest/ui_images.h"

#define _(s) gettext(s)

// These produce the G_IDLE_WRAP_RUN_ forms used below, so that threads other than GTK's can ask
// for a draw or for the figures.
G_IDLE_WRAP(ui_srv_draw)
G_IDLE_WRAP(ui_srv_library_figures)

namespace {

const ui_button_desc_t rec_button_info = {1, "Crash record", NULL, NULL,
                                          "crash_record_button", rec_button_image};
const ui_button_desc_t rec2_button_info = {1, "Record", NULL, NULL,
                                           "crash_record_button2", rec2_button_image};
const ui_button_desc_t rec_pause_button_info = {1, "Record Pause", NULL, NULL,
                                                "crash_record_button3", rec_pause_button_image};
const ui_button_desc_t rec_unpause_button_info = {1, "Record Unpause", NULL, NULL,
                                                  "crash_record_button4", rec_unpause_button_image};
const ui_button_desc_t stop_button_info = {1, "Stop", NULL, NULL,
                                           "stop_server_button", stop_button_image};
const ui_button_desc_t tc_dur_button_info = {1, "Duration Display", NULL, NULL,
                                             "srv_tc_dur_image", tc_dur_button_image};
const ui_button_desc_t tc_timecode_button_info = {1, "Timecode Display", NULL, NULL,
                                                  "srv_tc_timecode_image", tc_timecode_button_image};

// Puts w in the first empty slot; once all UI_SRV_HIGHLIGHT_MAX slots are taken, w is not added
// and never gets recoloured. The list must start zeroed, since paint stops at the first NULL.
void list_add(GtkWidget **list, GtkWidget *w)
{
    for (int i = 0; i < UI_SRV_HIGHLIGHT_MAX; i++)
        if (!list[i]) {
            list[i] = w;
            return;
        }
}

// The duration button shows while the value is 0; pressing it sets 1, which hides it and shows the
// timecode button, whose press sets 0 again.
void on_tc_switch_0(GtkButton *button, gpointer data)
{
    ui_srv_tc_switch(static_cast<ui_srv_t *>(data), 1);
}

void on_tc_switch_1(GtkButton *button, gpointer data)
{
    ui_srv_tc_switch(static_cast<ui_srv_t *>(data), 0);
}

// Column 0 holds captions, aligned left; the values and units in columns 1 and 2 are aligned
// right. Every label is recoloured with the foreground list.
GtkWidget *figure_label(GtkWidget *table, int col, int row, const char *text, ui_srv_t *ctx)
{
    GtkWidget *label = ui_create_label(table, text, NULL, GTK_JUSTIFY_LEFT);
    gtk_misc_set_alignment(GTK_MISC(label), col ? 1.0 : 0.0, 0.5);
    gtk_table_attach(GTK_TABLE(table), label, col, col + 1, row, row + 1, GTK_FILL, GTK_FILL, 4, 0);
    list_add(ctx->highlight.fg, label);
    return label;
}

/* A label set again to its own text would still be laid out again. */
void label_set(GtkWidget *label, const char *text)
{
    if (strcmp(gtk_label_get_text(GTK_LABEL(label)), text))
        gtk_label_set_text(GTK_LABEL(label), text);
}

// fg 1 sets the foreground, 0 the background; a NULL colour undoes GTK's modification, so the
// widgets go back to their style's colour.
void paint(GtkWidget *const *list, int fg, const GdkColor *color)
{
    for (int i = 0; i < UI_SRV_HIGHLIGHT_MAX && list[i]; i++)
        if (fg)
            gtk_widget_modify_fg(list[i], GTK_STATE_NORMAL, color);
        else
            gtk_widget_modify_bg(list[i], GTK_STATE_NORMAL, color);
}

// Covers every field ui_srv_draw reads, so equal texts would leave the screen unchanged.
bool same_texts(const ui_srv_texts_t &a, const ui_srv_texts_t &b)
{
    return a.f_online == b.f_online && a.f_recording == b.f_recording &&
           a.rec_label == b.rec_label && !strcmp(a.status, b.status) &&
           !strcmp(a.clip, b.clip) && !strcmp(a.position, b.position);
}

/* The library is polled ten times a second and every label set relays the
 * window out: figures the panel already shows are not drawn again. Notes
 * the new ones as drawn. */
bool figures_changed(ui_srv_t *ctx, int have, long long free_bytes, long long total_bytes,
                     int items)
{
    // One static lock, shared by the panels of every server.
    static std::mutex lock; /* the library thread's calls and the GTK thread's */
    std::lock_guard<std::mutex> guard(lock);
    auto &shown = ctx->lib_shown;
    // While f_valid is still 0 the first call always reports a change.
    if (shown.f_valid && shown.have == have && shown.free_bytes == free_bytes &&
        shown.total_bytes == total_bytes && shown.items == items)
        return false;
    shown.f_valid = 1;
    shown.have = have;
    shown.free_bytes = free_bytes;
    shown.total_bytes = total_bytes;
    shown.items = items;
    return true;
}

} // namespace

GtkWidget *ui_srv_create(GtkWidget *parent, srv_t *srv, ui_srv_t *ctx)
{
    // The frame is in the background list, so it takes the recording colour.
    GtkWidget *frame = gtk_frame_new(srv->title);
    gtk_frame_set_label_align(GTK_FRAME(frame), 1.0, 0.5);
    gtk_widget_show(frame);
    list_add(ctx->highlight.bg, frame);

    GtkWidget *vbox = gtk_vbox_new(FALSE, 0);
    gtk_widget_show(vbox);
    gtk_container_add(GTK_CONTAINER(frame), vbox);

    GtkWidget *row = gtk_hbox_new(FALSE, 4);
    gtk_widget_show(row);
    gtk_box_pack_start(GTK_BOX(vbox), row, FALSE, FALSE, 0);
    // Both images are packed but only the offline one shows; ui_srv_draw swaps their visibility.
    ctx->online[0] = ui_create_image_inline(status_offline_image);
    ctx->online[1] = ui_create_image_inline(status_online_image);
    gtk_widget_show(ctx->online[0]);
    gtk_box_pack_start(GTK_BOX(row), ctx->online[0], FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), ctx->online[1], FALSE, FALSE, 0);
    ctx->status = ui_create_label(parent, _("OFFLINE"), NULL, GTK_JUSTIFY_LEFT);
    gtk_misc_set_alignment(GTK_MISC(ctx->status), 0.0, 0.5);
    gtk_box_pack_start(GTK_BOX(row), ctx->status, TRUE, TRUE, 0);
    list_add(ctx->highlight.fg, ctx->status);

    row = gtk_hbox_new(FALSE, 2);
    gtk_widget_show(row);
    gtk_box_pack_start(GTK_BOX(vbox), row, FALSE, FALSE, 0);
    ctx->tc_switch[0] = ui_create_button(parent, &tc_dur_button_info);
    ctx->tc_switch[1] = ui_create_button(parent, &tc_timecode_button_info);
    // Matches tc_switch_val 0: button [0] shows while the value is 0, [1] while it is 1.
    gtk_widget_hide(ctx->tc_switch[1]);
    g_signal_connect(ctx->tc_switch[0], "clicked", G_CALLBACK(on_tc_switch_0), ctx);
    g_signal_connect(ctx->tc_switch[1], "clicked", G_CALLBACK(on_tc_switch_1), ctx);
    gtk_box_pack_start(GTK_BOX(row), ctx->tc_switch[0], FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), ctx->tc_switch[1], FALSE, FALSE, 0);
    ctx->led = lcd_timer_new(0, 0, 0, led1_images);
    lcd_timer_set_text(ctx->led, "  :  :  :  ");
    gtk_widget_show(ctx->led);
    gtk_box_pack_start(GTK_BOX(row), ctx->led, FALSE, FALSE, 0);
    list_add(ctx->highlight.bg, ctx->led);

    // infos is indexed by the CTL_BTN_ values, so its order must follow theirs.
    const ui_button_desc_t *infos[CTL_BTN_LAST] = {&rec_button_info, &stop_button_info,
                                                   &rec2_button_info, &rec_pause_button_info,
                                                   &rec_unpause_button_info};
    for (int i = 0; i < CTL_BTN_LAST; i++)
        ctx->ctl_bnt[i] = ui_create_button(parent, infos[i]);
    // pack_end places the first packed button furthest right, so REC ends at the right edge and
    // STOP leftmost of the group.
    const int from_right[] = {CTL_BTN_REC, CTL_BTN_REC2, CTL_BTN_REC_PAUSE, CTL_BTN_REC_UNPAUSE,
                              CTL_BTN_STOP};
    for (int i : from_right)
        gtk_box_pack_end(GTK_BOX(row), ctx->ctl_bnt[i], FALSE, FALSE, 2);

    ctx->clip = ui_create_label(parent, "", NULL, GTK_JUSTIFY_LEFT);
    gtk_misc_set_alignment(GTK_MISC(ctx->clip), 0.0, 0.5);
    gtk_box_pack_start(GTK_BOX(vbox), ctx->clip, FALSE, FALSE, 0);
    list_add(ctx->highlight.fg, ctx->clip);

    // Caption, value and unit in three columns; row 1 carries only the free percentage under the
    // free gigabytes.
    GtkWidget *table = gtk_table_new(4, 3, FALSE);
    gtk_widget_show(table);
    gtk_box_pack_start(GTK_BOX(vbox), table, FALSE, FALSE, 0);
    figure_label(table, 0, 0, _("Free space"), ctx);
    ctx->free_space = figure_label(table, 1, 0, "", ctx);
    figure_label(table, 2, 0, "GB", ctx);
    ctx->free_space_p = figure_label(table, 1, 1, "", ctx);
    figure_label(table, 2, 1, "%", ctx);
    figure_label(table, 0, 2, _("Total space"), ctx);
    ctx->total_space = figure_label(table, 1, 2, "", ctx);
    figure_label(table, 2, 2, "GB", ctx);
    figure_label(table, 0, 3, _("Total items"), ctx);
    ctx->total_items = figure_label(table, 1, 3, "", ctx);

    ui_srv_show_ctl_btn(ctx, UI_SRV_BTN_IDLE);
    return frame;
}

// Bit i shows button i and hides it when clear: a mask of 5 shows buttons 0 and 2 and hides the
// rest.
void ui_srv_show_ctl_btn(ui_srv_t *ctx, int mask)
{
    for (int i = 0; i < CTL_BTN_LAST; i++)
        if (mask & (1 << i))
            gtk_widget_show(ctx->ctl_bnt[i]);
        else
            gtk_widget_hide(ctx->ctl_bnt[i]);
}

// NULL slots are skipped; an active value outside 0..REC_LABEL_LAST-1 hides every label.
void ui_srv_rec_label(ui_srv_t *ctx, int active)
{
    for (int i = 0; i < REC_LABEL_LAST; i++)
        if (ctx->rec_label[i]) {
            if (i == active)
                gtk_widget_show(ctx->rec_label[i]);
            else
                gtk_widget_hide(ctx->rec_label[i]);
        }
}

// An empty or unparsable colour leaves the pointer NULL, which paint takes as "default colour".
// Both strings must be non-NULL.
void ui_srv_highlight_set(ui_srv_t *ctx, const char *fg, const char *bg)
{
    ctx->highlight.p_fg = fg[0] && gdk_color_parse(fg, &ctx->highlight.c_fg) ? &ctx->highlight.c_fg
                                                                             : NULL;
    ctx->highlight.p_bg = bg[0] && gdk_color_parse(bg, &ctx->highlight.c_bg) ? &ctx->highlight.c_bg
                                                                             : NULL;
}

void ui_srv_draw(ui_srv_t *ctx, const ui_srv_texts_t *status_texts)
{
    /* Told here, not when worked out: a status read before a stop's press
     * and drawn after it would hide the press until the next status. */
    ctx->shown = *status_texts;
    // ctx->shown keeps the texts as received, so ui_srv_stop_pressed can redraw them with the stop
    // overlay; only this copy is altered.
    ui_srv_texts_t told = *status_texts;
    if (ctx->f_stop_asked)
        ui_srv_texts_stop_asked(&told);
    const ui_srv_texts_t *texts = &told;

    /* Ten statuses a second on every channel: only what changed is set. */
    label_set(ctx->clip, texts->clip);
    // Translated here; an empty status is not passed to gettext, which would return its catalogue
    // header for "".
    label_set(ctx->status, texts->status[0] ? _(texts->status) : "");
    lcd_timer_set_text(ctx->led, texts->position);

    /* Offline keeps the record label and the highlight as they were. */
    gtk_widget_set_visible(ctx->online[0], !texts->f_online);
    gtk_widget_set_visible(ctx->online[1], texts->f_online);
    // Offline returns before the record label and colours are touched.
    if (!texts->f_online)
        return;
    ui_srv_rec_label(ctx, texts->rec_label);
    /* A colour change restyles every widget of the lists. */
    if (ctx->highlight.f_shown == texts->f_recording)
        return;
    ctx->highlight.f_shown = texts->f_recording;
    paint(ctx->highlight.bg, 0, texts->f_recording ? ctx->highlight.p_bg : NULL);
    paint(ctx->highlight.fg, 1, texts->f_recording ? ctx->highlight.p_fg : NULL);
}

void ui_srv_status_received(srv_t *srv, veltrox_status_t *status, void *cookie, int f_new)
{
    ui_srv_t *ctx = static_cast<ui_srv_t *>(cookie);
    // A status that is not new is drawn only while f_new is clear, that is, after a stop request
    // or a timecode switch asked for a redraw.
    if (!f_new && ctx->f_new)
        return;
    ui_srv_texts_t texts;
    ui_srv_texts(status, ctx->tc_switch_val, &texts);
    /* Marked before drawing: a switch during the draw asks for one more.
     * Drawn already, the same texts would change nothing on the screen. */
    const int drawn = ctx->f_new.exchange(1);
    if (drawn && same_texts(ctx->drawn, texts))
        return;
    // Recorded before the idle call runs, so the next status is compared with what is on its way
    // to the screen.
    ctx->drawn = texts;
    G_IDLE_WRAP_RUN_ui_srv_draw(ctx, &texts);
}

void ui_srv_stop_asked(ui_srv_t *ctx, int on)
{
    ctx->f_stop_asked = on;
    // Clearing f_new makes the next status draw, whatever it holds, so the overlay comes or goes
    // at once.
    ctx->f_new = 0;
}

void ui_srv_stop_pressed(ui_srv_t *ctx)
{
    ui_srv_stop_asked(ctx, 1);
    // ctx->status is set only by ui_srv_create.
    if (!ctx->status)
        return; /* no panel built: nothing shows yet */
    // Redraws the last received texts now, with the stop overlay, instead of waiting for the next
    // status.
    const ui_srv_texts_t shown = ctx->shown;
    ui_srv_draw(ctx, &shown);
}

void ui_srv_tc_switch(ui_srv_t *ctx, int val)
{
    // Any nonzero val is stored as 1.
    ctx->tc_switch_val = val ? 1 : 0;
    gtk_widget_set_visible(ctx->tc_switch[0], !val);
    gtk_widget_set_visible(ctx->tc_switch[1], val);
    ctx->f_new = 0;
}

void ui_srv_library_figures(ui_srv_t *ctx, int have, long long free_bytes, long long total_bytes,
                            int items)
{
    char free_s[32] = "", free_p[32] = "", total_s[32] = "", items_s[32] = "";
    if (have) {
        // Gigabytes of 2^30 bytes: 5368709120 free bytes show as "5.000", and 1 GB free of 4 GB
        // total as "25.000" percent.
        const double gb = 1024.0 * 1024.0 * 1024.0;
        snprintf(items_s, sizeof(items_s), "%d", items);
        snprintf(free_s, sizeof(free_s), "%.3f", free_bytes / gb);
        snprintf(total_s, sizeof(total_s), "%.3f", total_bytes / gb);
        // A total of 0 leaves the percentage empty, avoiding a division by zero.
        if (total_bytes)
            snprintf(free_p, sizeof(free_p), "%.3f", free_bytes * 100.0 / total_bytes);
    }
    // Set without label_set: figures_changed already dropped calls with unchanged figures.
    gtk_label_set_text(GTK_LABEL(ctx->free_space), free_s);
    gtk_label_set_text(GTK_LABEL(ctx->free_space_p), free_p);
    gtk_label_set_text(GTK_LABEL(ctx->total_space), total_s);
    gtk_label_set_text(GTK_LABEL(ctx->total_items), items_s);
}

void ui_srv_library_stat_update(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread,
                                void *cookie, char *item)
{
    // A call naming an item concerns that item, not the library totals, and is ignored.
    if (item)
        return;
    ui_srv_t *ctx = static_cast<ui_srv_t *>(cookie);
    // A NULL state clears all four labels through have 0.
    const int have = state != NULL;
    const long long free_bytes = state ? state->free_space : 0,
                    total_bytes = state ? state->total_space : 0;
    const int items = state ? state->total_items : 0;
    if (!figures_changed(ctx, have, free_bytes, total_bytes, items))
        return;
    // On the GTK thread the labels are set at once; from any other thread the call goes through
    // the idle wrapper.
    if (f_gtk_thread)
        ui_srv_library_figures(ctx, have, free_bytes, total_bytes, items);
    else
        G_IDLE_WRAP_RUN_ui_srv_library_figures(ctx, have, free_bytes, total_bytes, items);
}
