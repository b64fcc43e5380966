/*
 * Builds the NDI preview widget and owns its context. veltrox_io_preview_create allocates the
 * context and packs the picture area, the meter column with its pair buttons, and the volume
 * slider. It creates the meters and, when the runtime API is loaded, an audio output and the
 * receive thread. Other threads ask for redraws through the request functions, which queue at most
 * one idle callback per area, guarded by the lock. Pair clicks and the slider store into atomics;
 * track_state is also read when the meters are drawn. Destroying the picture area frees the
 * context, joining the receive thread first.
 */
#include "common/veltrox_io_preview/veltrox_io_preview.h"
#include "platform/platform_mutex.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "client/strl.h"
#include "common/ui_button_dumb.h"
#include "common/veltrox_io_preview/qpm.h"
#include "common/veltrox_io_preview/veltrox_io_preview_draw.h"
#include "common/veltrox_io_preview/veltrox_io_preview_priv.h"
#include "common/veltrox_io_preview/veltrox_io_preview_recv.h"
#include "veltrox_io_preview/preview_images_pixdata.h"

namespace {

const int pair_row_h = 16;
const int volume_start = 32768;

const guint8 *const pair_off[VELTROX_IO_PREVIEW_PAIRS][2] = {
    {preview_pair_1_off, preview_pair_1_off_pressed},
    {preview_pair_2_off, preview_pair_2_off_pressed},
    {preview_pair_3_off, preview_pair_3_off_pressed},
    {preview_pair_4_off, preview_pair_4_off_pressed},
};
const guint8 *const pair_on[VELTROX_IO_PREVIEW_PAIRS][2] = {
    {preview_pair_1_on, preview_pair_1_on_pressed},
    {preview_pair_2_on, preview_pair_2_on_pressed},
    {preview_pair_3_on, preview_pair_3_on_pressed},
    {preview_pair_4_on, preview_pair_4_on_pressed},
};

// Runs from the main loop, so it takes the GDK lock itself. The pending count drops before the
// draw is queued, so a request made meanwhile queues a fresh idle callback. Returning FALSE runs
// the source once.
gboolean idle_redraw_pic(gpointer data)
{
    veltrox_io_preview_t *ctx = (veltrox_io_preview_t *)data;
    pthread_mutex_lock(&ctx->lock);
    ctx->pendings.pic--;
    pthread_mutex_unlock(&ctx->lock);
    gdk_threads_enter();
    gtk_widget_queue_draw(ctx->ndi_window);
    gdk_threads_leave();
    return FALSE;
}

// Same as idle_redraw_pic, for the meter area and its own pending count.
gboolean idle_redraw_uv(gpointer data)
{
    veltrox_io_preview_t *ctx = (veltrox_io_preview_t *)data;
    pthread_mutex_lock(&ctx->lock);
    ctx->pendings.uv--;
    pthread_mutex_unlock(&ctx->lock);
    gdk_threads_enter();
    gtk_widget_queue_draw(ctx->qpm_window);
    gdk_threads_leave();
    return FALSE;
}

// Only logs the configure events of both drawing areas; returning TRUE stops further handlers.
gboolean on_configure(GtkWidget *widget, GdkEventConfigure *event, gpointer data)
{
    fprintf(stderr, "%s:%d\n", __func__, __LINE__);
    return TRUE;
}

// At most one button is lit: button m gets style m (its lit look) when track_state is m, and every
// other button gets style 0. A track_state of 0 leaves all four dark.
void show_track_state(veltrox_io_preview_t *ctx)
{
    int track = ctx->track_state.load();
    for (int m = 1; m <= VELTROX_IO_PREVIEW_PAIRS; m++)
        ui_button_dumb_set_style(ctx->track_buttons[m - 1], track == m ? m : 0);
}

gboolean on_pair_click(GtkWidget *widget, GdkEventButton *event, gpointer data)
{
    veltrox_io_preview_t *ctx = (veltrox_io_preview_t *)data;
    for (int n = 1; n <= VELTROX_IO_PREVIEW_PAIRS; n++) {
        if (ctx->track_buttons[n - 1] != widget)
            continue;
        // Clicking the lit pair again clears the choice: from state 2, clicking pair 2 gives 0 and
        // clicking pair 3 gives 3. The meters are redrawn because their dimming depends on the
        // chosen pair.
        ctx->track_state.store(ctx->track_state.load() == n ? 0 : n);
        show_track_state(ctx);
        gtk_widget_queue_draw(ctx->qpm_window);
    }
    return TRUE;
}

void on_volume(GtkRange *range, gpointer data)
{
    veltrox_io_preview_t *ctx = (veltrox_io_preview_t *)data;
    // The slider runs from 0 to 65535, so the gain is value / 65535; the starting 32768 gives
    // about 0.5.
    int value = (int)lrint(gtk_range_get_value(range));
    ctx->volume_value.store(value);
    platform_audio_set_gain(ctx->audio, value / 65535.0);
}

/* Button n shows its dark look in style 0 and its lit look in style n. */
GtkWidget *pair_button_create(int n, int style)
{
    // ui_button_dumb_create takes one row of views per style, styles 0 to 4. Only row 0 (dark) and
    // row n (lit) are filled; the other rows stay NULL. Each row repeats the plain image twice,
    // then the pressed image twice.
    const guint8 *rows[VELTROX_IO_PREVIEW_PAIRS + 1][UI_BUTTON_DUMB_VIEWS] = {};
    const guint8 *const *off = pair_off[n - 1], *const *on = pair_on[n - 1];
    const guint8 *off_views[UI_BUTTON_DUMB_VIEWS] = {off[0], off[0], off[1], off[1]};
    const guint8 *on_views[UI_BUTTON_DUMB_VIEWS] = {on[0], on[0], on[1], on[1]};
    memcpy(rows[0], off_views, sizeof(off_views));
    memcpy(rows[n], on_views, sizeof(on_views));
#define ROW(r) rows[r][0], rows[r][1], rows[r][2], rows[r][3]
    return ui_button_dumb_create(style, ROW(0), ROW(1), ROW(2), ROW(3), ROW(4),
                                 UI_BUTTON_DUMB_END);
#undef ROW
}

void veltrox_io_preview_free(gpointer data)
{
    veltrox_io_preview_t *ctx = (veltrox_io_preview_t *)data;
    fprintf(stderr, "%s: enter\n", __func__);
    // The exit flag is set before the join so the receive thread can see it and end. The audio
    // output is destroyed only after that join.
    ctx->f_exit.store(1);
    if (ctx->ndi_thread_started)
        pthread_join(ctx->ndi_thread, NULL);
    platform_audio_destroy(&ctx->audio);

    // Removes every idle redraw still queued with this context, so none runs after the delete.
    // Each call removes one source, hence the loops.
    while (g_idle_remove_by_data(ctx->pendings.ptr.pic))
        ;
    while (g_idle_remove_by_data(ctx->pendings.ptr.uv))
        ;
    pthread_mutex_destroy(&ctx->lock);
    for (int j = 0; j < VELTROX_IO_PREVIEW_METERS; j++)
        qpm_release(&ctx->qpm[j]);
    delete ctx;
    fprintf(stderr, "%s: exit\n", __func__);
}

GtkWidget *meter_column(veltrox_io_preview_t *ctx, int height)
{
    GtkWidget *column = gtk_vbox_new(FALSE, 0);

    ctx->qpm_window = gtk_drawing_area_new();
    gtk_widget_set_size_request(ctx->qpm_window, VELTROX_IO_PREVIEW_METER_W,
                                height > pair_row_h ? height - pair_row_h : 1);
    gtk_widget_set_app_paintable(ctx->qpm_window, TRUE);
    g_signal_connect(ctx->qpm_window, "expose-event", G_CALLBACK(veltrox_io_preview_expose_uv),
                     ctx);
    g_signal_connect(ctx->qpm_window, "configure-event", G_CALLBACK(on_configure), ctx);
    gtk_box_pack_start(GTK_BOX(column), ctx->qpm_window, FALSE, FALSE, 0);

    GtkWidget *pairs = gtk_hbox_new(FALSE, 0);
    int track = ctx->track_state.load();
    for (int n = 1; n <= VELTROX_IO_PREVIEW_PAIRS; n++) {
        GtkWidget *b = pair_button_create(n, track == n ? n : 0);
        ctx->track_buttons[n - 1] = b;
        g_object_set_data(G_OBJECT(b), VELTROX_IO_PREVIEW_KEY, ctx);
        ui_button_dumb_cb_click(b, on_pair_click, ctx);
        gtk_box_pack_start(GTK_BOX(pairs), b, FALSE, FALSE, 0);
    }
    gtk_box_pack_end(GTK_BOX(column), pairs, FALSE, FALSE, 0);
    return column;
}

} // namespace

