/*
 * Checks how VeltroxIngestUI's command-line options fill an instance_t, and the exact text each
 * refusal writes to standard error. One table of parser_case rows drives a parameterized test:
 * each row gives the arguments, whether the parse should fail, the expected stderr, and an
 * optional check on the parsed instance. Options such as --io and --vtr-* go to the sub
 * application added last, so each row's argument order is part of what it tests. Further tests
 * cover the leading-digit number reader, the usage text, option files named as arguments, and the
 * audio map presets file, whose global list is reset around its use.
 */
#include "common/settings/settings_amap_presets.h"
#include "ingest/instance_opt.h"
#include "tests/support/command_line.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using parsed = parsed_options<instance_t>;

// Every test goes through this helper, so all of them parse with the same option table and program
// name; the result carries the return code, the captured stderr and the filled instance.
parsed parse(const std::vector<std::string> &args)
{
    return parse_options(instance_opt, "VeltroxIngestUI", args);
}

// The last line of most refusals; server_refused appends it after its own message.
const char incorrect[] = "ERROR: Incorrect argument!\n";

// Builds the refusal for an option that belongs to a sub application but comes before any sub
// application of the kind it needs, e.g. ambiguous("vtr", "--add-ingest"); the text must match the
// parser's output byte for byte.
std::string ambiguous(const std::string &option, const std::string &needs)
{
    return "ERROR! Ambigous --" + option + ". Specify " + needs + " first\n";
}

// Numbers each copy so the titles differ: repeat("--add-ingest=A", 3) gives A0, A1, A2.
std::vector<std::string> repeat(const std::string &arg, int n)
{
    std::vector<std::string> v;
    for (int i = 0; i < n; i++)
        v.push_back(arg + std::to_string(i));
    return v;
}

struct parser_case {
    const char *name;
    std::vector<std::string> args;
    // Only compared as zero or nonzero, so a row need not know the exact failure code.
    int result;
    std::string err; /* standard error exactly */
    // Runs even when the parse fails, so a row can check that a refused value left its field
    // empty.
    std::function<void(const instance_t *)> check;
};

// Lets gtest name a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const parser_case &c, std::ostream *os)
{
    *os << c.name;
}

class ParserTable : public ::testing::TestWithParam<parser_case> {
};

TEST_P(ParserTable, Parses)
{
    const parser_case &c = GetParam();
    parsed p = parse(c.args);
    // Compares whether each result is nonzero, not the two values themselves.
    EXPECT_EQ(p.result != 0, c.result != 0);
    EXPECT_EQ(p.err, c.err);
    if (c.check)
        c.check(p.app.get());
}

// The schedule is the last sub application, so --vtr-* options are refused here even though an
// ingest exists before it.
std::vector<std::string> with_add_schedule(const std::string &option)
{
    return {"--add-ingest=A", "--add-schedule=S", option};
}

/* A 253-byte host name and a port: its URL does not fit its 260-byte field. */
const std::string long_server = std::string(253, 'h') + ":19307";
const std::string server_refused =
    "ERROR: server address longer than 247 bytes [" + long_server.substr(0, 64) + "...]\n" +
    incorrect;

