#include "common/opts_file.h"
#include "common/timecode.h"

#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <getopt.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

/* What the option parser was handed, call by call. Arguments ending in
 * ".opts" name further files, read the way the programs' parsers do. */
struct parser_log {
    std::vector<std::vector<std::string>> calls;
    bool reorder = false; /* shuffle argv as getopt_long may */
    int result = 0;
};

int record_args(int argc, char **argv, void *instance)
{
    parser_log *log = static_cast<parser_log *>(instance);
    std::vector<std::string> args(argv, argv + argc);
    EXPECT_EQ(nullptr, argv[argc]);
    log->calls.push_back(args);
    if (log->reorder && argc > 2)
        std::swap(argv[1], argv[argc - 1]);
    int sum = log->result;
    for (int i = 1; i < argc; i++)
        if (args[i].size() > 5 && args[i].compare(args[i].size() - 5, 5, ".opts") == 0)
            sum += opts_from_file(args[i].c_str(), instance, record_args);
    return sum;
}

class OptsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/veltrox-opts-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir_ = tmpl;
    }
    void TearDown() override
    {
        for (const std::string &f : files_)
            unlink(f.c_str());
        rmdir(dir_.c_str());
    }

    std::string write(const char *name, const std::string &content)
    {
        std::string path = dir_ + "/" + name;
        FILE *f = fopen(path.c_str(), "w");
        EXPECT_NE(nullptr, f);
        if (f) {
            fwrite(content.data(), 1, content.size(), f);
            fclose(f);
        }
        files_.push_back(path);
        return path;
    }

    std::string dir_;
    std::vector<std::string> files_;
    parser_log log_;
};

} // namespace

TEST_F(OptsFile, BlankAndCommentLinesCallNoParser)
{
    std::string path = write("empty.opts", "\n   \n\t\r\n# a comment\n  \t# indented comment\n");
    EXPECT_EQ(0, opts_from_file(path.c_str(), &log_, record_args));
    EXPECT_TRUE(log_.calls.empty());
}

// A file already open reads as a named one, the name given as argv[0], and
// stays open for its owner.
TEST_F(OptsFile, OpenFileReadsAsANamedOne)
{
    char text[] = "  --a=1 \r\n# no\n\n--b\n";
    FILE *f = fmemopen(text, strlen(text), "r");
    ASSERT_NE(nullptr, f);
    log_.result = 5;
    EXPECT_EQ(5, opts_from_stream(f, "given.opts", &log_, record_args));
    EXPECT_EQ(EOF, fgetc(f));
    EXPECT_EQ(0, fclose(f));
    ASSERT_EQ(1u, log_.calls.size());
    EXPECT_EQ((std::vector<std::string>{"given.opts", "--a=1", "--b"}), log_.calls[0]);
}

TEST_F(OptsFile, EachLineIsOneArgumentWithoutOuterBlanks)
{
    std::string path = write("one.opts", " \t--channel=A\t \r\n"
                                         "--title\n"
                                         "  Evening news  \n"
                                         "--tag=#7 # kept\n"
                                         "# --ignored\n"
                                         "--last");
    log_.result = 3;
    EXPECT_EQ(3, opts_from_file(path.c_str(), &log_, record_args));
    ASSERT_EQ(1u, log_.calls.size());
    std::vector<std::string> expected = {path, "--channel=A", "--title", "Evening news",
                                         "--tag=#7 # kept", "--last"};
    EXPECT_EQ(expected, log_.calls[0]);
}

TEST_F(OptsFile, NestedFilesAreReadInOrder)
{
    std::string inner = write("inner.opts", "--b\n");
    std::string outer = write("outer.opts", "--a\n" + inner + "\n--c\n");
    log_.result = 1; /* every parse reports one failure: the results add up */
    EXPECT_EQ(2, opts_from_file(outer.c_str(), &log_, record_args));
    ASSERT_EQ(2u, log_.calls.size());
    EXPECT_EQ((std::vector<std::string>{outer, "--a", inner, "--c"}), log_.calls[0]);
    EXPECT_EQ((std::vector<std::string>{inner, "--b"}), log_.calls[1]);
}

TEST_F(OptsFile, AFileThatNamesItselfStopsAtTheDepthLimit)
{
    std::string self = dir_ + "/self.opts";
    write("self.opts", "--x\n" + self + "\n");
    stderr_capture err;
    EXPECT_EQ(1, opts_from_file(self.c_str(), &log_, record_args));
    EXPECT_EQ((size_t)OPTS_FILE_DEPTH_MAX, log_.calls.size());
    EXPECT_EQ("opts_from_file: option files nested deeper than 16, [" + self + "] not read\n",
              err.take());

    log_.calls.clear();
    EXPECT_EQ(0, opts_from_file(write("plain.opts", "--y\n").c_str(), &log_, record_args))
        << "the depth is counted back down";
}

