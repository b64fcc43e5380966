/*
 * Resolves metadata keys for a playlist event into value strings. Each key is parsed into a rank,
 * a type, a target and a name, and it marks one slot of a rank × type grid. Slot (0, 0) takes the
 * event itself. A walk over the following playlist events hands events to the other wanted slots.
 * Each key then reads its value from its slot's event: a playlist field, a metadata pair, or a
 * whois lookup made at most once per slot and kept in the slot's holder until the grid is freed.
 */
#include "events/veltroxbox_whois_keys.h"
#include "events/veltroxbox_timings.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// Ranks 0 to 4 give the first five events of a kind; a type is a character code, so there are 256
// columns.
#define META_RANKS 5
#define META_TYPES 256

static const char resolve_func[] = "veltroxbox_event_meta_pairs_resolve";

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "curr." and "current." give type 0. "nextB2." gives type 'B' at rank 2, "next3." any type at
// rank 3, and "next." any type at rank 0. After that must come "ply.", "whois." or "meta.", and
// the rest is the name. Returns 0 or -2.
int veltrox_event_meta_key_parse(const char *key, veltroxbox_event_meta_key_t *mk)
{
    static const struct {
        const char *word;
        int trg;
    } targets[] = {
        {"ply.", VELTROXBOX_META_TRG_PLY},
        {"whois.", VELTROXBOX_META_TRG_WHOIS},
        {"meta.", VELTROXBOX_META_TRG_META},
    };
    const char *p = key;
    int type = 0, idx = 0;

    if (!p)
        return -2;
    if (!strncmp(p, "current.", 8)) {
        p += 8;
    } else if (!strncmp(p, "curr.", 5)) {
        p += 5;
    } else if (!strncmp(p, "next", 4)) {
        p += 4;
        // The letter's character code is both the type and its column in the grid, and the rank is
        // a single digit, 0 to 9.
        if (p[0] >= 'A' && p[0] <= 'Z' && is_digit(p[1]) && p[2] == '.') {
            type = p[0];
            idx = p[1] - '0';
            p += 3;
        } else if (p[0] == '.') {
            type = VELTROXBOX_META_TYPE_ANY;
            p += 1;
        } else if (is_digit(p[0]) && p[1] == '.') {
            type = VELTROXBOX_META_TYPE_ANY;
            idx = p[0] - '0';
            p += 2;
        } else {
            return -2;
        }
    } else {
        return -2;
    }

    for (const auto &t : targets) {
        size_t len = strlen(t.word);
        if (!strncmp(p, t.word, len)) {
            // name points into key and is not copied, so key must outlive mk.
            mk->name = p + len;
            mk->trg = t.trg;
            mk->type = type;
            mk->idx = idx;
            return 0;
        }
    }
    return -2;
}

/* Marks a lookup that failed, so that its event is not asked again. */
static char *whois_failed[] = {NULL};

/* One (rank, type) place of a resolution: wanted by some key, then given
 * the event found for it. */
typedef struct meta_slot_desc {
    // Set by meta_mark_keys for each slot that some key needs.
    bool wanted;
    veltroxbox_event_meta_holder_t h;
} meta_slot_t;

// The shared whois_failed marker is skipped because it is static. Each other list has its strings
// freed first, then the list itself. A NULL grid is accepted.
static void meta_slots_free(meta_slot_t *slots)
{
    for (int i = 0; slots && i < META_RANKS * META_TYPES; i++) {
        char **w = slots[i].h.w;
        if (w && w != whois_failed) {
            for (char **p = w; *p; p++)
                free(*p);
            free(w);
        }
    }
    free(slots);
}

/* `src` cut at the last `c`, or unchanged without one. */
static std::string cut_at_last(const std::string &src, char c)
{
    size_t at = src.rfind(c);
    return at == std::string::npos ? src : src.substr(0, at);
}

static std::string after_last_slash(const std::string &src)
{
    size_t at = src.rfind('/');
    return at == std::string::npos ? src : src.substr(at + 1);
}

