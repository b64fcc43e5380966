#ifndef PLAYLIST_BLOCK_H
#define PLAYLIST_BLOCK_H

/* The block rules of a playlist, written once for both playout programs.
 *
 * A block runs from an item whose type begins a block through the nearest
 * following item whose type ends one; a single item is a block of its own;
 * a block loops when its first item has the loop bit. The rules read and
 * write types through a small list adapter, so each program keeps its own
 * item records: this file knows nothing of them. */

typedef enum playlist_item_type {
    PLAYLIST_ITEM_BLOCK_BODY = 0,
    PLAYLIST_ITEM_BLOCK_BEGIN = 1,
    PLAYLIST_ITEM_BLOCK_END = 2,
    PLAYLIST_ITEM_BLOCK_SINGLE = 3,
    PLAYLIST_ITEM_LOOP_BODY = 4,
    PLAYLIST_ITEM_LOOP_BEGIN = 5,
    PLAYLIST_ITEM_LOOP_END = 6,
    PLAYLIST_ITEM_LOOP_SINGLE = 7,
} playlist_item_type_t;

#define PLAYLIST_ITEM_BIT_BEGIN 1
#define PLAYLIST_ITEM_BIT_END 2
#define PLAYLIST_ITEM_BIT_LOOP 4

/* The character an event keeps in start_type for a type: "-[]I=()O"[t],
 * and "I" for anything above 7. */
char playlist_start_to_start_type(int t);

/* The type of a start_type character; PLAYLIST_ITEM_BLOCK_SINGLE for any
 * character that is not one of the eight. */
playlist_item_type_t playlist_start_type_to_start(char c);

/* One program's playlist as the rules see it. Indexes run 0 .. count - 1. */
typedef struct playlist_block_list_desc {
    void *ctx;
    int (*count)(void *ctx);
    int (*type)(void *ctx, int idx);               /* a playlist_item_type_t */
    void (*set_type)(void *ctx, int idx, int type);
    int (*cued)(void *ctx, int idx);               /* 1 when idx lies in a cued range */
    int (*int_idx)(void *ctx, int idx);            /* the item's server playlist position */
} playlist_block_list_t;

/* Length of the block around idx with its bounds, or -1 when idx is out of
 * range or the block is not terminated in either direction. */
int playlist_block_get(const playlist_block_list_t *l, int idx, int *start, int *stop);

/* 1 with the type new items take when they may be inserted before idx;
 * 0 when the insert is refused. */
int playlist_block_insert_check(const playlist_block_list_t *l, int idx, int *t);

/* The first index from start on, up to the first item that ends a block,
 * whose int_idx equals int_idx; -1 otherwise or when start is out of range. */
int playlist_block_item_index(const playlist_block_list_t *l, int start, int int_idx);

/* Closes the blocks around item idx before it goes: when it begins or ends a
 * block, the item above ends a block and the item below begins one. */
void playlist_block_repair_delete(const playlist_block_list_t *l, int idx);

/* Closes the blocks around the run start .. start + n - 1: the item above
 * ends a block and the item below begins one. */
void playlist_block_repair_around(const playlist_block_list_t *l, int start, int n);

/* After items a and a + 1 were exchanged: when their types differ both
 * become single blocks and their neighbours are closed around them.
 * Returns 1 when any type changed. */
int playlist_block_repair_swap(const playlist_block_list_t *l, int a);

/* Types of a new block over start .. start + n - 1: one item single, else a
 * begin, bodies and an end; loop blocks when loop is set. */
void playlist_block_assign(const playlist_block_list_t *l, int start, int n, int loop);

#endif
