#ifndef TMPL_OP_STORE_H
#define TMPL_OP_STORE_H

/* Storing a template page over the library's copy: only over what the page
 * read or last stored, unless the operator says to. The store itself is
 * tmpl_op_store (tmpl_op.h). */

#include "tmpl/instance.h"

/* The page's template was read from the library as `texts` (NULL-terminated;
 * copied). */
void tmpl_op_store_held_set(tmpl_ctx_t *ctx, char **texts);

/* Frees the texts kept for the page; at its close. */
void tmpl_op_store_release(tmpl_ctx_t *ctx);

#endif
