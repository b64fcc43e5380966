/*
 * Sorts a server call's result into done, refused or unanswered, and words each one for the
 * operator. A single result goes through a one-entry batch. srv_result_note adds a line and a
 * count for each call not done. srv_result_skip_silent turns later requests into "not sent" lines
 * once one went unanswered. srv_result_batch_tell logs and shows the joined text. Sorting reads
 * veltrox_unanswered, so each note must follow its call on the same thread.
 */
#include "common/srv/srv_result.h"

#include <stdio.h>

#include <string>

#include "client/veltrox_mark.h"
#include "client/veltrox_strerror.h"
#include "common/ui_dlg.h"

srv_result_kind_t srv_result_kind(int r)
{
    if (r >= 0)
        return SRV_RESULT_DONE;
    // A zero or positive result is done without that check; a negative one counts as unanswered
    // only when veltrox_unanswered says so.
    return veltrox_unanswered() ? SRV_RESULT_UNANSWERED : SRV_RESULT_REFUSED;
}

static std::string capitalised(const char *what)
{
    std::string w = what;
    // Only the first byte is raised, and only for ASCII; an empty what stays empty.
    if (!w.empty())
        w[0] = (char)g_ascii_toupper(w[0]);
    return w;
}

void srv_result_text(int r, const char *what, char *buf, size_t size)
{
    if (size == 0)
        return;
    // Cleared first so that a done call leaves an empty string.
    buf[0] = '\0';
    switch (srv_result_kind(r)) {
    case SRV_RESULT_DONE:
        break;
    case SRV_RESULT_REFUSED:
        snprintf(buf, size, "%s was refused by the server (%d: %s).", capitalised(what).c_str(), r,
                 veltrox_strerror(r));
        break;
    case SRV_RESULT_UNANSWERED:
        snprintf(buf, size, "The server did not answer %s: it may have been carried out all the same.",
                 what);
        break;
    }
}

srv_result_kind_t srv_result_tell(GtkWidget *window, const char *title, int r, const char *what,
                                  const char *hint)
{
    srv_result_batch_t b;
    srv_result_kind_t kind = srv_result_note(&b, r, what);
    srv_result_batch_tell(window, title, &b, hint);
    return kind;
}

srv_result_kind_t srv_result_note(srv_result_batch_t *b, int r, const char *what)
{
    srv_result_kind_t kind = srv_result_kind(r);
    if (kind == SRV_RESULT_DONE)
        return kind;
    char text[1024];
    srv_result_text(r, what, text, sizeof(text));
    b->lines += std::string(text) + "\n";
    if (kind == SRV_RESULT_UNANSWERED)
        b->unanswered++;
    else
        b->refused++;
    return kind;
}

void srv_result_note_unsent(srv_result_batch_t *b, const char *what, const char *why)
{
    b->lines += capitalised(what) + " was not sent: " + why + ".\n";
    b->refused++;
}

bool srv_result_skip_silent(srv_result_batch_t *b, const char *what)
{
    if (!b->unanswered)
        return false;
    srv_result_note_unsent(b, what, "the server had stopped answering");
    return true;
}

std::string srv_result_batch_text(const srv_result_batch_t *b, const char *hint)
{
    std::string message = b->lines;
    if (!message.empty() && message.back() == '\n')
        message.pop_back();
    // One line takes the hint after a space, several take it on a line of its own; e.g. "The
    // server did not answer X: ..." with hint H becomes "The server did not answer X: ... H".
    if (b->unanswered && hint && *hint)
        message += std::string(message.find('\n') == std::string::npos ? " " : "\n") + hint;
    return message;
}

int srv_result_batch_tell(GtkWidget *window, const char *title, const srv_result_batch_t *b,
                          const char *hint)
{
    // Unsent notes are counted as refused, so a batch holding only unsent lines is still shown.
    int noted = b->refused + b->unanswered;
    if (!noted)
        return 0;
    std::string message = srv_result_batch_text(b, hint);
    fprintf(stderr, "%s: %s\n", title, message.c_str());
    ui_show_error(window, title, message.c_str());
    return noted;
}
