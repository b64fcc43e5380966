#ifndef TMPL_OP_METAS_H
#define TMPL_OP_METAS_H

/* The metadata list: name/value pairs the operator edits in the metadata
 * pane, kept in a local file (one "name<TAB>value" per line) and sent with
 * every preview insertion. The file is read once at start-up and rewritten
 * after every change of the pane. GTK thread. */

#include <gtk/gtk.h>
#include <stdio.h>

#include "common/load_report.h"
#include "tmpl/instance.h"

enum {
    TMPL_METAS_COLUMN_NAME,
    TMPL_METAS_COLUMN_VALUE,
};

/* Fills the pane from the file: -2 without a file name or file, 0 when
 * read (the skipped lines told in a box), else the negated errno of the
 * failed read: the operator is told and the file is never saved over. */
int tmpl_op_metas_reload(instance_t *app);
/* Appends the pairs of a file already open: 0, -2 without the pane, or the
 * negated errno of the read. Empty and "#" lines are passed over; lines
 * with a NUL byte, without a TAB or not UTF-8 are skipped and noted in
 * report; loaded counts the pairs appended (both may be NULL). */
int tmpl_op_metas_read(instance_t *app, FILE *f, load_report_t *report = nullptr,
                       int *loaded = nullptr);
/* Rewrites the file from the pane: -2 without a file name, the read's
 * error when the file could not be read, -125 when lines of it were
 * skipped at start-up and the operator cancelled the question before the
 * first rewrite, else 0 or the negated errno of the failed save, which is
 * told in a box. */
int tmpl_op_metas_save(instance_t *app);
/* Writes the pane's pairs to f: -2 without the pane, else 0 or a negated
 * errno. */
int tmpl_op_metas_write(instance_t *app, FILE *f);
/* A "Foo"/"Bar" row, then a save. */
int tmpl_op_metas_new(instance_t *app);
/* Removes the selected row (-2 when none), then a save. */
int tmpl_op_metas_drop(instance_t *app);
/* Appends copies of the pane's pairs, in its order, to two NULL-terminated
 * arrays that grow with *count; the caller frees them. */
int tmpl_op_metas_fill(instance_t *app, int *count, char ***keys, char ***values);

/* Stores a typed cell text in `column` of the row at `path`, a line break
 * or TAB becoming a blank so the file keeps one pair per line, and saves. */
int tmpl_op_metas_edited(instance_t *app, const char *path, int column, const char *text);

#endif
