/*
 * Draws the preview's two areas. veltrox_io_preview_expose_pic paints the top video frame, scaled
 * with its aspect kept and centred on a grey band, then advances the frame queue under the lock.
 * veltrox_io_preview_expose_uv paints the meter strips from the atomic levels, coloured by
 * level_colour and dimmed by veltrox_io_preview_dimming, with a dB scale beside them.
 * veltrox_io_preview_geometry does the fitting arithmetic for the picture.
 */
#include "common/veltrox_io_preview/veltrox_io_preview_draw.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "common/veltrox_io_preview/veltrox_io_preview.h"

// Rows run from +1 dB down to -31 dB, each row a level in dB with its red, green and blue on a
// 0–255 scale.
const ui_level_style_t ui_level_styles[8] = {
    {1, 226, 31, 35},    {0, 226, 89, 31},    {-6, 158, 226, 31}, {-12, 65, 226, 31},
    {-18, 31, 226, 184}, {-24, 31, 114, 226}, {-28, 31, 32, 226}, {-31, 103, 31, 226},
};

namespace {

const double band_grey = 0.278;
const int meter_cells_w = 64;
const int scale_labels[] = {0, -6, -12, -18, -24, -28};

struct rgb {
    double r, g, b;
};

/* Linear between the two rows around db; outside the table the bottom pair
 * is extended. */
rgb level_colour(double db)
{
    // Finds the pair with hi.level >= db > lo.level. For example, -3 dB falls between 0 and -6, so
    // t = 0.5 and red = (158 + 0.5 * 68) / 256 = 0.75. When no pair matches, upper stays 6.
    int upper = 6;
    for (int i = 0; i < 7; i++) {
        if (ui_level_styles[i].level >= db && db > ui_level_styles[i + 1].level) {
            upper = i;
            break;
        }
    }
    const ui_level_style_t &hi = ui_level_styles[upper], &lo = ui_level_styles[upper + 1];
    double t = (db - lo.level) / (hi.level - lo.level);
    return {(lo.r + t * (hi.r - lo.r)) / 256, (lo.g + t * (hi.g - lo.g)) / 256,
            (lo.b + t * (hi.b - lo.b)) / 256};
}

void paint_frame(cairo_t *cr, const NDIlib_video_frame_v2_t *v, int W, int H)
{
    veltrox_io_preview_geometry_t g;
    if (veltrox_io_preview_geometry(W, H, v->xres, v->yres, v->picture_aspect_ratio, &g))
        return;
    // A zero stride is taken as 4 bytes per pixel, packed. Frames whose stride is shorter than a
    // cairo RGB24 row of xres pixels are not drawn.
    int stride = v->line_stride_in_bytes ? v->line_stride_in_bytes : v->xres * 4;
    if (stride < cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, v->xres))
        return;

    // The whole area is painted grey first, so the bands around the scaled picture stay grey.
    cairo_set_source_rgb(cr, band_grey, band_grey, band_grey);
    cairo_paint(cr);

    cairo_surface_t *frame = cairo_image_surface_create_for_data(v->p_data, CAIRO_FORMAT_RGB24,
                                                                 v->xres, v->yres, stride);
    cairo_translate(cr, g.x, g.y);
    cairo_scale(cr, g.sx, g.sy);
    // No antialiasing and the fast filter keep scaling cheap on every redraw.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_FAST);
    cairo_paint(cr);
    cairo_surface_destroy(frame);
}

} // namespace

// p is the pixel aspect and d the scale that fits the picture. For example, 1920x1080 at 16/9 in
// 320x180 gives p = 1, d = 1/6, sx = sy = 1/6 and an offset of 0,0. An aspect of 0 or less means
// square pixels.
int veltrox_io_preview_geometry(int W, int H, int xres, int yres, float aspect,
                                veltrox_io_preview_geometry_t *g)
{
    if (W <= 0 || H <= 0 || xres <= 0 || yres <= 0)
        return -22;
    double a = aspect > 0 ? aspect : (double)xres / yres;
    double p = a * yres / xres;
    double d = fmin((double)H / yres, W / (xres * p));
    g->sx = p * d;
    g->sy = d;
    g->x = (W - (int)(xres * p * d)) / 2;
    g->y = (H - (int)(yres * d)) / 2;
    return 0;
}

// Returns the divisor for a cell's colour: 5 above the meter's level (unlit), 1 for lit cells of
// the heard pair or of every meter when track_state is 0, and 2 for lit cells of other pairs.
// Meter j belongs to pair j/2 + 1, so meters 2 and 3 belong to pair 2.
int veltrox_io_preview_dimming(double db, double level, int j, int track_state)
{
    if (db > level)
        return 5;
    if (track_state == 0 || j / 2 == track_state - 1)
        return 1;
    return 2;
}

