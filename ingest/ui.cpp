/*
 * Builds the main window: a horizontal pane with the channels on the left and the media library on
 * the right. When every sub-application is an ingest channel without a deck, the channels sit side
 * by side, each in a one-tab notebook. They are put in a sideways scroller when wider than the
 * screen, with the record coupler's panel below unless it is disabled. Otherwise each
 * sub-application, ingest or schedule, becomes a tab of one notebook whose tabs sit at the bottom.
 * An ingest channel gets a status column of clock, recording labels and server panel. Below that
 * comes either the preview, or, with a deck, the deck panels and a preview/settings area.
 */
#include "ingest/ui.h"

#include <libintl.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "client/strl.h"
#include "common/lcd_timer.h"
#include "common/library/library_ui.h"
#include "common/settings/settings_dialog.h"
#include "common/timecode.h"
#include "common/typed_tc.h"
#include "common/ui_dlg.h"
#include "common/ui_lcd_images/ui_lcd_images.h"
#include "common/ui_tools.h"
#include "common/veltrox_io_preview/veltrox_io_preview.h"
#include "ingest/ui_grid.h"
#include "ingest/ui_images.h"
#include "ingest/ui_ingest_list.h"
#include "ingest/ui_list_dialogs.h"
#include "ingest/ui_rec_coupler.h"
#include "ingest/ui_schdrec.h"

#define _(s) gettext(s)

namespace {

// Looked up by id through ui_button_lookup; the all-zero entry ends the table.
const ui_button_desc_t show_buttons[] = {
    {BUTTON_SHOW_PRV, "Show preview", NULL, NULL, "help", button_show_prv_image},
    {BUTTON_SHOW_CFG, "Show setting", NULL, NULL, "help", button_show_cfg_image},
    {0, NULL, NULL, NULL, NULL, NULL},
};

// One image for each REC_LABEL_* index, in that enum's order; the status column makes one widget
// from each.
const guint8 *const rec_label_images[REC_LABEL_LAST] = {
    rec_label_empty_image, rec_label_image, rec_label_paused_image, rec_label_cued_image,
    rec_label_play_image,
};

bool has_vtr(const app_base_t *ctx)
{
    // Only an ingest context is cast to app_ctx_t. A deck counts as present when its port text is
    // non-empty.
    return ctx->type == APP_TYPE_INGEST && reinterpret_cast<const app_ctx_t *>(ctx)->vtr.port[0];
}

GtkWidget *tab_page(GtkWidget *notebook, GtkWidget *page, const char *title)
{
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), page, ui_notebook_label_large(title));
    return page;
}

/* The record coupler takes the next slot; its panel comes with it. */
GtkWidget *rec_coupler_add(instance_t *app, GtkWidget *window)
{
    // Uses the slot at apps_count, so the array needs room for one more than the channels.
    // ui_create calls this after its channel loops, so those loops never reach the coupler.
    app_base_t *ctx = &app->apps_ctx[app->apps_count].base;
    ctx->type = APP_TYPE_REC_COUPLER;
    ctx->idx = app->apps_count;
    ctx->app = app;
    strlcpy(ctx->title, _("RECORD COUPLER"), sizeof(ctx->title));
    app->apps_count++;
    ctx->window = ui_rec_coupler_create(window, ctx);
    return ctx->window;
}

/* Side-by-side channels wider than the screen sit in an area that scrolls
 * sideways, sized so that the window opens as wide as the screen and no
 * wider; a layout that fits stays as it is. Returns what stands for the
 * channels in the window. */
GtkWidget *channels_fit_screen(GtkWidget *window, GtkWidget *paned, GtkWidget *channels,
                               GtkWidget *library)
{
    GtkRequisition want, lib;
    gtk_widget_size_request(channels, &want);
    gtk_widget_size_request(library, &lib);
    gint handle = 0;
    gtk_widget_style_get(paned, "handle-size", &handle, NULL);
    GdkScreen *screen = gtk_window_get_screen(GTK_WINDOW(window));
    GdkRectangle monitor;
    gdk_screen_get_monitor_geometry(screen, gdk_screen_get_primary_monitor(screen), &monitor);
    // The width left for the channels is the primary monitor's width less the library, the pane
    // handle and the window border on both sides. For example, 1920 less a 400-wide library, a
    // 5-pixel handle and no border gives 1515.
    const int room = monitor.width - lib.width - handle -
                     2 * (int)gtk_container_get_border_width(GTK_CONTAINER(window));
    if (want.width <= room)
        return channels;

    GtkWidget *scrolled = gtk_scrolled_window_new(NULL, NULL);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_NEVER);
    gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scrolled), channels);
    GtkWidget *viewport = gtk_bin_get_child(GTK_BIN(scrolled));
    gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
    // A floor of 100 pixels keeps the scroller visible even when the library alone is wider than
    // the screen.
    gtk_widget_set_size_request(scrolled, room > 100 ? room : 100, -1);
    /* Not all: the panels keep the widgets they hide. */
    gtk_widget_show(viewport);
    gtk_widget_show(scrolled);
    return scrolled;
}

} // namespace

