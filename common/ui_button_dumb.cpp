/*
 * Builds an image button on a GtkDrawingArea, whose style rows hold views picked by hover and
 * press. The views come either from separate inline images or from one sprite sheet cut into
 * tiles. The record hangs on the area as object data and is freed with it, and every public call
 * finds it through ui_button_dumb_get, giving -EINVAL for other widgets. The crossing and button
 * handlers keep the hover and pressed flags, queue a redraw and hand events to the caller's press,
 * click or release callback. Expose paints the optional background, then the current tile. A blank
 * button draws nothing and ignores the pointer.
 */
#include "common/ui_button_dumb.h"

#include <errno.h>
#include <stdarg.h>

#define UI_BUTTON_DUMB_KEY "ui_button_dumb_t"

// A caller's callback and the data handed back to it; a NULL proc makes the handler return its
// default.
struct ui_button_dumb_cb_desc {
    ui_button_dumb_cb_t proc;
    gpointer data;
};

typedef struct ui_button_dumb_desc {
    int w, h;       /* one tile; the area requests exactly this size */
    int style;
    int f_hover;
    int f_pressed;
    int f_blank;
    GtkWidget *self;
    GdkPixbuf *views[UI_BUTTON_DUMB_STYLES][UI_BUTTON_DUMB_VIEWS]; /* single images */
    GdkPixbuf *view;                                              /* or one sprite sheet */
    int styles;     /* style rows that exist */
    struct {
        ui_button_dumb_cb_desc press, click, release;
    } cb;
    GdkCursor *cursor;
    char *bg_color;
} ui_button_dumb_t;

// NULL for a NULL pointer, a non-widget, or a widget that carries no record under the key.
static ui_button_dumb_t *ui_button_dumb_get(GtkWidget *widget)
{
    if (!widget || !GTK_IS_WIDGET(widget))
        return NULL;
    return (ui_button_dumb_t *)g_object_get_data(G_OBJECT(widget), UI_BUTTON_DUMB_KEY);
}

// Destroy notify of the object data, run when the area is finalized: it drops every image, the
// sheet, the cursor and the colour, then the record.
static void ui_button_dumb_free(gpointer data)
{
    ui_button_dumb_t *b = (ui_button_dumb_t *)data;
    for (auto &row : b->views)
        for (GdkPixbuf *image : row)
            if (image)
                g_object_unref(image);
    if (b->view)
        g_object_unref(b->view);
    if (b->cursor)
        gdk_cursor_unref(b->cursor);
    g_free(b->bg_color);
    g_free(b);
}

static void ui_button_dumb_redraw(ui_button_dumb_t *b)
{
    gtk_widget_queue_draw(b->self);
}

static GdkPixbuf *pixbuf_from_inline(const guint8 *data, const char *who)
{
    GError *error = NULL;
    // Length -1 skips the size check, and TRUE copies the pixels. On failure it warns and returns
    // NULL, which leaves that view empty.
    GdkPixbuf *image = gdk_pixbuf_new_from_inline(-1, data, TRUE, &error);
    if (!image) {
        g_warning("%s: %s", who, error ? error->message : "image does not decode");
        if (error)
            g_error_free(error);
    }
    return image;
}

/* Paints the tile of the current style row and view; FALSE when that row
 * does not exist or the view is empty. */
static gboolean ui_button_dumb_paint_tile(ui_button_dumb_t *b, cairo_t *cr)
{
    // Pressed counts 2 and hover 1, so a button that is pressed and hovered shows view 3.
    const int view = (b->f_pressed ? 2 : 0) + (b->f_hover ? 1 : 0);
    if (b->style < 0 || b->style >= b->styles)
        return FALSE;

    /* Only the tile is painted, however large the area has been made. */
    cairo_rectangle(cr, 0, 0, b->w, b->h);
    cairo_clip(cr);
    if (b->view) {
        // The sheet is shifted so the wanted tile lands at the origin: with 40x30 tiles, style 1
        // and view 3, it is drawn at (-120, -30).
        gdk_cairo_set_source_pixbuf(cr, b->view, -b->w * view, -b->h * b->style);
    } else {
        GdkPixbuf *image = b->views[b->style][view];
        if (!image)
            return FALSE;
        gdk_cairo_set_source_pixbuf(cr, image, 0, 0);
    }
    cairo_paint(cr);
    return TRUE;
}

