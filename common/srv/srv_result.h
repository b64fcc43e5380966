#ifndef VELTROX_SRV_RESULT_H
#define VELTROX_SRV_RESULT_H

/* The words for what became of a request sent to a server, as the operator
 * reads them. A server's own refusal (a negative result) is told with its
 * answer; a call that got no answer has an unknown outcome: the server may
 * have carried it out, so it is never told as refused. Call right after the
 * call, on the thread that made it: whether it was answered is that thread's
 * last call's. */

#include <stddef.h>

#include <gtk/gtk.h>

typedef enum {
    SRV_RESULT_DONE = 0,   /* answered with a result >= 0 */
    SRV_RESULT_REFUSED,    /* answered with a negative result */
    SRV_RESULT_UNANSWERED, /* no answer: carried out or not, nobody knows */
} srv_result_kind_t;

/* Which of the three the last call of this thread was, r its result. */
srv_result_kind_t srv_result_kind(int r);

/* "<what> was refused by the server (<r>: <reason>)." or "The server did not
 * answer <what>: it may have been carried out all the same." with `what`
 * naming the request ("the transcode request"); empty for a done call. */
void srv_result_text(int r, const char *what, char *buf, size_t size);

/* An error box titled `title` with srv_result_text, followed by `hint` (may
 * be NULL; where to look, for an unanswered request) when there was no
 * answer. Nothing for a done call; returns its kind. GTK thread. */
srv_result_kind_t srv_result_tell(GtkWidget *window, const char *title, int r, const char *what,
                                  const char *hint);

#endif
