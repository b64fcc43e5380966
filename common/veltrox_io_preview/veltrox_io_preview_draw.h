#ifndef VELTROX_COMMON_VELTROX_IO_PREVIEW_DRAW_H
#define VELTROX_COMMON_VELTROX_IO_PREVIEW_DRAW_H

/* The preview's picture and meter drawing (GTK thread). */

#include <gtk/gtk.h>

#include "common/veltrox_io_preview/veltrox_io_preview_priv.h"

/* Meter colour scale from the top (1 dB) down (-31 dB). */
typedef struct ui_level_style {
    int level;
    int r, g, b;
} ui_level_style_t;
extern const ui_level_style_t ui_level_styles[8];

/* Where a picture of xres by yres with picture aspect ratio `aspect` (0:
 * square pixels) lands in an area of W by H: scaled by sx, sy at x, y,
 * centred, with grey bands where the shapes differ. -22 when either size is
 * empty. */
typedef struct veltrox_io_preview_geometry {
    double sx, sy;
    int x, y;
} veltrox_io_preview_geometry_t;
int veltrox_io_preview_geometry(int W, int H, int xres, int yres, float aspect,
                                veltrox_io_preview_geometry_t *g);

/* Dimming divisor of meter j's cell at db: 5 unlit, 1 heard (or nothing
 * chosen), 2 for the pairs not heard. */
int veltrox_io_preview_dimming(double db, double level, int j, int track_state);

/* "expose-event" handlers; data is the record. */
gboolean veltrox_io_preview_expose_pic(GtkWidget *widget, GdkEventExpose *event, gpointer data);
gboolean veltrox_io_preview_expose_uv(GtkWidget *widget, GdkEventExpose *event, gpointer data);

#endif
