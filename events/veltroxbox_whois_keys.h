#ifndef VELTROXBOX_WHOIS_KEYS_H
#define VELTROXBOX_WHOIS_KEYS_H

/* Metadata keys: the template variable names that an event answers from its
 * own fields, from the events that follow it in the playlist, from their
 * metadata pairs or from the lookup service.
 *
 * A key is a selector, a target and a name:
 *   "current." or "curr."    the event itself
 *   "next." / "nextN."       the (N+1)-th following event of any type
 *   "nextXN."                the (N+1)-th following event of type X ("A" to "Z")
 * followed by "ply." (the event's fields), "whois." (the lookup reply) or
 * "meta." (its metadata pairs), then the name, as in nextB1.ply.title. */

#include "events/veltroxbox_event.h"
#include "events/veltroxbox_whois.h"

/* Targets. */
#define VELTROXBOX_META_TRG_PLY 0
#define VELTROXBOX_META_TRG_WHOIS 1
#define VELTROXBOX_META_TRG_META 2

/* The `type` of a key that takes a following event of any type. */
#define VELTROXBOX_META_TYPE_ANY 255

typedef struct veltroxbox_event_meta_key_desc {
    const char *name; /* into the key text, after the target */
    int trg;
    int type; /* 0 the event itself, VELTROXBOX_META_TYPE_ANY, or the type letter */
    int idx;  /* rank among the following events wanted, from 0 */
} veltroxbox_event_meta_key_t;

/* The event found for one (rank, type) of a resolution and its lookup reply. */
typedef struct veltroxbox_event_meta_holder_desc {
    veltroxbox_event_t *e;
    char **w; /* key, value, ..., NULL; NULL until asked */
} veltroxbox_event_meta_holder_t;

/* 0, or -2 when the key does not follow the syntax. */
int veltrox_event_meta_key_parse(const char *key, veltroxbox_event_meta_key_t *mk);

/* Answers the metadata_keys_count keys for event `e`, which stands at `idx`
 * of the ply_count events of ply_list. Stores a new array of as many values
 * and a NULL (entry i a heap copy of key i's value, or NULL when it has none)
 * and sets *pmetas_values_count to the number of keys; release both with
 * veltroxbox_event_release_simple_list. A NULL key list answers no key.
 * Each event that a "whois." key needs is looked up once. */
void veltroxbox_event_meta_pairs_resolve(veltroxbox_event_t *e, int idx, int ply_count,
                                         veltroxbox_event_t **ply_list, char **metas_keys_list,
                                         int metas_keys_count, char ***pmetas_values_list,
                                         int *pmetas_values_count,
                                         veltroxbox_whois_meta_t *whois);

#endif
