/*
 * Keeps a growable array of pointers to heap entries that the list owns. Append grows the array by
 * one slot and stores the pointer. Drop removes a pointer and shifts the tail down. Delete frees
 * the entry's strings and the entry, then drops it. Release deletes from the end and frees the
 * array. Both lookups scan linearly and return the first match.
 */
#include "events/veltroxbox_bus_lib.h"

#include <stdlib.h>
#include <string.h>

#include <string>

int veltroxbox_bus_lib_init(veltroxbox_bus_lib_list_t *bl)
{
    if (!bl)
        return -22;
    bl->list = NULL;
    bl->count = 0;
    return 0;
}

int veltroxbox_bus_lib_append(veltroxbox_bus_lib_list_t *bl, veltroxbox_bus_lib_item_t *n)
{
    if (!bl || !n || bl->count < 0)
        return -22;
    // Grows by exactly one slot per call; when realloc fails the old array stays valid and n is
    // not stored.
    auto grown = (veltroxbox_bus_lib_item_t **)realloc(bl->list,
                                                       ((size_t)bl->count + 1) * sizeof(*bl->list));
    if (!grown)
        return -12;
    bl->list = grown;
    bl->list[bl->count++] = n;
    return bl->count;
}

int veltroxbox_bus_lib_drop(veltroxbox_bus_lib_list_t *bl, int idx)
{
    if (!bl || !bl->list || idx < 0 || idx >= bl->count)
        return -2;
    // Shifts the pointers after idx down one slot: count 4 and idx 1 move two pointers, and the
    // last index moves none.
    memmove(&bl->list[idx], &bl->list[idx + 1], (size_t)(bl->count - idx - 1) * sizeof(*bl->list));
    return --bl->count;
}

int veltroxbox_bus_lib_delete(veltroxbox_bus_lib_list_t *bl, int idx)
{
    if (!bl || !bl->list || idx < 0 || idx >= bl->count)
        return -2;
    veltroxbox_bus_lib_item_t *item = bl->list[idx];
    if (item) {
        free(item->origin);
        free(item->object);
        free(item);
    }
    return veltroxbox_bus_lib_drop(bl, idx);
}

int veltroxbox_bus_lib_release(veltroxbox_bus_lib_list_t *bl)
{
    if (!bl)
        return -22;
    // Deleting from the last entry keeps each drop's memmove at zero length.
    while (bl->count > 0)
        veltroxbox_bus_lib_delete(bl, bl->count - 1);
    free(bl->list);
    bl->list = NULL;
    bl->count = 0;
    return 0;
}

int veltroxbox_bus_lib_lookup_by_origin(const veltroxbox_bus_lib_list_t *bl, const char *val)
{
    if (!bl || !val)
        return -2;
    for (int i = 0; i < bl->count; i++)
        if (bl->list[i] && bl->list[i]->origin && !strcmp(bl->list[i]->origin, val))
            return i;
    return -2;
}

int veltroxbox_bus_lib_lookup_by_object(const veltroxbox_bus_lib_list_t *bl, const char *val)
{
    if (!bl || !val)
        return -2;

    std::string sequence;
    // "news.mxf" gives "news#". A value without a dot leaves sequence empty, so only an exact
    // match counts.
    if (const char *dot = strrchr(val, '.'))
        sequence = std::string(val, (size_t)(dot - val)) + "#";

    for (int i = 0; i < bl->count; i++) {
        const char *object = bl->list[i] ? bl->list[i]->object : NULL;
        if (object && (!strcmp(object, val) || (!sequence.empty() && sequence == object)))
            return i;
    }
    return -2;
}
