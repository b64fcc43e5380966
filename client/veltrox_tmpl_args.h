#ifndef VELTROX_TMPL_ARGS_H
#define VELTROX_TMPL_ARGS_H

/* The asset array and the variable struct that the playlist insert and the
 * render of a template send. Private to the client module. */

#include <xmlrpc-c/base.h>

/* An array of strings: with a count of 0 or more, entries 0 to count-1 less
 * the NULL ones; with a negative count, the entries up to the first NULL.
 * A NULL list gives an empty array. NULL with a fault in envP on failure:
 * an entry that cannot be sent faults as veltrox_text_fault, naming it. */
xmlrpc_value *veltrox_tmpl_assets_build(xmlrpc_env *envP, int assets_count, char **assets_list);

/* A struct of string members, key i holding value i: with a count of 0 or
 * more, pairs 0 to count-1 less those with a NULL key or value; with a
 * negative count, the pairs before the first one with a NULL key or value.
 * A key given twice keeps its last value. Either list NULL gives an empty
 * struct. NULL with a fault in envP on failure: a name or value that cannot
 * be sent faults as veltrox_text_fault, naming the variable. */
xmlrpc_value *veltrox_tmpl_vars_build(xmlrpc_env *envP, int metas_count, char **metas_key,
                                      char **metas_val);

#endif
