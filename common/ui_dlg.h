#ifndef VELTROX_UI_DLG_H
#define VELTROX_UI_DLG_H

/* The operator dialogs: an error box, an OK/Cancel question and a one-line
 * text input, each in a form for the GTK thread (called with the GDK lock
 * held, as signal handlers are) and a form for worker threads.
 *
 * Messages are shown as plain text, never used as a format. */

#include <gtk/gtk.h>

#include <atomic>

/* Error box, transient for window (may be NULL) and destroyed with it;
 * returns when the operator has closed it. */
void ui_show_error(GtkWidget *window, const char *title, const char *message);

/* The same as a warning: for something done, though not all of it. */
void ui_show_warning(GtkWidget *window, const char *title, const char *message);

/* Returns 0 for Cancel, Reject or closing the window, else 1. */
int ui_dialog_ok_cancel(const char *msg);

/* msg is the window title (the only prompt). The entry holds at most len
 * characters and starts with input, a buffer of size bytes; flags non-zero
 * gives it the timecode completion, 0 the media-id filter. On OK the entry's
 * text lands in input and 1 is returned; otherwise input is untouched and 0
 * is returned. A text of size bytes or more (a character counts its UTF-8
 * bytes) is refused with an error box ("Text too long") and the dialog stays
 * open with it: nothing is ever handed back cut. */
int ui_dialog_input_ex(const char *msg, int len, char *input, size_t size, int flags);
int ui_dialog_input(const char *msg, int len, char *input, size_t size);

/* Requests of the worker forms: made on the worker's heap, answered by an
 * idle callback on the GTK thread, freed by the worker. f_done is set after
 * result. */
struct ui_show_error_async_desc {
    const char *title;
    const char *message;
    GtkWidget *window;
    std::atomic<int> f_done;
    int result;
};

struct ui_dialog_ok_cancel_desc {
    const char *msg;
    std::atomic<int> f_done;
    int result;
};

struct ui_dialog_input_desc {
    const char *msg;
    char *input;
    int len;
    size_t size; /* of input */
    std::atomic<int> f_done;
    int result;
};

/* Worker forms: pass async as NULL. They show the GTK-thread form on the GTK
 * thread and poll every 40 ms for the answer; the worker must not hold the
 * GDK lock. Called on the GTK thread itself they show the dialog directly. */
void ui_show_error_async(GtkWidget *window, const char *title, const char *message,
                         ui_show_error_async_desc *async);
int ui_dialog_ok_cancel_async(const char *msg, ui_dialog_ok_cancel_desc *async);
int ui_dialog_input_async(const char *msg, int len, char *input, size_t size,
                          ui_dialog_input_desc *async);

/* The idle callbacks of the worker forms; data is the request. */
gboolean ui_show_error_async_idle(gpointer data);
gboolean ui_dialog_ok_cancel_async_idle(gpointer data);
gboolean ui_dialog_input_async_idle(gpointer data);

#endif