static gboolean on_ui_button_dumb_expose_event(GtkWidget *widget, GdkEventExpose *event,
                                               gpointer data)
{
    ui_button_dumb_t *b = (ui_button_dumb_t *)data;
    GtkAllocation alloc;
    gtk_widget_get_allocation(widget, &alloc);
    // FALSE lets other expose handlers run; a blank or zero-sized area is left unpainted.
    if (b->f_blank || alloc.width <= 0 || alloc.height <= 0)
        return FALSE;

    cairo_t *cr = gdk_cairo_create(gtk_widget_get_window(widget));
    gdk_cairo_region(cr, event->region);
    cairo_clip(cr);

    GdkColor color;
    // The colour is parsed at every expose; a string gdk_color_parse does not take paints no
    // background.
    if (b->bg_color && gdk_color_parse(b->bg_color, &color)) {
        gdk_cairo_set_source_color(cr, &color);
        cairo_paint(cr);
    }
    // A missing row or view makes this paint nothing, leaving just the background.
    ui_button_dumb_paint_tile(b, cr);
    cairo_destroy(cr);
    return FALSE;
}

static gboolean on_ui_button_dumb_configure_event(GtkWidget *widget, GdkEventConfigure *event,
                                                  gpointer data)
{
    ui_button_dumb_t *b = (ui_button_dumb_t *)data;
    // Each configure sets the request back to one tile.
    gtk_widget_set_size_request(widget, b->w, b->h);
    return FALSE;
}

static gboolean on_ui_button_dumb_enter_notify_event(GtkWidget *widget, GdkEventCrossing *event,
                                                     gpointer data)
{
    ui_button_dumb_t *b = (ui_button_dumb_t *)data;
    if (b->f_blank)
        return FALSE;
    b->f_hover = 1;
    // The hand cursor shows only while hovered; leave restores the default with NULL.
    gdk_window_set_cursor(gtk_widget_get_window(widget), b->cursor);
    ui_button_dumb_redraw(b);
    return FALSE;
}

static gboolean on_ui_button_dumb_leave_notify_event(GtkWidget *widget, GdkEventCrossing *event,
                                                     gpointer data)
{
    ui_button_dumb_t *b = (ui_button_dumb_t *)data;
    if (b->f_blank)
        return FALSE;
    b->f_hover = 0;
    // Leaving also drops the pressed look, so a release after the pointer left goes to the release
    // callback, not the click one.
    b->f_pressed = 0;
    gdk_window_set_cursor(gtk_widget_get_window(widget), NULL);
    ui_button_dumb_redraw(b);
    return FALSE;
}

static gboolean on_ui_button_dumb_button_press_event(GtkWidget *widget, GdkEventButton *event,
                                                     gpointer data)
{
    ui_button_dumb_t *b = (ui_button_dumb_t *)data;
    if (b->f_blank)
        return FALSE;
    b->f_pressed = 1;
    ui_button_dumb_redraw(b);
    // With no press callback, TRUE stops further handlers of the press.
    return b->cb.press.proc ? b->cb.press.proc(widget, event, b->cb.press.data) : TRUE;
}

static gboolean on_ui_button_dumb_button_release_event(GtkWidget *widget, GdkEventButton *event,
                                                       gpointer data)
{
    ui_button_dumb_t *b = (ui_button_dumb_t *)data;
    if (b->f_blank)
        return FALSE;
    b->f_pressed = 0;
    ui_button_dumb_redraw(b);
    // A release with the pointer still over the area is a click; otherwise the release callback
    // runs, defaulting to FALSE.
    if (b->f_hover)
        return b->cb.click.proc ? b->cb.click.proc(widget, event, b->cb.click.data) : TRUE;
    return b->cb.release.proc ? b->cb.release.proc(widget, event, b->cb.release.data) : FALSE;
}

