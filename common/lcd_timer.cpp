#include "common/lcd_timer.h"

#include "client/strl.h"
#include "common/timecode.h"
#include "common/ui_widget_window.h"

#include <string.h>

G_DEFINE_TYPE(LcdTimer, lcd_timer, GTK_TYPE_WIDGET)

/* The text is laid out for "00:00:00:00": eight digits and three colons. */
#define LCD_TIMER_TC_DIGITS 8
#define LCD_TIMER_TC_COLONS 3
#define LCD_TIMER_TEXT_MAX 15

/* The slot of glyph id in ts, or -1. */
static int lcd_timer_glyph_index(const LcdTimer *ts, char id)
{
    for (int i = 0; i < LCD_TIMER_GLYPHS && ts->glyphs[i].glyph; i++)
        if (ts->glyphs[i].id == id)
            return i;
    return -1;
}

static GdkPixbuf *lcd_timer_glyph(const LcdTimer *ts, char id)
{
    int i = lcd_timer_glyph_index(ts, id);
    return i < 0 ? NULL : ts->glyphs[i].glyph;
}

/* Sizes of a missing glyph count as 0, so a timer whose glyphs are already
 * released lays out nothing instead of failing. */
static int glyph_width(const GdkPixbuf *glyph)
{
    return glyph ? gdk_pixbuf_get_width(glyph) : 0;
}

static int glyph_height(const GdkPixbuf *glyph)
{
    return glyph ? gdk_pixbuf_get_height(glyph) : 0;
}

static void lcd_timer_release_surfaces(LcdTimer *ts)
{
    for (cairo_surface_t *&surface : ts->surfaces) {
        if (surface)
            cairo_surface_destroy(surface);
        surface = NULL;
    }
}

static void lcd_timer_release_glyphs(LcdTimer *ts)
{
    lcd_timer_release_surfaces(ts);
    for (int i = 0; i < LCD_TIMER_GLYPHS; i++) {
        if (ts->glyphs[i].glyph)
            g_object_unref(ts->glyphs[i].glyph);
        ts->glyphs[i].glyph = NULL;
        ts->glyphs[i].id = '\0';
    }
}

static void lcd_timer_destroy(GtkObject *object)
{
    g_return_if_fail(object != NULL);
    g_return_if_fail(IS_LCD_TIMER(object));

    lcd_timer_release_glyphs(LCD_TIMER(object));
    GTK_OBJECT_CLASS(lcd_timer_parent_class)->destroy(object);
}

static void lcd_timer_realize(GtkWidget *widget)
{
    g_return_if_fail(widget != NULL);
    g_return_if_fail(IS_LCD_TIMER(widget));
    ui_widget_window_realize(widget);
}

static void lcd_timer_unrealize(GtkWidget *widget)
{
    lcd_timer_release_surfaces(LCD_TIMER(widget));
    GTK_WIDGET_CLASS(lcd_timer_parent_class)->unrealize(widget);
}

static void lcd_timer_size_request(GtkWidget *widget, GtkRequisition *requisition)
{
    g_return_if_fail(widget != NULL);
    g_return_if_fail(IS_LCD_TIMER(widget));

    const LcdTimer *ts = LCD_TIMER(widget);
    const GdkPixbuf *background = lcd_timer_glyph(ts, LCD_TIMER_BACKGROUND);
    if (background) {
        requisition->width = glyph_width(background);
        requisition->height = glyph_height(background);
        return;
    }

    const GdkPixbuf *digit = lcd_timer_glyph(ts, '0');
    const GdkPixbuf *colon = lcd_timer_glyph(ts, ':');
    requisition->width = LCD_TIMER_TC_DIGITS * glyph_width(digit) +
                         LCD_TIMER_TC_COLONS * glyph_width(colon) + 2 * ts->ox;
    requisition->height = glyph_height(digit) + 2 * ts->oy;
}

static void lcd_timer_size_allocate(GtkWidget *widget, GtkAllocation *allocation)
{
    g_return_if_fail(widget != NULL);
    g_return_if_fail(IS_LCD_TIMER(widget));
    ui_widget_window_allocate(widget, allocation);
}

/* Paints glyph i of ts at x, y from its image of the display, made from the
 * pixbuf on first use. */
static void paint_glyph(cairo_t *cr, LcdTimer *ts, int i, int x, int y)
{
    cairo_surface_t *&surface = ts->surfaces[i];
    const GdkPixbuf *glyph = ts->glyphs[i].glyph;
    if (!surface) {
        surface = cairo_surface_create_similar(cairo_get_target(cr), CAIRO_CONTENT_COLOR_ALPHA,
                                               glyph_width(glyph), glyph_height(glyph));
        cairo_t *copy = cairo_create(surface);
        gdk_cairo_set_source_pixbuf(copy, glyph, 0, 0);
        cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
        cairo_paint(copy);
        cairo_destroy(copy);
    }
    cairo_set_source_surface(cr, surface, x, y);
    cairo_paint(cr);
}