/* The field `name` of the "ply." target; false for a name it does not know. */
static bool meta_ply_field(const veltroxbox_event_t *e, const char *name, std::string &value)
{
    if (!strcmp(name, "title")) {
        value = e->title;
    } else if (!strcmp(name, "type")) {
        // Type 0 gives an empty string.
        value = e->event_type ? std::string(1, (char)e->event_type) : std::string();
    } else if (!strcmp(name, "mark_in")) {
        value = e->mark_in;
    } else if (!strcmp(name, "mark_out")) {
        value = e->mark_out;
    } else if (!strcmp(name, "duration")) {
        value = e->duration;
    } else if (!strcmp(name, "media_id")) {
        value = e->media_id;
    } else if (!strcmp(name, "start_time")) {
        value = e->start_time;
    } else if (!strcmp(name, "start_time_HH_MM_SS") || !strcmp(name, "start_time_HH_MM")) {
        struct timeval tv;
        char tc[16];
        // Cutting the last ':' drops the frames: "14:05:30:12" gives "14:05:30", and cutting again
        // gives "14:05".
        veltroxbox_tv2tc(veltroxbox_milisec2tv(e->start, &tv), tc);
        value = cut_at_last(tc, ':');
        if (!strcmp(name, "start_time_HH_MM"))
            value = cut_at_last(value, ':');
    } else if (!strcmp(name, "media_file") || !strcmp(name, "media_file_id")) {
        // For "clips/news.mxf#3", media_file gives "news.mxf". media_file_id also drops an
        // extension of exactly three characters (the dot sits 4 from the end) and gives "news".
        std::string file = cut_at_last(e->media_id, '#');
        if (!strcmp(name, "media_file_id")) {
            size_t dot = file.rfind('.');
            if (dot != std::string::npos && file.size() - dot == 4)
                file.erase(dot);
        }
        value = after_last_slash(file);
    } else {
        return false;
    }
    return true;
}

static bool meta_pair_value(const veltroxbox_event_t *e, const char *name, std::string &value)
{
    // The first pair with a matching key wins; a NULL pair array counts as no pairs.
    for (int i = 0; e->metadata_pairs && i < e->metadata_cnt; i++)
        if (!strcmp(e->metadata_pairs[i].key, name)) {
            value = e->metadata_pairs[i].val;
            return true;
        }
    return false;
}

static bool meta_whois_value(veltroxbox_event_meta_holder_t *h, veltroxbox_whois_meta_t *whois,
                             const char *name, std::string &value)
{
    // A lookup happens only on the slot's first whois key. A failure or an empty answer stores
    // whois_failed, an empty list, so later keys of the same slot find nothing without asking the
    // service again.
    if (!h->w) {
        char **list = NULL;
        int r = veltroxbox_whois_req(whois, h->e->media_id, h->e->tag, &list);
        h->w = r > 0 && list ? list : whois_failed;
    }
    for (char **p = h->w; p[0] && p[1]; p += 2)
        if (!strcmp(p[0], name)) {
            value = p[1];
            return true;
        }
    return false;
}

/* Gives every wanted slot of a following event its event: the walk from
 * idx + 1 ends when all marks_cnt slots are filled. */
static void meta_scan_playlist(meta_slot_t *slots, int idx, int ply_count,
                               veltroxbox_event_t **ply_list, int marks_cnt)
{
    // counter[t] is the rank of the next event of type t; walked is the rank among all following
    // events and selects the any-type column. Events that are skipped count in neither.
    int counter[META_TYPES] = {0};
    int walked = 0, filled = 0;

    for (int i = idx + 1; i < ply_count && filled < marks_cnt; i++) {
        veltroxbox_event_t *e = ply_list[i];
        if (!e || e->event_type < 0 || e->event_type >= META_TYPES)
            continue;
        int t = e->event_type;

        // With A, B, A after idx, "next1." takes B, while "nextA1." takes the second A.
        if (walked < META_RANKS) {
            meta_slot_t *any = &slots[walked * META_TYPES + VELTROXBOX_META_TYPE_ANY];
            if (any->wanted) {
                any->h.e = e;
                filled++;
            }
        }

        /* Type 0 and the any-type column are no types a key can name, and
         * slot (0, 0) is the event itself: it must keep that event. */
        bool nameable = t != 0 && t != VELTROXBOX_META_TYPE_ANY;
        if (nameable && counter[t] < META_RANKS) {
            meta_slot_t *typed = &slots[counter[t] * META_TYPES + t];
            if (typed->wanted) {
                typed->h.e = e;
                filled++;
                fprintf(stderr,
                        "%s: i=%d, j=%d, e->event_type=[%c], lookup_map_counter[e->event_type]=%d, "
                        "marks_cnt=%d, e->media_id=[%s], e->start_time=[%s]\n",
                        resolve_func, i, walked, t, counter[t], marks_cnt, e->media_id,
                        e->start_time);
            }
        }

        counter[t]++;
        walked++;
    }
}

/* Parses every key and marks the slot it needs. Returns the number of slots
 * of following events marked. */
