/*
 * Tests the player's command-line parser. parse runs parse_options over instance_opt and yields
 * the result code, the standard error text and the filled instance. ParserTable checks each row's
 * result, error text and optional check on that instance. OptionFiles writes option files into a
 * fresh folder to test files named among the arguments, nesting, missing files, bad lines and the
 * depth limit. The usage text is then compared byte for byte.
 */
#include "common/opts_file.h"
#include "common/settings/settings_amap_presets.h"
#include "player2/instance_opt.h"
#include "common/timecode.h"
#include "tests/support/command_line.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using parsed = parsed_options<instance_t>;

parsed parse(const std::vector<std::string> &args)
{
    return parse_options(instance_opt, "VeltroxPlayer2UI", args);
}

/* Option files in a fresh folder, removed with the fixture. */
class OptionFiles : public ::testing::Test {
protected:
    // Returns the file's path in the fixture's folder; an empty result from the write fails the
    // test under that name.
    std::string write(const std::string &name, const std::string &text)
    {
        std::string written = dir_.write(name, text);
        EXPECT_NE(written, "") << name;
        return dir_.file(name);
    }
    std::string path(const std::string &name) const { return dir_.file(name); }

    temp_dir dir_{"veltrox-opts"};
};

// The line printed after a refused argument; --help and -h print it too and return 1.
const char incorrect[] = "ERROR: Incorrect argument!\n";

struct parser_case {
    const char *name;
    std::vector<std::string> args;
    int result;
    const char *err; /* what standard error must hold; "" for nothing at all */
    // Runs on the filled instance when set; nullptr skips it.
    std::function<void(const instance_t *)> check;
};

// Lets gtest print a case by its name.
void PrintTo(const parser_case &c, std::ostream *os)
{
    *os << c.name;
}

class ParserTable : public ::testing::TestWithParam<parser_case> {
};

TEST_P(ParserTable, Parses)
{
    const parser_case &c = GetParam();
    // Timecode mode is global and the tc-mode cases change it, so PAL is set before and again
    // after each case.
    tc_setmode(TC_PAL);
    parsed p = parse(c.args);
    EXPECT_EQ(p.result, c.result);
    // An empty err demands that nothing at all was written.
    if (c.err[0])
        EXPECT_NE(p.err.find(c.err), std::string::npos) << p.err;
    else
        EXPECT_EQ(p.err, "");
    if (c.check)
        c.check(p.app.get());
    tc_setmode(TC_PAL);
}