/* The text shown for the timer's state. */
static void lcd_timer_text(const LcdTimer *ts, char *text)
{
    if (ts->txt[0])
        strlcpy(text, ts->txt, LCD_TIMER_TEXT_MAX + 1);
    else
        tc_frames2tc(ts->t, text);
}

/* Where one character of the text is painted: its glyph and its place. */
typedef struct lcd_timer_cell_desc {
    int glyph;
    int x, y;
} lcd_timer_cell_t;

/* Lays the shown text out in the allocation, one cell per character that
 * has a glyph (the others take no room); returns the count. */
static int lcd_timer_layout(LcdTimer *ts, lcd_timer_cell_t *cells)
{
    char text[32];
    lcd_timer_text(ts, text);
    GtkAllocation alloc;
    gtk_widget_get_allocation(GTK_WIDGET(ts), &alloc);

    int x, y;
    const GdkPixbuf *background = lcd_timer_glyph(ts, LCD_TIMER_BACKGROUND);
    if (background) {
        int w = 0, h = 0;
        for (const char *c = text; *c; c++) {
            const GdkPixbuf *glyph = lcd_timer_glyph(ts, *c);
            w += glyph_width(glyph);
            if (glyph_height(glyph) > h)
                h = glyph_height(glyph);
        }
        x = (glyph_width(background) - w) / 2;
        y = ts->oy + (glyph_height(background) - h) / 2;
    } else {
        /* A short text starts where a full timecode would, so the digits
         * stay in place while the text changes length. */
        const GdkPixbuf *digit = lcd_timer_glyph(ts, '0');
        x = (alloc.width - LCD_TIMER_TC_DIGITS * glyph_width(digit) -
             LCD_TIMER_TC_COLONS * glyph_width(lcd_timer_glyph(ts, ':'))) / 2;
        y = (alloc.height - glyph_height(digit)) / 2;
    }

    int n = 0;
    for (const char *c = text; *c; c++) {
        int i = lcd_timer_glyph_index(ts, *c);
        if (i < 0)
            continue;
        cells[n].glyph = i;
        cells[n].x = x;
        cells[n].y = y;
        n++;
        x += glyph_width(ts->glyphs[i].glyph);
    }
    return n;
}

static GdkRectangle lcd_timer_cell_area(const LcdTimer *ts, const lcd_timer_cell_t *cell)
{
    const GdkPixbuf *glyph = ts->glyphs[cell->glyph].glyph;
    GdkRectangle area = {cell->x, cell->y, glyph_width(glyph), glyph_height(glyph)};
    return area;
}

static gboolean lcd_timer_expose(GtkWidget *widget, GdkEventExpose *event)
{
    g_return_val_if_fail(widget != NULL, FALSE);
    g_return_val_if_fail(IS_LCD_TIMER(widget), FALSE);
    g_return_val_if_fail(event != NULL, FALSE);

    if (event->count > 0)
        return FALSE;

    /* Only what the expose asks for: a moving clock redraws the digits
     * that changed. */
    LcdTimer *ts = LCD_TIMER(widget);
    GdkWindow *window = gtk_widget_get_window(widget);
    gdk_window_clear_area(window, event->area.x, event->area.y, event->area.width,
                          event->area.height);
    cairo_t *cr = gdk_cairo_create(window);
    gdk_cairo_region(cr, event->region);
    cairo_clip(cr);

    int background = lcd_timer_glyph_index(ts, LCD_TIMER_BACKGROUND);
    if (background >= 0)
        paint_glyph(cr, ts, background, 0, 0);

    lcd_timer_cell_t cells[LCD_TIMER_TEXT_MAX + 1];
    const int n = lcd_timer_layout(ts, cells);
    for (int k = 0; k < n; k++) {
        GdkRectangle area = lcd_timer_cell_area(ts, &cells[k]);
        if (gdk_region_rect_in(event->region, &area) != GDK_OVERLAP_RECTANGLE_OUT)
            paint_glyph(cr, ts, cells[k].glyph, cells[k].x, cells[k].y);
    }

    cairo_destroy(cr);
    return FALSE;
}

static void lcd_timer_class_init(LcdTimerClass *klass)
{
    GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
    GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);

    object_class->destroy = lcd_timer_destroy;
    widget_class->realize = lcd_timer_realize;
    widget_class->unrealize = lcd_timer_unrealize;
    widget_class->size_request = lcd_timer_size_request;
    widget_class->size_allocate = lcd_timer_size_allocate;
    widget_class->expose_event = lcd_timer_expose;
}