// The --dur-step limit follows from minutes sent as int seconds: 35791394 × 60 = 2147483640 fits
// under INT_MAX, while 35791395 × 60 = 2147483700 does not.
const parser_case parser_cases[] = {
    {"UnknownOption", {"--bogus"}, 1, incorrect, nullptr},
    {"Help", {"--help"}, 1, incorrect, nullptr},
    {"ShortHelp", {"-h"}, 1, incorrect, nullptr},
    {"MissingArgument", {"--add-ingest"}, 1, incorrect, nullptr},
    {"IoFirst", {"--io=h:1"}, 1, ambiguous("io", "--add-ingest or --add-schedule"), nullptr},
    {"IoTitleFirst", {"--io-title=T"}, 1, ambiguous("io-title", "--add-ingest or --add-schedule"),
     nullptr},
    {"VtrFirst", {"--vtr=/dev/ttyS0"}, 1, ambiguous("vtr", "--add-ingest"), nullptr},
    /* A device name is taken whole or refused, never cut into another. */
    {"VtrAtTheLimit", {"--add-ingest=A", "--vtr=/" + std::string(258, 'v')}, 0, "",
     [](const instance_t *app) {
         // "/" plus 258 bytes is 259, the most a port keeps; the next row's 260 bytes are refused
         // and the port stays empty.
         EXPECT_EQ(app->apps_ctx[0].vtr.port, "/" + std::string(258, 'v'));
     }},
    {"VtrOneByteOver", {"--add-ingest=A", "--vtr=/" + std::string(259, 'v')}, 1,
     "ERROR: file name longer than 259 bytes\nERROR: Incorrect argument!\n",
     [](const instance_t *app) { EXPECT_STREQ(app->apps_ctx[0].vtr.port, ""); }},
    /* A server address is taken whole or refused, never cut into another. */
    {"LibTooLongForItsUrl", {"--lib=" + long_server}, 1, server_refused,
     [](const instance_t *app) { EXPECT_STREQ(app->lib.url, ""); }},
    {"PreviewTooLongForItsUrl", {"--io-preview=" + long_server}, 1, server_refused,
     [](const instance_t *app) { EXPECT_STREQ(app->preview.url, ""); }},
    {"IoTooLongForItsUrl", {"--add-ingest=A", "--io=" + long_server}, 1, server_refused,
     [](const instance_t *app) { EXPECT_STREQ(app->apps_ctx[0].base.srv.ctx.url, ""); }},
    {"ServiceTooLongForItsUrl", {"--add-schedule=S", "--service=" + long_server}, 1,
     server_refused,
     [](const instance_t *app) { EXPECT_STREQ(app->apps_ctx[0].service.url, ""); }},
    {"VtrTitleAfterSchedule", with_add_schedule("--vtr-title=T"), 1,
     ambiguous("vtr-title", "--add-ingest"), nullptr},
    {"VtrDelayAfterSchedule", with_add_schedule("--vtr-delay=3"), 1,
     ambiguous("vtr-delay", "--add-ingest"), nullptr},
    {"VtrPrerollAfterSchedule", with_add_schedule("--vtr-preroll=3"), 1,
     ambiguous("vtr-preroll", "--add-ingest"), nullptr},
    {"VtrVitcAfterSchedule", with_add_schedule("--vtr-vitc"), 1,
     ambiguous("vtr-vitc", "--add-ingest"), nullptr},
    {"VtrSensePrerollAfterSchedule", with_add_schedule("--vtr-sense-preroll"), 1,
     ambiguous("vtr-sense-preroll", "--add-ingest"), nullptr},
    {"VtrPrerollFailsAfterSchedule", with_add_schedule("--vtr-preroll-fails=2"), 1,
     ambiguous("vtr-preroll-fails", "--add-ingest"), nullptr},
    {"ServiceAfterIngest", {"--add-schedule=S", "--add-ingest=A", "--service=h:2"}, 1,
     ambiguous("service", "--add-schedule"), nullptr},
    {"DurStepFirst", {"--dur-step=5"}, 1, ambiguous("dur-step", "--add-schedule"), nullptr},
    /* The step goes to the service in seconds as an int. */
    {"DurStepLargest", {"--add-schedule=S", "--dur-step=35791394"}, 0, "",
     [](const instance_t *app) { EXPECT_EQ(app->apps_ctx[0].dur_step, 35791394); }},
    {"DurStepOneMore", {"--add-schedule=S", "--dur-step=35791395"}, 1,
     "ERROR! --dur-step 35791395 is more than 35791394 minutes\n", nullptr},
    {"DurStepAbsurd", {"--add-schedule=S", "--dur-step=99999999999"}, 1,
     "ERROR! --dur-step 99999999999 is more than 35791394 minutes\n", nullptr},
    {"NinthAddIngest", repeat("--add-ingest=A", 9), 1, "ERROR! Apps limit reached\n",
     [](const instance_t *app) { EXPECT_EQ(app->apps_count, 8); }},
    {"NinthAddSchedule", [] {
         // Eight ingests fill the limit that NinthAddIngest shows, so the schedule is the ninth
         // sub application and is refused the same way.
         std::vector<std::string> v = repeat("--add-ingest=A", 8);
         v.push_back("--add-schedule=S");
         return v;
     }(),
     1, "ERROR! Apps limit reached\n", nullptr},
    {"RefusalStopsTheParse", {"--add-ingest=A", "--bogus", "--window-title=W"}, 1, incorrect,
     [](const instance_t *app) {
         // The parse stops at --bogus: the ingest added before it stays, and --window-title after
         // it is never applied.
         EXPECT_EQ(app->apps_count, 1);
         EXPECT_STREQ(app->window_title, "");
     }},
    {"IoAfterScheduleGoesToIt",
     {"--add-ingest=A", "--io=h:1", "--add-schedule=S", "--io=h:2", "--io-title=Sched",
      "--service=svc:3", "--dur-step=15"},
     0, "",
     [](const instance_t *app) {
         // The second --io, --io-title and --service follow --add-schedule and so land on the
         // schedule at index 1, not on the ingest.
         ASSERT_EQ(app->apps_count, 2);
         const app_ctx_t *a = &app->apps_ctx[0], *s = &app->apps_ctx[1];
         EXPECT_EQ(a->base.type, APP_TYPE_INGEST);
         EXPECT_STREQ(a->base.srv.ctx.host, "h:1");
         EXPECT_EQ(s->base.type, APP_TYPE_SCHDREC);
         EXPECT_EQ(s->base.idx, 1);
         EXPECT_STREQ(s->base.title, "S");
         EXPECT_STREQ(s->base.srv.ctx.url, "http://h:2/RPC2");
         EXPECT_STREQ(s->base.srv.ctx.title, "Sched");
         EXPECT_STREQ(s->service.url, "http://svc:3/RPC2");
         EXPECT_EQ(s->dur_step, 15);
     }},
    {"VtrOptionsGoToTheLastIngest",
     {"--add-ingest=A", "--add-ingest=B", "--vtr=/dev/ttyS1", "--vtr-title=Deck",
      "--vtr-delay=4", "--vtr-vitc", "--vtr-sense-preroll", "--vtr-preroll-fails=3"},
     0, "",
     [](const instance_t *app) {
         // The first ingest keeps its defaults, including a preroll of 125, because every --vtr-*
         // option goes to B.
         const app_ctx_t *a = &app->apps_ctx[0], *b = &app->apps_ctx[1];
         EXPECT_STREQ(a->vtr.port, "");
         EXPECT_EQ(a->vtr.preroll, 125);
         EXPECT_STREQ(b->vtr.port, "/dev/ttyS1");
         EXPECT_STREQ(b->vtr.title, "Deck");
         // No --vtr-preroll is given, so B also keeps the default 125.
         EXPECT_EQ(b->vtr.preroll, 125);
         EXPECT_EQ(b->vtr.delay, 4);
         EXPECT_EQ(b->vtr.vitc, 1);
         EXPECT_EQ(b->vtr.sense_preroll, 1);
         EXPECT_EQ(b->vtr.preroll_fails, 3);
     }},
    {"NumbersFromLeadingDigits",
     {"--add-ingest=A", "--vtr-preroll=abc", "--vtr-delay=12ms", "--vtr-preroll-fails=99999999999",
      "--lib-cap-limit=-5"},
     0, "",
     [](const instance_t *app) {
         // The numbers take only leading digits: "abc" gives 0, "12ms" gives 12, an overflow stops
         // at INT_MAX, and "-5" gives 0 because '-' is not a digit.
         EXPECT_EQ(app->apps_ctx[0].vtr.preroll, 0);
         EXPECT_EQ(app->apps_ctx[0].vtr.delay, 12);
         EXPECT_EQ(app->apps_ctx[0].vtr.preroll_fails, INT_MAX);
         EXPECT_EQ(app->lib.cap_limit, 0);
     }},
    {"Profiles",
     [] {
         // The mode and encoder given before any --profile-name have no profile to go to, which is
         // why profile 0's enc stays empty.
         std::vector<std::string> v = {"--profile-mode=early", "--profile-enc=early"};
         for (int i = 0; i < 21; i++) {
             v.push_back("--profile-name=P" + std::to_string(i));
             v.push_back("--profile-mode=M" + std::to_string(i));
         }
         v.push_back("--profile-enc=E");
         return v;
     }(),
     0, "",
     [](const instance_t *app) {
         ASSERT_EQ(app->profiles_cnt, 20);
         EXPECT_STREQ(app->profiles_data[0].name, "P0");
         EXPECT_STREQ(app->profiles_data[0].mode, "M0");
         EXPECT_STREQ(app->profiles_data[0].enc, "");
         EXPECT_STREQ(app->profiles_data[19].name, "P19");
         /* The 21st name is dropped, so its mode lands on the 20th. */
         EXPECT_STREQ(app->profiles_data[19].mode, "M20");
         // The encoder goes to the last profile kept, index 19.
         EXPECT_STREQ(app->profiles_data[19].enc, "E");
     }},
    {"ApplicationWide",
     {"--debug", "--debug", "--lib=lib:1", "--io-preview=prv:2", "--color-bg-ingest-inval=c0",
      "--color-fg-ingest-inval=c1", "--color-bg-ingest-exact=c2", "--color-fg-ingest-exact=c3",
      "--color-bg-ingest-exist=c4", "--color-fg-ingest-exist=c5", "--color-bg-ingest-other=c6",
      "--color-fg-ingest-other=c7", "--hide-console", "--lib-no-thumbs", "--single-instance",
      "--recording-highlight-fg=white", "--recording-highlight-bg=red", "--window-title=Ingest 1",
      "--disable-rec-coupler", "--disable-rec-coupler"},
     0, "",
     [](const instance_t *app) {
         // Repeated flags count up: two --debug give 2, and two --disable-rec-coupler give 2 as
         // well.
         EXPECT_EQ(app->f_debug, 2);
         EXPECT_STREQ(app->lib.url, "http://lib:1/RPC2");
         EXPECT_STREQ(app->preview.host, "prv:2");
         EXPECT_STREQ(app->preview.url, "http://prv:2/RPC2");
         // The color options are given in the order of the row_colors slots, so slot i holds "c"
         // followed by i.
         for (int i = 0; i < ROW_COLORS_CNT; i++)
             EXPECT_EQ(app->row_colors[i], "c" + std::to_string(i));
         EXPECT_EQ(app->f_hide_console, 1);
         EXPECT_EQ(app->lib.f_no_thumbs, 1);
         EXPECT_EQ(app->f_single_instance, 1);
         EXPECT_STREQ(app->recording_highlight_fg, "white");
         EXPECT_STREQ(app->recording_highlight_bg, "red");
         EXPECT_STREQ(app->window_title, "Ingest 1");
         EXPECT_EQ(app->f_disable_rec_coupler, 2);
         // Application-wide options never add a sub application.
         EXPECT_EQ(app->apps_count, 0);
     }},
    {"LongTextsAreCut", {"--window-title=" + std::string(600, 'w')}, 0, "",
     [](const instance_t *app) { EXPECT_EQ(strlen(app->window_title), 259u); }},
};