void veltrox_io_preview_request_pic(veltrox_io_preview_t *ctx)
{
    pthread_mutex_lock(&ctx->lock);
    // At most one redraw per area waits in the main loop; requests made before it runs fold into
    // it.
    if (!ctx->pendings.pic) {
        ctx->pendings.pic = 1;
        g_idle_add(idle_redraw_pic, ctx->pendings.ptr.pic);
    }
    pthread_mutex_unlock(&ctx->lock);
}

void veltrox_io_preview_request_uv(veltrox_io_preview_t *ctx)
{
    pthread_mutex_lock(&ctx->lock);
    if (!ctx->pendings.uv) {
        ctx->pendings.uv = 1;
        g_idle_add(idle_redraw_uv, ctx->pendings.ptr.uv);
    }
    pthread_mutex_unlock(&ctx->lock);
}

GtkWidget *veltrox_io_preview_create(const char *ip, const char *name, int width, int height)
{
    fprintf(stderr, "%s:%d ip=[%s], name=[%s], width=%d, height=%d\n", __func__, __LINE__,
            ip ? ip : "", name ? name : "", width, height);

    veltrox_io_preview_t *ctx = new veltrox_io_preview_desc();
    ctx->audio_interleaved.reference_level = 0;
    ctx->audio_interleaved.p_data = ctx->audio_interleaved_buf;
    ctx->track_state.store(1);
    ctx->volume_value.store(volume_start);
    // Both idle data pointers are the context itself; they also serve as the keys for removing
    // queued idles in veltrox_io_preview_free.
    ctx->pendings.ptr.pic = ctx;
    ctx->pendings.ptr.uv = ctx;
    /* Silent until the first sound arrives. */
    for (int j = 0; j < VELTROX_IO_PREVIEW_METERS; j++)
        ctx->qpm_levels[j].store(-INFINITY);

    // The lock guards the pending counts and the video frame queue.
    platform_mutex_init_recursive(&ctx->lock);
    strlcpy(ctx->ndi_name, name ? name : "", sizeof(ctx->ndi_name));
    strlcpy(ctx->ndi_ip, ip ? ip : "", sizeof(ctx->ndi_ip));

    GtkWidget *box = gtk_hbox_new(FALSE, 0);
    g_object_set_data(G_OBJECT(box), VELTROX_IO_PREVIEW_KEY, ctx);

    ctx->ndi_window = gtk_drawing_area_new();
    gtk_widget_set_size_request(ctx->ndi_window, width, height);
    gtk_widget_set_app_paintable(ctx->ndi_window, TRUE);
    // Ties the context's lifetime to the picture area: destroying the area calls
    // veltrox_io_preview_free. The box carries the same pointer without a destroy notify, so the
    // context is freed once.
    g_object_set_data_full(G_OBJECT(ctx->ndi_window), VELTROX_IO_PREVIEW_KEY, ctx,
                           veltrox_io_preview_free);
    g_signal_connect(ctx->ndi_window, "expose-event", G_CALLBACK(veltrox_io_preview_expose_pic),
                     ctx);
    g_signal_connect(ctx->ndi_window, "configure-event", G_CALLBACK(on_configure), ctx);
    gtk_box_pack_start(GTK_BOX(box), ctx->ndi_window, FALSE, FALSE, 0);

    gtk_box_pack_start(GTK_BOX(box), meter_column(ctx, height), FALSE, FALSE, 0);

    ctx->volume_level = gtk_vscale_new_with_range(0, 65535, 1);
    // Inverted so that the loud end of the slider is at the top.
    gtk_range_set_inverted(GTK_RANGE(ctx->volume_level), TRUE);
    gtk_scale_set_draw_value(GTK_SCALE(ctx->volume_level), FALSE);
    gtk_scale_set_value_pos(GTK_SCALE(ctx->volume_level), GTK_POS_BOTTOM);
    gtk_widget_set_can_focus(ctx->volume_level, FALSE);
    gtk_range_set_value(GTK_RANGE(ctx->volume_level), volume_start);
    g_signal_connect(ctx->volume_level, "value-changed", G_CALLBACK(on_volume), ctx);
    gtk_box_pack_end(GTK_BOX(box), ctx->volume_level, TRUE, TRUE, 0);

    // Type 10 meters: each charges with the attack constant 466 and discharges with 1.15 s.
    for (int j = 0; j < VELTROX_IO_PREVIEW_METERS; j++)
        qpm_create(10, &ctx->qpm[j]);

    // Without the loaded runtime there is no audio output and no receive thread, so the preview
    // stays dark and silent.
    if (veltrox_io_preview_api()) {
        char stream[1100];
        snprintf(stream, sizeof(stream), "NDI preview %s", ctx->ndi_name);
        ctx->audio = platform_audio_create(stream);
        platform_audio_set_gain(ctx->audio, volume_start / 65535.0);
        // Recorded so that veltrox_io_preview_free joins only a thread that was started.
        ctx->ndi_thread_started =
            pthread_create(&ctx->ndi_thread, NULL, veltrox_io_preview_ndi_proc, ctx) == 0;
        if (!ctx->ndi_thread_started)
            fprintf(stderr, "%s: no receive thread, the preview stays dark\n", __func__);
    }
    return box;
}

int veltrox_io_preview_button_press_event(GtkWidget *preview, GCallback func, void *cookie)
{
    veltrox_io_preview_t *ctx = preview ? (veltrox_io_preview_t *)g_object_get_data(
                                              G_OBJECT(preview), VELTROX_IO_PREVIEW_KEY)
                                        : NULL;
    // Both the box and the picture area carry the context under the key, so either one is accepted
    // here.
    if (!ctx)
        return -22;
    // Drawing areas do not receive button presses by default, so the mask is added before the
    // handler is connected.
    gtk_widget_add_events(ctx->ndi_window, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(ctx->ndi_window, "button-press-event", func, cookie);
    return 0;
}
