/*
 * Drives real GTK widgets from the test thread, which holds the GDK lock from gui_harness_init on.
 * Widgets are shown and focused, then synthetic key, pointer, scroll and delete events are queued
 * on GDK and dispatched by pumping the main loop with the lock released. Pumping either drains the
 * work that is ready or iterates until a condition holds or a deadline scaled by test_ms passes.
 * Dialogs run by the code under test are answered from GDK-locked timeouts, which take the newest
 * shown dialog not yet answered and mark it so that no other responder takes it. Finders walk
 * widget trees by type, name, button label or label text.
 */
#include "tests/support/gui_harness.h"

#include "tests/support/hang_guard.h"
#include "tests/support/test_time.h"
#include "common/ui_gtk_thread.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Set once init succeeds; later calls to gui_harness_init return at once.
bool harness_ready = false;

/* Wakes a blocking main loop iteration so that deadlines are seen. */
gboolean wake_tick(gpointer)
{
    // Keeps the source alive; gui_pump_until removes it when done.
    return TRUE;
}

/* Runs one blocking iteration without the GDK lock, as gtk_main would. */
void iterate_unlocked(void)
{
    // Releasing the lock lets GDK-locked timeouts, such as the dialog responders, run while the
    // loop blocks; it is taken again before the caller goes on.
    gdk_threads_leave();
    g_main_context_iteration(NULL, TRUE);
    gdk_threads_enter();
}

GtkWidget *toplevel_of(GtkWidget *w)
{
    // gtk_widget_get_toplevel returns the topmost ancestor even when it is not a window, so that
    // case gives NULL.
    GtkWidget *top = gtk_widget_get_toplevel(w);
    return gtk_widget_is_toplevel(top) ? top : NULL;
}

void put_event(GdkEvent *ev)
{
    // gdk_event_put queues a copy, so the original and the references it holds are freed here.
    gdk_event_put(ev);
    gdk_event_free(ev);
}

void send_focus_in(GtkWidget *window)
{
    // Tells GTK the toplevel has the keyboard focus, as a window manager would after mapping it.
    GdkEvent *ev = gdk_event_new(GDK_FOCUS_CHANGE);
    ev->focus_change.window = GDK_WINDOW(g_object_ref(window->window));
    ev->focus_change.send_event = TRUE;
    ev->focus_change.in = TRUE;
    put_event(ev);
}

/* Makes sure w's toplevel is shown and w has the focus without moving the
 * selection or cursor of a widget that already has it. */
GtkWidget *prepare_target(GtkWidget *w)
{
    GtkWidget *top = toplevel_of(w);
    if (!top) {
        ADD_FAILURE() << "gui_harness: widget is not inside a toplevel window";
        return NULL;
    }
    if (!gtk_widget_get_mapped(top) && !gui_show_window(top)) {
        ADD_FAILURE() << "gui_harness: window did not map";
        return NULL;
    }
    // Widgets that cannot take focus are left as they are; pointer events still reach them through
    // their window.
    if (gtk_widget_get_can_focus(w) && !gtk_widget_is_focus(w))
        gtk_widget_grab_focus(w);
    return top;
}

/* The deepest visible GDK window below parent that contains (x, y), which is
 * given relative to parent and returned relative to the result; GTK routes a
 * pointer event by the window it arrives in. */
GdkWindow *window_at(GdkWindow *parent, int *x, int *y)
{
    for (;;) {
        GdkWindow *hit = NULL;
        for (GList *l = gdk_window_peek_children(parent); l; l = l->next) {
            GdkWindow *child = GDK_WINDOW(l->data);
            if (!gdk_window_is_visible(child))
                continue;
            int cx, cy, cw, ch;
            // Child positions are relative to parent, the same frame as (x, y). For example, (50,
            // 30) over a 100x50 child at (40, 20) descends into it with (10, 10).
            gdk_window_get_position(child, &cx, &cy);
            gdk_drawable_get_size(GDK_DRAWABLE(child), &cw, &ch);
            if (*x >= cx && *y >= cy && *x < cx + cw && *y < cy + ch) {
                hit = child;   /* children are listed topmost first */
                *x -= cx;
                *y -= cy;
                break;
            }
        }
        // No child contains the point, so parent is the deepest hit and (x, y) are already
        // relative to it.
        if (!hit)
            return parent;
        parent = hit;
    }
}

