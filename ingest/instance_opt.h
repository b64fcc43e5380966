#ifndef INGEST_INSTANCE_OPT_H
#define INGEST_INSTANCE_OPT_H

#include "ingest/instance.h"

/* Parses the command line, then the option files it names, into app. An
 * option of a sub-application applies to the one added last. Returns 0, or
 * non-zero after a refusal (its line already on standard error). */
int instance_opt(int argc, char **argv, instance_t *app);
/* The option-file callback: instance_opt again on the same record. */
int opts_from_file_cb(int argc, char **argv, void *app);
void instance_usage(void);

/* The decimal number in the argument's leading digits, without error: 0
 * when there are none, INT_MAX past it. */
int instance_opt_number(const char *arg);

#endif
