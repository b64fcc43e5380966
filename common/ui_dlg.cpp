/*
 * Shows the operator's modal dialogs and hands requests from worker threads to the GTK thread.
 * Each GTK-thread form builds a box, runs it with gtk_dialog_run and destroys it before returning.
 * A worker form called with async NULL runs the dialog in place when already on the GTK thread.
 * Otherwise it fills a heap request, queues the matching idle callback and polls f_done. That
 * callback calls the same function again with the request, which takes the GDK lock, runs the
 * dialog, stores result and then sets f_done.
 */
#include "common/ui_dlg.h"
#include "client/strl.h"

#include "common/support.h"
#include "common/ui_gtk_thread.h"
#include "common/ui_message_box.h"
#include "common/ui_tools.h"

#include <libintl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <new>

// Cancel, Reject and a closed window count as a refusal; any other response, OK or Accept
// included, counts as agreement.
static int ui_dlg_declined(gint response)
{
    return response == GTK_RESPONSE_CANCEL || response == GTK_RESPONSE_REJECT ||
           response == GTK_RESPONSE_DELETE_EVENT;
}

static void show_message(GtkWidget *window, GtkMessageType type, const char *title,
                         const char *message)
{
    GtkWidget *dialog = ui_message_box_new(window ? GTK_WINDOW(window) : NULL,
                                           GTK_DIALOG_DESTROY_WITH_PARENT, type, GTK_BUTTONS_OK,
                                           message);
    if (title)
        gtk_window_set_title(GTK_WINDOW(dialog), title);
    // Blocks in a nested main loop until the operator answers; gtk_dialog_run leaves the box
    // alive, so it is destroyed on the next line.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

void ui_show_error(GtkWidget *window, const char *title, const char *message)
{
    show_message(window, GTK_MESSAGE_ERROR, title, message);
}

void ui_show_warning(GtkWidget *window, const char *title, const char *message)
{
    show_message(window, GTK_MESSAGE_WARNING, title, message);
}

int ui_dialog_ok_cancel(const char *msg)
{
    GtkWidget *dialog =
        ui_message_box_new(NULL, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK_CANCEL, msg);
    gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Example: OK gives GTK_RESPONSE_OK, which is not declined, so 1; closing the window gives
    // GTK_RESPONSE_DELETE_EVENT, so 0.
    return ui_dlg_declined(response) ? 0 : 1;
}

/* A text that does not fit the caller's buffer is refused whole: cut, it
 * could name another object (another template, folder or preset). The
 * dialog stays open with the text for the operator to shorten. */
static bool input_fits(GtkWidget *dialog, const char *msg, const char *text, size_t size)
{
    // Example: size 16 admits at most 15 bytes and keeps one for the terminator; a 16-byte text is
    // refused and reported as 16 bytes with 15 fitting. With size 0 every text, even an empty one,
    // is refused.
    size_t bytes = strlen(text);
    if (bytes < size)
        return true;
    fprintf(stderr, "ui_dialog_input (%s): a text of %zu bytes refused, at most %zu fit: [%s]\n",
            msg ? msg : "", bytes, size ? size - 1 : 0, text);
    char message[300];
    snprintf(message, sizeof(message),
             gettext("This text is too long: %zu bytes, at most %zu fit here. Please shorten it."),
             bytes, size ? size - 1 : 0);
    ui_show_error(dialog, gettext("Text too long"), message);
    return false;
}

int ui_dialog_input_ex(const char *msg, int len, char *input, size_t size, int flags)
{
    GtkWidget *dialog = gtk_dialog_new_with_buttons(msg, NULL, GTK_DIALOG_MODAL,
                                                    "gtk-ok", GTK_RESPONSE_ACCEPT,
                                                    "gtk-cancel", GTK_RESPONSE_REJECT, NULL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

    GtkWidget *entry = gtk_entry_new();
    // GTK counts this limit in characters and treats 0 as no limit, so the byte check in
    // input_fits is what keeps the copy within size.
    gtk_entry_set_max_length(GTK_ENTRY(entry), len);
    // input must already hold a NUL-terminated string, which becomes the starting text.
    gtk_entry_set_text(GTK_ENTRY(entry), input);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    /* After the prefill, so the caller's text is shown as it stands. */
    if (flags)
        ui_attach_tc_completition(entry);
    else
        ui_attach_entry_filter_media_id(entry);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), entry, TRUE, TRUE, 0);
    gtk_widget_show(entry);

    int result = 0;
    // Each refused text sends the loop round to run the dialog again, until a text fits or the
    // operator declines. Enter in the entry gives the default Accept response.
    while (!ui_dlg_declined(gtk_dialog_run(GTK_DIALOG(dialog)))) {
        const char *text = gtk_entry_get_text(GTK_ENTRY(entry));
        if (input_fits(dialog, msg, text, size)) {
            // Cannot cut, since input_fits has just checked strlen(text) < size.
            strlcpy(input, text, size);
            result = 1;
            break;
        }
    }
    gtk_widget_destroy(dialog);
    return result;
}

int ui_dialog_input(const char *msg, int len, char *input, size_t size)
{
    return ui_dialog_input_ex(msg, len, input, size, 0);
}

