/*
 * Keeps a fixed array of items whose idx always equals their position after sort and
 * remove_marked, both of which renumber at the end. Store appends with the next index or
 * overwrites in place.
 */
#include "ingest/reclist.h"

#include <errno.h>
#include <string.h>

namespace {

int compare(const reclist_item_t *a, const reclist_item_t *b)
{
    // Orders by tape with strcmp, then by in ascending; an unset in (-1) sorts first within its
    // tape. Example: ("A",5) before ("A",10), both before ("B",0).
    int r = strcmp(a->tape, b->tape);
    if (r)
        return r;
    return a->in < b->in ? -1 : a->in > b->in ? 1 : 0;
}

void renumber(reclist_t *list)
{
    for (int i = 0; i < list->count; i++)
        list->items[i].idx = i;
}

} // namespace

void reclist_item_blank(reclist_item_t *item)
{
    memset(item, 0, sizeof(*item));
    item->idx = -1;
    item->in = item->dur = item->tc = -1;
}

void reclist_sort(reclist_t *list)
{
    // Selection sort: each pass moves the smallest remaining item to position i, a quadratic
    // number of comparisons over up to 1024 items.
    for (int i = 0; i < list->count; i++) {
        int min = i;
        for (int j = i + 1; j < list->count; j++)
            if (compare(&list->items[j], &list->items[min]) < 0)
                min = j;
        if (min != i) {
            reclist_item_t tmp;
            memcpy(&tmp, &list->items[i], sizeof(tmp));
            memcpy(&list->items[i], &list->items[min], sizeof(tmp));
            memcpy(&list->items[min], &tmp, sizeof(tmp));
        }
    }
    renumber(list);
}

int reclist_store(reclist_t *list, const reclist_item_t *item)
{
    if (item->idx == -1) {
        if (list->count >= RECLIST_ITEMS_MAX)
            return -ENOSPC;
        list->items[list->count] = *item;
        list->items[list->count].idx = list->count;
        list->count++;
        return 0;
    }
    // A replace keeps the given idx, which already equals that position.
    if (item->idx < 0 || item->idx >= list->count)
        return -EINVAL;
    list->items[item->idx] = *item;
    return 0;
}

int reclist_remove_marked(reclist_t *list)
{
    int kept = 0;
    // Compacts in place with kept trailing i. Example: [a,b,c] with b marked moves c to slot 1,
    // leaves count 2 and returns 1.
    for (int i = 0; i < list->count; i++) {
        if (list->items[i].flags & RECLIST_FLAG_DELETE)
            continue;
        if (kept != i)
            list->items[kept] = list->items[i];
        kept++;
    }
    int removed = list->count - kept;
    list->count = kept;
    renumber(list);
    return removed;
}