GdkEvent *pointer_event(GdkEventType type, GdkWindow *win, int x, int y, int button)
{
    int ox = 0, oy = 0;
    // Root coordinates are the window's screen origin plus the local point.
    gdk_window_get_origin(win, &ox, &oy);
    GdkEvent *ev = gdk_event_new(type);
    // The crossing tells GTK the pointer is inside win; a GtkButton counts a release as a click
    // only while it believes the pointer is inside it.
    if (type == GDK_ENTER_NOTIFY || type == GDK_LEAVE_NOTIFY) {
        ev->crossing.window = GDK_WINDOW(g_object_ref(win));
        ev->crossing.time = GDK_CURRENT_TIME;
        ev->crossing.x = x;
        ev->crossing.y = y;
        ev->crossing.x_root = ox + x;
        ev->crossing.y_root = oy + y;
        ev->crossing.mode = GDK_CROSSING_NORMAL;
        ev->crossing.detail = GDK_NOTIFY_NONLINEAR;
        return ev;
    }
    if (type == GDK_MOTION_NOTIFY) {
        /* A full motion event, not a hint: the position travels with it,
         * so the real pointer stays where it is. */
        ev->motion.window = GDK_WINDOW(g_object_ref(win));
        ev->motion.time = GDK_CURRENT_TIME;
        ev->motion.x = x;
        ev->motion.y = y;
        ev->motion.x_root = ox + x;
        ev->motion.y_root = oy + y;
        ev->motion.is_hint = FALSE;
        // Only buttons 1 and 3 report a held mask during motion; any other value moves with no
        // button held.
        ev->motion.state = button == 1 ? GDK_BUTTON1_MASK : button == 3 ? GDK_BUTTON3_MASK : 0;
        ev->motion.device = gdk_display_get_core_pointer(gdk_drawable_get_display(GDK_DRAWABLE(win)));
        return ev;
    }
    ev->button.window = GDK_WINDOW(g_object_ref(win));
    ev->button.time = GDK_CURRENT_TIME;
    ev->button.x = x;
    ev->button.y = y;
    ev->button.x_root = ox + x;
    ev->button.y_root = oy + y;
    ev->button.button = button;
    ev->button.device = gdk_display_get_core_pointer(gdk_drawable_get_display(GDK_DRAWABLE(win)));
    // A release carries the mask of the button going up, as X reports the state before the event;
    // a press carries none, and any button other than 1 or 2 gets the button-3 mask.
    if (type == GDK_BUTTON_RELEASE)
        ev->button.state = button == 1 ? GDK_BUTTON1_MASK : button == 2 ? GDK_BUTTON2_MASK
                                                                         : GDK_BUTTON3_MASK;
    return ev;
}

// Sends one enter, then count press and release pairs at a single point; on the second press a
// double-press event follows the press, in the order X delivers a double click.
void send_clicks(GtkWidget *w, int x, int y, int button, int count)
{
    GtkWidget *top = prepare_target(w);
    if (!top)
        return;
    int tx, ty;
    // Translation fails while w or its toplevel has no GDK window.
    if (!gtk_widget_translate_coordinates(w, top, x, y, &tx, &ty)) {
        ADD_FAILURE() << "gui_harness: widget is not realized";
        return;
    }
    // The events go to the deepest GDK window under the point, and tx, ty become relative to it.
    GdkWindow *win = window_at(top->window, &tx, &ty);
    put_event(pointer_event(GDK_ENTER_NOTIFY, win, tx, ty, 0));
    for (int i = 0; i < count; i++) {
        put_event(pointer_event(GDK_BUTTON_PRESS, win, tx, ty, button));
        if (i == 1)
            put_event(pointer_event(GDK_2BUTTON_PRESS, win, tx, ty, button));
        put_event(pointer_event(GDK_BUTTON_RELEASE, win, tx, ty, button));
    }
    // Dispatches everything queued, so the clicks' effects are in place when the caller resumes.
    gui_drain();
}

