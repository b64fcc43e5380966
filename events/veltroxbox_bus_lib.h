#ifndef VELTROXBOX_BUS_LIB_H
#define VELTROXBOX_BUS_LIB_H

/* The automation server's library list of a bus: which media objects its
 * playlists need and where they come from. */

typedef struct veltroxbox_bus_lib_item_desc {
    char *origin; /* heap strings, freed with the entry */
    char *object;
    int ref;
    char dur[32]; /* not filled by the server's list */
} veltroxbox_bus_lib_item_t;

typedef struct veltroxbox_bus_lib_list_desc {
    veltroxbox_bus_lib_item_t **list;
    int count;
} veltroxbox_bus_lib_list_t;

/* Makes the list empty without freeing what it held. Returns 0. */
int veltroxbox_bus_lib_init(veltroxbox_bus_lib_list_t *bl);

/* Appends the entry n, which the list owns from then on. Returns the new
 * count, -12 without memory (n stays the caller's), -22 for NULL. */
int veltroxbox_bus_lib_append(veltroxbox_bus_lib_list_t *bl, veltroxbox_bus_lib_item_t *n);

/* Removes entry idx; _drop leaves it to whoever holds it, _delete frees its
 * strings and itself. Both return the new count, or -2 for an empty list or
 * an index outside it. */
int veltroxbox_bus_lib_drop(veltroxbox_bus_lib_list_t *bl, int idx);
int veltroxbox_bus_lib_delete(veltroxbox_bus_lib_list_t *bl, int idx);

/* Deletes every entry and frees the array. Returns 0. */
int veltroxbox_bus_lib_release(veltroxbox_bus_lib_list_t *bl);

/* The index of the first entry whose origin equals val, -2 if none. */
int veltroxbox_bus_lib_lookup_by_origin(const veltroxbox_bus_lib_list_t *bl, const char *val);

/* The index of the first entry whose object equals val, or equals val with
 * everything from its last "." replaced by one "#" (a sequence of files
 * such as "news.mxf" is listed as "news#"); -2 if none or val is NULL. */
int veltroxbox_bus_lib_lookup_by_object(const veltroxbox_bus_lib_list_t *bl, const char *val);

#endif
