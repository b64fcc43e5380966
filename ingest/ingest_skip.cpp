#include "ingest/ingest_skip.h"

#include <libintl.h>

#include <string>

#include "common/ui_dlg.h"

#define _(s) gettext(s)

const char *ingest_skip_reason(const reclist_item_t *item)
{
    if (!item->tape[0])
        return _("it has no tape");
    if (item->in < 0)
        return _("it has no in point");
    if (item->dur < 1)
        return _("it has no duration");
    return NULL;
}

std::string ingest_skip_text(const reclist_item_t *item, const char *reason)
{
    /* Built whole: a question cut to a fixed length could cut the id. */
    std::string text = std::string(_("Item [")) + item->id + "]";
    if (item->tape[0])
        text += std::string(_(" of tape [")) + item->tape + "]";
    return text + _(" not recorded: ") + reason + ". " + _("Continue?");
}

bool ingest_skip_ask(const reclist_item_t *item, const char *reason)
{
    return ui_dialog_ok_cancel_async(ingest_skip_text(item, reason).c_str(), NULL) != 0;
}
