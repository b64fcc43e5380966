/*
 * Keeps playlist blocks well formed through the list adapter's callbacks, which do every read and
 * write of a type. A type's bit 1 begins a block, bit 2 ends one and bit 4 marks a loop, so a
 * single item (3 or 7) is both begin and end. Lookups scan up from an item for a begin bit and
 * down for an end bit. The repair functions add bits to neighbours after a delete, move or swap so
 * that the blocks on either side stay terminated.
 */
#include "playlist/playlist_block.h"

// Indexed by type, so type 5 (loop begin) gives '(' and type 3 gives 'I'.
static const char block_chars[] = "-[]I=()O";

char playlist_start_to_start_type(int t)
{
    // A negative type or one above 7 would read outside the table, so it maps to the single-block
    // character.
    if (t < PLAYLIST_ITEM_BLOCK_BODY || t > PLAYLIST_ITEM_LOOP_SINGLE)
        return 'I';
    return block_chars[t];
}

playlist_item_type_t playlist_start_type_to_start(char c)
{
    for (int t = PLAYLIST_ITEM_BLOCK_BODY; t <= PLAYLIST_ITEM_LOOP_SINGLE; t++)
        if (c != '\0' && block_chars[t] == c)
            return (playlist_item_type_t)t;
    return PLAYLIST_ITEM_BLOCK_SINGLE;
}

static bool begins(const playlist_block_list_t *l, int idx)
{
    return l->type(l->ctx, idx) & PLAYLIST_ITEM_BIT_BEGIN;
}

static bool ends(const playlist_block_list_t *l, int idx)
{
    return l->type(l->ctx, idx) & PLAYLIST_ITEM_BIT_END;
}

// Neighbour indexes off either end of the list are ignored. set_type is called only when a bit is
// actually missing.
static void add_bits(const playlist_block_list_t *l, int idx, int bits)
{
    if (idx < 0 || idx >= l->count(l->ctx))
        return;
    int t = l->type(l->ctx, idx);
    if ((t | bits) != t)
        l->set_type(l->ctx, idx, t | bits);
}

// Example: types 1, 0, 2 at rows 4, 5, 6 with idx 5. s walks back to 4, e walks on to 6, and the
// result is 3. A single item stops both scans at once and gives 1.
int playlist_block_get(const playlist_block_list_t *l, int idx, int *start, int *stop)
{
    int count = l->count(l->ctx);
    if (idx < 0 || idx >= count)
        return -1;

    int s = idx;
    while (s >= 0 && !begins(l, s))
        s--;
    if (s < 0)
        return -1;

    int e = idx;
    while (e < count && !ends(l, e))
        e++;
    if (e >= count)
        return -1;

    *start = s;
    *stop = e;
    return e - s + 1;
}

int playlist_block_insert_check(const playlist_block_list_t *l, int idx, int *t)
{
    int count = l->count(l->ctx);
    *t = PLAYLIST_ITEM_BLOCK_SINGLE;

    if (idx < 0 || idx > count)
        return 0;
    if (idx == 0 || idx == count)
        return 1;
    // Between two blocks any item fits as a single. Inside a cued block the insert is refused;
    // otherwise the new item takes the body type of idx's block kind.
    if (ends(l, idx - 1) && begins(l, idx))
        return 1;
    if (l->cued(l->ctx, idx))
        return 0;

    *t = (l->type(l->ctx, idx) & PLAYLIST_ITEM_BIT_LOOP) ? PLAYLIST_ITEM_LOOP_BODY
                                                         : PLAYLIST_ITEM_BLOCK_BODY;
    return 1;
}

int playlist_block_item_index(const playlist_block_list_t *l, int start, int int_idx)
{
    int count = l->count(l->ctx);
    if (start < 0 || start >= count)
        return -1;

    // The scan stops after the block's ending item, so only the block that starts at start is
    // searched.
    for (int i = start; i < count; i++) {
        if (l->int_idx(l->ctx, i) == int_idx)
            return i;
        if (ends(l, i))
            break;
    }
    return -1;
}

void playlist_block_repair_delete(const playlist_block_list_t *l, int idx)
{
    int t = l->type(l->ctx, idx);
    // A body item carries neither bit, so removing it leaves its block terminated.
    if ((t & (PLAYLIST_ITEM_BIT_BEGIN | PLAYLIST_ITEM_BIT_END)) == 0)
        return;
    // Example: deleting the begin at 4 of block 4..6 gives row 5 a begin bit and row 3 an end bit.
    add_bits(l, idx - 1, PLAYLIST_ITEM_BIT_END);
    add_bits(l, idx + 1, PLAYLIST_ITEM_BIT_BEGIN);
}

void playlist_block_repair_around(const playlist_block_list_t *l, int start, int n)
{
    add_bits(l, start - 1, PLAYLIST_ITEM_BIT_END);
    add_bits(l, start + n, PLAYLIST_ITEM_BIT_BEGIN);
}

int playlist_block_repair_swap(const playlist_block_list_t *l, int a)
{
    // Equal types keep the same shape after the exchange, so nothing needs repair.
    if (l->type(l->ctx, a) == l->type(l->ctx, a + 1))
        return 0;

    l->set_type(l->ctx, a, PLAYLIST_ITEM_BLOCK_SINGLE);
    l->set_type(l->ctx, a + 1, PLAYLIST_ITEM_BLOCK_SINGLE);
    playlist_block_repair_around(l, a, 2);
    return 1;
}

void playlist_block_assign(const playlist_block_list_t *l, int start, int n, int loop)
{
    int loop_bit = loop ? PLAYLIST_ITEM_BIT_LOOP : 0;

    // Example: n = 3 with loop set gives types 5, 4, 6.
    if (n == 1) {
        l->set_type(l->ctx, start, PLAYLIST_ITEM_BLOCK_SINGLE | loop_bit);
        return;
    }
    for (int i = 0; i < n; i++) {
        int t = PLAYLIST_ITEM_BLOCK_BODY;
        if (i == 0)
            t = PLAYLIST_ITEM_BLOCK_BEGIN;
        else if (i == n - 1)
            t = PLAYLIST_ITEM_BLOCK_END;
        l->set_type(l->ctx, start + i, t | loop_bit);
    }
}