void ui_preview_source(const char *hostport, char *host, size_t host_size, char *name,
                       size_t name_size)
{
    // Splits "host:port" at its first colon. With a port, host loses it and name becomes
    // "VeltroxIO_" plus the port: "srv1:5" gives "srv1" and "VeltroxIO_5". Without a colon, host
    // keeps the whole text and name is empty.
    strlcpy(host, hostport, host_size);
    char *colon = strchr(host, ':');
    if (!colon) {
        if (name_size)
            name[0] = 0;
        return;
    }
    *colon = 0;
    snprintf(name, name_size, "VeltroxIO_%s", colon + 1);
}

GtkWidget *ui_preview_window(app_base_t *ctx, int width, int height)
{
    char host[260], name[260];
    ui_preview_source(ctx->srv.ctx.host, host, sizeof(host), name, sizeof(name));
    GtkWidget *preview = veltrox_io_preview_create(host, name, width, height);
    gtk_widget_show_all(preview);
    return preview;
}

void ui_status_column_head(GtkWidget *parent, GtkWidget *column, app_base_t *ctx)
{
    instance_t *app = ctx->app;
    gtk_box_pack_start(GTK_BOX(column), ui_create_clock(parent, ctx), FALSE, FALSE, 0);
    // Every label widget is packed, but only the empty label is shown, so the column starts with
    // no recording state shown.
    for (int i = 0; i < REC_LABEL_LAST; i++) {
        ctx->srv.ui.rec_label[i] = ui_create_image_inline(rec_label_images[i]);
        gtk_box_pack_start(GTK_BOX(column), ctx->srv.ui.rec_label[i], FALSE, FALSE, 0);
    }
    gtk_widget_show(ctx->srv.ui.rec_label[REC_LABEL_EMPTY]);

    ui_srv_highlight_set(&ctx->srv.ui, app->recording_highlight_fg, app->recording_highlight_bg);
    gtk_box_pack_start(GTK_BOX(column), ui_srv_create(parent, &ctx->srv.ctx, &ctx->srv.ui), FALSE,
                       FALSE, 4);
}

void ui_window_set_icons_list(GtkWidget *wnd)
{
    /* Built once, shared by every window of the program. */
    static GList *icons = NULL;
    // An icon that fails to decode is left out of the list. The list is kept for the program's
    // whole life and never freed.
    if (!icons)
        for (const guint8 *data : {ingest_icon_16, ingest_icon_32, ingest_icon_48})
            if (GdkPixbuf *pixbuf = gdk_pixbuf_new_from_inline(-1, data, FALSE, NULL))
                icons = g_list_append(icons, pixbuf);
    gtk_window_set_icon_list(GTK_WINDOW(wnd), icons);
}

GtkWidget *ui_create_clock(GtkWidget *top, app_base_t *ctx)
{
    GtkWidget *frame = gtk_frame_new(_("System time"));
    gtk_widget_show(frame);
    ctx->clock = lcd_timer_new(10, 10, 1024, lcd1_images);
    gtk_widget_show(ctx->clock);
    gtk_container_add(GTK_CONTAINER(frame), ctx->clock);
    return frame;
}

