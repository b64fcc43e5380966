/* VeltroxSrvUI started again on a channel that still holds the clips an
 * earlier run left there: this run's rows are on the channel only when the
 * channel holds this run's own clips, whatever ids the earlier run gave. */

#include "tests/srv/srvui_window_fixture.h"

#include "srv/ui_playlist_item.h"
#include "tests/support/child_process.h"

#include <stdio.h>

#include <sstream>

namespace {

/* An earlier run of the program: the cookies of the first four clips it
 * makes, one a line. */
int earlier_run_ids(int, char **)
{
    for (int i = 0; i < 4; i++) {
        char cookie[PLAYLIST_ITEM_COOKIE_SIZE];
        playlist_item_cookie_format(playlist_item_id_new(), cookie);
        printf("%s\n", cookie);
    }
    return 0;
}
const int as_earlier_run = child_process_main_if_asked(earlier_run_ids);

std::vector<std::string> earlier_run_cookies()
{
    child_process p;
    std::vector<std::string> out;
    if (!p.start_self({}) || !p.wait(20000) || p.exit_code() != 0)
        return out;
    std::istringstream lines(p.out());
    for (std::string line; std::getline(lines, line);)
        if (line.size() == 16 && line.find_first_not_of("0123456789ABCDEF") == std::string::npos)
            out.push_back(line);
    return out;
}

struct earlier_case {
    const char *name;
    /* The cookies the earlier run gave its first four clips. */
    std::vector<std::string> (*cookies)();
};

void PrintTo(const earlier_case &c, std::ostream *os) { *os << c.name; }

class SrvuiEarlierRunTest : public SrvuiWindowTest,
                            public testing::WithParamInterface<earlier_case> {
protected:
    std::string header()
    {
        return gtk_label_get_text(GTK_LABEL(app_->uis[0][UI_ITEM_PREVIEW_WINDOW_HEADER_TITLE]));
    }
    bool on_air(int slot)
    {
        return gtk_widget_get_visible(row_part(slot, "button_on_air_paused_item")) != 0;
    }
};

/* The channel holds "black.png c4.mxf c5.mxf black.png" of an earlier run
 * with the ids it gave them; this run loads c0..c3. None of its rows is on
 * the channel before it put its own clips there; after Start the row on
 * air is the clip the channel plays, and the earlier run's clips are left
 * as they were. */
TEST_P(SrvuiEarlierRunTest, OnAirMarksTheClipTheChannelPlays)
{
    const std::vector<std::string> earlier = GetParam().cookies();
    ASSERT_EQ(earlier.size(), 4u);
    {
        auto w = sim().lock();
        auto put = [&](const std::string &name, int dur, const std::string &cookie) {
            sim::clip c;
            c.name = name;
            c.dur = c.length = dur;
            c.cookie = cookie;
            w->channel.playlist.push_back(c);
        };
        put("/black.png", 1, black);
        put("/clips/c4.mxf", 14 * 25, earlier[0]);
        put("/clips/c5.mxf", 15 * 25, earlier[1]);
        put("/black.png", 1, black);
        w->channel.gen++;
    }
    start(false);
    load(4);
    for (int slot = 0; slot < 4; slot++)
        for (const std::string &e : earlier)
            EXPECT_NE(cookie_of(slot), e) << slot;

    /* The first loaded clip is put on the channel and parked on. */
    ASSERT_TRUE(gui_pump_until(
        [&] {
            return current() == cookie_of(0) &&
                   ui_button_dumb_get_style(row_part(0, "button_control")) ==
                       UI_PLAYLIST_ITEM_CTL_PLAY;
        },
        15000))
        << ::testing::PrintToString(cookies());
    gui_click(play(UI_ITEM_PLAYLIST_PLAY_START));
    ASSERT_TRUE(gui_pump_until(
        [&] { return speed() == 1.0 && on_air(0) && header() == "c0.mxf"; }, 15000));
    EXPECT_EQ(current(), cookie_of(0));
    for (int slot = 1; slot < 4; slot++)
        EXPECT_FALSE(on_air(slot)) << slot;
    /* The earlier run's clips are not this run's to remove. */
    std::vector<std::string> now = cookies();
    EXPECT_EQ(std::count(now.begin(), now.end(), earlier[0]), 1);
    EXPECT_EQ(std::count(now.begin(), now.end(), earlier[1]), 1);
}

const earlier_case earlier_cases[] = {
    /* A run of this program started before. */
    {"ThisProgram", earlier_run_cookies},
    /* A program whose ids restarted at 1 in every run. */
    {"CountingFromOne",
     [] {
         return std::vector<std::string>{"0000000000000001", "0000000000000002",
                                         "0000000000000003", "0000000000000004"};
     }},
};

INSTANTIATE_TEST_SUITE_P(Runs, SrvuiEarlierRunTest, testing::ValuesIn(earlier_cases),
                         [](const testing::TestParamInfo<earlier_case> &i) {
                             return std::string(i.param.name);
                         });

/* Two runs never give the same ids, and a run never gives one twice. */
TEST(SrvuiRunIds, EachRunGivesIdsOfItsOwn)
{
    std::vector<std::string> first = earlier_run_cookies(), second = earlier_run_cookies();
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 4u);
    std::vector<std::string> all = first;
    all.insert(all.end(), second.begin(), second.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end()) << ::testing::PrintToString(all);
    for (const std::string &c : all) {
        uint64_t id = 0;
        EXPECT_EQ(playlist_item_cookie_parse(c.c_str(), &id), 0) << c;
        EXPECT_NE(id, 0u) << "0 is the black clip's";
    }
}

} // namespace