// Drops each single underscore and turns a doubled one into one: "_Save" gives "Save", "a__b"
// gives "a_b", and a trailing underscore is dropped.
std::string without_mnemonics(const char *label)
{
    std::string out;
    for (const char *p = label; *p; p++) {
        if (*p == '_' && p[1] != '_')
            continue;
        out += *p;
        if (*p == '_')
            p++;
    }
    return out;
}

// nth counts down over matches in depth-first order; found holds the match seen when it was zero.
struct find_state {
    GType type;
    int nth;
    GtkWidget *found;
};

void find_walk(GtkWidget *w, gpointer data)
{
    find_state *st = static_cast<find_state *>(data);
    if (st->found)
        return;
    // A widget is tested before its children, internal children included; with nth 1 the second
    // match in preorder is returned.
    if (G_TYPE_CHECK_INSTANCE_TYPE(w, st->type) && st->nth-- == 0) {
        st->found = w;
        return;
    }
    if (GTK_IS_CONTAINER(w))
        gtk_container_forall(GTK_CONTAINER(w), find_walk, data);
}

// Visits w, then every child, internal ones included, depth-first; the children are collected into
// a list before recursing into them.
void collect_widgets(GtkWidget *w, std::function<void(GtkWidget *)> &visit)
{
    visit(w);
    if (!GTK_IS_CONTAINER(w))
        return;
    GList *children = NULL;
    gtk_container_forall(
        GTK_CONTAINER(w),
        [](GtkWidget *c, gpointer data) {
            GList **list = static_cast<GList **>(data);
            *list = g_list_append(*list, c);
        },
        &children);
    for (GList *l = children; l; l = l->next)
        collect_widgets(GTK_WIDGET(l->data), visit);
    g_list_free(children);
}

/* ---- dialog responder ---- */

const char answered_key[] = "gui-harness-answered";
// answered_key marks a dialog taken by a responder; rearm_key records that the hide handler
// clearing that mark is connected, so it is connected only once per dialog.
const char rearm_key[] = "gui-harness-rearm";

/* Answered until hidden: a dialog kept and shown again (a reused dialog) is
 * a new question. */
void mark_answered(GtkDialog *dialog)
{
    g_object_set_data(G_OBJECT(dialog), answered_key, GINT_TO_POINTER(1));
    if (g_object_get_data(G_OBJECT(dialog), rearm_key))
        return;
    g_object_set_data(G_OBJECT(dialog), rearm_key, GINT_TO_POINTER(1));
    g_signal_connect(dialog, "hide",
                     G_CALLBACK(+[](GtkWidget *w, gpointer) {
                         g_object_set_data(G_OBJECT(w), answered_key, NULL);
                     }),
                     NULL);
}

// Owned by its timeout source and deleted by responder_free when the source ends; result is shared
// with the caller, who reads it afterwards.
struct responder_job {
    std::shared_ptr<gui_responder> result;
    std::function<void(GtkDialog *)> act;
    gint response;
    bool modal_only;
    gint64 deadline;
    std::string title; /* empty: any */
};

