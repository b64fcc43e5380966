#ifndef VELTROXBOX_H
#define VELTROXBOX_H

/* The client of the automation server ("VeltroxBox" methods): numbered buses
 * of event playlists that the server loads, saves, runs, takes, falls back
 * and snapshots. The programs link it with the event model; none calls it.
 *
 * Every function takes the server's URL and the bus index first and the bus
 * state record last, and blocks its thread for one exchange through the
 * client pool. Results: the server's "result" (a negative one unchanged,
 * the state record then untouched), -14 when the call or its reply failed,
 * -22 for an invalid argument (a NULL URL, state or list among them). When
 * "result" is 0 or more the reply's "state" is decoded into the record; a
 * state that does not decode writes its line but leaves the result as it is.
 * Failures write one line each to standard error. */

#include <stdint.h>

#include "events/veltroxbox_bus_lib.h"
#include "events/veltroxbox_bus_state.h"
#include "events/veltroxbox_event.h"
#include "events/veltroxbox_name_rule.h"

/* Returns 0 when the reply's "state" decodes, else -14; "result" is not read.
 * The record is zeroed first. */
[[nodiscard]] int veltroxbox_get_state(char *url, int idx, veltroxbox_bus_state_t *s);

/* Send the event's text form compressed, before the index `idx` or the
 * event `sys_id` (insert), or in its place (update). The record is zeroed
 * first. -22 when the event's text exceeds 16383 characters; -14 when it
 * does not compress within the server's limit. Nothing is sent then. */
[[nodiscard]] int veltroxbox_insert_event(char *url, int bus_idx, int64_t idx,
                                          veltroxbox_event_t *e, veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_insert_event2(char *url, int bus_idx, int64_t sys_id,
                                           veltroxbox_event_t *e, veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_update_event(char *url, int bus_idx, int64_t idx,
                                          veltroxbox_event_t *e, veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_update_event2(char *url, int bus_idx, int64_t sys_id,
                                           veltroxbox_event_t *e, veltroxbox_bus_state_t *s);

/* Act on the cnt events named by index (_event, reset_tc) or system id
 * (_event2). */
[[nodiscard]] int veltroxbox_delete_event(char *url, int bus_idx, int cnt, const int64_t *idxs,
                                          veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_delete_event2(char *url, int bus_idx, int cnt, const int64_t *idxs,
                                           veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_reset_tc_event(char *url, int bus_idx, int cnt, const int64_t *list,
                                            veltroxbox_bus_state_t *s);

[[nodiscard]] int veltroxbox_run(char *url, int bus_idx, int f_run, veltroxbox_bus_state_t *s);

/* Playlists stored on the server, by name. */
[[nodiscard]] int veltroxbox_append_playlist(char *url, int bus_idx, char *name,
                                             veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_load_playlist(char *url, int bus_idx, char *name,
                                           veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_save_playlist(char *url, int bus_idx, char *name,
                                           veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_close_playlist(char *url, int bus_idx, veltroxbox_bus_state_t *s);

/* Clears *plist, then stores a heap array of heap names ended by NULL and
 * returns their number. On any failure nothing is stored. */
[[nodiscard]] int veltroxbox_list_playlists(char *url, int bus_idx, char ***plist,
                                            veltroxbox_bus_state_t *s);

[[nodiscard]] int veltroxbox_take(char *url, int bus_idx, veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_take_n(char *url, int bus_idx, int event_idx,
                                    veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_fallback(char *url, int bus_idx, veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_preview(char *url, int bus_idx, int64_t ev, char *io_url,
                                     veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_search_event(char *url, int bus_idx, char *key, int start_idx,
                                          int flags, veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_trimpad_event(char *url, int bus_idx, int val,
                                           veltroxbox_bus_state_t *s);

/* The events whose flag word matches error_flag (absent_list: 128, absent
 * media). Clears *plist, then stores one heap block of count + 1 records
 * (the last one zeroed), freed with free(): media_id, start_time, start,
 * title (the entry's "comment"), sys_id and flags filled, reference count
 * 0, no pairs. Returns the count; an entry missing a required member
 * refuses the whole list with -14. */
[[nodiscard]] int veltroxbox_errorflag_list(char *url, int bus_idx, int error_flag,
                                            veltroxbox_event_t **plist, veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_absent_list(char *url, int bus_idx, veltroxbox_event_t **plist,
                                         veltroxbox_bus_state_t *s);

/* Empties bl without freeing what it held (release it first), then appends
 * one entry per item of the server's list and returns their number. On a
 * failure the list is released. */
[[nodiscard]] int veltroxbox_lib_list(char *url, int bus_idx, int target,
                                      veltroxbox_bus_lib_list_t *bl, veltroxbox_bus_state_t *s);

/* One event, with flags, sys_id and start from the reply state's "er" and
 * amend from its "amend". Clears *pe and zeroes the record first. Returns 0
 * with the event stored in *pe, -22 when its text gives no event or its
 * compressed form does not inflate, -14 when the reply carries neither. */
[[nodiscard]] int veltroxbox_get_event(char *url, int bus_idx, int event_idx,
                                       veltroxbox_event_t **pe, veltroxbox_bus_state_t *s);

/* The cnt events at idxs. Stores the events that parse into pe[0..], at
 * most cnt, and each one's index into idxs at the same place. Returns the
 * number stored when any, else the last entry's outcome (0 for none). */
[[nodiscard]] int veltroxbox_get_events2(char *url, int bus_idx, int cnt, int64_t *idxs,
                                         veltroxbox_event_t **pe, veltroxbox_bus_state_t *s);

/* Snapshots of a bus. snapshot_add_event sends the text uncompressed (the
 * record zeroed first, -22 for a text over 16383 characters);
 * snapshot_get_event reads no "result" and sets *pe only on success. */
[[nodiscard]] int veltroxbox_snapshot_add_event(char *url, int bus_idx, int snapshot_idx,
                                                veltroxbox_event_t *e, veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_snapshot_curr(char *url, int bus_idx, veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_snapshot_destroy(char *url, int bus_idx, int snapshot_idx,
                                              veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_snapshot_get_event(char *url, int bus_idx, int snapshot_idx,
                                                int event_idx, veltroxbox_event_t **pe,
                                                veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_snapshot_load(char *url, int bus_idx, char *name,
                                           veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_snapshot_new(char *url, int bus_idx, veltroxbox_bus_state_t *s);
[[nodiscard]] int veltroxbox_snapshot_save(char *url, int bus_idx, int snapshot_idx, char *name,
                                           veltroxbox_bus_state_t *s);

#endif
