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

#include <string>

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

/* The requests of one press (one per item or task), told together: a line
 * for each one not done. A press stops at the first request left
 * unanswered: the server is then taken as silent, and the rest are noted
 * as not sent. */
typedef struct srv_result_batch_desc {
    int refused = 0;    /* refusals noted, the caller's own lines included */
    int unanswered = 0; /* requests left without an answer */
    std::string lines;  /* one per request not done, each ending in "\n" */
} srv_result_batch_t;

/* Notes the last call as srv_result_text words it (nothing for a done
 * call); returns its kind. Right after the call, on its thread. */
srv_result_kind_t srv_result_note(srv_result_batch_t *b, int r, const char *what);

/* Notes a request refused here, before any server saw it: "<What> was not
 * sent: <why>." */
void srv_result_note_unsent(srv_result_batch_t *b, const char *what, const char *why);

/* True, with what noted as not sent, once a request of the batch went
 * unanswered: a silent server is asked no more, so a press costs one
 * time-out at most. */
bool srv_result_skip_silent(srv_result_batch_t *b, const char *what);

/* The lines, followed by hint (may be NULL) when a request went
 * unanswered; without the last line's "\n". */
std::string srv_result_batch_text(const srv_result_batch_t *b, const char *hint);

/* An error box titled `title` with srv_result_batch_text, when any request
 * was not done; returns the number of lines noted. GTK thread. */
int srv_result_batch_tell(GtkWidget *window, const char *title, const srv_result_batch_t *b,
                          const char *hint);

#endif