// Length rules differ by option: a 259-byte p2t port is kept, while 260 bytes is refused with
// result 1 and leaves the port empty. A 400-byte window title is cut to 259.
const parser_case parser_cases[] = {
    {"TitleGoesToTheChannelAddedLast",
     {"--io=10.0.0.1:8001", "--io-title=Studio A", "--io", "10.0.0.2:8002"}, 0, "",
     [](const instance_t *app) {
         // --io-title names the channel added just before it. The next channel, given as --io and
         // its value in two arguments, keeps an empty title.
         ASSERT_EQ(app->players.count, 2);
         EXPECT_STREQ(app->players.item[0].title, "Studio A");
         EXPECT_STREQ(app->players.item[1].title, "");
         EXPECT_STREQ(app->players.item[0].srv.host, "10.0.0.1:8001");
         EXPECT_STREQ(app->players.item[1].srv.url, "http://10.0.0.2:8002/RPC2");
         for (int i = 0; i < 2; i++) {
             // Every channel holds its index and its instance.
             EXPECT_EQ(app->players.item[i].idx, i);
             EXPECT_EQ(app->players.item[i].app, app);
         }
     }},
    {"TitleBeforeAnyChannelIsIgnored", {"--io-title=Nobody", "--io=h:1"}, 0, "",
     [](const instance_t *app) {
         // A title given before any channel is dropped, not kept for the next one.
         ASSERT_EQ(app->players.count, 1);
         EXPECT_STREQ(app->players.item[0].title, "");
     }},
    {"FifthChannelIsRefused",
     {"--io=h:1", "--io=h:2", "--io=h:3", "--io=h:4", "--io=h:5"}, 1,
     "ERROR: too many --io options, at most 4 channels [h:5]\n",
     [](const instance_t *app) {
         // The first four channels are kept; the fifth is refused with result 1.
         EXPECT_EQ(app->players.count, 4);
         EXPECT_STREQ(app->players.item[3].srv.host, "h:4");
     }},
    {"PlayingItemColors", {"--playing-item-color=#FF00FF:#0000FF"}, 0, "",
     [](const instance_t *app) {
         EXPECT_STREQ(app->playing_item_color[0], "#FF00FF");
         EXPECT_STREQ(app->playing_item_color[1], "#0000FF");
     }},
    {"PlayingItemColorsOfWrongLength", {"--playing-item-color=#FF00FF:#0000F", "--io=h:1"}, 1,
     "ERROR! wrong format for --playing-item-color [#FF00FF:#0000F]. please specify "
     "--playing-item-color=\"#FF00FF:#0000FF\"\n",
     [](const instance_t *app) {
         EXPECT_EQ(app->players.count, 0); /* parsing stopped there */
         // Neither colour is kept when the second is one digit short.
         EXPECT_STREQ(app->playing_item_color[0], "");
     }},
    {"Help", {"--io=h:1", "--help"}, 1, incorrect, nullptr},
    {"ShortHelp", {"-h"}, 1, incorrect, nullptr},
    {"UnknownOption", {"--bogus"}, 1, incorrect, nullptr},
    {"MissingArgument", {"--io"}, 1, incorrect, nullptr},
    {"NegativePrintToTapeDelayIsClamped", {"--p2t-delay=-25", "--p2t-port=/dev/ttyS0"}, 0, "",
     [](const instance_t *app) {
         // A delay of -25 becomes 0 without an error.
         EXPECT_EQ(app->p2t.delay, 0);
         EXPECT_STREQ(app->p2t.port, "/dev/ttyS0");
     }},
    /* A file name is taken whole or refused, never cut into another. */
    {"PrintToTapePortAtTheLimit", {"--p2t-port=/" + std::string(258, 'p')}, 0, "",
     [](const instance_t *app) { EXPECT_EQ(app->p2t.port, "/" + std::string(258, 'p')); }},
    {"PrintToTapePortOneByteOver", {"--p2t-port=/" + std::string(259, 'p')}, 1,
     "ERROR: file name longer than 259 bytes\nERROR: Incorrect argument!\n",
     [](const instance_t *app) { EXPECT_STREQ(app->p2t.port, ""); }},
    {"PrintToTapeDelay", {"--p2t-delay=12"}, 0, "",
     [](const instance_t *app) { EXPECT_EQ(app->p2t.delay, 12); }},
    {"InvalidTimecodeModeGoesOn", {"--tc-mode=secam", "--io=h:1"}, 0,
     "Error! Failed to set tc_mode=[secam]\n",
     [](const instance_t *app) {
         // An unknown mode prints an error but returns 0, keeps PAL and goes on to parse --io.
         EXPECT_EQ(tc_getmode(), TC_PAL);
         EXPECT_EQ(app->players.count, 1);
     }},
    {"TimecodeMode", {"--tc-mode=ntsc"}, 0, "",
     [](const instance_t *) { EXPECT_EQ(tc_getmode(), TC_NTSC); }},
    {"ServersAndFlags",
     {"--lib=lib:9000", "--lib-no-thumbs", "--io-preview=prev:7000", "--debug", "--debug",
      "--compact", "--hide-console", "--single-instance", "--window-title=Studio A"},
     0, "",
     [](const instance_t *app) {
         EXPECT_STREQ(app->lib.host, "lib:9000");
         EXPECT_STREQ(app->lib.url, "http://lib:9000/RPC2");
         EXPECT_EQ(app->lib.f_no_thumbs, 1);
         EXPECT_STREQ(app->preview.srv.host, "prev:7000");
         EXPECT_STREQ(app->preview.srv.url, "http://prev:7000/RPC2");
         // --debug counts, so given twice f_debug is 2; with no --io there are no channels.
         EXPECT_EQ(app->f_debug, 2);
         EXPECT_EQ(app->f_compact, 1);
         EXPECT_EQ(app->f_hide_console, 1);
         EXPECT_EQ(app->f_single_instance, 1);
         EXPECT_STREQ(app->window_title, "Studio A");
         EXPECT_EQ(app->players.count, 0);
     }},
    {"WhoisSettings",
     {"--whois-method=0", "--whois-arg-0=http://meta/<MEDIA_ID>/<TAG>", "--whois-arg-3=x"}, 0, "",
     [](const instance_t *app) {
         // whois args are indexed by the number in the option name, so index 3 is set without 1 or
         // 2.
         EXPECT_EQ(app->whois.method, 0);
         EXPECT_STREQ(app->whois.args[0], "http://meta/<MEDIA_ID>/<TAG>");
         EXPECT_STREQ(app->whois.args[3], "x");
     }},
    {"LongTextIsCut", {"--window-title=" + std::string(400, 'w')}, 0, "",
     [](const instance_t *app) { EXPECT_EQ(std::string(app->window_title), std::string(259, 'w')); }},
};

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(InstanceOpt, ParserTable, ::testing::ValuesIn(parser_cases),
                         [](const testing::TestParamInfo<parser_case> &i) { return i.param.name; });

