#ifndef COMMON_APP_CLOSE_H
#define COMMON_APP_CLOSE_H

/* The two-staged close of a program's main window. The first close request
 * sets the exit flag to 1, makes the window insensitive and starts the
 * program's stop thread; close requests are refused until the stop thread,
 * its work done, sets the flag to 2 and destroys the window on the GTK
 * thread. The window is held by a reference until the program joins the
 * stop thread after gtk_main.
 *
 *     delete-event:   return app_close_request(window, &app->f_exit, &app->th, stop, app);
 *     stop thread:    ...stop the program's threads...; app_close_finish(window, &app->f_exit);
 *     after gtk_main: app_close_join(&window, &app->f_exit, app->th);
 *
 * app_close_connect does the first step for a window and ends gtk_main when
 * the window is destroyed.
 */

#include <gtk/gtk.h>
#include <pthread.h>

#include <atomic>

/* A layer above learns of the first close request of a window: hook runs
 * on the GTK thread before the stop thread starts. Set before main starts. */
void app_close_on_request(void (*hook)(void));

/* The delete-event answer: TRUE refuses the close (the first request starts
 * stop_wait(arg) on *th), FALSE lets it go once the flag is 2. */
gboolean app_close_request(GtkWidget *window, std::atomic<int> *f_exit, pthread_t *th,
                           void *(*stop_wait)(void *), void *arg);

/* On the stop thread: the flag to 2, then the window's destruction on the
 * GTK thread, waited for. */
void app_close_finish(GtkWidget *window, std::atomic<int> *f_exit);

/* What the main window's close runs; kept by the program as long as the
 * window lives. */
typedef struct app_close_desc {
    std::atomic<int> *f_exit;
    pthread_t *th;
    void *(*stop_wait)(void *);
    void *arg;
    /* Optional: run once at the first close request, before the stop
     * thread starts (a program stopping a GTK timeout of its own). */
    void (*first_request)(void *arg);
} app_close_t;

/* Connects the window's "delete-event" to the two-staged close of c, logging
 * each request as "on_main_window_delete_event: app->f_exit=%d", and its
 * "destroy" to gtk_main_quit. */
void app_close_connect(GtkWidget *window, app_close_t *c);

/* After gtk_main, with the GDK lock held as by gtk_main's caller: joins the
 * stop thread when it ran and drops the window's reference, clearing
 * *pwindow. */
void app_close_join(GtkWidget **pwindow, std::atomic<int> *f_exit, pthread_t th);

#endif
