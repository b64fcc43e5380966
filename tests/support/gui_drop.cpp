/*
 * Fakes the destination side of an XDND drop. The context is filled in by hand and a
 * GDK_DRAG_ENTER for it is queued to the destination's toplevel and dispatched at once. The
 * selection data points into the object's own byte vector.
 */
#include "tests/support/gui_drop.h"

#include "tests/support/gui_harness.h"

gui_drop_context::gui_drop_context(GtkWidget *source, GtkWidget *dest, GdkDragAction action,
                                   GdkDragAction offered)
{
    ctx = gdk_drag_context_new();
    ctx->protocol = GDK_DRAG_PROTO_XDND;
    ctx->is_source = FALSE;
    ctx->source_window = GDK_WINDOW(g_object_ref(source->window));
    ctx->dest_window = GDK_WINDOW(g_object_ref(dest->window));
    ctx->action = action;
    ctx->suggested_action = action;
    // With offered left at zero, the context offers only the chosen action.
    ctx->actions = offered ? offered : action;

    GdkEvent *enter = gdk_event_new(GDK_DRAG_ENTER);
    enter->dnd.window = GDK_WINDOW(g_object_ref(gtk_widget_get_toplevel(dest)->window));
    enter->dnd.context = GDK_DRAG_CONTEXT(g_object_ref(ctx));
    enter->dnd.time = GDK_CURRENT_TIME;
    gdk_event_put(enter);
    gdk_event_free(enter);
    // Dispatching the entry here gives the destination its drag state before the test calls into
    // it.
    gui_drain();
}

gui_drop_context::~gui_drop_context() { g_object_unref(ctx); }

gui_drop_selection::gui_drop_selection(const char *target, std::vector<guchar> b)
    : bytes(std::move(b))
{
    data.selection = gdk_atom_intern_static_string("XdndSelection");
    data.target = gdk_atom_intern(target, FALSE);
    data.type = data.target;
    data.format = 8;
    // Points into bytes, so data is only valid while this object and its vector stay unchanged.
    data.data = bytes.data();
    data.length = (gint)bytes.size();
}
