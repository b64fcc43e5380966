#ifndef VELTROXBOX_BUS_STATE_H
#define VELTROXBOX_BUS_STATE_H

/* The state of one automation server bus, as every "VeltroxBox" reply
 * carries it in its member "state". */

#include <stdint.h>
#include <xmlrpc-c/base.h>

/* Entries of `er`: the event the server touched last. */
enum {
    VELTROXBOX_BUS_STATE_ER_FLAGS = 0,
    VELTROXBOX_BUS_STATE_ER_SYS_ID = 1,
    VELTROXBOX_BUS_STATE_ER_START = 2,
    VELTROXBOX_BUS_STATE_ER_CURR_SYS_ID = 3,
    VELTROXBOX_BUS_STATE_ER_IDX = 4,
    VELTROXBOX_BUS_STATE_ER_LAST = 5
};

typedef struct veltroxbox_bus_state_desc {
    int f_running;
    int64_t amend; /* amendment counter of the bus playlist */
    int64_t count;
    char time[32];
    int64_t er[VELTROXBOX_BUS_STATE_ER_LAST];
    char curr_remain[33];
    char ply_remain[32];
    int lib_queued_count;
    int lib_absent_count;
    int lib_present_count;
    int ply_stat_flag_range;
    int ply_stat_flag_subclip;
    /* Optional: empty when the server leaves them out. */
    char absent_remain[33];
    char last_playlist[260];
    char type_C_remain[33];
    char type_L_remain[33];
} veltroxbox_bus_state_t;

/* Every text member takes at most this many characters, last_playlist too:
 * the server's playlist names are kept as its other short texts are. */
#define VELTROXBOX_BUS_STATE_TEXT_MAX 31

/* Decodes a "state" struct into s, member by member in the record's order.
 * Returns 0, or -14 after one line on standard error ("caller" names the
 * reporting function) when a required member is missing or any member has
 * the wrong type; s then holds the members read before it. Only the first
 * five entries of "er" are read, missing ones read as 0; an optional member
 * that is absent leaves its field empty. -22 for a NULL argument. */
int veltroxbox_bus_state_parse(const char *caller, xmlrpc_value *state,
                               veltroxbox_bus_state_t *s);

/* The record as a "state" struct, all sixteen members, "er" as five i8. NULL
 * with a fault in envP when it cannot be built. */
xmlrpc_value *veltroxbox_state2xmlrpc(xmlrpc_env *envP, const veltroxbox_bus_state_t *s);

#endif
