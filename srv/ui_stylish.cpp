/*
 * Applies fonts and colours to GTK labels, frames and event boxes through the widget modify calls.
 * A colour string that gdk_color_parse rejects leaves that colour as it was.
 */
#include "srv/ui_stylish.h"

#include <stdarg.h>

int ui_stylish_label(const char *colour, const char *font, int weight, GtkWidget *label)
{
    PangoFontDescription *desc = pango_font_description_from_string(font);
    // A negative weight keeps whatever weight the font string gives.
    if (weight >= 0)
        pango_font_description_set_weight(desc, (PangoWeight)weight);
    gtk_widget_modify_font(label, desc);
    GdkColor c;
    if (colour && gdk_color_parse(colour, &c))
        gtk_widget_modify_fg(label, GTK_STATE_NORMAL, &c);
    // The description is freed after use on every call.
    pango_font_description_free(desc);
    return 0;
}

int ui_stylish_labels(const char *colour, const char *font, int weight, GtkWidget *label, ...)
{
    va_list ap;
    va_start(ap, label);
    // The argument list must end with NULL; each label gets the same font, weight and colour.
    for (GtkWidget *w = label; w; w = va_arg(ap, GtkWidget *))
        ui_stylish_label(colour, font, weight, w);
    va_end(ap);
    return 0;
}

int ui_stylish_frame(const char *fg, const char *bg, GtkWidget *frame)
{
    GdkColor c;
    if (fg && gdk_color_parse(fg, &c))
        gtk_widget_modify_fg(frame, GTK_STATE_NORMAL, &c);
    if (bg && gdk_color_parse(bg, &c))
        gtk_widget_modify_bg(frame, GTK_STATE_NORMAL, &c);
    // The shadow is set even when both colours are NULL or fail to parse.
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_OUT);
    return 0;
}

void ui_stylish_bg(GtkWidget *widget, const char *colour)
{
    GdkColor c;
    if (gdk_color_parse(colour, &c))
        gtk_widget_modify_bg(widget, GTK_STATE_NORMAL, &c);
}
