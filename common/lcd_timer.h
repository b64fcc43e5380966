#ifndef VELTROX_LCD_TIMER_H
#define VELTROX_LCD_TIMER_H

/* LcdTimer: a timecode or a short text shown as a row of glyph images, like a
 * seven-segment display. */

#include <gtk/gtk.h>

#define LCD_TIMER_TYPE (lcd_timer_get_type())
#define LCD_TIMER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), LCD_TIMER_TYPE, LcdTimer))
#define LCD_TIMER_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), LCD_TIMER_TYPE, LcdTimerClass))
#define IS_LCD_TIMER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), LCD_TIMER_TYPE))

/* The widget's glyph table; a glyph set holds at most one pair less, so an
 * empty pair always ends the table. */
#define LCD_TIMER_GLYPHS 16
#define LCD_TIMER_FONT_MAX (LCD_TIMER_GLYPHS - 1)

/* The id of a background image painted under the text. */
#define LCD_TIMER_BACKGROUND '^'

/* One pair of a glyph set: a character and its image in gdk-pixbuf inline
 * form. A set ends with the id '\0'. */
typedef struct lcd_timer_font_desc {
    char id;
    const guint8 *inline_data;
} lcd_timer_font_t;

typedef struct lcd_timer_glyph_desc {
    char id;
    GdkPixbuf *glyph;
} lcd_timer_glyph_t;

typedef struct _LcdTimer LcdTimer;
typedef struct _LcdTimerClass LcdTimerClass;

struct _LcdTimer {
    GtkWidget widget;
    int t;          /* frame count shown while txt is empty */
    int ox, oy;     /* margins */
    char txt[32];   /* text shown instead of the timecode when not empty */
    lcd_timer_glyph_t glyphs[LCD_TIMER_GLYPHS]; /* the first pair without a glyph ends it */
    /* The glyphs as images of the display, made at the first draw after a
     * realize: a clock redrawn ten times a second sends no pixels. */
    cairo_surface_t *surfaces[LCD_TIMER_GLYPHS];
};

struct _LcdTimerClass {
    GtkWidgetClass parent_class;
};

GType lcd_timer_get_type(void);

/* A new timer with margins ox, oy showing the frame count t in the glyph set
 * font; characters the set lacks take no room. NULL (with a warning) for a
 * set of more than LCD_TIMER_FONT_MAX pairs or one whose image does not
 * decode. */
GtkWidget *lcd_timer_new(int ox, int oy, int t, const lcd_timer_font_t *font);

/* Shows the frame count t (a negative count shows nothing). The setters
 * draw through the widget's expose at the next redraw, and only the
 * characters that changed. */
void lcd_timer_set_value(GtkWidget *ts, int t);

/* Shows the text t (at most 31 characters kept); an empty text returns to the
 * frame count. */
void lcd_timer_set_text(GtkWidget *ts, const char *t);

#endif
