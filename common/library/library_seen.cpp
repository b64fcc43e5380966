/*
 * Checks, just before a request goes out, that the clip or subclips a row showed are still on the
 * library server as they were shown. library_seen_item reads one clip's metadata again and
 * compares it with the shown record. library_seen_subclips checks the parent clip that way, lists
 * its subclips once and gives each shown subclip its current position, marking each position taken
 * so it is handed out only once. library_seen_note turns a check's result into a not-sent note in
 * a result batch.
 */
#include "common/library/library_seen.h"

#include "client/veltrox_mark.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

/* The same file: what a rename or a move keeps, and a clip recorded or
 * copied anew under the name does not. */
bool same_clip(const veltrox_lib_item_t *a, const veltrox_lib_item_t *b)
{
    // Both the stat inode and the size must agree, so a file under the same name that differs in
    // either counts as another clip.
    return a->stat_ino == b->stat_ino && a->stat_size == b->stat_size;
}

/* Stands in the listing for a position already given: matches nothing. */
veltrox_lib_subclip_t taken = {};

bool matches(const veltrox_lib_subclip_t *seen, const veltrox_lib_subclip_t *s)
{
    // The taken sentinel is compared by address, so a position already handed out never matches,
    // whatever its fields hold.
    return s != &taken && s->mark_in == seen->mark_in && s->duration == seen->duration &&
           !strcmp(s->title, seen->title);
}

} // namespace

int library_seen_item(library_t *lib, const veltrox_lib_item_t *seen)
{
    veltrox_lib_item_t *now = NULL;
    // now is freed below whatever r is.
    int r = veltrox_lib_meta_item(lib->url, (char *)seen->full, &now);
    // A lookup that succeeds but finds a different file becomes -116, the result the header gives
    // for another clip under the name.
    if (r == 0 && now && !same_clip(now, seen))
        r = -116;
    if (r)
        fprintf(stderr, "library: [%s] is not the clip shown, r=%d\n", seen->full, r);
    free(now);
    return r;
}

int library_seen_subclip_in(const veltrox_lib_subclip_t *seen, veltrox_lib_subclip_t **list,
                            int count)
{
    // The subclip's own recorded position is tried first, so each of several identical subclips
    // keeps its own place: two identical ones at 3 and 5, seen with idx 5, map to 5 and not to 3.
    if (seen->idx >= 0 && seen->idx < count && list[seen->idx] &&
        matches(seen, list[seen->idx]))
        return seen->idx;
    // The scan stops at the first NULL entry and treats it as the list's end, even when count is
    // larger.
    for (int k = 0; k < count && list[k]; k++)
        if (matches(seen, list[k]))
            return k;
    return -1;
}

int library_seen_subclips(library_t *lib, const veltrox_lib_subclip_t *seen, int n, int *idxs)
{
    // idxs is cleared before any early return, so on every failure the caller reads -1 for each
    // entry.
    for (int k = 0; k < n; k++)
        idxs[k] = -1;
    if (n <= 0)
        return 0;
    // All n subclips are taken to share seen[0]'s parent: only that clip is checked and listed.
    if (!seen[0].parent)
        return -2;
    int r = library_seen_item(lib, seen[0].parent);
    if (r)
        return r;
    veltrox_lib_subclip_t **list = NULL;
    int count = veltrox_lib_list_subclips(lib->url, seen[0].parent->full, &list, NULL);
    if (count < 0)
        return count;
    // listed counts the entries before the first NULL, so the vector below never holds a NULL.
    int listed = 0;
    while (listed < count && list && list[listed])
        listed++;
    /* Each position is taken once: two identical subclips selected are
     * two deletions, of the two that are there. */
    std::vector<veltrox_lib_subclip_t *> left(list, list + listed);
    for (int k = 0; k < n; k++) {
        int at = library_seen_subclip_in(&seen[k], left.data(), listed);
        if (at >= 0) {
            idxs[k] = at;
            // Marking the slot taken makes a second identical seen subclip fall through to the
            // next matching position.
            left[at] = &taken;
        } else {
            fprintf(stderr, "library: subclip [%s] of [%s] (%d +%d, at %d) is gone\n",
                    seen[k].title, seen[0].parent->full, seen[k].mark_in, seen[k].duration,
                    seen[k].idx);
        }
    }
    // left holds the same pointers as list, so it must not be used after this free.
    veltrox_lib_list_subclips_free(&list);
    return 0;
}

bool library_seen_note(srv_result_batch_t *b, int r, const char *what)
{
    if (r == 0)
        return true;
    // Silence is checked before r's value, so a server that did not answer is counted in
    // b->unanswered, whatever code the call returned.
    if (veltrox_unanswered()) {
        srv_result_note_unsent(b, what, gettext("the library did not answer when it was looked for"));
        b->unanswered++;
    } else if (r == -116) {
        srv_result_note_unsent(b, what, gettext("another object now stands under its name"));
    } else if (r == -2) {
        srv_result_note_unsent(b, what,
                               gettext("it is no longer in the library as it was shown (renamed, "
                                       "moved, changed or deleted meanwhile)"));
    } else {
        char why[300];
        snprintf(why, sizeof(why), gettext("the library refused to show it (%d)"), r);
        srv_result_note_unsent(b, what, why);
    }
    return false;
}