gboolean veltrox_io_preview_expose_pic(GtkWidget *widget, GdkEventExpose *event, gpointer data)
{
    veltrox_io_preview_t *ctx = (veltrox_io_preview_t *)data;
    NDIlib_video_frame_v2_t shown;
    pthread_mutex_lock(&ctx->lock);
    // The frame struct is copied under the lock so that drawing runs without holding it; the pixel
    // pointer still refers to the queued frame.
    shown = ctx->video_datas[VIDEO_FRAME_TOP];
    pthread_mutex_unlock(&ctx->lock);

    int W = widget->allocation.width, H = widget->allocation.height;
    if (shown.p_data && W > 0 && H > 0) {
        if (veltrox_io_preview_debugging())
            fprintf(stderr, "%s:%d video_data.p_data=%p\n", __func__, __LINE__,
                    (void *)shown.p_data);
        cairo_t *cr = gdk_cairo_create(widget->window);
        paint_frame(cr, &shown, W, H);
        cairo_destroy(cr);
    }

    /* The next frame in line goes on screen at the next redraw; the one just
     * drawn is given back only once a newer one replaces it. */
    bool replaced = false;
    pthread_mutex_lock(&ctx->lock);
    // When nothing was shown, top simply takes middle, which may be empty.
    ctx->video_datas[VIDEO_FRAME_TOP] = ctx->video_datas[VIDEO_FRAME_MIDDLE];
    memset(&ctx->video_datas[VIDEO_FRAME_MIDDLE], 0, sizeof(NDIlib_video_frame_v2_t));
    if (shown.p_data) {
        replaced = ctx->video_datas[VIDEO_FRAME_TOP].p_data != NULL;
        if (!replaced)
            ctx->video_datas[VIDEO_FRAME_TOP] = shown;
    }
    pthread_mutex_unlock(&ctx->lock);
    // Freed through the runtime after unlocking, so that call does not run under the lock.
    if (replaced)
        veltrox_io_preview_api()->NDIlib_recv_free_video_v2(ctx->ndi_recv, &shown);

    if (veltrox_io_preview_debugging())
        fprintf(stderr, "%s:%d widget=%p\n", __func__, __LINE__, (void *)widget);
    return TRUE;
}

gboolean veltrox_io_preview_expose_uv(GtkWidget *widget, GdkEventExpose *event, gpointer data)
{
    veltrox_io_preview_t *ctx = (veltrox_io_preview_t *)data;
    int W = widget->allocation.width, H = widget->allocation.height;
    if (W <= 0 || H <= 0)
        return TRUE;

    cairo_t *cr = gdk_cairo_create(widget->window);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 37 / 256.0, 37 / 256.0, 37 / 256.0);
    cairo_rectangle(cr, 0, 0, meter_cells_w, H);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 32 / 256.0, 32 / 256.0, 32 / 256.0);
    cairo_rectangle(cr, meter_cells_w, 0, VELTROX_IO_PREVIEW_METER_W - meter_cells_w, H);
    cairo_fill(cr);

    int track = ctx->track_state.load();
    double levels[VELTROX_IO_PREVIEW_METERS];
    for (int j = 0; j < VELTROX_IO_PREVIEW_METERS; j++)
        levels[j] = ctx->qpm_levels[j].load();

    // Cells are 3 pixels high every 4 pixels, in 7-pixel columns 8 pixels apart. dB falls linearly
    // from +1 at the top to -31 at H, so with H = 256, y = 128 gives -15 dB.
    for (int y = 0; y < H; y += 4) {
        double db = 1 - 32.0 * y / H;
        rgb c = level_colour(db);
        for (int j = 0; j < VELTROX_IO_PREVIEW_METERS; j++) {
            int dim = veltrox_io_preview_dimming(db, levels[j], j, track);
            cairo_set_source_rgb(cr, c.r / dim, c.g / dim, c.b / dim);
            cairo_rectangle(cr, j * 8, y, 7, 3);
            cairo_fill(cr);
        }
    }

    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 8);
    cairo_set_source_rgb(cr, 85 / 256.0, 85 / 256.0, 85 / 256.0);
    for (int level : scale_labels) {
        char text[16];
        snprintf(text, sizeof(text), "%d", level);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, text, &ext);
        // Uses the same mapping as the cells, so -6 dB at H = 256 lands at y = 56. Each label is
        // right-aligned to the meter width and centred vertically on y.
        double y = (1 - level) * H / 32.0;
        cairo_move_to(cr, VELTROX_IO_PREVIEW_METER_W - ext.x_advance,
                      y - ext.height / 2 - ext.y_bearing);
        cairo_show_text(cr, text);
    }
    cairo_destroy(cr);
    return TRUE;
}
