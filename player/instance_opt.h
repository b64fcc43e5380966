#ifndef PLAYER_INSTANCE_OPT_H
#define PLAYER_INSTANCE_OPT_H

/* The command line and option files of VeltroxPlayerUI: the playout
 * programs' shared options, without any of its own. */

#include "player/instance.h"

/* Parses options into app with getopt_long, then reads every remaining
 * argument as an option file. Returns 0 when everything was accepted, else
 * non-zero (1 for a bad option, plus 1 for each option file that failed). */
int instance_opt(int argc, char **argv, instance_t *app);

/* The option-file reader's callback: parses one file's arguments. */
int opts_from_file_cb(int argc, char **argv, void *app);

/* Writes the usage text to standard error. */
void instance_usage(void);

#endif
