#ifndef VELTROX_LIB_REPLY_H
#define VELTROX_LIB_REPLY_H

/* The readers of the library server's replies, apart from the calls that
 * fetch them, so each can be driven with any value (tests, fuzzing) and the
 * listings' sort measured on its own. Each takes the whole reply, writes its
 * failure lines, leaves envP clean for the caller's next use only when it
 * returns a count or the server's result, and hands records out as the
 * matching function of veltrox_lib.h does. */

#include <stddef.h>
#include <xmlrpc-c/base.h>

#include "client/veltrox_lib.h"

[[nodiscard]] int veltrox_lib_list_dirs_reply(xmlrpc_env *envP, xmlrpc_value *reply,
                                              const char *path, veltrox_lib_dir_t ***pdirs);
[[nodiscard]] int veltrox_lib_list_items_reply(xmlrpc_env *envP, xmlrpc_value *reply,
                                               const char *path, veltrox_lib_item_t ***pitems);
[[nodiscard]] int veltrox_lib_meta_item_reply(xmlrpc_env *envP, xmlrpc_value *reply,
                                              const char *object, veltrox_lib_item_t **pitem);
[[nodiscard]] int veltrox_lib_search_reply(const char *func, const char *method, xmlrpc_env *envP,
                                           xmlrpc_value *reply, char *dst);
[[nodiscard]] int veltrox_lib_thumb_reply(const char *func, const char *method, const char *member,
                                          xmlrpc_env *envP, xmlrpc_value *reply, void **pdata,
                                          int *pdata_size);
[[nodiscard]] int veltrox_lib_list_overlays_reply(xmlrpc_env *envP, xmlrpc_value *reply,
                                                  veltrox_lib_overlay_t ***pitems);
[[nodiscard]] int veltrox_lib_list_subclips_reply(xmlrpc_env *envP, xmlrpc_value *reply,
                                                  veltrox_lib_item_t *parent,
                                                  veltrox_lib_subclip_t ***pitems);
[[nodiscard]] int veltrox_lib_state_reply(xmlrpc_env *envP, xmlrpc_value *reply,
                                          veltrox_lib_state_t **p_state);
[[nodiscard]] int veltrox_lib_disk_usage_reply(xmlrpc_env *envP, xmlrpc_value *reply,
                                               veltrox_lib_state_t **p_state);
[[nodiscard]] int veltrox_basename_item_reply(xmlrpc_env *envP, xmlrpc_value *reply,
                                              char *filename_abs, char *filename_local,
                                              int *cache_shm_id);
[[nodiscard]] int veltrox_lib_basename_overlay_reply(xmlrpc_env *envP, xmlrpc_value *reply,
                                                     char *filename);
[[nodiscard]] int veltrox_lib_register_cue_reply(xmlrpc_env *envP, xmlrpc_value *reply,
                                                 int64_t *cnt, int64_t *date);

/* The metadata decoder: a new record from one metadata struct. Never fails
 * on the struct's content; -12 when no record could be allocated. */
[[nodiscard]] int veltrox_lib_meta_item_decompose(xmlrpc_env *envP, xmlrpc_value *xitem,
                                                  veltrox_lib_item_t **pitem);

/* The listings' orders: ASCII letters compared without case, names equal so
 * in byte order; folders descending, items ascending. */
void veltrox_lib_sort_dirs(veltrox_lib_dir_t **dirs, size_t n);
void veltrox_lib_sort_items(veltrox_lib_item_t **items, size_t n);

/* A state block with room for n entries, zeroed, amend_list_data set. */
veltrox_lib_state_t *veltrox_lib_state_alloc(int n);

#endif