// Names each instance after its row, so row names must be unique and valid as gtest names.
INSTANTIATE_TEST_SUITE_P(Options, ParserTable, ::testing::ValuesIn(parser_cases),
                         [](const ::testing::TestParamInfo<parser_case> &i) {
                             return std::string(i.param.name);
                         });

// A leading space or sign yields 0, like no digits at all; 2147483648 and longer digit strings
// clamp to INT_MAX.
TEST(InstanceOptNumber, LeadingDigits)
{
    const struct {
        const char *arg;
        int value;
    } cases[] = {{"", 0},        {"abc", 0},          {"7", 7},
                 {"25fps", 25},  {" 5", 0},           {"-3", 0},
                 {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"123456789012345678901234", INT_MAX}};
    for (const auto &c : cases)
        EXPECT_EQ(instance_opt_number(c.arg), c.value) << c.arg;
}

TEST(InstanceUsage, ListsTheMainOptions)
{
    // The usage text goes to standard error, so it is captured there and compared whole.
    stderr_capture capture;
    instance_usage();
    EXPECT_EQ(capture.take(),
              "Usage:\n"
              "\t--lib=<HOST:PORT>            Library instance connection: Host:port\n"
              "\t--add-ingest=<STR>           Add Ingest sub application\n"
              "\t--add-schedule=<STR>         Add Scheduled record sub application\n"
              "\t--io=<HOST:PORT>             Server channel instance connection: Host:port\n"
              "\t--io-title=<STR>             Server channel title on UI\n"
              "\t--vtr=<STR>                  VTR serial port\n"
              "\t--vtr-title=<STR>            VTR title on UI\n");
}

