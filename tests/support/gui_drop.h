#ifndef VELTROX_TESTS_GUI_DROP_H
#define VELTROX_TESTS_GUI_DROP_H

/* A drop as a destination widget sees it, without a real drag: the drag
 * context of an XDND drop and selection data holding raw bytes. */

#include <gtk/gtk.h>

#include <vector>

/* A drag context from source into dest, entered into dest's window (GTK
 * keeps its destination state of a drag from that entry on; finishing the
 * drop needs it). */
struct gui_drop_context {
    GdkDragContext *ctx;

    gui_drop_context(GtkWidget *source, GtkWidget *dest, GdkDragAction action,
                     GdkDragAction offered = (GdkDragAction)0);
    ~gui_drop_context();
    gui_drop_context(const gui_drop_context &) = delete;
    gui_drop_context &operator=(const gui_drop_context &) = delete;
};

/* Selection data of a target holding raw bytes, format 8. */
struct gui_drop_selection {
    GtkSelectionData data = {};
    std::vector<guchar> bytes;

    gui_drop_selection(const char *target, std::vector<guchar> b);
};

#endif