/* The worker's side of a request: queue it and poll until the GTK thread
 * has answered. The idle callback has removed itself by then; the removal
 * only makes sure no source is left pointing at the request. */
template <typename Req>
static int ui_dlg_wait(Req *req, GSourceFunc idle)
{
    // Served only while the GTK thread runs its main loop; until then the worker keeps polling.
    g_idle_add(idle, req);
    // The acquire load pairs with the release store on the GTK side, so the result written before
    // the flag is visible once the flag is.
    while (!req->f_done.load(std::memory_order_acquire))
        usleep(40000);
    g_idle_remove_by_data(req);
    return req->result;
}

void ui_show_error_async(GtkWidget *window, const char *title, const char *message,
                         ui_show_error_async_desc *async)
{
    if (async) {
        // g_idle_add callbacks run without the GDK lock, so it is taken around the dialog.
        gdk_threads_enter();
        ui_show_error(async->window, async->title, async->message);
        gdk_threads_leave();
        gdk_flushE();
        // Set last: after it the worker may free the request, so async is not read again.
        async->f_done.store(1, std::memory_order_release);
        return;
    }

    // On the GTK thread an idle request could not be served while this call blocks, so the box is
    // shown in place.
    if (ui_gtk_thread_is_current()) {
        ui_show_error(window, title, message);
        return;
    }

    // If allocation fails, the error is not shown. The unique_ptr frees the request once the wait
    // has returned.
    std::unique_ptr<ui_show_error_async_desc> req(new (std::nothrow) ui_show_error_async_desc());
    if (!req)
        return;
    // Only the pointers are stored, so title, message and window must stay valid until the wait
    // returns.
    req->title = title;
    req->message = message;
    req->window = window;
    ui_dlg_wait(req.get(), ui_show_error_async_idle);
}

int ui_dialog_ok_cancel_async(const char *msg, ui_dialog_ok_cancel_desc *async)
{
    if (async) {
        g_warning("ui_dialog_ok_cancel_async: async=%p", (void *)async);
        gdk_threads_enter();
        async->result = ui_dialog_ok_cancel(async->msg);
        gdk_threads_leave();
        gdk_flushE();
        g_warning("ui_dialog_ok_cancel_async: exited from ui_dialog_ok_cancel");
        /* The worker frees the request as soon as it sees the flag. */
        int result = async->result;
        async->f_done.store(1, std::memory_order_release);
        return result;
    }

    if (ui_gtk_thread_is_current())
        return ui_dialog_ok_cancel(msg);

    std::unique_ptr<ui_dialog_ok_cancel_desc> req(new (std::nothrow) ui_dialog_ok_cancel_desc());
    // An allocation failure reads as Cancel.
    if (!req)
        return 0;
    req->msg = msg;
    g_warning("ui_dialog_ok_cancel_async: ctx=%p", (void *)req.get());
    int r = ui_dlg_wait(req.get(), ui_dialog_ok_cancel_async_idle);
    g_warning("ui_dialog_ok_cancel_async: f_done = 1, r = %d", r);
    return r;
}

int ui_dialog_input_async(const char *msg, int len, char *input, size_t size,
                          ui_dialog_input_desc *async)
{
    if (async) {
        g_warning("ui_dialog_input_async: async=%p", (void *)async);
        gdk_threads_enter();
        // flags is always 0 here, so a worker's input dialog gets the media-id filter and never
        // the timecode completion.
        async->result = ui_dialog_input_ex(async->msg, async->len, async->input, async->size, 0);
        gdk_threads_leave();
        gdk_flushE();
        g_warning("ui_dialog_input_async: exited from ui_dialog_input_t");
        int result = async->result;
        async->f_done.store(1, std::memory_order_release);
        return result;
    }

    if (ui_gtk_thread_is_current())
        return ui_dialog_input_ex(msg, len, input, size, 0);

    std::unique_ptr<ui_dialog_input_desc> req(new (std::nothrow) ui_dialog_input_desc());
    if (!req)
        return 0;
    req->msg = msg;
    // The GTK thread writes into this buffer while the worker waits, so the worker must not use it
    // until the call returns.
    req->input = input;
    req->len = len;
    req->size = size;
    g_warning("ui_dialog_input_async: ctx=%p", (void *)req.get());
    int r = ui_dlg_wait(req.get(), ui_dialog_input_async_idle);
    g_warning("ui_dialog_input_async: f_done = 1, r = %d", r);
    return r;
}

// FALSE removes the source after one run, so each request is answered once.
gboolean ui_show_error_async_idle(gpointer data)
{
    ui_show_error_async(NULL, NULL, NULL, static_cast<ui_show_error_async_desc *>(data));
    return FALSE;
}

gboolean ui_dialog_ok_cancel_async_idle(gpointer data)
{
    ui_dialog_ok_cancel_async(NULL, static_cast<ui_dialog_ok_cancel_desc *>(data));
    return FALSE;
}

gboolean ui_dialog_input_async_idle(gpointer data)
{
    ui_dialog_input_async(NULL, 0, NULL, 0, static_cast<ui_dialog_input_desc *>(data));
    return FALSE;
}
