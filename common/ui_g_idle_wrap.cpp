#include "common/ui_g_idle_wrap.h"

#include "common/ui_gtk_thread.h"

#include <errno.h>

int ui_g_idle_wrap_run(G_IDLE_WRAP_t *w, GSourceFunc wrapper, GDestroyNotify destroy)
{
    /* Queued from the GTK thread, the call would wait for itself for ever. */
    if (ui_gtk_thread_is_current()) {
        wrapper(w);
        return 0;
    }

    if (sem_init(&w->sem, 0, 0))
        return -errno;

    g_idle_add_full(G_PRIORITY_HIGH_IDLE, wrapper, w, destroy);

    /* GLib holds w until the destroy notification has posted: a signal must
     * not end the wait early, or the record on our stack would go first. */
    while (sem_wait(&w->sem) && errno == EINTR)
        ;

    sem_destroy(&w->sem);
    return 0;
}