TEST_F(OptsFile, MissingFileIsReportedAndAnsweredOne)
{
    std::string path = dir_ + "/missing.opts";
    stderr_capture err;
    EXPECT_EQ(1, opts_from_file(path.c_str(), &log_, record_args));
    EXPECT_EQ("opts_from_file: failed to open [" + path + "]\n", err.take());
    EXPECT_TRUE(log_.calls.empty());
}

TEST_F(OptsFile, LongLineStaysOneArgument)
{
    std::string path = write("long.opts", "  " + std::string(5000, 'x') + " \r\n--next\n");
    EXPECT_EQ(0, opts_from_file(path.c_str(), &log_, record_args));
    ASSERT_EQ(1u, log_.calls.size());
    std::vector<std::string> expected = {path, std::string(5000, 'x'), "--next"};
    EXPECT_EQ(expected, log_.calls[0]);
}

TEST_F(OptsFile, ArgumentCountIsUnbounded)
{
    std::string content;
    for (int i = 0; i < 1000; i++)
        content += "--opt=" + std::to_string(i) + "\n";
    std::string path = write("many.opts", content);
    EXPECT_EQ(0, opts_from_file(path.c_str(), &log_, record_args));
    ASSERT_EQ(1u, log_.calls.size());
    ASSERT_EQ(1001u, log_.calls[0].size());
    EXPECT_EQ("--opt=0", log_.calls[0][1]);
    EXPECT_EQ("--opt=999", log_.calls[0].back());
}

/* A parser that reorders the list (as getopt_long does) must not change
 * what is freed afterwards; the sanitizers see to the rest. */
TEST_F(OptsFile, ParserMayReorderTheList)
{
    std::string path = write("perm.opts", "--a\n--b\n--c\n");
    log_.reorder = true;
    EXPECT_EQ(0, opts_from_file(path.c_str(), &log_, record_args));
    ASSERT_EQ(1u, log_.calls.size());
    EXPECT_EQ(4u, log_.calls[0].size());
}

namespace {

const struct option nest_options[] = {
    {"file", required_argument, NULL, 'f'},
    {"a", no_argument, NULL, 'a'},
    {"b", no_argument, NULL, 'b'},
    {NULL, 0, NULL, 0},
};

/* A parser in the programs' manner: getopt_long afresh over its list, and an
 * option naming a further file read from inside the loop. */
int getopt_parser(int argc, char **argv, void *instance)
{
    std::vector<std::string> *seen = static_cast<std::vector<std::string> *>(instance);
    optind = 0;
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, "abf:", nest_options, NULL)) != -1) {
        switch (c) {
        case 'f':
            seen->push_back("file");
            opts_from_file(optarg, instance, getopt_parser);
            break;
        case 'a':
        case 'b':
            seen->push_back(std::string(1, (char)c));
            break;
        default:
            seen->push_back("?");
            break;
        }
    }
    return 0;
}

TEST(OptsValues, ServerAddressIsKeptWholeOrRefused)
{
    /* "http://" and "/RPC2" leave 247 bytes of a 260-byte URL field. */
    const std::string host253(253, 'h');
    const struct {
        std::string hostport;
        size_t host_size;
        int result;
    } cases[] = {
        {"10.0.0.1:8080", 260, 0},
        {std::string(247, 'a'), 260, 0},
        {std::string(248, 'a'), 260, OPTS_OPTION_UNKNOWN},
        {host253 + ":19307", 260, OPTS_OPTION_UNKNOWN},
        {"10.0.0.1:8080", 14, 0},
        {"10.0.0.1:8080", 13, OPTS_OPTION_UNKNOWN}, /* the host field alone too small */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hostport.size());
        char host[260] = "old", url[260] = "old";
        stderr_capture err;
        EXPECT_EQ(opts_set_server(host, c.host_size, url, sizeof(url), c.hostport.c_str()),
                  c.result);
        if (c.result == 0) {
            EXPECT_EQ(host, c.hostport);
            EXPECT_EQ(url, "http://" + c.hostport + "/RPC2");
            EXPECT_EQ(err.take(), "");
        } else {
            EXPECT_STREQ(host, "old");
            EXPECT_STREQ(url, "old");
            EXPECT_EQ(err.take().rfind("ERROR: server address longer than ", 0), 0u);
        }

        char alone[260] = "old";
        EXPECT_EQ(opts_server_url(alone, sizeof(alone), c.hostport.c_str()),
                  c.hostport.size() <= 247 ? 0 : OPTS_OPTION_UNKNOWN);
        EXPECT_EQ(alone, c.hostport.size() <= 247 ? "http://" + c.hostport + "/RPC2"
                                                  : std::string("old"));
    }
}

TEST(OptsValues, UnknownTimecodeModeIsSaidAndTheModeKept)
{
    tc_setmode(TC_PAL);
    opts_tc_mode("ntsc");
    EXPECT_EQ(tc_getmode(), TC_NTSC);
    stderr_capture err;
    opts_tc_mode("secam");
    EXPECT_EQ(err.take(), "Error! Failed to set tc_mode=[secam]\n");
    EXPECT_EQ(tc_getmode(), TC_NTSC);
    tc_setmode(TC_PAL);
}

} // namespace

