#ifndef VELTROX_COMMON_OPTS_FILE_H
#define VELTROX_COMMON_OPTS_FILE_H

/* Option files: the arguments of a command line, one per line. */

#include <stddef.h>
#include <stdio.h>

/* The program's option parser, given an option file's arguments as a
 * command line (argv[0] is the file name). */
typedef int (*opts_from_file_cb_t)(int argc, char **argv, void *instance);

/* Option files may name further option files; a file that names itself, or
 * a ring of them, stops at this depth. */
#define OPTS_FILE_DEPTH_MAX 16

/* Reads one argument per line (blank lines and "#" lines skipped, outer
 * blanks removed) and hands them to cb. Returns cb's result, 0 when the file
 * holds no argument, 1 when it cannot be opened, is nested deeper than
 * OPTS_FILE_DEPTH_MAX or has an argument holding a NUL byte (a line
 * saying so goes to stderr; cut at the NUL it would be another argument).
 * Lines and argument counts are unbounded. getopt's
 * optind, optarg, opterr and optopt are put back after cb returns, and
 * nothing of getopt's state points into the file's freed arguments. */
int opts_from_file(const char *filename, void *instance, opts_from_file_cb_t cb);
/* The same read from a file already open, named filename (argv[0]); f
 * stays open. */
int opts_from_stream(FILE *f, const char *filename, void *instance, opts_from_file_cb_t cb);

/* The arguments a program's parser leaves after its options (argv[first]
 * on) name option files: each is read in turn with opts_from_file. Option
 * files restart getopt, so the walk keeps its own index. Returns the sum of
 * the results. */
int opts_from_files(int argc, char **argv, int first, void *instance, opts_from_file_cb_t cb);

/* What a program's option step returns for an option that is not its own. */
#define OPTS_OPTION_UNKNOWN (-1)

/* A program's step for one parsed option c (getopt's optarg holds its
 * argument): 0 when taken, OPTS_OPTION_UNKNOWN when not its own, any other
 * value ends the parse with that result. */
typedef int (*opts_option_cb_t)(int c, void *instance);

struct option;

/* A program's command line: getopt_long started afresh (the parser is
 * entered again for each option file) hands each option to on_option. An
 * option not the program's own ("-h", an unknown one, a missing argument)
 * says "ERROR: Incorrect argument!" and returns 1. The arguments left name
 * option files, read with opts_from_files and file_cb. */
int opts_parse(int argc, char **argv, const char *shortopts, const struct option *longopts,
               opts_option_cb_t on_option, void *instance, opts_from_file_cb_t file_cb);

/* The exit status of a program whose command line, parsed last with
 * opts_parse (its option files included), was refused: 0 when it was
 * accepted or when the refused option was "-h" or "--help" (the usage was
 * asked for), else OPTS_EXIT_REFUSED. */
#define OPTS_EXIT_REFUSED 2
int opts_exit_status(void);

/* Option values the programs read alike. */

/* A server named as HOST:PORT: host holds it, url "http://HOST:PORT/RPC2".
 * 0, or OPTS_OPTION_UNKNOWN (the usage) with a line and neither field
 * changed when either does not fit: cut, it would name another server. */
int opts_set_server(char *host, size_t host_size, char *url, size_t url_size,
                    const char *hostport);
/* The url alone, refused alike. */
int opts_server_url(char *url, size_t url_size, const char *hostport);

/* A file or device name into path: 0, or OPTS_OPTION_UNKNOWN (the usage)
 * with a line when it does not fit, since cut it would name another file. */
int opts_path(char *path, size_t path_size, const char *value);

/* "--tc-mode": the mode of that name, or "Error! Failed to set
 * tc_mode=[NAME]" and the mode kept. */
void opts_tc_mode(const char *name);

#endif
