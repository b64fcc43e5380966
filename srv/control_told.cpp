#include "srv/control_private.h"

#include "common/srv/srv_result.h"

#include <stdio.h>
#include <time.h>

namespace {

/* Lock taken here: the caller may be between its calls. */
void told_add(instance_t *app, const std::string &line)
{
    pthread_mutex_lock(&app->lock);
    app->told += line;
    pthread_mutex_unlock(&app->lock);
    fprintf(stderr, "%s: %s", "control_proc", line.c_str());
    if (app->ui.request_told)
        g_idle_add(app->ui.request_told, &app->playlist_srv.app1);
}

} // namespace

int control_told(instance_t *app, int r, const char *what)
{
    srv_result_batch_t b;
    srv_result_kind_t kind = srv_result_note(&b, r, what);
    if (kind == SRV_RESULT_DONE)
        return 0;
    if (kind == SRV_RESULT_UNANSWERED) {
        /* Done or not, nobody knows: the list is read again before the
         * window shows anything from it, and the channel is asked nothing
         * more in this pass. */
        pthread_mutex_lock(&app->lock);
        app->playlist_srv.f_fresh = 0;
        app->cmd_queue.f_refusing = 1;
        pthread_mutex_unlock(&app->lock);
    }
    told_add(app, b.lines);
    return 1;
}

void control_told_unsent(instance_t *app, const char *what, const char *why)
{
    srv_result_batch_t b;
    srv_result_note_unsent(&b, what, why);
    told_add(app, b.lines);
}

void control_what(const veltrox_lib_subclip_t *c, const char *of, char *buf, size_t size)
{
    snprintf(buf, size, "%s %s", of, c && c->parent ? c->parent->name : "black.png");
}

long long control_mono_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}
