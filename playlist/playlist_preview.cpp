/*
 * Shared preview helpers: a refusal box, and two ways to open the subclip editor on a library
 * clip. fill zeroes the caller's subclip record, then sets index 1, the parent item and the range.
 * playlist_preview_subclip opens the editor over that range and returns its result.
 * playlist_preview_cued starts at frame 0 with no title and passes the cue cookie to the cued
 * editor.
 */
#include "playlist/playlist_preview.h"

#include <libintl.h>

#include "client/strl.h"
#include "common/subclip/subclip_dialog.h"
#include "common/ui_dlg.h"

#define _(text) gettext(text)

void playlist_preview_refuse(GtkWidget *window)
{
    ui_show_error(window, _("NO WAY TO PREVIEW"), _("No available player for preview"));
}

namespace {

void fill(veltrox_lib_subclip_t *sub, veltrox_lib_item_t *item, int mark_in, int duration,
          const char *title)
{
    *sub = veltrox_lib_subclip_t{};
    sub->idx = 1;
    sub->parent = item;
    sub->mark_in = mark_in;
    sub->duration = duration;
    // strlcpy cuts a long title to the field; a NULL title leaves it empty from the zeroing above.
    if (title)
        strlcpy(sub->title, title, sizeof(sub->title));
}

} // namespace

int playlist_preview_subclip(GtkWidget *window, srv_t *srv, veltrox_lib_item_t *item,
                             int mark_in, int duration, const char *title, int timecode,
                             int f_ro, veltrox_lib_subclip_t *sub)
{
    fill(sub, item, mark_in, duration, title);
    return subclip_dialog(window, srv, sub, timecode, f_ro, NULL);
}

void playlist_preview_cued(GtkWidget *window, srv_t *srv, veltrox_lib_item_t *item,
                           int duration, const char *cookie, veltrox_lib_subclip_t *sub)
{
    fill(sub, item, 0, duration, NULL);
    subclip_dialog_cued(window, srv, sub, 0, cookie);
}
