#include "common/app_close.h"

#include <errno.h>
#include <stdio.h>

#include "common/ui_g_idle_wrap.h"

G_IDLE_WRAP(gtk_widget_destroy)

static void (*on_request)(void);

void app_close_on_request(void (*hook)(void))
{
    on_request = hook;
}

gboolean app_close_request(GtkWidget *window, std::atomic<int> *f_exit, pthread_t *th,
                           void *(*stop_wait)(void *), void *arg)
{
    if (*f_exit != 0)
        return *f_exit == 2 ? FALSE : TRUE;

    *f_exit = 1;
    if (on_request)
        on_request();
    /* Nothing new may start on a window that is about to go. */
    gtk_widget_set_sensitive(window, FALSE);
    /* Kept alive until app_close_join: a close request let through once the
     * flag is 2 may destroy the window before the stop thread's own destroy
     * has run. */
    g_object_ref(window);
    int r = pthread_create(th, NULL, stop_wait, arg);
    if (r) {
        fprintf(stderr, "%s: failed to start the stop thread, r=%d\n", __func__, r);
        g_object_unref(window);
        gtk_widget_set_sensitive(window, TRUE);
        *f_exit = 0;
    }
    return TRUE;
}

void app_close_finish(GtkWidget *window, std::atomic<int> *f_exit)
{
    *f_exit = 2;
    G_IDLE_WRAP_RUN_gtk_widget_destroy(window);
}

void app_close_join(GtkWidget **pwindow, std::atomic<int> *f_exit, pthread_t th)
{
    /* Only the stop thread moves the flag to 2, so 2 means it was started. */
    if (*f_exit != 2)
        return;
    /* A close request let through once the flag is 2 may have ended the main
     * loop before the stop thread's own destroy ran: that hand-off still
     * needs this thread, so it keeps being served until the thread ends. */
    while (pthread_tryjoin_np(th, NULL) == EBUSY) {
        gdk_threads_leave(); /* as gtk_main does around its iterations */
        if (!g_main_context_iteration(NULL, FALSE))
            g_usleep(1000);
        gdk_threads_enter();
    }
    if (*pwindow)
        g_object_unref(*pwindow);
    *pwindow = NULL;
}

static gboolean on_main_window_delete_event(GtkWidget *window, GdkEvent *event, gpointer data)
{
    app_close_t *c = static_cast<app_close_t *>(data);
    fprintf(stderr, "%s: app->f_exit=%d\n", __func__, c->f_exit->load());
    if (*c->f_exit == 0 && c->first_request)
        c->first_request(c->arg);
    return app_close_request(window, c->f_exit, c->th, c->stop_wait, c->arg);
}

static void on_main_window_destroy(GtkWidget *window, gpointer data)
{
    gtk_main_quit();
}

void app_close_connect(GtkWidget *window, app_close_t *c)
{
    g_signal_connect(window, "delete-event", G_CALLBACK(on_main_window_delete_event), c);
    g_signal_connect(window, "destroy", G_CALLBACK(on_main_window_destroy), c);
}
