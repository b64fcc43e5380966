#ifndef VELTROX_LIBRARY_SEEN_H
#define VELTROX_LIBRARY_SEEN_H

/* A press acts on the object the operator saw. Another client may rename,
 * delete or replace a clip, or delete a subclip before it (which moves the
 * others' positions), while a question or dialog is open: each object named
 * by a row drawn before is found again on the server just before the
 * request that names it, and a request whose object is gone or changed is
 * not sent. The thread of the press's calls, which touches no widget; one
 * server call or two each. */

#include "common/library/library.h"
#include "common/srv/srv_result.h"

/* Whether the clip under seen->full is still the one the row showed (the
 * same file and size): 0; -2 when the path names nothing any more; -116
 * when another clip stands under it; or the failed call's result. */
[[nodiscard]] int library_seen_item(library_t *lib, const veltrox_lib_item_t *seen);

/* Subclips the rows showed, n of one clip (seen[0].parent's path), found
 * again among the clip's subclips now, with one listing, by title and
 * marks (each its own position first, since identical ones cannot be told
 * apart): idxs[k] gets seen[k]'s position now, or -1 when none matches; no
 * position is given twice. 0, or the failed look-up's result (-2: the clip
 * is gone, -116: another clip stands under its path) with every idxs[k]
 * -1. */
[[nodiscard]] int library_seen_subclips(library_t *lib, const veltrox_lib_subclip_t *seen, int n,
                                        int *idxs);

/* The position of the subclip matching seen in list (count entries), or
 * -1: seen->idx when that one matches, else the first that does. */
int library_seen_subclip_in(const veltrox_lib_subclip_t *seen, veltrox_lib_subclip_t **list,
                            int count);

/* Notes a check that did not find the object (r from the above, right
 * after the check, on its thread) in b as the request `what` not sent, with
 * the reason; a check left unanswered counts as unanswered, so the press
 * asks the silent library nothing more. True when r is 0: the request may
 * go. */
bool library_seen_note(srv_result_batch_t *b, int r, const char *what);

#endif
