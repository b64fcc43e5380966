#ifndef TMPL_INSTANCE_OPT_H
#define TMPL_INSTANCE_OPT_H

#include "tmpl/instance.h"

/* Parses the command line, then the option files it names, into app.
 * Returns 0, or the number of failures. */
int instance_opt(int argc, char **argv, instance_t *app);
/* The option-file callback: instance_opt again. */
int opts_from_file_cb(int argc, char **argv, void *app);
void instance_usage(void);

#endif
