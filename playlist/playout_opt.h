#ifndef PLAYLIST_PLAYOUT_OPT_H
#define PLAYLIST_PLAYOUT_OPT_H

/* The command line and option files of the playout programs: the options
 * both take, and those a program adds of its own. */

#include <getopt.h>

#include "playlist/playout.h"

/* The first id of a program's own options. */
#define PLAYOUT_OPT_PROGRAM 1024

typedef struct playout_opt_desc {
    playout_t *app;
    srv_t *preview; /* "--io-preview" fills its host and url */
    /* The program's own options, ended by a row of NULLs, ids from
     * PLAYOUT_OPT_PROGRAM on; NULL for none. program_option takes one of
     * them with its argument and returns 0 when it accepts it. */
    const struct option *program_options;
    int (*program_option)(int id, const char *arg, void *ctx);
    /* The program's parser, run again on each option file's arguments. */
    int (*file)(int argc, char **argv, void *ctx);
    void *ctx;
} playout_opt_t;

/* Parses options with getopt_long, then reads every remaining argument as
 * an option file through o->file. Returns 0 when everything was accepted,
 * else non-zero (1 for a bad option, plus 1 for each option file that
 * failed); a bad option writes "ERROR: Incorrect argument!". */
int playout_opt(int argc, char **argv, const playout_opt_t *o);

/* Writes the usage text to standard error. */
void playout_usage(void);

#endif
