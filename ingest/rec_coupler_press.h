#ifndef INGEST_REC_COUPLER_PRESS_H
#define INGEST_REC_COUPLER_PRESS_H

/* A press of the record coupler on several channels side by side: each
 * channel's call runs on a thread of its own, so the window waits for no
 * channel and a silent one holds up no other. The coupler looks at the
 * press from its timers, applies each channel's answer on the GTK thread
 * as it comes, to the channel as it is then, and ends the press once every
 * call is back; the close's stop thread joins what is left. */

#include <atomic>
#include <string>

#include "ingest/instance.h"

/* A channel's part of the press, on its thread: the server's result, and
 * in why the words of a call not done. */
typedef int (*rec_coupler_call_t)(app_base_t *ch, int arg, std::string *why);

typedef struct rec_coupler_press_desc {
    rec_coupler_call_t call;
    int arg;
    int count;
    struct {
        app_base_t *ch;
        pthread_t th;
        bool started; /* the thread was created */
        int r;
        std::string why;
        std::atomic<int> f_done;
        /* The channel's stop_seq when the press was sent: a stop since
         * overtook it (ingest/ingest_stop.h). */
        int stop_seq;
        bool applied; /* its answer is shown (GTK thread) */
    } ch[INSTANCE_APPS_SLOTS];
} rec_coupler_press_t;

/* Starts call(ch, arg) for each of the count channels, noting each one's
 * stop_seq. A thread that cannot be created leaves its channel done with
 * that error. GTK thread. */
rec_coupler_press_t *rec_coupler_press_start(app_base_t *const *chs, int count,
                                             rec_coupler_call_t call, int arg);

/* Whether every call is back. */
bool rec_coupler_press_done(const rec_coupler_press_t *p);

/* The lines of the channels whose call left words, "Channel B: <why>",
 * each ending in "\n"; empty when none did. */
std::string rec_coupler_press_lines(const rec_coupler_press_t *p);

/* Joins every thread and frees the press (NULL: nothing). */
void rec_coupler_press_free(rec_coupler_press_t *p);

#endif