TEST_F(OptionFiles, EveryFileIsReadAfterTheOptions)
{
    // Comment and blank lines are skipped, and blanks around --io=h:1 still yield a channel. An
    // option and its value may sit on separate lines, the value keeping its inner space.
    std::string first = write("first.opt", "# studio\n\n  --io=h:1 \t\n--io-title\nStudio A\n"
                                           "--lib=lib:9000\n");
    std::string second = write("second.opt", "--io=h:2\n");
    // Files and options mix as arguments, and the --debug between them is counted once.
    parsed p = parse({first, "--debug", second});
    EXPECT_EQ(p.result, 0) << p.err;
    ASSERT_EQ(p.app->players.count, 2);
    EXPECT_STREQ(p.app->players.item[0].title, "Studio A");
    EXPECT_STREQ(p.app->players.item[1].srv.host, "h:2");
    EXPECT_STREQ(p.app->lib.host, "lib:9000");
    EXPECT_EQ(p.app->f_debug, 1);
}

TEST_F(OptionFiles, NestedFileIsRead)
{
    std::string inner = write("inner.opt", "--io=h:2\n--io-title=Inner\n");
    // A line naming another file reads that file in place: channel 2 and its title come from
    // inner, and the window title after it from outer.
    std::string outer = write("outer.opt", "--io=h:1\n" + inner + "\n--window-title=Outer\n");
    parsed p = parse({outer});
    EXPECT_EQ(p.result, 0) << p.err;
    ASSERT_EQ(p.app->players.count, 2);
    EXPECT_STREQ(p.app->players.item[1].title, "Inner");
    EXPECT_STREQ(p.app->window_title, "Outer");
}

TEST_F(OptionFiles, MissingFilesCountOneEachAndTheRestIsRead)
{
    std::string good = write("good.opt", "--io=h:1\n");
    parsed p = parse({path("gone-1.opt"), good, path("gone-2.opt")});
    // Each missing file adds 1 to the result, 2 here, and the good file between them still gives
    // its channel.
    EXPECT_EQ(p.result, 2);
    EXPECT_EQ(p.app->players.count, 1);
    EXPECT_EQ(count_of(p.err, "opts_from_file: failed to open"), 2) << p.err;
}

TEST_F(OptionFiles, BadOptionInAFileCountsOne)
{
    std::string bad = write("bad.opt", "--io=h:1\n--nonsense\n");
    parsed p = parse({bad});
    EXPECT_EQ(p.result, 1);
    EXPECT_NE(p.err.find(incorrect), std::string::npos);
}

TEST_F(OptionFiles, FileNamingItselfStopsAtTheDepthLimit)
{
    std::string self = path("self.opt");
    // The file names itself, so each level reads --debug and then itself again until the depth
    // limit. f_debug therefore counts the levels read, OPTS_FILE_DEPTH_MAX.
    write("self.opt", "--debug\n" + self + "\n");
    parsed p = parse({self});
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.app->f_debug, OPTS_FILE_DEPTH_MAX);
    EXPECT_NE(p.err.find("opts_from_file: option files nested deeper than"), std::string::npos)
        << p.err;
}

TEST_F(OptionFiles, AudioMapPresetsTakesTheFirstFileOnly)
{
    // The preset list is global, so it is reset before and after.
    settings_amap_presets_reset();
    std::string first = write("first.amap", "10234567/Swap\n");
    std::string second = write("second.amap", "76543210/Reverse\n");
    parsed p = parse({"--io=h:1", "--audio-map-presets=" + first, "--audio-map-presets", second});
    EXPECT_EQ(p.result, 0) << p.err;
    // Only the first file's preset is added, at index 2; the second file's Reverse is not.
    ASSERT_EQ(settings_amap_presets_count(), 3);
    EXPECT_STREQ(settings_amap_presets_get(2)->title, "Swap");
    settings_amap_presets_reset();
}

TEST(InstanceUsage, ExactText)
{
    stderr_capture capture;
    instance_usage();
    // Compared byte for byte, tabs and spacing included.
    EXPECT_EQ(capture.take(), "Usage:\n"
                              "\t--lib=<HOST:PORT>  Library instance connection: Host:port\n"
                              "\t--io=<HOST:PORT>   Player instance connection: Host:port\n");
}

} // namespace
