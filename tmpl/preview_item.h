#ifndef TMPL_PREVIEW_ITEM_H
#define TMPL_PREVIEW_ITEM_H

/* The preview item on the "--io" channel, as this run's own. The channel
 * may hold other clients' items, an earlier run's, or, after a restart,
 * a playlist of its own: every insertion carries a cookie of this run (the
 * run's mark and the insertion's number), so the preview reads a position
 * only from a status whose current clip is this run's preview item, and
 * removes only this run's older preview items. A failed poll's zeroed
 * status is never taken as the channel's. */

#include "tmpl/instance.h"

/* What the last poll said of the channel. */
enum {
    PREVIEW_ITEM_UNKNOWN = 0, /* no poll answered yet */
    PREVIEW_ITEM_ON_AIR,      /* on this run's preview item: its position is P */
    PREVIEW_ITEM_SILENT,      /* the poll got no status */
    PREVIEW_ITEM_ELSEWHERE,   /* on another item, or on none */
};

/* Writes the run's mark; once, before the channel's status thread runs. */
void preview_item_init(instance_t *app);

/* Whether `cookie` is that of a preview item this run inserted. */
int preview_item_is_own(const instance_t *app, const char *cookie);

/* Puts a new preview item of the given templates and variables at the head
 * of the channel, at the preview's position, then removes this run's older
 * preview items (no other). 0; -14 when the channel gave no answer (told,
 * the rest not sent); the channel's negative result when it refused the
 * insertion (told in a "PREVIEW" box once the press is over, one box for
 * the refusals of one press; nothing is removed). GTK thread. */
int preview_item_insert(instance_t *app, int n, char **names, int count, char **keys,
                        char **values);

/* The status callback's part: classifies the status and returns 1 when the
 * read-outs may show it (the preview item is on air). A preview item this
 * run inserted and no longer on air is put back on the GTK thread, once
 * until it is seen on air again. Channel's status thread. */
int preview_item_status(instance_t *app, const veltrox_status_t *status);

/* For a press that takes the position from the channel or acts on the
 * preview item: 0, with P in *p (may be NULL), when the channel is on the
 * preview item (for a press without a position, p NULL: also when no poll
 * has come since this run put its item there); otherwise the operator is
 * told (the "Not answering" box while the channel is silent, else "<What>
 * was not sent: <why>.") and a negative number returned. GTK thread. */
int preview_item_position(instance_t *app, const char *what, int *p);

/* Seeks the preview item to `frames` where it stands on the channel; the
 * press refused as above when the channel is not on it. GTK thread. */
int preview_item_seek_to(instance_t *app, int frames, const char *what);

/* Takes every preview item of this run off the channel (no other client's
 * item, nor an earlier run's), as the program closes. 0 when none is left;
 * otherwise the negative result of the call that failed (-14: no answer,
 * after which nothing more is asked), the items left as they are and the
 * reason written to standard error. Any thread, with no insertion running
 * (the stop thread, the window no longer taking presses). */
int preview_item_remove_all(instance_t *app);

/* Drops a put-back or a box not run yet: the window is gone and the
 * channel's status thread stopped. GTK thread. */
void preview_item_forget(instance_t *app);

#endif
