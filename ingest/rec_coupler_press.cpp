/*
 * Runs one call per channel side by side, each on a pthread of its own, and lets the GTK thread
 * poll for the results. rec_coupler_press_start fills every slot first and then starts a thread
 * per slot with a heap job naming the press and the slot index. run writes the result and reason,
 * then sets f_done, which rec_coupler_press_done and rec_coupler_press_lines read.
 * rec_coupler_press_free joins every created thread before deleting, so the press outlives all its
 * threads.
 */
#include "ingest/rec_coupler_press.h"

#include <stdio.h>

#include "ingest/channel_name.h"

namespace {

struct job {
    rec_coupler_press_t *p;
    int i;
};

void *run(void *arg)
{
    // The thread takes its slot from the job and frees the job itself; the press stays valid
    // because free joins this thread first.
    job *j = static_cast<job *>(arg);
    rec_coupler_press_t *p = j->p;
    const int i = j->i;
    delete j;
    p->ch[i].r = p->call(p->ch[i].ch, p->arg, &p->ch[i].why);
    p->ch[i].f_done = 1; /* last: the caller reads r and why from here on */
    return NULL;
}

} // namespace

rec_coupler_press_t *rec_coupler_press_start(app_base_t *const *chs, int count,
                                             rec_coupler_call_t call, int arg)
{
    rec_coupler_press_t *p = new rec_coupler_press_t();
    p->call = call;
    p->arg = arg;
    p->count = count;
    for (int i = 0; i < count; i++) {
        p->ch[i].ch = chs[i];
        p->ch[i].f_done = 0;
        p->ch[i].stop_seq = chs[i]->runtime.stop_seq;
        p->ch[i].applied = false;
    }
    for (int i = 0; i < count; i++) {
        int r = pthread_create(&p->ch[i].th, NULL, run, new job{p, i});
        if (r) {
            fprintf(stderr, "%s: pthread_create()=%d\n", __func__, r);
            // A thread that could not be created counts as done, with the negated pthread error
            // and a reason, so the press can still finish and lines names that channel.
            p->ch[i].r = -r;
            p->ch[i].why = "The request was not sent: no thread could be started.";
            p->ch[i].f_done = 1;
            continue;
        }
        p->ch[i].started = true;
    }
    return p;
}

bool rec_coupler_press_done(const rec_coupler_press_t *p)
{
    for (int i = 0; i < p->count; i++)
        if (!p->ch[i].f_done)
            return false;
    return true;
}

std::string rec_coupler_press_lines(const rec_coupler_press_t *p)
{
    std::string lines;
    for (int i = 0; i < p->count; i++) {
        if (p->ch[i].why.empty())
            continue;
        lines += ingest_channel_name(p->ch[i].ch) + ": " + p->ch[i].why + "\n";
    }
    return lines;
}

void rec_coupler_press_free(rec_coupler_press_t *p)
{
    if (!p)
        return;
    // Joins only threads that were created; this blocks until each outstanding call returns.
    for (int i = 0; i < p->count; i++)
        if (p->ch[i].started)
            pthread_join(p->ch[i].th, NULL);
    delete p;
}
