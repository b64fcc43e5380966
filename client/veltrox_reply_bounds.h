#ifndef VELTROX_REPLY_BOUNDS_H
#define VELTROX_REPLY_BOUNDS_H

/* What a reply may cost, by the kind of call it answers. xmlrpc-c builds a
 * tree node for every element and a value for every <value> and <name>,
 * some 200 bytes per unit below, and frees the tree recursively, so a
 * reply's body length, its units and its nesting are all bounded before
 * it is read. A status, settings or single-item reply is small; a listing
 * has room for a library folder of over 10,000 items; a thumbnail for its
 * image. */

#include <stddef.h>

typedef struct veltrox_reply_bounds_desc {
    size_t bytes; /* longest body */
    size_t units; /* elements, a <value> or <name> counted twice */
    int depth;    /* deepest nesting of elements */
    int members;  /* most members of one struct */
} veltrox_reply_bounds_t;

/* Deeper than any reply of the servers' methods (about 20 levels) can be. */
#define VELTROX_REPLY_DEPTH_MAX 32
/* Far more than any struct of the replies holds (some 25): xmlrpc-c looks
 * each new member up among the earlier ones, so one struct of 300,000
 * members takes some 40 s. */
#define VELTROX_REPLY_MEMBERS_MAX 1024

/* The bounds of a reply to `method`; the small kind for a method not
 * known as a listing or an image (NULL included). */
const veltrox_reply_bounds_t *veltrox_reply_bounds(const char *method);

/* The bounds of the largest kind: what any reply may cost at most. */
const veltrox_reply_bounds_t *veltrox_reply_bounds_max(void);

#endif
