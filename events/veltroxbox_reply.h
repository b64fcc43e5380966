#ifndef VELTROXBOX_REPLY_H
#define VELTROXBOX_REPLY_H

/* Reading the automation server's replies; shared by the client's methods
 * and its fuzz target, not by the programs. */

#include <stdarg.h>
#include <stdint.h>
#include <xmlrpc-c/base.h>

#include "events/veltroxbox_bus_state.h"
#include "events/veltroxbox_event.h"

/* One call and its "result": returns the reply (the caller releases it)
 * with *result set, or NULL with *result -14 for a failed call or a missing
 * "result", or the server's negative result, each after its line. */
[[nodiscard]] xmlrpc_value *veltroxbox_call_v(const char *caller, const char *url,
                                              const char *method, int *result, const char *format,
                                              va_list args);

[[nodiscard]] xmlrpc_value *veltroxbox_call(const char *caller, const char *url, const char *method,
                                            int *result, const char *format, ...);

/* The common reply handling of a call: its result, and the reply's "state"
 * decoded into s when the result is 0 or more. */
[[nodiscard]] int parser_std_response(const char *caller, const char *url, const char *method,
                                      veltroxbox_bus_state_t *s, const char *format, ...);

/* [[n], [n], ...]: how the server takes lists of indexes and system ids.
 * NULL with a fault in envP when it cannot be built. */
xmlrpc_value *veltroxbox_index_list(xmlrpc_env *envP, int cnt, const int64_t *ns);

/* Called for element k of size of a reply array; a negative result stops
 * the walk. */
typedef int (*veltroxbox_item_cb)(const char *caller, xmlrpc_value *item, void *cookie, int k,
                                  int size);

/* Walks the reply's array member `name` in order. Returns the number of
 * elements, the first negative result of proc, or -14 after a line when
 * the member is missing, no array, or an element cannot be read. */
[[nodiscard]] int veltroxbox_reply_list(const char *caller, xmlrpc_value *reply, const char *name,
                                        veltroxbox_item_cb proc, void *cookie);

/* Decodes the member "state" of reply into s. Returns 0, or -14 after a
 * line when it is missing or does not decode. */
[[nodiscard]] int veltroxbox_reply_state(const char *caller, xmlrpc_value *reply,
                                         veltroxbox_bus_state_t *s);

/* Reads one event from a reply struct: its "event" text, or else its
 * "event_c" inflated; then its "state" into s, whose "er" and "amend" go
 * into the event. Returns 0 with the event in *pe, -22 when the text gives
 * no event or does not inflate, -14 when neither member is there. */
[[nodiscard]] int veltroxbox_event_reply_parse(const char *caller, xmlrpc_value *reply,
                                               veltroxbox_event_t **pe, veltroxbox_bus_state_t *s);

#endif
