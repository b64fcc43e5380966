#include "common/srv/srv_busy.h"

#include "client/veltrox_mark.h"
#include "common/ui_gtk_thread.h"

namespace {

struct srv_step {
    int (*job)(void *arg);
    void *arg;
    int unanswered;
};

int run_srv_step(void *data)
{
    srv_step *s = static_cast<srv_step *>(data);
    /* The busy run's worker serves the GTK thread's presses alone; a step
     * that makes no call leaves the GTK thread's word on its last call. */
    veltrox_thread_never_waits();
    veltrox_unanswered_carry(s->unanswered);
    int r = s->job(s->arg);
    s->unanswered = veltrox_unanswered();
    return r;
}

} // namespace

int srv_busy_call(ui_busy_t *b, int (*job)(void *arg), void *arg)
{
    if (!ui_gtk_thread_is_current())
        return job(arg);
    srv_step s = {job, arg, veltrox_unanswered()};
    int r = ui_busy_call(b, run_srv_step, &s);
    veltrox_unanswered_carry(s.unanswered);
    return r;
}