// Gives each test its own temporary directory; write fails the test if the file could not be made
// and returns its path.
class OptionFiles : public ::testing::Test {
protected:
    std::string write(const std::string &name, const std::string &text)
    {
        std::string path = dir_.write(name, text);
        EXPECT_NE(path, "");
        return path;
    }
    temp_dir dir_;
};

TEST_F(OptionFiles, NestedFilesAreAllReadAndTheOuterListGoesOn)
{
    // The outer file names the inner file's path on a line of its own. The inner --io applies to
    // A, added just before it, and the outer file goes on to set A's --io-title afterwards.
    std::string inner = write("inner.opts", "--io=inner:1\n--window-title=Inner\n");
    std::string outer = write("outer.opts", "--add-ingest=A\n" + inner + "\n--io-title=T\n");
    std::string second = write("second.opts", "--add-schedule=S\n--service=svc:2\n");
    // Bare paths among the arguments are read as option files, in order with the other arguments.
    parsed p = parse({"--debug", outer, second});
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.err, "");
    const instance_t *app = p.app.get();
    EXPECT_EQ(app->f_debug, 1);
    ASSERT_EQ(app->apps_count, 2);
    EXPECT_STREQ(app->apps_ctx[0].base.srv.ctx.host, "inner:1");
    EXPECT_STREQ(app->apps_ctx[0].base.srv.ctx.title, "T");
    EXPECT_STREQ(app->window_title, "Inner");
    EXPECT_STREQ(app->apps_ctx[1].service.host, "svc:2");
}