/* The drawing area around a record whose images and tile size are set. */
static GtkWidget *ui_button_dumb_area(ui_button_dumb_t *b, int style)
{
    GtkWidget *area = gtk_drawing_area_new();
    b->self = area;
    b->style = style;
    b->cursor = gdk_cursor_new(GDK_HAND1);
    // From here the area owns the record, and ui_button_dumb_free runs when the area goes.
    g_object_set_data_full(G_OBJECT(area), UI_BUTTON_DUMB_KEY, b, ui_button_dumb_free);

    gtk_widget_set_size_request(area, b->w, b->h);
    // A drawing area gets crossing and button events only when asked for, else these handlers
    // never fire.
    gtk_widget_set_events(area, GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK |
                                    GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                    GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(area, "expose-event", G_CALLBACK(on_ui_button_dumb_expose_event), b);
    g_signal_connect(area, "configure-event", G_CALLBACK(on_ui_button_dumb_configure_event), b);
    g_signal_connect(area, "enter-notify-event", G_CALLBACK(on_ui_button_dumb_enter_notify_event),
                     b);
    g_signal_connect(area, "leave-notify-event", G_CALLBACK(on_ui_button_dumb_leave_notify_event),
                     b);
    g_signal_connect(area, "button-press-event", G_CALLBACK(on_ui_button_dumb_button_press_event),
                     b);
    g_signal_connect(area, "button-release-event",
                     G_CALLBACK(on_ui_button_dumb_button_release_event), b);
    return area;
}

GtkWidget *ui_button_dumb_create(int style, ...)
{
    ui_button_dumb_t *b = g_new0(ui_button_dumb_t, 1);
    GdkPixbuf *first = NULL;

    /* No more images are read than the record holds, even if the end marker
     * is missing. The tile size comes from the first image present. */
    va_list ap;
    va_start(ap, style);
    // Arguments fill the grid row by row: argument n goes to style n / UI_BUTTON_DUMB_VIEWS and
    // view n % UI_BUTTON_DUMB_VIEWS. NULL leaves a view empty, and UI_BUTTON_DUMB_END stops early.
    for (int n = 0; n < UI_BUTTON_DUMB_STYLES * UI_BUTTON_DUMB_VIEWS; n++) {
        const guint8 *data = va_arg(ap, const guint8 *);
        if (data == UI_BUTTON_DUMB_END)
            break;
        if (!data)
            continue;
        GdkPixbuf *image = pixbuf_from_inline(data, "ui_button_dumb_create");
        b->views[n / UI_BUTTON_DUMB_VIEWS][n % UI_BUTTON_DUMB_VIEWS] = image;
        // A view that failed to decode is NULL and never sets the tile size; with no image at all
        // the tile stays 0 by 0.
        if (!first)
            first = image;
    }
    va_end(ap);

    b->styles = UI_BUTTON_DUMB_STYLES; /* rows not given have empty views */
    if (first) {
        b->w = gdk_pixbuf_get_width(first);
        b->h = gdk_pixbuf_get_height(first);
    }
    return ui_button_dumb_area(b, style);
}

GtkWidget *ui_button_dumb_create_from_tile(int style, int styles, const guint8 *data)
{
    if (!data || styles < 1) {
        g_warning("ui_button_dumb_create_from_tile: no sprite sheet or no style rows (%d)",
                  styles);
        return NULL;
    }
    GdkPixbuf *sheet = pixbuf_from_inline(data, "ui_button_dumb_create_from_tile");
    if (!sheet)
        return NULL;

    ui_button_dumb_t *b = g_new0(ui_button_dumb_t, 1);
    b->view = sheet;
    b->styles = styles;
    // Integer division: pixels past the last whole tile are never shown.
    b->w = gdk_pixbuf_get_width(sheet) / UI_BUTTON_DUMB_VIEWS;
    b->h = gdk_pixbuf_get_height(sheet) / styles;
    return ui_button_dumb_area(b, style);
}

int ui_button_dumb_cb_click(GtkWidget *widget, ui_button_dumb_cb_t cb, gpointer data)
{
    ui_button_dumb_t *b = ui_button_dumb_get(widget);
    if (!b)
        return -EINVAL;
    if (b->f_blank)
        return 0;
    b->cb.click.proc = cb;
    b->cb.click.data = data;
    return 0;
}

int ui_button_dumb_cb_press(GtkWidget *widget, ui_button_dumb_cb_t cb, gpointer data)
{
    ui_button_dumb_t *b = ui_button_dumb_get(widget);
    if (!b)
        return -EINVAL;
    b->cb.press.proc = cb;
    b->cb.press.data = data;
    return 0;
}

int ui_button_dumb_cb_release(GtkWidget *widget, ui_button_dumb_cb_t cb, gpointer data)
{
    ui_button_dumb_t *b = ui_button_dumb_get(widget);
    if (!b)
        return -EINVAL;
    b->cb.release.proc = cb;
    b->cb.release.data = data;
    return 0;
}

int ui_button_dumb_get_style(GtkWidget *widget)
{
    ui_button_dumb_t *b = ui_button_dumb_get(widget);
    return b ? b->style : -EINVAL;
}

int ui_button_dumb_set_style(GtkWidget *widget, int style)
{
    ui_button_dumb_t *b = ui_button_dumb_get(widget);
    if (!b)
        return -EINVAL;
    // An unchanged style skips the redraw. There is no range check here, so a row that does not
    // exist paints only the background.
    if (b->style == style)
        return style;
    b->style = style;
    ui_button_dumb_redraw(b);
    return style;
}

int ui_button_dumb_bg_color(GtkWidget *widget, const char *color)
{
    ui_button_dumb_t *b = ui_button_dumb_get(widget);
    if (!b)
        return -EINVAL;
    g_free(b->bg_color);
    // A copy is kept, and a NULL color clears the background.
    b->bg_color = g_strdup(color);
    ui_button_dumb_redraw(b);
    return 0;
}

int ui_button_dumb_get_blank(GtkWidget *widget)
{
    ui_button_dumb_t *b = ui_button_dumb_get(widget);
    return b ? b->f_blank : -EINVAL;
}

int ui_button_dumb_set_blank(GtkWidget *widget, int blank)
{
    ui_button_dumb_t *b = ui_button_dumb_get(widget);
    if (!b)
        return -EINVAL;
    if (b->f_blank == blank)
        return blank;
    b->f_blank = blank;
    ui_button_dumb_redraw(b);
    return blank;
}
