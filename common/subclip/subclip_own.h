#ifndef VELTROX_COMMON_SUBCLIP_OWN_H
#define VELTROX_COMMON_SUBCLIP_OWN_H

/* A clip a program puts on a preview channel, as its own: the channel may
 * hold other clients' clips, an earlier editor's or clips of its own, and
 * a seek without an index acts on whichever is current. The clip carries a
 * cookie of this run and this cue, by which it is found again in the
 * channel's list before it is made current or removed. */

#include <stddef.h>

/* Room for a cookie of subclip_own_cookie. */
#define SUBCLIP_OWN_COOKIE_SIZE 64

/* A cookie no other cue of this run or of another run gives:
 * "<who>-<run>/<n>". who names the program part ("subclip"). */
void subclip_own_cookie(const char *who, char *buf, size_t size);

/* The index of the first clip of the channel's list whose cookie is
 * `cookie`: 0 with *idx set; -2 when the list holds none; the list call's
 * negative result when it failed (-14: no answer). */
int subclip_own_find(char *url, const char *cookie, int *idx);

/* Removes every clip of `cookie` from the channel, reading the list again
 * before each removal so that an index is never one the channel has given
 * to another clip meanwhile (another client's clips stay). 0 when none is
 * left; the negative result of the call that failed, that call being the
 * last one made (so a caller can tell it at once); -16 when the channel
 * answered its removals and still holds the clip. At most one try more
 * than the clips first listed: such a channel cannot hold the caller. */
int subclip_own_remove(char *url, const char *cookie);

#endif