GtkWidget *ui_ingest_create(GtkWidget *parent, app_base_t *ctx)
{
    app_ctx_t *ingest = reinterpret_cast<app_ctx_t *>(ctx);
    const bool vtr = has_vtr(ctx);

    GtkWidget *hbox = gtk_hbox_new(FALSE, 0);
    gtk_widget_show(hbox);

    GtkWidget *column = gtk_vbox_new(FALSE, 0);
    gtk_widget_show(column);
    // With a deck, the column is fixed at 368 pixels wide; the ingest list packed beside it takes
    // the rest of the width.
    if (vtr)
        gtk_widget_set_size_request(column, 368, -1);
    gtk_box_pack_start(GTK_BOX(hbox), column, FALSE, FALSE, 0);

    ui_status_column_head(parent, column, ctx);

    /* With a deck its status and control panels take the preview's place,
     * which moves below to share the settings' place. The service starts
     * with instance_init. */
    GtkWidget *preview = ui_preview_window(ctx, 288, 162);
    if (vtr) {
        gtk_box_pack_start(GTK_BOX(column),
                           ui_vtr_create(parent, ingest->vtr.ctx, ingest->vtr.title,
                                         &ingest->vtr.ui),
                           FALSE, FALSE, 4);
        gtk_box_pack_start(GTK_BOX(column), vtr_control_create(parent, &ingest->vtr.ctl), FALSE,
                           FALSE, 4);
        g_signal_connect(ingest->vtr.ctl->ui[VTR_CONTROL_UI_BUTTON_ADD], "clicked",
                         G_CALLBACK(ui_ingest_vtr_control_button_add), ctx);
    } else
        gtk_box_pack_start(GTK_BOX(column), preview, FALSE, FALSE, 4);

    GtkWidget *area = gtk_vbox_new(FALSE, 0);
    gtk_widget_show(area);
    gtk_box_pack_start(GTK_BOX(column), area, FALSE, FALSE, 4);
    GtkWidget *settings = settings_create(parent, &ctx->settings, &ctx->srv.ctx, 0);
    if (vtr) {
        ctx->buttons[BUTTON_SHOW_PRV] =
            ui_create_button(parent, ui_button_lookup(show_buttons, BUTTON_SHOW_PRV));
        ctx->buttons[BUTTON_SHOW_CFG] =
            ui_create_button(parent, ui_button_lookup(show_buttons, BUTTON_SHOW_CFG));
        ctx->area_prv = preview;
        ctx->area_cfg = settings;
        // With a deck, the area starts with the preview and the "Show setting" button visible, and
        // with the settings and the "Show preview" button hidden.
        gtk_widget_hide(ctx->buttons[BUTTON_SHOW_PRV]);
        gtk_widget_hide(ctx->area_cfg);
        gtk_box_pack_start(GTK_BOX(area), ctx->buttons[BUTTON_SHOW_PRV], FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(area), ctx->area_prv, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(area), ctx->area_cfg, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(area), ctx->buttons[BUTTON_SHOW_CFG], FALSE, FALSE, 0);
    } else {
        gtk_box_pack_start(GTK_BOX(area), settings, FALSE, FALSE, 0);
    }
    // Only a deck channel gets the ingest list, and it expands to fill the row.
    if (vtr)
        gtk_box_pack_start(GTK_BOX(hbox), ui_ingest_list_create(parent, ctx), TRUE, TRUE, 0);
    return hbox;
}

void ui_ingest_vtr_control_button_add(GtkButton *button, gpointer data)
{
    (void)button;
    app_base_t *ctx = static_cast<app_base_t *>(data);
    const vtr_control_t *ctl = reinterpret_cast<app_ctx_t *>(ctx)->vtr.ctl;
    printf("%s\n", __func__);
    fflush(stdout);

    reclist_item_t item;
    memset(&item, 0, sizeof(item));
    // The item starts zeroed with idx -1, then gets the channel's defaults when an item_default
    // handler is set.
    item.idx = -1;
    if (ctx->procs.item_default)
        ctx->procs.item_default(ctx, &item);
    auto text = [ctl](int entry) { return gtk_entry_get_text(GTK_ENTRY(ctl->ui[entry])); };
    GtkWidget *window = ctx->app->window;
    // Stops without saving when the tape or the id entry is rejected; the id is not read when the
    // tape fails.
    if (!ui_ingest_take_tape(window, text(VTR_CONTROL_UI_ENTRY_TAPE), item.tape,
                             sizeof(item.tape)) ||
        !ui_ingest_take_id(window, text(VTR_CONTROL_UI_ENTRY_ID), item.id, sizeof(item.id)))
        return;
    /* The marks are deck times: one the deck's time cannot hold would be
     * recorded from another place on the tape. */
    int out = -1;
    char msg[256];
    // A non-zero typed_tc result is an error, with its text in msg. OUT is not parsed when IN
    // already failed, and both are limited to tc_bcd_frames_max.
    if (typed_tc("IN", text(VTR_CONTROL_UI_ENTRY_MARKIN), tc_bcd_frames_max(), &item.in, msg,
                 sizeof(msg)) ||
        typed_tc("OUT", text(VTR_CONTROL_UI_ENTRY_MARKOUT), tc_bcd_frames_max(), &out, msg,
                 sizeof(msg))) {
        ui_show_error(window, _("Edit item"), msg);
        return;
    }
    if (!ui_ingest_out_after_in(window, item.in, out))
        return;
    // The duration counts both marks: IN 100 and OUT 149 give 50 frames. It is -1 when either mark
    // is unset.
    item.dur = out >= 0 && item.in >= 0 ? out - item.in + 1 : -1;

    // A complete item, with both marks, a tape, an id and a save handler, is saved at once and the
    // grid is redrawn, even when the save fails. Anything less opens the edit dialog with the
    // partial item.
    if (item.dur != -1 && item.in >= 0 && item.tape[0] && item.id[0] && ctx->procs.item_save) {
        int r = ctx->procs.item_save(ctx, &item);
        if (r < 0)
            fprintf(stderr, "%s: item_save([%s])=%d\n", __func__, item.id, r);
        ui_grid_redraw_all(ctx, 0);
        return;
    }
    ui_dialog_edit_item(ctx, 1, &item);
}

