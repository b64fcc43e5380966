/*
 * Gives a custom widget its own GDK child window. ui_widget_window_realize creates the window at
 * the widget's current allocation and ties it to the widget and its style.
 * ui_widget_window_allocate keeps the window in step with later allocations. Because the allocate
 * slot moves the window only once the widget is realized, allocation may arrive before or after
 * realize.
 */
#include "common/ui_widget_window.h"

#include <string.h>

void ui_widget_window_realize(GtkWidget *widget)
{
    g_return_if_fail(widget != NULL);

    gtk_widget_set_realized(widget, TRUE);

    GtkAllocation alloc;
    gtk_widget_get_allocation(widget, &alloc);

    GdkWindowAttr attributes;
    // Zeroed so that fields not set below hold no garbage. gdk_window_new takes x, y, visual and
    // colormap from this struct only because their GDK_WA_ flags are passed.
    memset(&attributes, 0, sizeof(attributes));
    attributes.x = alloc.x;
    attributes.y = alloc.y;
    attributes.width = alloc.width;
    attributes.height = alloc.height;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK |
                            GDK_POINTER_MOTION_MASK | GDK_POINTER_MOTION_HINT_MASK |
                            GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK;
    attributes.visual = gtk_widget_get_visual(widget);
    attributes.colormap = gtk_widget_get_colormap(widget);

    GdkWindow *window = gdk_window_new(gtk_widget_get_parent_window(widget), &attributes,
                                       GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL | GDK_WA_COLORMAP);
    gtk_widget_set_window(widget, window);
    // The widget becomes the window's user data, so GTK delivers this window's events to the
    // widget.
    gdk_window_set_user_data(window, widget);

    widget->style = gtk_style_attach(widget->style, window);
    gtk_style_set_background(widget->style, window, GTK_STATE_NORMAL);
}

void ui_widget_window_allocate(GtkWidget *widget, GtkAllocation *allocation)
{
    g_return_if_fail(widget != NULL);
    g_return_if_fail(allocation != NULL);

    gtk_widget_set_allocation(widget, allocation);
    // Before realize there is no window to move; realize later reads the allocation stored just
    // above.
    if (gtk_widget_get_realized(widget))
        gdk_window_move_resize(gtk_widget_get_window(widget), allocation->x, allocation->y,
                               allocation->width, allocation->height);
}