// Returns the newest visible, mapped dialog not yet answered, limited to modal ones and to a given
// title when asked; NULL when none qualifies.
GtkDialog *next_dialog(bool modal_only, const std::string &title = std::string())
{
    GtkDialog *newest = NULL;
    GList *tops = gtk_window_list_toplevels();
    for (GList *l = tops; l; l = l->next) {
        GtkWidget *w = GTK_WIDGET(l->data);
        if (!GTK_IS_DIALOG(w) || !gtk_widget_get_visible(w) || !gtk_widget_get_mapped(w))
            continue;
        if (modal_only && !gtk_window_get_modal(GTK_WINDOW(w)))
            continue;
        if (g_object_get_data(G_OBJECT(w), answered_key))
            continue;
        const char *t = gtk_window_get_title(GTK_WINDOW(w));
        // A dialog without a title never matches a non-empty wanted title.
        if (!title.empty() && title != (t ? t : ""))
            continue;
        newest = GTK_DIALOG(w);   /* the list runs from oldest to newest */
    }
    g_list_free(tops);
    return newest;
}

// Every outcome but "nothing yet, before the deadline" ends the source, so each job answers at
// most one dialog; until then it retries every 20 ms.
gboolean responder_tick(gpointer data)
{
    responder_job *job = static_cast<responder_job *>(data);
    GtkDialog *dialog = next_dialog(job->modal_only, job->title);
    if (!dialog) {
        if (g_get_monotonic_time() < job->deadline)
            return TRUE;
        job->result->timed_out = true;
        ADD_FAILURE() << "gui_harness: no dialog appeared for the responder";
        return FALSE;
    }
    // Marked before act runs, so a responder or chooser polling during act's nested loops cannot
    // take the same dialog.
    mark_answered(dialog);
    const char *title = gtk_window_get_title(GTK_WINDOW(dialog));
    job->result->title = title ? title : "";
    // Title and text are read before act or the response can change or destroy the dialog.
    job->result->text = gui_widget_text(GTK_WIDGET(dialog));
    // The extra reference keeps the dialog object alive if a response handler destroys it.
    g_object_ref(dialog);
    if (job->act)
        job->act(dialog);
    if (job->response != gui_no_response)
        gtk_dialog_response(dialog, job->response);
    g_object_unref(dialog);
    job->result->answered = true;
    return FALSE;
}

void responder_free(gpointer data)
{
    delete static_cast<responder_job *>(data);
}

// Counts finished clipboard text requests; gui_paste_text waits on it.
int clipboard_round = 0;

void clipboard_round_done(GtkClipboard *, const gchar *, gpointer)
{
    clipboard_round++;
}

} // namespace

void gui_harness_init(void)
{
    if (harness_ready)
        return;
    // Without a display no GUI test can run, so the process exits with status 1 instead of failing
    // each test.
    const char *display = getenv("DISPLAY");
    if (!display || !*display) {
        fprintf(stderr, "gui_harness: DISPLAY is not set; run the tests through scripts/test, "
                        "which starts Xvfb\n");
        fflush(stderr);
        _Exit(1);
    }
    /* No accessibility bridge or input method server: keys become text the
     * same way on every machine. */
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    g_setenv("GTK_IM_MODULE", "gtk-im-context-simple", TRUE);
    g_unsetenv("GTK_MODULES");
    /* GLib's threads need no set-up since 2.32; GDK's lock does. */
    gdk_threads_init();
    // gtk_init_check returns false instead of exiting when it cannot open the display.
    if (!gtk_init_check(NULL, NULL)) {
        fprintf(stderr, "gui_harness: cannot open display \"%s\"\n", display);
        fflush(stderr);
        _Exit(1);
    }
    ui_gtk_thread_init(); /* the test thread is the GTK thread */
    // Entered once here and held by the test thread from now on; the pumps give it up only while
    // the loop runs.
    gdk_threads_enter();
    harness_ready = true;
}

void gui_pump(int ms)
{
    // The clock is the condition; the timeout gets a second more than ms, so gui_pump(40) waits 40
    // ms under a 1040 ms limit.
    gint64 deadline = g_get_monotonic_time() + (gint64)ms * 1000;
    gui_pump_until([deadline] { return g_get_monotonic_time() >= deadline; }, ms + 1000);
}

