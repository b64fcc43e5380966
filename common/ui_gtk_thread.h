#ifndef VELTROX_UI_GTK_THREAD_H
#define VELTROX_UI_GTK_THREAD_H

/* Which thread is the GTK thread. A hand-off or worker dialog made on the
 * GTK thread itself would wait for an idle call that only it can run, so
 * those calls ask here and run directly instead. */

/* Records the calling thread as the GTK thread; called once at start-up by
 * the thread that will run gtk_main, after gtk_init. */
void ui_gtk_thread_init(void);

/* Non-zero when the caller is the thread recorded by ui_gtk_thread_init;
 * 0 on every thread before it has been called. */
int ui_gtk_thread_is_current(void);

#endif