static void lcd_timer_init(LcdTimer *ts)
{
    /* GObject hands the instance over zeroed: no text, no glyphs. */
}

GtkWidget *lcd_timer_new(int ox, int oy, int t, const lcd_timer_font_t *font)
{
    g_return_val_if_fail(font != NULL, NULL);

    /* The widget's table needs an empty pair at its end: a larger set is
     * refused before anything is copied past the table. A missing character
     * (a "0" or ":" too) measures and draws as nothing. */
    int count = 0;
    while (font[count].id) {
        if (++count > LCD_TIMER_FONT_MAX) {
            g_warning("lcd_timer_new: a glyph set holds at most %d pairs", LCD_TIMER_FONT_MAX);
            return NULL;
        }
    }

    lcd_timer_glyph_t glyphs[LCD_TIMER_GLYPHS] = {};
    for (int i = 0; i < count; i++) {
        GError *error = NULL;
        GdkPixbuf *glyph =
            font[i].inline_data ? gdk_pixbuf_new_from_inline(-1, font[i].inline_data, TRUE, &error)
                                : NULL;
        if (!glyph) {
            g_warning("lcd_timer_new: glyph \"%c\": %s", font[i].id,
                      error ? error->message : "no image");
            if (error)
                g_error_free(error);
            for (int j = 0; j < i; j++)
                g_object_unref(glyphs[j].glyph);
            return NULL;
        }
        glyphs[i].id = font[i].id;
        glyphs[i].glyph = glyph;
    }

    LcdTimer *ts = LCD_TIMER(g_object_new(LCD_TIMER_TYPE, NULL));
    memcpy(ts->glyphs, glyphs, sizeof(ts->glyphs));
    ts->ox = ox;
    ts->oy = oy;
    ts->t = t;
    return GTK_WIDGET(ts);
}

/* The cells shown now, before a change; none while the timer is not on
 * the screen (it is drawn whole when it comes). */
static int lcd_timer_cells_before(GtkWidget *widget, lcd_timer_cell_t *cells)
{
    if (!gtk_widget_is_drawable(widget) || !gtk_widget_get_window(widget))
        return 0;
    return lcd_timer_layout(LCD_TIMER(widget), cells);
}

/* Has the cells whose glyph or place changed drawn again through the
 * widget's expose at the next redraw; an unchanged display costs nothing. */
static void lcd_timer_redraw_changed(GtkWidget *widget, const lcd_timer_cell_t *before, int nb)
{
    GdkWindow *window = gtk_widget_get_window(widget);
    if (!gtk_widget_is_drawable(widget) || !window)
        return;
    LcdTimer *ts = LCD_TIMER(widget);
    lcd_timer_cell_t after[LCD_TIMER_TEXT_MAX + 1];
    const int na = lcd_timer_layout(ts, after);
    for (int k = 0; k < nb || k < na; k++) {
        if (k < nb && k < na && before[k].glyph == after[k].glyph && before[k].x == after[k].x &&
            before[k].y == after[k].y)
            continue;
        if (k < nb) {
            GdkRectangle area = lcd_timer_cell_area(ts, &before[k]);
            gdk_window_invalidate_rect(window, &area, FALSE);
        }
        if (k < na) {
            GdkRectangle area = lcd_timer_cell_area(ts, &after[k]);
            gdk_window_invalidate_rect(window, &area, FALSE);
        }
    }
}

void lcd_timer_set_value(GtkWidget *ts, int t)
{
    g_return_if_fail(ts != NULL);
    g_return_if_fail(IS_LCD_TIMER(ts));

    lcd_timer_cell_t before[LCD_TIMER_TEXT_MAX + 1];
    const int nb = lcd_timer_cells_before(ts, before);
    LcdTimer *timer = LCD_TIMER(ts);
    timer->t = t;
    timer->txt[0] = '\0';
    lcd_timer_redraw_changed(ts, before, nb);
}

void lcd_timer_set_text(GtkWidget *ts, const char *t)
{
    g_return_if_fail(ts != NULL);
    g_return_if_fail(IS_LCD_TIMER(ts));
    g_return_if_fail(t != NULL);

    lcd_timer_cell_t before[LCD_TIMER_TEXT_MAX + 1];
    const int nb = lcd_timer_cells_before(ts, before);
    strlcpy(LCD_TIMER(ts)->txt, t, sizeof(LCD_TIMER(ts)->txt));
    lcd_timer_redraw_changed(ts, before, nb);
}