bool gui_pump_until(std::function<bool()> cond, int timeout_ms)
{
    // A condition that already holds returns at once, without iterating the loop.
    gint64 deadline = g_get_monotonic_time() + (gint64)test_ms(timeout_ms) * 1000;
    /* Lowest priority: the tick only wakes the loop, and must never starve
     * idle work (redraws, hand-offs) when the condition is slow to check. */
    guint tick = g_timeout_add_full(G_PRIORITY_LOW, 5, wake_tick, NULL, NULL);
    bool done = cond();
    // Each iteration blocks until some source fires; the 5 ms tick bounds that wait, so condition
    // and deadline are checked at least that often.
    while (!done && g_get_monotonic_time() < deadline) {
        iterate_unlocked();
        done = cond();
    }
    // The last result of cond is returned, so a condition met on the final check still counts.
    g_source_remove(tick);
    return done;
}

void gui_drain(void)
{
    // Runs only what is ready now, without blocking; timeouts not yet due are left for later.
    gdk_threads_leave();
    while (g_main_context_pending(NULL))
        g_main_context_iteration(NULL, FALSE);
    gdk_threads_enter();
}

void gui_request_close(GtkWidget *window)
{
    // The same delete event a window manager sends when the user closes a window; it takes effect
    // when the main loop dispatches it.
    GdkEvent *ev = gdk_event_new(GDK_DELETE);
    ev->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    ev->any.send_event = TRUE;
    gdk_event_put(ev);
    gdk_event_free(ev);
}

bool gui_show_window(GtkWidget *window, int timeout_ms)
{
    // Waits until the window is mapped and its GDK window viewable, then gives it focus; false,
    // with no focus event, when it never gets there.
    gtk_widget_show_all(window);
    bool shown = gui_pump_until(
        [window] {
            return gtk_widget_get_mapped(window) && window->window &&
                   gdk_window_is_viewable(window->window);
        },
        timeout_ms);
    if (!shown)
        return false;
    send_focus_in(window);
    gui_drain();
    return true;
}

gui_window::gui_window(GtkWidget *child)
{
    // The window takes child; the destructor's destroy takes both down.
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window), child);
    if (!gui_show_window(window))
        ADD_FAILURE() << "gui_harness: window did not map";
}

gui_window::~gui_window()
{
    gtk_widget_destroy(window);
    // Drains so work queued by the destroy runs before the next test.
    gui_drain();
}

void gui_send_key(GtkWidget *w, guint keyval, GdkModifierType mods)
{
    GtkWidget *top = prepare_target(w);
    if (!top)
        return;

    GdkKeymapKey *keys = NULL;
    gint n_keys = 0;
    guint16 keycode = 0;
    guint8 group = 0;
    guint state = mods;
    // The first keymap entry gives the keycode and group; level 1 is the shifted level, so on a US
    // layout keyval A adds Shift to the state. A keyval missing from the keymap goes with keycode
    // 0.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &n_keys) &&
        n_keys > 0) {
        keycode = keys[0].keycode;
        group = keys[0].group;
        if (keys[0].level == 1)
            state |= GDK_SHIFT_MASK;
    }
    g_free(keys);

    gunichar ch = gdk_keyval_to_unicode(keyval);
    char utf8[8] = "";
    // Text is attached only for printable keys without Control or Alt; utf8 has room for the
    // longest six-byte encoding and the terminator.
    if (ch && !(mods & (GDK_CONTROL_MASK | GDK_MOD1_MASK)))
        utf8[g_unichar_to_utf8(ch, utf8)] = '\0';

    // Press and release are both queued before one drain, each with its own reference on the
    // window and its own copy of the text.
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent *ev = gdk_event_new(type);
        ev->key.window = GDK_WINDOW(g_object_ref(top->window));
        ev->key.send_event = FALSE;
        ev->key.time = GDK_CURRENT_TIME;
        ev->key.state = state;
        ev->key.keyval = keyval;
        ev->key.hardware_keycode = keycode;
        ev->key.group = group;
        ev->key.string = g_strdup(utf8);
        ev->key.length = (gint)strlen(utf8);
        put_event(ev);
    }
    gui_drain();
}

