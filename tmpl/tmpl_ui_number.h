#ifndef TMPL_UI_NUMBER_H
#define TMPL_UI_NUMBER_H

/* The number entries of a template page's editors, read all at once: a
 * text that is not a number within its field's range refuses the whole
 * save, so no field is stored as another number and none is half-saved.
 * GTK thread only. */

#include "tmpl/instance.h"

typedef struct tmpl_number_field_desc {
    int id;            /* the entry's slot in the page's table */
    const char *label; /* the field as the editor names it */
    int min, max;
} tmpl_number_field_t;

/* Reads the n entries: values[i] the number, empty[i] non-zero when the
 * entry was empty (values[i] then 0). 0 when every entry that is not empty
 * holds a number within its range. Otherwise the result of the first that
 * does not (-EINVAL not a number, -ERANGE outside), after one box titled
 * `title` naming every such field and its range; the texts stay as typed
 * and the first such entry takes the focus. */
int tmpl_ui_numbers_read(tmpl_ctx_t *ctx, const tmpl_number_field_t *fields, int n, int *values,
                         int *empty, const char *title);

#endif