/* Under AddressSanitizer, freed memory is filled with "a", so a read of a
 * freed option file's argument by getopt (inside libc, where the sanitizer
 * does not look) shows as an extra option. */
extern "C" const char *__asan_default_options()
{
    return "max_free_fill_size=4096:free_fill_byte=97";
}

/* The outer loop goes on from its own list after a nested file, also when
 * that file ended inside a cluster of short options (getopt's hidden
 * pointer then pointed into the freed file). */
TEST_F(OptsFile, GetoptLoopGoesOnAfterANestedFile)
{
    const struct {
        const char *inner, *outer_rest;
        std::vector<std::string> seen;
    } cases[] = {
        {"--b\n--a\n--b\n", "--b\n--a\n", {"a", "file", "b", "a", "b", "b", "a"}},
        {"--b\n-ab\n", "-b\n--a\n", {"a", "file", "b", "a", "b", "b", "a"}},
        {"-ba\n", "-ab\n", {"a", "file", "b", "a", "a", "b"}},
    };
    for (const auto &c : cases) {
        std::string inner = write("inner.opts", c.inner);
        std::string outer = write("outer.opts", "-a\n--file=" + inner + "\n" + c.outer_rest);
        std::vector<std::string> seen;
        EXPECT_EQ(0, opts_from_file(outer.c_str(), &seen, getopt_parser));
        EXPECT_EQ(c.seen, seen) << c.inner;
    }
}

/* A line read to a NUL byte would be another argument ("--io=HOST:1930",
 * NUL, "7" names port 1930): the file is refused before any parser runs,
 * and the line is told. A NUL on a comment line changes nothing. */
TEST_F(OptsFile, ALineWithANulByteRefusesTheFile)
{
    const std::string nul(1, '\0');
    const struct {
        const char *what;
        std::string text;
        int result;
        std::string err;
    } cases[] = {
        {"in a value", "--title=a\n--io=127.0.0.1:1930" + nul + "7\n", 1, "line 2"},
        {"alone on a line", "--title=a\n" + nul + "\n", 1, "line 2"},
        {"at the end of the last line", "--io=127.0.0.1:19307" + nul, 1, "line 1"},
        {"on a comment line", "# note" + nul + "x\n--title=a\n", 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        log_.calls.clear();
        std::string path = write("nul.opts", c.text);
        stderr_capture err;
        EXPECT_EQ(c.result, opts_from_file(path.c_str(), &log_, record_args));
        std::string said = err.take();
        if (c.result) {
            EXPECT_TRUE(log_.calls.empty());
            EXPECT_EQ("opts_from_file: NUL byte in " + c.err + " of [" + path + "]\n", said);
        } else {
            ASSERT_EQ(1u, log_.calls.size());
            EXPECT_EQ((std::vector<std::string>{path, "--title=a"}), log_.calls[0]);
        }
    }
}

namespace {

int take_a(int c, void *)
{
    return c == 'a' ? 0 : OPTS_OPTION_UNKNOWN;
}

int parse_file(int argc, char **argv, void *instance);

int parse(int argc, char **argv, void *instance)
{
    static const struct option longopts[] = {{"a", no_argument, NULL, 'a'}, {NULL, 0, NULL, 0}};
    return opts_parse(argc, argv, "ha", longopts, take_a, instance, parse_file);
}

int parse_file(int argc, char **argv, void *instance)
{
    return parse(argc, argv, instance);
}

} // namespace

/* The exit status of the command line parsed last: 0 when it was taken or
 * asked for the usage, OPTS_EXIT_REFUSED for any refusal, one in an option
 * file included ("--help" there is no request of the operator's). */
TEST_F(OptsFile, ExitStatusOfTheCommandLineParsedLast)
{
    std::string good = write("good.opts", "--a\n");
    std::string bad = write("bad.opts", "--b\n");
    std::string help = write("help.opts", "--help\n");
    std::string nul = write("nul.opts", std::string("--a\0x\n", 6));
    const struct {
        std::vector<std::string> args;
        bool refused;
        int status;
    } cases[] = {
        {{"--a"}, false, 0},
        {{"--a", good}, false, 0},
        {{"--help"}, true, 0},
        {{"-h"}, true, 0},
        {{"--a", "--help", "--b"}, true, 0},
        {{"--b"}, true, OPTS_EXIT_REFUSED},
        {{"--a", good, bad}, true, OPTS_EXIT_REFUSED},
        {{help}, true, OPTS_EXIT_REFUSED},
        {{nul}, true, OPTS_EXIT_REFUSED},
        {{dir_ + "/missing.opts"}, true, OPTS_EXIT_REFUSED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> args = {"program"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(&a[0]);
        argv.push_back(NULL);
        stderr_capture quiet;
        int r = parse((int)args.size(), argv.data(), NULL);
        EXPECT_EQ(c.refused, r != 0);
        EXPECT_EQ(c.status, opts_exit_status());
    }
}