void gui_type_text(GtkWidget *w, const char *text)
{
    // Each character becomes its own press and release, drained before the next.
    for (const char *p = text; p && *p; p = g_utf8_next_char(p))
        gui_send_key(w, gdk_unicode_to_keyval(g_utf8_get_char(p)));
}

void gui_click_at(GtkWidget *w, int x, int y, int button)
{
    send_clicks(w, x, y, button, 1);
}

void gui_click(GtkWidget *w, int button)
{
    // The centre of w's allocation, in w's own coordinates.
    send_clicks(w, w->allocation.width / 2, w->allocation.height / 2, button, 1);
}

void gui_double_click(GtkWidget *w, int button)
{
    send_clicks(w, w->allocation.width / 2, w->allocation.height / 2, button, 2);
}

void gui_double_click_at(GtkWidget *w, int x, int y, int button)
{
    send_clicks(w, x, y, button, 2);
}

void gui_send_pointer(GtkWidget *w, GdkEventType type, int x, int y, int button)
{
    if (!prepare_target(w))
        return;
    // A widget without its own GDK window draws in its parent's, so its allocation offset is
    // added: point 5 with allocation.x 10 becomes 15.
    if (!gtk_widget_get_has_window(w)) {
        x += w->allocation.x;
        y += w->allocation.y;
    }
    // Unlike the clicks, the event goes to w's own window, not the deepest child window under the
    // point, and no enter is sent first.
    put_event(pointer_event(type, gtk_widget_get_window(w), x, y, button));
    gui_drain();
}

void gui_put_pointer_event(GdkEventType type, GdkWindow *win, int x, int y, int button)
{
    put_event(pointer_event(type, win, x, y, button));
}

GdkWindow *gui_window_at(GdkWindow *parent, int *x, int *y)
{
    return window_at(parent, x, y);
}

void gui_send_scroll(GtkWidget *w, GdkScrollDirection dir, int x, int y)
{
    if (!prepare_target(w))
        return;
    if (!gtk_widget_get_has_window(w)) {
        x += w->allocation.x;
        y += w->allocation.y;
    }
    // The scroll goes straight to w's window at the point, with root coordinates from its origin.
    GdkWindow *win = gtk_widget_get_window(w);
    int ox = 0, oy = 0;
    gdk_window_get_origin(win, &ox, &oy);
    GdkEvent *ev = gdk_event_new(GDK_SCROLL);
    ev->scroll.window = GDK_WINDOW(g_object_ref(win));
    ev->scroll.time = GDK_CURRENT_TIME;
    ev->scroll.x = x;
    ev->scroll.y = y;
    ev->scroll.x_root = ox + x;
    ev->scroll.y_root = oy + y;
    ev->scroll.direction = dir;
    ev->scroll.device = gdk_display_get_core_pointer(gdk_drawable_get_display(GDK_DRAWABLE(win)));
    put_event(ev);
    gui_drain();
}

void gui_paste_text(GtkWidget *entry, const char *text)
{
    if (!prepare_target(entry))
        return;
    GtkClipboard *cb = gtk_widget_get_clipboard(entry, GDK_SELECTION_CLIPBOARD);
    // Puts the text on the CLIPBOARD selection, then runs the entry's paste signal, which asks for
    // the text asynchronously.
    gtk_clipboard_set_text(cb, text, -1);
    g_signal_emit_by_name(entry, "paste-clipboard");
    /* Clipboard requests are answered in order: once this one is, the
     * entry's own has been too. */
    int round = clipboard_round + 1;
    // round is one more than the requests finished so far, so the wait ends when this request's
    // callback runs.
    gtk_clipboard_request_text(cb, clipboard_round_done, NULL);
    if (!gui_pump_until([round] { return clipboard_round >= round; }, 3000))
        ADD_FAILURE() << "gui_harness: clipboard paste did not complete";
    gui_drain();
}

