/*
 * Decides whether a queued item can go to a deck at all and words the question put to the operator
 * when it cannot. ingest_skip_reason tries its checks in a fixed order and returns the first
 * failure as translated text. past_deck turns a range failure into a sentence with the offending
 * time and the deck's last time. ingest_skip_ask shows ingest_skip_text's question in an OK/Cancel
 * dialog.
 */
#include "ingest/ingest_skip.h"

#include <limits.h>
#include <libintl.h>
#include <stdio.h>

#include <string>

#include "common/timecode.h"
#include "common/ui_dlg.h"

#define _(s) gettext(s)

namespace {

/* "its in point 100:00:00:00 lies past the deck's last time 99:59:59:24" */
enum past_what { PAST_IN, PAST_OUT, PAST_PREROLL };

std::string past_deck(past_what what, long long frames)
{
    char at[TC_TEXT_MAX], last[TC_TEXT_MAX], text[200];
    // tc_frames2tc takes an int, so an out point summed in long long is clamped to INT_MAX before
    // it is shown.
    tc_frames2tc(frames > INT_MAX ? INT_MAX : (int)frames, at);
    tc_frames2tc(tc_bcd_frames_max(), last);
    const char *fmt = what == PAST_IN    ? _("its in point %s lies past the deck's last time %s")
                      : what == PAST_OUT ? _("its out point %s lies past the deck's last time %s")
                                         : _("the VTR preroll %s lies past the deck's last time %s");
    snprintf(text, sizeof(text), fmt, at, last);
    return text;
}

} // namespace

std::string ingest_skip_reason(const reclist_item_t *item, int preroll)
{
    if (!item->tape[0])
        return _("it has no tape");
    if (item->in < 0)
        return _("it has no in point");
    if (item->dur < 1)
        return _("it has no duration");
    if (item->in > tc_bcd_frames_max())
        return past_deck(PAST_IN, item->in);
    // in is already known to be within the deck's range and dur at least 1, and the long long sum
    // cannot overflow int. For example, in 100 and dur 25 give out 124, the last frame recorded.
    const long long out = (long long)item->in + item->dur - 1; /* its last frame */
    if (out > tc_bcd_frames_max())
        return past_deck(PAST_OUT, out);
    if (preroll > tc_bcd_frames_max())
        return past_deck(PAST_PREROLL, preroll);
    // An empty string means the item can be recorded.
    return "";
}

std::string ingest_skip_text(const reclist_item_t *item, const std::string &reason)
{
    /* Built whole: a question cut to a fixed length could cut the id. */
    std::string text = std::string(_("Item [")) + item->id + "]";
    if (item->tape[0])
        text += std::string(_(" of tape [")) + item->tape + "]";
    return text + _(" not recorded: ") + reason + ". " + _("Continue?");
}

bool ingest_skip_ask(const reclist_item_t *item, const std::string &reason)
{
    // A nonzero answer from the dialog counts as continue.
    return ui_dialog_ok_cancel_async(ingest_skip_text(item, reason).c_str(), NULL) != 0;
}