TEST_F(OptionFiles, RefusalsInsideFilesAndUnopenableFilesCount)
{
    std::string bad = write("bad.opts", "--vtr=/dev/ttyS0\n");
    std::string good = write("good.opts", "--add-ingest=A\n");
    // The bad file refuses --vtr because no ingest exists yet, and the missing file is not read
    // either. Unlike a refusal on the command line, neither stops the files that follow.
    parsed p = parse({bad, dir_.path() + "/missing.opts", good});
    EXPECT_NE(p.result, 0);
    // The vtr refusal must appear exactly once.
    EXPECT_EQ(count_of(p.err, ambiguous("vtr", "--add-ingest")), 1) << p.err;
    /* The files after a refusing one are still read. */
    EXPECT_EQ(p.app->apps_count, 1);
}

TEST_F(OptionFiles, AudioMapPresetsFileIsLoaded)
{
    // The presets list is global and outlives the test, so it is reset both before and after.
    settings_amap_presets_reset();
    std::string presets = write("presets.txt", "10234567/Swap\n");
    parsed p = parse({"--audio-map-presets=" + presets});
    EXPECT_EQ(p.result, 0);
    // One preset line in the file adds exactly one entry after the built-in ones, titled with the
    // text after the slash.
    ASSERT_EQ(settings_amap_presets_count(), SETTINGS_AMAP_PRESETS_BUILTIN + 1);
    EXPECT_STREQ(settings_amap_presets_get(SETTINGS_AMAP_PRESETS_BUILTIN)->title, "Swap");
    settings_amap_presets_reset();
}

} // namespace