GtkWidget *gui_find_widget(GtkWidget *root, GType type, int nth)
{
    // nth 0 is the first match in preorder; NULL when there are not nth+1 matches.
    find_state st = {type, nth, NULL};
    find_walk(root, &st);
    return st.found;
}

GtkWidget *gui_find_named(GtkWidget *root, const char *name)
{
    // Checks the widget before its children and stops at the first match; only regular children
    // are searched, not internal ones.
    if (!g_strcmp0(gtk_widget_get_name(root), name))
        return root;
    if (!GTK_IS_CONTAINER(root))
        return NULL;
    GList *children = gtk_container_get_children(GTK_CONTAINER(root));
    GtkWidget *found = NULL;
    for (GList *l = children; l && !found; l = l->next)
        found = gui_find_named(GTK_WIDGET(l->data), name);
    g_list_free(children);
    return found;
}

// Reads one string column from each top-level row of the view's model, in order; child rows are
// not visited, and NULL cells become null_text.
std::vector<std::string> gui_column_texts(GtkWidget *view, int column, const char *null_text)
{
    std::vector<std::string> texts;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        gchar *text = NULL;
        gtk_tree_model_get(model, &iter, column, &text, -1);
        texts.push_back(text ? text : null_text);
        g_free(text);
    }
    return texts;
}

// The first button in depth-first order whose shown label matches wins, internal children
// included; underscores are removed on both sides.
GtkWidget *gui_find_button(GtkWidget *root, const char *label)
{
    GtkWidget *found = NULL;
    std::function<void(GtkWidget *)> visit = [&](GtkWidget *w) {
        if (found || !GTK_IS_BUTTON(w))
            return;
        const char *text = gtk_button_get_label(GTK_BUTTON(w));
        if (!text)
            return;
        GtkStockItem item;
        // A stock button's label is its stock id, such as gtk-save, so the stock item's label is
        // compared instead.
        if (gtk_button_get_use_stock(GTK_BUTTON(w)) && gtk_stock_lookup(text, &item))
            text = item.label;
        if (without_mnemonics(text) == without_mnemonics(label))
            found = w;
    };
    collect_widgets(root, visit);
    return found;
}

// Joins the non-empty text of every label below root, depth-first, one per line.
std::string gui_widget_text(GtkWidget *root)
{
    std::string text;
    std::function<void(GtkWidget *)> visit = [&](GtkWidget *w) {
        if (!GTK_IS_LABEL(w))
            return;
        const char *t = gtk_label_get_text(GTK_LABEL(w));
        if (!t || !*t)
            return;
        if (!text.empty())
            text += '\n';
        text += t;
    };
    collect_widgets(root, visit);
    return text;
}

// nth counts the dialog's entries depth-first from 0; a missing entry is a test failure.
void gui_dialog_set_entry(GtkDialog *dialog, const char *text, int nth)
{
    GtkWidget *entry = gui_find_widget(GTK_WIDGET(dialog), GTK_TYPE_ENTRY, nth);
    if (!entry) {
        ADD_FAILURE() << "gui_harness: the dialog has no entry " << nth;
        return;
    }
    gtk_entry_set_text(GTK_ENTRY(entry), text);
}

