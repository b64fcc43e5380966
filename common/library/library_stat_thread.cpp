#include "common/library/library_stat_thread.h"

#include <glib.h>
#include <stdio.h>

#include "client/veltrox_mark.h"
#include "common/library/library_stat.h"

namespace {

void *library_stat_notify_proc(void *arg)
{
    library_stat_thread_t *t = static_cast<library_stat_thread_t *>(arg);
    veltrox_thread_polls();
    while (*t->f_exit == 0) {
        if (t->lib->host[0])
            library_stat_notify(t->lib, 0);
        for (int k = 0; k < 10 && *t->f_exit == 0; k++)
            g_usleep(10000);
    }
    fprintf(stderr, "%s: finished\n", "library_stat_notify_proc");
    return NULL;
}

} // namespace

int library_stat_thread_start(library_stat_thread_t *t, library_t *lib,
                              const std::atomic<int> *f_exit)
{
    t->lib = lib;
    t->f_exit = f_exit;
    int r = pthread_create(&t->th, NULL, library_stat_notify_proc, t);
    if (r)
        return -r;
    t->f_started = 1;
    return 0;
}

void library_stat_thread_join(library_stat_thread_t *t)
{
    if (!t->f_started)
        return;
    pthread_join(t->th, NULL);
    t->f_started = 0;
}
