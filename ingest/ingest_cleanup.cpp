/*
 * Decides whether the cleanup before a recording may delete an item's library object, by comparing
 * the row as the operator saw it with a fresh probe, and writes the probe's findings back into the
 * shared list under its lock. A caller copies the row with ingest_cleanup_shown, probes, asks
 * ingest_cleanup_decide, and on UNSHOWN writes the probe back with ingest_cleanup_show and words
 * the question with ingest_cleanup_text.
 */
#include "ingest/ingest_cleanup.h"

#include <libintl.h>
#include <string.h>

#include "client/strl.h"
#include "platform/platform_mutex.h"

#define _(s) gettext(s)

namespace {

// Only these flag bits decide whether the row showed the clip held now; other bits, such as the
// delete mark, play no part in the comparison.
const int shown_bits = RECLIST_FLAG_EXIST | RECLIST_FLAG_EXACT | RECLIST_FLAG_UNKNOWN;

// Fills the first two %s in order. The search for the second starts after a's text, so a %s inside
// a is not filled again; a format with one %s takes only a.
std::string filled(const char *format, const char *a, const char *b)
{
    std::string text = format;
    size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, a);
        at = text.find("%s", at + strlen(a));
        if (at != std::string::npos)
            text.replace(at, 2, b);
    }
    return text;
}

} // namespace

ingest_cleanup_t ingest_cleanup_decide(const reclist_item_t *shown, const reclist_item_t *fresh)
{
    // A failed lookup wins even when EXIST is also set, as the probe sets both when the object
    // exists but its length could not be read.
    if (fresh->flags & RECLIST_FLAG_UNKNOWN)
        return INGEST_CLEANUP_UNKNOWN;
    if (!(fresh->flags & RECLIST_FLAG_EXIST))
        return INGEST_CLEANUP_RECORD;
    // Delete only when masked flags, object name and id all match: a row shown without EXACT and a
    // probe now finding EXACT counts as unshown.
    const bool seen = (shown->flags & shown_bits) == (fresh->flags & shown_bits) &&
                      !strcmp(shown->origin, fresh->origin) && !strcmp(shown->id, fresh->id);
    return seen ? INGEST_CLEANUP_DELETE : INGEST_CLEANUP_UNSHOWN;
}

bool ingest_cleanup_shown(app_base_t *ctx, int idx, const char *id, reclist_item_t *shown)
{
    platform_lock_guard guard(&ctx->lock);
    // Index and id must both match, so a list sorted or edited since the copy gives false rather
    // than another item's row.
    if (idx < 0 || idx >= ctx->reclist.count || strcmp(ctx->reclist.items[idx].id, id))
        return false;
    *shown = ctx->reclist.items[idx];
    return true;
}

void ingest_cleanup_show(app_base_t *ctx, int idx, const reclist_item_t *fresh)
{
    platform_lock_guard guard(&ctx->lock);
    if (idx < 0 || idx >= ctx->reclist.count || strcmp(ctx->reclist.items[idx].id, fresh->id))
        return;
    reclist_item_t *now = &ctx->reclist.items[idx];
    now->flags = fresh->flags;
    now->dur = fresh->dur;
    strlcpy(now->origin, fresh->origin, sizeof(now->origin));
}

std::string ingest_cleanup_text(ingest_cleanup_t what, const reclist_item_t *fresh)
{
    if (what == INGEST_CLEANUP_UNSHOWN)
        return filled(_("Item [%s] not recorded: the library holds %s, which its row did not show "
                        "as it is now; the clip is left as it is and the row shows it now. "
                        "Continue?"),
                      fresh->id, fresh->origin);
    return filled(_("Item [%s] not recorded yet: the library could not be asked whether it holds "
                    "the item's clip; nothing was deleted. Retry?"),
                  fresh->id, "");
}