static int meta_mark_keys(char **metas_keys_list, int count, veltroxbox_event_meta_key_t *keys,
                          meta_slot_t **key_slot, meta_slot_t *slots)
{
    // Counts distinct slots only: two keys for the same slot mark it once, so the walk stops as
    // soon as every needed event is found.
    int marks_cnt = 0;

    for (int i = 0; i < count; i++) {
        const char *key = metas_keys_list[i];
        veltroxbox_event_meta_key_t *mk = &keys[i];
        // A key that does not parse keeps a NULL slot, and its value stays NULL.
        if (veltrox_event_meta_key_parse(key, mk)) {
            fprintf(stderr, "%s: failed to parse meta key [%s]\n", resolve_func, key ? key : "");
            continue;
        }
        fprintf(stderr, "%s: key=[%s] => name=[%s], trg=%d, type=[%d], idx=%d\n", resolve_func,
                key, mk->name, mk->trg, mk->type, mk->idx);
        // The event itself is placed by the caller rather than by the walk, so it is not counted.
        if (mk->type == 0) {
            key_slot[i] = &slots[0];
            key_slot[i]->wanted = true;
            continue;
        }
        // Ranks 5 to 9 parse but have no slot, so such keys get no value.
        if (mk->idx >= META_RANKS)
            continue;
        key_slot[i] = &slots[mk->idx * META_TYPES + mk->type];
        if (!key_slot[i]->wanted) {
            key_slot[i]->wanted = true;
            marks_cnt++;
        }
    }
    return marks_cnt;
}

/* The value of one parsed key from the event its slot holds; false for none. */
static bool meta_key_value(const veltroxbox_event_meta_key_t *mk, meta_slot_t *slot,
                           veltroxbox_whois_meta_t *whois, std::string &value)
{
    bool found = false;

    // The slot has no event when the playlist ran out before reaching it.
    if (!slot->h.e)
        return false;
    switch (mk->trg) {
    case VELTROXBOX_META_TRG_PLY:
        found = meta_ply_field(slot->h.e, mk->name, value);
        if (!found)
            fprintf(stderr, "%s: playlist field [%s] no known\n", resolve_func, mk->name);
        break;
    case VELTROXBOX_META_TRG_META:
        found = meta_pair_value(slot->h.e, mk->name, value);
        if (!found)
            fprintf(stderr, "%s: metadata field [%s] not found\n", resolve_func, mk->name);
        break;
    case VELTROXBOX_META_TRG_WHOIS:
        found = meta_whois_value(&slot->h, whois, mk->name, value);
        break;
    }
    return found;
}

// values, handed out through *pmetas_values_list, has one entry per key plus a NULL end. Each
// entry is a heap copy, or NULL when the key yields nothing. Everything else allocated here is
// freed before returning.
void veltroxbox_event_meta_pairs_resolve(veltroxbox_event_t *e, int idx, int ply_count,
                                         veltroxbox_event_t **ply_list, char **metas_keys_list,
                                         int metas_keys_count, char ***pmetas_values_list,
                                         int *pmetas_values_count,
                                         veltroxbox_whois_meta_t *whois)
{
    int count = metas_keys_count > 0 ? metas_keys_count : 0;
    // Allocating one extra entry keeps the list NULL-terminated and ensures calloc is never asked
    // for zero entries.
    char **values = (char **)calloc((size_t)count + 1, sizeof(char *));
    veltroxbox_event_meta_key_t *keys =
        (veltroxbox_event_meta_key_t *)calloc((size_t)count + 1, sizeof(*keys));
    meta_slot_t **key_slot = (meta_slot_t **)calloc((size_t)count + 1, sizeof(*key_slot));
    meta_slot_t *slots = (meta_slot_t *)calloc(META_RANKS * META_TYPES, sizeof(*slots));

    *pmetas_values_list = values;
    *pmetas_values_count = values ? count : 0;

    // If any allocation fails or no key list is given, the caller gets all-NULL values with the
    // full count.
    if (values && keys && key_slot && slots && metas_keys_list) {
        int marks_cnt = meta_mark_keys(metas_keys_list, count, keys, key_slot, slots);
        if (slots[0].wanted)
            slots[0].h.e = e;

        fprintf(stderr, "%s: scanning playlist, start=%d, count=%d, marks_cnt=%d\n", resolve_func,
                idx + 1, ply_count, marks_cnt);
        // The walk runs only when some key needs a following event and at least one event exists
        // after idx.
        if (marks_cnt > 0 && idx >= 0 && ply_list && idx + 1 < ply_count)
            meta_scan_playlist(slots, idx, ply_count, ply_list, marks_cnt);

        for (int i = 0; i < count; i++) {
            std::string value;
            if (!key_slot[i])
                continue;
            if (meta_key_value(&keys[i], key_slot[i], whois, value))
                values[i] = strdup(value.c_str());
            // This also logs when strdup fails.
            if (!values[i])
                fprintf(stderr, "%s: no event/data found for meta key [%s]\n", resolve_func,
                        keys[i].name);
        }
    }

    // The whois lists go with the slots; the values survive because they are separate copies.
    meta_slots_free(slots);
    free(key_slot);
    free(keys);
}
