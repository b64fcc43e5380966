#ifndef VELTROX_TESTS_GUI_HARNESS_H
#define VELTROX_TESTS_GUI_HARNESS_H

/* Drives real GTK widgets under the X server that the test command starts
 * (scripts/test sources scripts/xvfb-env).
 *
 * Lock model: after gui_harness_init the test's thread holds the GDK lock, as
 * a signal handler would, and gives it up only while the main loop runs
 * (gui_pump, gui_pump_until and the event senders), as gtk_main does. */

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/* Initialises GLib threads, GDK threads and GTK once, on the calling (test
 * main) thread, and takes the GDK lock. Ends the test program with a clear
 * message when no display can be opened. */
void gui_harness_init(void);

/* Runs the main loop for about ms milliseconds. */
void gui_pump(int ms);

/* Runs the main loop until cond() holds or timeout_ms passes; returns the
 * last value of cond(). */
bool gui_pump_until(std::function<bool()> cond, int timeout_ms);

/* Runs the main loop until no event or idle call is pending. */
void gui_drain(void);

/* Shows a toplevel window, waits until it is mapped and gives it the
 * keyboard focus, so that events sent to its widgets arrive as from X. */
bool gui_show_window(GtkWidget *window, int timeout_ms = 3000);

/* Asks a toplevel window to close as the window manager does (a delete
 * event through the event queue); the main loop delivers it. */
void gui_request_close(GtkWidget *window);

/* A toplevel window around one child, shown on construction and destroyed
 * with the guard. */
struct gui_window {
    GtkWidget *window;

    explicit gui_window(GtkWidget *child);
    ~gui_window();
    gui_window(const gui_window &) = delete;
    gui_window &operator=(const gui_window &) = delete;
};

/* Requests the close of a program's main window and runs gtk_main, as the
 * program's main does, until the window's destruction ends it (a hang guard
 * ends the test program after timeout_ms); returns the milliseconds taken. */
long gui_close_main_window(GtkWidget *window, int timeout_ms = 10000);

/* The same close, watching the program's exit flag: whether its stop stage
 * (f_exit 1) was seen by the main loop, and the window still shown then. */
struct gui_close_seen {
    bool closing_seen = false;
    bool window_up_while_closing = false;
    long ms = 0;
};
gui_close_seen gui_close_main_window_watched(GtkWidget *window, const std::atomic<int> *f_exit,
                                             int timeout_ms = 10000);

/* Sends a key press and release for keyval to the toplevel of w, after giving
 * w the focus. The hardware keycode and group come from the keymap, and Shift
 * is added for keys on the shifted level, as a keyboard would send them. */
void gui_send_key(GtkWidget *w, guint keyval, GdkModifierType mods = (GdkModifierType)0);

/* Types every character of a UTF-8 text as key presses. */
void gui_type_text(GtkWidget *w, const char *text);

/* Pointer enter, button press and release at a point in w's allocation
 * (widget coordinates), at its centre, or twice for a double click. */
void gui_click_at(GtkWidget *w, int x, int y, int button = 1);
void gui_click(GtkWidget *w, int button = 1);
void gui_double_click(GtkWidget *w, int button = 1);
void gui_double_click_at(GtkWidget *w, int x, int y, int button = 1);

/* One pointer event (enter, leave, press, release or motion with the button
 * held) at a point in w's allocation, delivered to w's own window: for a
 * press dragged off a widget, sent one event at a time in the order X
 * reports them. */
void gui_send_pointer(GtkWidget *w, GdkEventType type, int x, int y, int button = 1);

/* One pointer event (button 1 to 3, or motion with that button held) put
 * on GDK's queue for win at (x, y) in win's coordinates, as X delivers it. */
void gui_put_pointer_event(GdkEventType type, GdkWindow *win, int x, int y, int button = 1);

/* The deepest shown GDK window below parent that holds (x, y), given in
 * parent's coordinates and turned into the result's: the window X would
 * deliver a pointer event at that point to. */
GdkWindow *gui_window_at(GdkWindow *parent, int *x, int *y);

/* One wheel notch at a point in w's allocation, delivered to w's own
 * window as GDK reports the wheel's buttons 4 to 7. */
void gui_send_scroll(GtkWidget *w, GdkScrollDirection dir, int x, int y);

/* Puts text on the clipboard and lets the entry paste it, as Ctrl+V would;
 * returns once the paste has been handled. */
void gui_paste_text(GtkWidget *entry, const char *text);

/* Finds the nth widget of a type below root (root included), internal
 * children too, depth first; NULL when there is none. */
GtkWidget *gui_find_widget(GtkWidget *root, GType type, int nth = 0);

/* Finds the widget below root (root included) given name by
 * gtk_widget_set_name, through public children only; NULL when none is. */
GtkWidget *gui_find_named(GtkWidget *root, const char *name);

/* The text cell of column in every row of a tree view, null_text for a
 * NULL cell. */
std::vector<std::string> gui_column_texts(GtkWidget *view, int column, const char *null_text = "");

/* Finds a button below root whose label (mnemonic underscores removed, stock
 * labels resolved) is label. */
GtkWidget *gui_find_button(GtkWidget *root, const char *label);

/* Every label text below root, one per line, in widget order. */
std::string gui_widget_text(GtkWidget *root);

/* Sets the nth entry of a dialog. */
void gui_dialog_set_entry(GtkDialog *dialog, const char *text, int nth = 0);

/* Pass as response when act answers the dialog itself (e.g. by a click). */
constexpr gint gui_no_response = G_MININT;

/* What a dialog responder saw. */
struct gui_responder {
    bool answered = false;
    bool timed_out = false;
    std::string title;
    std::string text;   /* gui_widget_text of the dialog, before act ran */
};

/* Arms a responder: the next visible (modal, unless modal_only is false)
 * GtkDialog that appears among the toplevels within timeout_ms is handed to
 * act (may be empty), then gets response. A dialog already answered is not
 * taken twice; with title, only a dialog of that title (others, shown
 * meanwhile by the window's own watches, are left to other answerers). A
 * time-out is a test failure. Works inside gtk_dialog_run's
 * own loop, so the call that runs the dialog can be made straight from the
 * test. */
std::shared_ptr<gui_responder> gui_respond_to_next_dialog(std::function<void(GtkDialog *)> act,
                                                          gint response, int timeout_ms = 5000,
                                                          bool modal_only = true,
                                                          const char *title = nullptr);

/* Marks a dialog as answered by some other hand (a file chooser answer, say),
 * so no responder takes it. */
void gui_dialog_mark_answered(GtkDialog *dialog);

/* Lets the next responder take a dialog again: one that stays up after its
 * answer and runs once more. */
void gui_dialog_mark_unanswered(GtkDialog *dialog);

/* Pumps until the responder has answered or timed out; true when answered. */
bool gui_responder_wait(const std::shared_ptr<gui_responder> &r, int timeout_ms = 6000);

/* Answers every modal dialog that appears while it lives, for a worker
 * whose questions may come in any number: decide gets the dialog's text
 * and gives the response (gui_no_response leaves the dialog alone). Works
 * inside gtk_dialog_run's loop like a responder. GTK thread. */
class gui_dialog_answerer {
public:
    explicit gui_dialog_answerer(std::function<gint(const std::string &text)> decide);
    ~gui_dialog_answerer();
    gui_dialog_answerer(const gui_dialog_answerer &) = delete;
    gui_dialog_answerer &operator=(const gui_dialog_answerer &) = delete;

private:
    static gboolean tick(gpointer self);
    std::function<gint(const std::string &)> decide_;
    guint source_ = 0;
};

#endif
