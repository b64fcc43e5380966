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
    return veltrox_unanswered() ? SRV_RESULT_UNANSWERED : SRV_RESULT_REFUSED;
}

void srv_result_text(int r, const char *what, char *buf, size_t size)
{
    if (size == 0)
        return;
    buf[0] = '\0';
    switch (srv_result_kind(r)) {
    case SRV_RESULT_DONE:
        break;
    case SRV_RESULT_REFUSED: {
        std::string w = what;
        if (!w.empty())
            w[0] = (char)g_ascii_toupper(w[0]);
        snprintf(buf, size, "%s was refused by the server (%d: %s).", w.c_str(), r,
                 veltrox_strerror(r));
        break;
    }
    case SRV_RESULT_UNANSWERED:
        snprintf(buf, size, "The server did not answer %s: it may have been carried out all the same.",
                 what);
        break;
    }
}

srv_result_kind_t srv_result_tell(GtkWidget *window, const char *title, int r, const char *what,
                                  const char *hint)
{
    srv_result_kind_t kind = srv_result_kind(r);
    if (kind == SRV_RESULT_DONE)
        return kind;
    char text[1024];
    srv_result_text(r, what, text, sizeof(text));
    std::string message = text;
    if (kind == SRV_RESULT_UNANSWERED && hint && *hint)
        message += std::string(" ") + hint;
    fprintf(stderr, "%s: %s\n", title, message.c_str());
    ui_show_error(window, title, message.c_str());
    return kind;
}
