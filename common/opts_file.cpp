#include "common/opts_file.h"

#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "client/strl.h"
#include "common/timecode.h"

static bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/* The argument on one line of len bytes, or "" for a blank or "#" line. */
static std::string opts_file_argument(const char *line, size_t len)
{
    size_t end = len;
    while (end > 0 && is_blank(line[end - 1]))
        end--;
    size_t begin = 0;
    while (begin < end && is_blank(line[begin]))
        begin++;
    if (begin == end || line[begin] == '#')
        return std::string();
    return std::string(line + begin, end - begin);
}

/* The parser restarts getopt (optind = 0) for its own list; a parser that
 * reads option files from inside its getopt loop gets its place back.
 * glibc also keeps a hidden pointer into the list's strings, left inside
 * them when the list ended in a cluster of short options: one empty run
 * clears it before the strings are freed, so the outer loop goes on from
 * its own list. */
struct getopt_position_guard {
    int ind = optind, err = opterr, opt = optopt;
    char *arg = optarg;
    ~getopt_position_guard()
    {
        static char empty[] = "";
        char *no_args[] = {empty, NULL};
        optind = 0;
        opterr = 0;
        getopt(1, no_args, "");
        optind = ind;
        opterr = err;
        optopt = opt;
        optarg = arg;
    }
};

/* Option files being read, one inside the other, on this thread. */
static thread_local int opts_file_depth = 0;

/* What the command line parsed last at the top level came to: a refusal,
 * and whether that refusal was the operator asking for the usage. */
static thread_local bool opts_refused = false;
static thread_local bool opts_help = false;

int opts_from_file(const char *filename, void *instance, opts_from_file_cb_t cb)
{
    if (opts_file_depth >= OPTS_FILE_DEPTH_MAX) {
        fprintf(stderr, "%s: option files nested deeper than %d, [%s] not read\n",
                "opts_from_file", OPTS_FILE_DEPTH_MAX, filename);
        return 1;
    }

    FILE *f = fopen(filename, "r");
    if (!f) {
        fprintf(stderr, "%s: failed to open [%s]\n", "opts_from_file", filename);
        return 1;
    }
    int r = opts_from_stream(f, filename, instance, cb);
    fclose(f);
    return r;
}

int opts_from_stream(FILE *f, const char *filename, void *instance, opts_from_file_cb_t cb)
{
    /* Whole lines, however long: an argument is never split in two. */
    std::vector<std::string> args;
    args.emplace_back(filename);
    char *line = NULL;
    size_t line_size = 0;
    int number = 0;
    for (ssize_t len; (len = getline(&line, &line_size, f)) >= 0;) {
        number++;
        std::string arg = opts_file_argument(line, (size_t)len);
        /* Read to its NUL, the argument would be another one: "--io=HOST:1930",
         * NUL, "7" would drive port 1930. */
        if (arg.find('\0') != std::string::npos) {
            fprintf(stderr, "%s: NUL byte in line %d of [%s]\n", "opts_from_file", number,
                    filename);
            free(line);
            return 1;
        }
        if (!arg.empty())
            args.push_back(std::move(arg));
    }
    free(line);
    if (args.size() < 2)
        return 0;

    /* The parser may reorder the list (getopt does); the strings stay ours. */
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(&a[0]);
    argv.push_back(NULL);
    getopt_position_guard position;
    opts_file_depth++;
    int r = cb((int)args.size(), argv.data(), instance);
    opts_file_depth--;
    return r;
}

int opts_from_files(int argc, char **argv, int first, void *instance, opts_from_file_cb_t cb)
{
    int r = 0;
    for (int i = first; i < argc; i++)
        r += opts_from_file(argv[i], instance, cb);
    return r;
}

/* "-h" or "--help" on its own: the operator asks for the usage. */
static bool asks_for_help(int argc, char **argv)
{
    if (optind < 1 || optind > argc)
        return false;
    const char *arg = argv[optind - 1];
    return strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0;
}

static int opts_parse_list(int argc, char **argv, const char *shortopts,
                           const struct option *longopts, opts_option_cb_t on_option,
                           void *instance, opts_from_file_cb_t file_cb)
{
    optind = 0;
    opterr = 0;
    optopt = 0;

    int c;
    while ((c = getopt_long(argc, argv, shortopts, longopts, NULL)) != -1) {
        int rc = c == '?' || c == ':' ? OPTS_OPTION_UNKNOWN : on_option(c, instance);
        if (rc == OPTS_OPTION_UNKNOWN) {
            if (opts_file_depth == 0 && asks_for_help(argc, argv))
                opts_help = true;
            fprintf(stderr, "ERROR: Incorrect argument!\n");
            return 1;
        }
        if (rc)
            return rc;
    }
    return opts_from_files(argc, argv, optind, instance, file_cb);
}

int opts_parse(int argc, char **argv, const char *shortopts, const struct option *longopts,
               opts_option_cb_t on_option, void *instance, opts_from_file_cb_t file_cb)
{
    bool top = opts_file_depth == 0;
    if (top)
        opts_refused = opts_help = false;
    int r = opts_parse_list(argc, argv, shortopts, longopts, on_option, instance, file_cb);
    if (top && r)
        opts_refused = true;
    return r;
}

int opts_exit_status(void)
{
    return opts_refused && !opts_help ? OPTS_EXIT_REFUSED : 0;
}

int opts_path(char *path, size_t path_size, const char *value)
{
    if (strlen(value) >= path_size) {
        fprintf(stderr, "ERROR: file name longer than %zu bytes\n", path_size - 1);
        return OPTS_OPTION_UNKNOWN;
    }
    strlcpy(path, value, path_size);
    return 0;
}

static const char server_url_form[] = "http://%s/RPC2";

static bool server_url_fits(size_t url_size, const char *hostport)
{
    /* The form's text without its "%s". */
    size_t len = strlen(hostport) + sizeof(server_url_form) - 3;
    if (len < url_size)
        return true;
    fprintf(stderr, "ERROR: server address longer than %zu bytes [%.64s...]\n",
            url_size - (sizeof(server_url_form) - 3) - 1, hostport);
    return false;
}

int opts_server_url(char *url, size_t url_size, const char *hostport)
{
    if (!server_url_fits(url_size, hostport))
        return OPTS_OPTION_UNKNOWN;
    snprintf(url, url_size, server_url_form, hostport);
    return 0;
}

int opts_set_server(char *host, size_t host_size, char *url, size_t url_size,
                    const char *hostport)
{
    if (!server_url_fits(url_size, hostport))
        return OPTS_OPTION_UNKNOWN;
    if (strlen(hostport) >= host_size) {
        fprintf(stderr, "ERROR: server address longer than %zu bytes [%.64s...]\n",
                host_size - 1, hostport);
        return OPTS_OPTION_UNKNOWN;
    }
    strlcpy(host, hostport, host_size);
    snprintf(url, url_size, server_url_form, hostport);
    return 0;
}

void opts_tc_mode(const char *name)
{
    int mode = tc_findmode(name);
    if (mode < 0)
        fprintf(stderr, "Error! Failed to set tc_mode=[%s]\n", name);
    else
        tc_setmode((tc_modes_t)mode);
}