// Schedules the answer and returns at once, so it can be called before the code that runs the
// dialog; the job polls until a dialog appears or the deadline passes.
std::shared_ptr<gui_responder> gui_respond_to_next_dialog(std::function<void(GtkDialog *)> act,
                                                          gint response, int timeout_ms,
                                                          bool modal_only, const char *title)
{
    // A null title becomes empty, which next_dialog takes as any title.
    auto job = new responder_job{std::make_shared<gui_responder>(), std::move(act), response,
                                 modal_only,
                                 g_get_monotonic_time() + (gint64)test_ms(timeout_ms) * 1000,
                                 title ? title : ""};
    std::shared_ptr<gui_responder> result = job->result;
    /* Takes the GDK lock, since it runs inside gtk_dialog_run's loop, which
     * has given the lock up. */
    gdk_threads_add_timeout_full(G_PRIORITY_DEFAULT, 20, responder_tick, job, responder_free);
    return result;
}

void gui_dialog_mark_answered(GtkDialog *dialog)
{
    mark_answered(dialog);
}

void gui_dialog_mark_unanswered(GtkDialog *dialog)
{
    g_object_set_data(G_OBJECT(dialog), answered_key, NULL);
}

bool gui_responder_wait(const std::shared_ptr<gui_responder> &r, int timeout_ms)
{
    return gui_pump_until([&r] { return r->answered || r->timed_out; }, timeout_ms) &&
           r->answered;
}

gui_dialog_answerer::gui_dialog_answerer(std::function<gint(const std::string &)> decide)
    : decide_(std::move(decide))
{
    // Polls every 20 ms while the object lives; unlike a responder it never stops by itself, and
    // answers each modal dialog that decide accepts.
    source_ = gdk_threads_add_timeout(20, tick, this);
}

gui_dialog_answerer::~gui_dialog_answerer()
{
    g_source_remove(source_);
}

gboolean gui_dialog_answerer::tick(gpointer self)
{
    auto *answerer = static_cast<gui_dialog_answerer *>(self);
    GtkDialog *dialog = next_dialog(true);
    if (!dialog)
        return TRUE;
    // decide sees the dialog's label text; gui_no_response leaves the dialog unmarked, so decide
    // sees it again on the next tick.
    gint response = answerer->decide_(gui_widget_text(GTK_WIDGET(dialog)));
    if (response == gui_no_response)
        return TRUE;
    mark_answered(dialog);
    g_object_ref(dialog);
    gtk_dialog_response(dialog, response);
    g_object_unref(dialog);
    return TRUE;
}

// Requests the close, then runs gtk_main under a hang_guard given test_ms(timeout_ms); returns the
// milliseconds from the request until gtk_main returned.
long gui_close_main_window(GtkWidget *window, int timeout_ms)
{
    gint64 begin = g_get_monotonic_time();
    gui_request_close(window);
    hang_guard guard("closing the main window", test_ms(timeout_ms));
    // Returns once gtk_main_quit is called.
    gtk_main();
    return (long)((g_get_monotonic_time() - begin) / 1000);
}

namespace {

// Lives on the stack of gui_close_main_window_watched, which removes the timeout before returning,
// so the tick never sees it after it is gone.
struct close_watch {
    GtkWidget *window;
    const std::atomic<int> *f_exit;
    gui_close_seen seen;

    /* The window lives until the flag passes 1, so it is only read then. */
    static gboolean tick(gpointer data)
    {
        close_watch *w = static_cast<close_watch *>(data);
        // Records once, on the first tick that sees the flag at 1, whether the window was still
        // visible then.
        if (*w->f_exit == 1 && !w->seen.closing_seen) {
            w->seen.closing_seen = true;
            w->seen.window_up_while_closing = gtk_widget_get_visible(w->window);
        }
        return TRUE;
    }
};

} // namespace

gui_close_seen gui_close_main_window_watched(GtkWidget *window, const std::atomic<int> *f_exit,
                                             int timeout_ms)
{
    close_watch watch{window, f_exit, {}};
    // Every 2 ms, so a short closing phase is still seen from inside gtk_main's loop.
    guint tick = g_timeout_add(2, close_watch::tick, &watch);
    // ms counts from the close request until gtk_main returned.
    watch.seen.ms = gui_close_main_window(window, timeout_ms);
    g_source_remove(tick);
    return watch.seen;
}