GtkWidget *ui_create(instance_t *app)
{
    // Counts the ingest channels without a deck; the side-by-side layout is chosen only when these
    // are all of the sub-applications.
    app->simple_ingest_cnt = 0;
    for (int i = 0; i < app->apps_count; i++)
        if (app->apps_ctx[i].base.type == APP_TYPE_INGEST && !has_vtr(&app->apps_ctx[i].base))
            app->simple_ingest_cnt++;
    fprintf(stderr, "%s:%d: app->simple_ingest_cnt=%d, app->apps_count=%d\n", __func__, __LINE__,
            app->simple_ingest_cnt, app->apps_count);

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_set_data(G_OBJECT(window), "veltroxui_window", window);
    gtk_window_set_title(GTK_WINDOW(window),
                         app->window_title[0] ? app->window_title : INSTANCE_APP_NAME);
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
    ui_window_set_icons_list(window);
    GtkWidget *paned = gtk_hpaned_new();
    gtk_widget_show(paned);
    gtk_paned_set_position(GTK_PANED(paned), 900);
    gtk_container_add(GTK_CONTAINER(window), paned);
    fprintf(stderr, "%s:%d: app->simple_ingest_cnt=%d, app->apps_count=%d\n", __func__, __LINE__,
            app->simple_ingest_cnt, app->apps_count);

    // Taken before rec_coupler_add adds its slot. With no sub-applications at all, the notebook
    // layout is used.
    const int added = app->apps_count;
    const bool side_by_side = added && app->simple_ingest_cnt == added;
    GtkWidget *library = library_ui_create_main(paned, &app->lib, 1, NULL);
    GtkWidget *area;
    if (side_by_side) {
        GtkWidget *hbox = gtk_hbox_new(FALSE, 0);
        gtk_widget_show(hbox);
        for (int i = 0; i < added; i++) {
            app_base_t *ctx = &app->apps_ctx[i].base;
            GtkWidget *notebook = gtk_notebook_new();
            gtk_widget_show(notebook);
            gtk_box_pack_start(GTK_BOX(hbox), notebook, FALSE, FALSE, 0);
            // Each side-by-side channel gets its own notebook, so it shows a title tab just as in
            // the notebook layout.
            ctx->window = tab_page(notebook, ui_ingest_create(window, ctx), ctx->title);
        }
        GtkWidget *channels = channels_fit_screen(window, paned, hbox, library);
        area = channels;
        if (!app->f_disable_rec_coupler) {
            area = gtk_vbox_new(FALSE, 0);
            gtk_widget_show(area);
            gtk_box_pack_start(GTK_BOX(area), channels, TRUE, TRUE, 0);
            gtk_box_pack_end(GTK_BOX(area), rec_coupler_add(app, window), FALSE, FALSE,
                             10);
        }
    } else {
        area = gtk_notebook_new();
        gtk_widget_show(area);
        gtk_notebook_set_tab_pos(GTK_NOTEBOOK(area), GTK_POS_BOTTOM);
        for (int i = 0; i < added; i++) {
            app_base_t *ctx = &app->apps_ctx[i].base;
            GtkWidget *page = ctx->type == APP_TYPE_INGEST ? ui_ingest_create(window, ctx)
                                                           : ui_schdrec_create(window, ctx);
            gtk_widget_show(page);
            ctx->window = tab_page(area, page, ctx->title);
        }
    }
    // Side by side, the library takes the window's resizing and the channels keep their width. In
    // the notebook layout it is the other way round, and neither side can shrink below its
    // request.
    gtk_paned_pack1(GTK_PANED(paned), area, !side_by_side, FALSE);
    gtk_paned_pack2(GTK_PANED(paned), library, side_by_side, FALSE);
    // In the side-by-side layout this holds the box or scroller of the channels, not a notebook.
    app->apps_notebook = area;
    return window;
}
