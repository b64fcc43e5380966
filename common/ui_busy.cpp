#include "common/ui_busy.h"

#include "client/strl.h"
#include "common/ui_gtk_thread.h"
#include "common/ui_tools.h"

#include <errno.h>
#include <pthread.h>
#include <stdio.h>

namespace {

void show(ui_busy_t *b)
{
    if (!b->label)
        return;
    char text[UI_BUSY_WHAT_MAX + 64] = "";
    int done = b->done.load();
    if (b->f_busy.load())
        snprintf(text, sizeof(text), "%s: %d of %d", b->what, done, b->total.load());
    b->shown_done = done;
    ui_label_set_text_if_changed(b->label, text);
}

/* One step handed to the worker; lives on the GTK thread's stack until the
 * worker has been joined. */
struct step {
    int (*job)(void *arg);
    void *arg;
    int result;
    std::atomic<int> f_done{0};
};

void *step_thread(void *data)
{
    step *s = static_cast<step *>(data);
    s->result = s->job(s->arg);
    s->f_done.store(1);
    /* The GTK thread may be asleep in its poll with nothing else to do. */
    g_main_context_wakeup(NULL);
    return NULL;
}

} // namespace

int ui_busy_begin(ui_busy_t *b, const char *what, int total)
{
    {
        /* Under the lock: a stop that has seen no run must see none begin. */
        std::lock_guard<std::mutex> guard(b->lock);
        if (b->f_closed.load())
            return -ECANCELED;
        if (b->f_busy.load())
            return -EBUSY;
        b->f_busy = 1;
    }
    strlcpy_utf8(b->what, what ? what : "", sizeof(b->what));
    b->done = 0;
    b->total = total;
    show(b);
    return 0;
}

void ui_busy_progress(ui_busy_t *b, int done)
{
    b->done.store(done);
    if (ui_gtk_thread_is_current())
        show(b);
    else
        g_main_context_wakeup(NULL);
}

int ui_busy_call(ui_busy_t *b, int (*job)(void *arg), void *arg)
{
    if (!ui_gtk_thread_is_current())
        return job(arg);

    step s;
    s.job = job;
    s.arg = arg;
    pthread_t th;
    if (pthread_create(&th, NULL, step_thread, &s) != 0) {
        fprintf(stderr, "ui_busy_call: no worker thread, the step runs here\n");
        return job(arg);
    }
    while (!s.f_done.load()) {
        /* As gtk_dialog_run: GDK's event dispatch takes the lock itself. */
        gdk_threads_leave();
        g_main_context_iteration(NULL, TRUE);
        gdk_threads_enter();
        if (b->f_busy.load() && b->done.load() != b->shown_done)
            show(b);
    }
    /* The job has returned: the thread waits for nothing any more. */
    pthread_join(th, NULL);
    if (b->f_busy.load() && b->done.load() != b->shown_done)
        show(b);
    return s.result;
}

void ui_busy_end(ui_busy_t *b)
{
    {
        std::lock_guard<std::mutex> guard(b->lock);
        b->f_busy = 0;
    }
    b->ended.notify_all();
    show(b);
}

int ui_busy_active(const ui_busy_t *b)
{
    return b->f_busy.load();
}

int ui_busy_cancelled(const ui_busy_t *b)
{
    return b->f_closed.load();
}

void ui_busy_stop(ui_busy_t *b)
{
    std::unique_lock<std::mutex> guard(b->lock);
    b->f_closed = 1;
    if (ui_gtk_thread_is_current())
        return; /* the run, if any, is further up this very stack */
    g_main_context_wakeup(NULL);
    b->ended.wait(guard, [b] { return !b->f_busy.load(); });
}
