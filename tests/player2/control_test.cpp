// Blocks routed to simulated player channels, checked through the call log.

#include "client/strl.h"
#include "player2/control.h"
#include "playlist/control_status.h"
#include "common/timecode.h"
#include "tests/player2/playlist_view_fixture.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <memory>

namespace {

// Fixture over a two-channel playlist view whose channel A and library both point at the
// simulator. Channel B gets no URL here, so a test that needs it sets one itself.
class Control : public SimTest {
protected:
    // TearDown resets the view before SimTest::TearDown, so the view goes first while the
    // simulator it points at is still up.
    std::unique_ptr<playlist_view> v;

    void SetUp() override
    {
        SimTest::SetUp();
        // Timecode mode is global, so PAL is set for every test and texts such as "00:00:10:00"
        // are read under the same mode whatever ran before.
        tc_setmode(TC_PAL);
        // Two channels, A and B; a row naming any other letter, such as D, has no channel.
        v.reset(new playlist_view(2));
        // Channel A and the library share the simulator's address, so every call they make lands
        // in one call log.
        snprintf(v->app->players.item[0].srv.url, sizeof(v->app->players.item[0].srv.url), "%s", url());
        snprintf(v->app->lib.url, sizeof(v->app->lib.url), "%s", url());
    }
    void TearDown() override
    {
        v.reset();
        SimTest::TearDown();
    }

    instance_t *app() { return v->get(); }
    // Row i of the instance's playlist, counted from 0 across every fill made so far.
    playlist_item_t &item(int i) { return app()->playlist.item[i]; }

    /* Items whose media id is their title. */
    void fill(const char *types, const char *dst = "A")
    {
        // Rows already present keep their media ids and only the rows this fill adds copy title
        // into media id, so two fills in one test can follow each other.
        int first = app()->playlist.count;
        v->fill(types, dst);
        for (int i = first; i < app()->playlist.count; i++)
            strlcpy(item(i).event->media_id, item(i).event->title, sizeof(item(i).event->media_id));
    }

    /* The channel commands the simulator saw, status polls left out. */
    std::vector<std::string> commands(sim::server &s)
    {
        // Keeps the VeltroxIO calls other than GetStatus and strips the 10-byte "VeltroxIO."
        // prefix, so a cue reads as plain names such as "Stop" or "CuePlay".
        std::vector<std::string> out;
        for (const sim::call &c : s.calls())
            if (c.method.rfind("VeltroxIO.", 0) == 0 && c.method != "VeltroxIO.GetStatus")
                out.push_back(c.method.substr(10));
        return out;
    }

    std::vector<std::string> inserted_names()
    {
        std::vector<std::string> out;
        // The second parameter of each insert is the name sent. Since fill copies each title into
        // the media id, these are the row titles in the order they went out.
        for (const sim::call &c : calls("VeltroxIO.PlaylistInsertTemplate"))
            out.push_back(c.params[1].s);
        return out;
    }
};

// "[-]" makes a three-row block. Cueing from row 1 sends only rows 1 and 2, yet the range recorded
// for the channel is the whole block.
TEST_F(Control, PlainBlockCuedFromItsMiddle)
{
    fill("[-]");
    v->select({1});
    ASSERT_EQ(control_route(app(), BUTTON_PLAYER_CUE), 0);

    // Stop, clear and a paused cue play come before any item, and the loop setting is sent last,
    // after the inserts.
    EXPECT_EQ(commands(sim()), (std::vector<std::string>{"Stop", "PlaylistClear", "CuePlay", "Pause",
                                                          "PlaylistInsertTemplate",
                                                          "PlaylistInsertTemplate", "PlaylistLoop"}));
    EXPECT_EQ(inserted_names(), (std::vector<std::string>{"1", "2"}));
    // 0 leaves the loop off for a plain block; the ( ) block below gets 1.
    EXPECT_EQ(params_of("VeltroxIO.PlaylistLoop")[0], sim::i4(0));
    // int_idx is a row's place on the channel: row 0 was not sent, so it holds -1, and rows 1 and
    // 2 sit at 0 and 1.
    EXPECT_EQ(item(0).int_idx, -1);
    EXPECT_EQ(item(1).int_idx, 0);
    EXPECT_EQ(item(2).int_idx, 1);
    EXPECT_EQ(item(1).event->flags, CONTROL_EVENT_FLAG_CUED);
    // Start 0 and length 3 cover rows 0 to 2, though only two of them went out, as the channel
    // count of 2 below shows.
    EXPECT_EQ(app()->players.item[0].playlist_start, 0);
    EXPECT_EQ(app()->players.item[0].playlist_length, 3);
    EXPECT_EQ(sim().lock()->channel.count(), 2);
}

/* A step the channel refuses mid-cue (its fault or a negative result) is an
 * answer: the rest of the cue is still sent, but for a refused pause or
 * clear: no item goes into a channel that may be playing, nor behind the
 * block the channel still holds. */
TEST_F(Control, RefusedStepMidCueStillSendsTheRest)
{
    // Selecting row 0 of the three-row block sends all three rows, so a full cue has three
    // inserts.
    const std::vector<std::string> whole = {"Stop", "PlaylistClear", "CuePlay", "Pause",
                                            "PlaylistInsertTemplate", "PlaylistInsertTemplate",
                                            "PlaylistInsertTemplate", "PlaylistLoop"};
    // The expected logs are prefixes of the full cue: no_loop ends before PlaylistLoop, paused
    // after Pause, and cleared after PlaylistClear.
    std::vector<std::string> no_loop(whole.begin(), whole.end() - 1);
    std::vector<std::string> paused(whole.begin(), whole.begin() + 4);
    std::vector<std::string> cleared(whole.begin(), whole.begin() + 2);
    // A refused cue play still sends everything and counts as cued. A refused pause or clear ends
    // the cue there. Refused inserts skip only the loop, yet the route still returns 0.
    const struct {
        const char *what;
        std::function<void()> refuse;
        const std::vector<std::string> &sent; /* no loop is set when no item was cued */
        bool cued;                            /* control_route answers 0 */
    } cases[] = {
        {"pause fault", [&] { sim().fault("VeltroxIO.Pause", 3, "refused"); }, paused, false},
        {"cue play, negative result",
         [&] { sim().reply_with("VeltroxIO.CuePlay", sim::st({{"result", sim::i4(-5)}})); }, whole,
         true},
        {"clear, negative result",
         [&] { sim().reply_with("VeltroxIO.PlaylistClear", sim::st({{"result", sim::i4(-5)}})); },
         cleared, false},
        {"refused items", [&] { sim().fault("VeltroxIO.PlaylistInsertTemplate", 3, "refused"); },
         no_loop, true},
    };
    fill("[-]");
    v->select({0});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Overrides and the log are reset per case, so one case's refusal does not carry into the
        // next and commands() sees only this cue.
        sim().clear_overrides();
        sim().clear_calls();
        c.refuse();
        int r = control_route(app(), BUTTON_PLAYER_CUE);
        // r is printed on failure, since the refused cases only promise a value other than 0.
        EXPECT_EQ(r == 0, c.cued) << r;
        EXPECT_EQ(commands(sim()), c.sent);
    }
}

/* A refused clear after a cue: the old block stays on the channel and
 * cued, nothing is appended behind it, and the line tells the cue was not
 * made. */
TEST_F(Control, RefusedClearEndsTheCue)
{
    // "[--]" is a four-row block; cueing row 0 first puts all four on the channel.
    fill("[--]");
    v->select({0});
    ASSERT_EQ(control_route(app(), BUTTON_PLAYER_CUE), 0);
    ASSERT_EQ(sim().lock()->channel.count(), 4);
    v->select({1});
    // Only this second cue's clear is refused, with -1, which the status line repeats.
    sim().reply_with("VeltroxIO.PlaylistClear", sim::st({{"result", sim::i4(-1)}}));
    sim().clear_calls();
    EXPECT_LT(control_route(app(), BUTTON_PLAYER_CUE), 0);
    // No cue play, pause, insert or loop follows the refused clear.
    EXPECT_EQ(commands(sim()), (std::vector<std::string>{"Stop", "PlaylistClear"}));
    EXPECT_EQ(sim().lock()->channel.count(), 4) << "nothing behind the old block";
    EXPECT_EQ(app()->players.item[0].playlist_start, 0);
    EXPECT_EQ(app()->players.item[0].playlist_length, 4);
    EXPECT_EQ(item(0).int_idx, 0) << "the old block's rows stay as the channel holds them";
    EXPECT_EQ(v->status(), "Channel A: PlaylistClear failed (-1): the block was not cued");
}

TEST_F(Control, LoopBlockWrapsToItsStart)
{
    // "I(=)": row 0 is a single item and rows 1 to 3 a loop block.
    fill("I(=)");
    v->select({2});
    ASSERT_EQ(control_route(app(), BUTTON_PLAYER_CUE), 0);

    // From row 2 the inserts run 2, 3 and then wrap to the block's first row, 1, so the channel
    // holds the whole loop starting mid-block.
    EXPECT_EQ(inserted_names(), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_EQ(params_of("VeltroxIO.PlaylistLoop")[0], sim::i4(1));
    EXPECT_EQ(item(2).int_idx, 0);
    EXPECT_EQ(item(3).int_idx, 1);
    EXPECT_EQ(item(1).int_idx, 2);
    EXPECT_EQ(item(0).int_idx, 0); // not in the block
    // The range starts at row 1, the block's first row, not at the selected row 2.
    EXPECT_EQ(app()->players.item[0].playlist_start, 1);
    EXPECT_EQ(app()->players.item[0].playlist_length, 3);
}

TEST_F(Control, TemplateVariablesOfOneEvent)
{
    {
        // The lock lives only inside this block, so it is gone before the cue sends any call.
        auto w = sim().lock();
        w->templates.store["lower"].vars = {"current.ply.title", "@T#1"};
        w->templates.store["logo"].vars = {"current.meta.sponsor"};
    }
    fill("I");
    veltroxbox_event_t *e = item(0).event;
    // Templates are listed each after a "+", and they reach the insert in that order as p[4].
    strlcpy(e->assets, "+lower+logo", sizeof(e->assets));
    strlcpy(e->duration, "00:00:10:00", sizeof(e->duration));
    strlcpy(e->ar, "16:9", sizeof(e->ar));
    strlcpy(e->audio_map, "1,2", sizeof(e->audio_map));
    veltroxbox_event_add_meta(&e, "sponsor", "Acme");
    veltroxbox_event_add_meta(&e, "region", "North");

    v->select({0});
    stderr_capture log;
    ASSERT_EQ(control_route(app(), BUTTON_PLAYER_CUE), 0);
    std::string lines = log.take();

    std::vector<sim::value> p = params_of("VeltroxIO.PlaylistInsertTemplate");
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0], sim::i4(-1));
    EXPECT_EQ(p[2], sim::i4(0));
    EXPECT_EQ(p[3], sim::i4(249));
    EXPECT_EQ(p[4], sim::arr({sim::str("lower"), sim::str("logo")}));
    // Seven lookups are logged below but five members are sent: "@T#1" comes out empty and is
    // absent, and current.meta.sponsor, looked up twice, appears once.
    EXPECT_EQ(p[5], sim::st({{"current.ply.title", sim::str("0")},
                             {"current.meta.sponsor", sim::str("Acme")},
                             {"current.meta.region", sim::str("North")},
                             {"current.clip.ar", sim::str("16:9")},
                             {"current.clip.audio_map", sim::str("1,2")}}));

    // Template variables first, then the event's metadata, then the clip keys.
    const char *order[] = {
        "cue_func: i=[0] [current.ply.title]=>[0]",
        "cue_func: i=[1] [@T#1]=>[]",
        "cue_func: i=[2] [current.meta.sponsor]=>[Acme]",
        "cue_func: i=[3] [current.meta.sponsor]=>[Acme]",
        "cue_func: i=[4] [current.meta.region]=>[North]",
        "cue_func: i=[5] [current.clip.ar]=>[16:9]",
        "cue_func: i=[6] [current.clip.audio_map]=>[1,2]",
    };
    // Each search starts where the previous line was found, so the lines must appear in this
    // order, with anything allowed between them.
    size_t at = 0;
    for (const char *line : order) {
        size_t found = lines.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << lines;
        at = found;
    }
}

/* A metadata pair reaches the channel as "current.meta." and its key, cut to
 * 259 bytes on a whole character; a text that is not UTF-8 fails that
 * item's cue with a line naming the variable, and nothing of it is sent. */
TEST_F(Control, MetadataTextsReachTheChannelWholeOrTheCueIsRefused)
{
    auto times = [](const std::string &s, int n) {
        std::string out;
        for (int i = 0; i < n; i++)
            out += s;
        return out;
    };
    const std::string e_acute = "\xc3\xa9", euro = "\xe2\x82\xac";
    // "current.meta." is 13 bytes. "k" plus 127 two-byte characters is a 255-byte key, and 259 -
    // 14 leaves 245 bytes, room for 122 whole characters, so the name sent is 258 bytes rather
    // than split. 85 three-byte characters make 255 bytes, and 259 - 13 = 246 holds exactly 82, a
    // 259-byte name.
    const struct {
        const char *what;
        std::string key, value;
        const char *refusal; /* nullptr: sent under sent_key */
        std::string sent_key;
    } cases[] = {
        {"Latin-1 key", "r\xe9gion", "North", "variable 0 name", ""},
        {"Latin-1 value", "region", "Nord-\xe9st", "variable [current.meta.region] value", ""},
        {"a cut that would split a character", "k" + times(e_acute, 127), "x", nullptr,
         "current.meta.k" + times(e_acute, 122)},
        {"three-byte characters at the limit", times(euro, 85), "x", nullptr,
         "current.meta." + times(euro, 82)},
        {"short multi-byte key", "r" + e_acute + "gion", "Nord-" + e_acute + "st", nullptr,
         "current.meta.r" + e_acute + "gion"},
    };
    // Each case fills one more single row and cues it, so case i works on row i.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.what);
        fill("I");
        veltroxbox_event_t *e = item((int)i).event;
        veltroxbox_event_add_meta(&e, c.key.c_str(), c.value.c_str());
        // The key is stored whole, so any cut or refusal seen below happens while cueing.
        ASSERT_EQ(e->metadata_cnt, 1);
        ASSERT_EQ(std::string(e->metadata_pairs[0].key), c.key);
        v->select({(int)i});
        sim().clear_calls();

        stderr_capture log;
        // A refused item does not fail the route: it still returns 0, and the refusal shows only
        // on the item and in the log.
        ASSERT_EQ(control_route(app(), BUTTON_PLAYER_CUE), 0);
        std::string lines = log.take();
        if (c.refusal) {
            EXPECT_TRUE(calls("VeltroxIO.PlaylistInsertTemplate").empty());
            EXPECT_EQ(item((int)i).error, PLAYLIST_ITEM_ERROR_CUE);
            EXPECT_EQ(item((int)i).event->flags, CONTROL_EVENT_FLAG_CUE_FAILED);
            EXPECT_NE(lines.find(std::string("veltrox_playlist_insert_template: ") + c.refusal +
                                 " is not valid UTF-8, call refused\n"),
                      std::string::npos)
                << lines;
            // The index in this log line is the case index, since case i cues row i.
            EXPECT_NE(lines.find("cue_func: veltrox_playlist_insert_template(" +
                                 std::string(url()) + ")(" + std::to_string(i) +
                                 ") failed, r=-22\n"),
                      std::string::npos)
                << lines;
            continue;
        }
        EXPECT_EQ(item((int)i).error, 0);
        std::vector<sim::value> p = params_of("VeltroxIO.PlaylistInsertTemplate");
        ASSERT_EQ(p.size(), 7u);
        EXPECT_EQ(p[5], sim::st({{c.sent_key, sim::str(c.value)}}));
        EXPECT_LE(c.sent_key.size(), 259u);
    }
}

TEST_F(Control, FailedInsertMarksOnlyThatItem)
{
    fill("[--]");
    strlcpy(item(1).event->mark_in, "00:00:05:00", sizeof(item(1).event->mark_in)); // out before in: refused
    strlcpy(item(1).event->mark_out, "00:00:01:00", sizeof(item(1).event->mark_out));
    v->select({0});
    ASSERT_EQ(control_route(app(), BUTTON_PLAYER_CUE), 0);

    // Row 1's insert is still sent, and the other three go in around it.
    EXPECT_EQ(inserted_names(), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(item(1).error, PLAYLIST_ITEM_ERROR_CUE);
    // Row 1 gets no channel place and the rows after it close up, so rows 2 and 3 sit at 1 and 2.
    EXPECT_EQ(item(1).int_idx, -1);
    EXPECT_EQ(item(1).event->flags, CONTROL_EVENT_FLAG_CUE_FAILED);
    EXPECT_EQ(item(0).int_idx, 0);
    EXPECT_EQ(item(2).int_idx, 1);
    EXPECT_EQ(item(3).int_idx, 2);
    // One failed item does not stop the loop setting, and the range still spans all four rows.
    EXPECT_EQ(calls("VeltroxIO.PlaylistLoop").size(), 1u);
    EXPECT_EQ(app()->players.item[0].playlist_length, 4);

    // A later good cue clears the mark; the flags only gather.
    strlcpy(item(1).event->mark_in, "", sizeof(item(1).event->mark_in));
    // The selection is still row 0, so the same block is cued again with row 1 now valid.
    ASSERT_EQ(control_route(app(), BUTTON_PLAYER_CUE), 0);
    EXPECT_EQ(item(1).error, 0);
    EXPECT_EQ(item(1).event->flags, CONTROL_EVENT_FLAG_CUE_FAILED | CONTROL_EVENT_FLAG_CUED);
    EXPECT_EQ(item(0).event->flags, CONTROL_EVENT_FLAG_CUED);
}

/* A stop the channel refuses is not done: the channel keeps what it plays,
 * nothing is cleared or cued over it, the cued range stands and the status
 * line tells which step failed. */
TEST_F(Control, RefusedStopEndsStopAndCue)
{
    // Each case first cues the block afresh, then refuses the next Stop, by fault or by a -5
    // result, under STOP or under CUE.
    const struct {
        const char *what;
        int button;
        bool fault; /* else a negative result */
    } cases[] = {
        {"STOP, fault", BUTTON_PLAYER_STOP, true},
        {"STOP, negative result", BUTTON_PLAYER_STOP, false},
        {"CUE, fault", BUTTON_PLAYER_CUE, true},
        {"CUE, negative result", BUTTON_PLAYER_CUE, false},
    };
    fill("[-]");
    v->select({0});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset, the previous case's Stop refusal would make the setup cue below fail
        // as well.
        sim().clear_overrides();
        ASSERT_EQ(control_route(app(), BUTTON_PLAYER_CUE), 0);
        ASSERT_EQ(app()->players.item[0].playlist_length, 3);
        sim().clear_calls();
        if (c.fault)
            sim().fault("VeltroxIO.Stop", 3, "busy");
        else
            sim().reply_with("VeltroxIO.Stop", sim::st({{"result", sim::i4(-5)}}));
        stderr_capture log;
        EXPECT_LT(control_route(app(), c.button), 0);
        EXPECT_EQ(v->status().rfind("Channel A: Stop failed (", 0), 0u) << v->status();
        EXPECT_EQ(count_of(log.take(), "control_route: Stop on [" + std::string(url()) + "] failed"), 1);
        // Only the Stop went out: STOP clears nothing after it and CUE cues nothing over it.
        EXPECT_EQ(commands(sim()), (std::vector<std::string>{"Stop"}));
        EXPECT_EQ(app()->players.item[0].playlist_length, 3);
        EXPECT_EQ(sim().lock()->channel.count(), 3) << "the cued block stays on the channel";
    }
}

TEST_F(Control, RecordingChannelAsksFirst)
{
    // Attaching status and updating it once makes the player read the simulator's status of -1,
    // which the dialog below calls RECORDING.
    player_t *p = &app()->players.item[0];
    ASSERT_EQ(srv_init(&p->srv), 0);
    ASSERT_GE(control_status_attach(p), 0);
    sim().lock()->channel.status = -1;
    ASSERT_EQ(srv_status_update(&p->srv), 0);

    fill("[-]");
    v->select({0});
    sim().clear_calls();
    // The next dialog is answered Cancel, so the cue returns -2 and sends nothing.
    auto answer = gui_respond_to_next_dialog({}, GTK_RESPONSE_CANCEL);
    EXPECT_EQ(control_route(app(), BUTTON_PLAYER_CUE), -2);
    EXPECT_TRUE(answer->answered);
    EXPECT_EQ(answer->text.find("Player in RECORDING state, abort it?") != std::string::npos, true);
    EXPECT_TRUE(commands(sim()).empty());
    EXPECT_EQ(item(0).int_idx, 0);

    // Answered OK, STOP goes ahead and sends Stop, then PlaylistClear.
    answer = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    EXPECT_EQ(control_route(app(), BUTTON_PLAYER_STOP), 0);
    EXPECT_EQ(commands(sim()), (std::vector<std::string>{"Stop", "PlaylistClear"}));

    // Detach comes before release, the reverse of the setup order.
    control_status_detach(p);
    srv_release(&p->srv);
}

TEST_F(Control, PlayStartsEachBlockChannelOnce)
{
    // A second simulator serves channel B, so each channel's plays are counted apart.
    sim::server second;
    ASSERT_TRUE(second.start());
    std::string second_url = second.url();
    snprintf(app()->players.item[1].srv.url, sizeof(app()->players.item[1].srv.url), "%s",
             second_url.c_str());

    fill("[-]", "A");
    fill("[]", "B");
    // Each row's own letter names the channel it starts, not its block's:
    // rows 0..4 name A, B, none (D, among two), A, B.
    strlcpy(item(1).event->dst, "B", sizeof(item(1).event->dst));
    strlcpy(item(2).event->dst, "D", sizeof(item(2).event->dst));
    strlcpy(item(3).event->dst, "A", sizeof(item(3).event->dst));

    // Both channels refuse the play, so the status line tells which went last.
    sim().fault("VeltroxIO.Play", 3, "busy");
    second.fault("VeltroxIO.Play", 3, "busy");

    // {1, 4} names B twice, yet B plays once. {1, 3} plays both channels, and A, named last, heads
    // the status. {2} names D and plays nothing.
    struct {
        std::initializer_list<int> rows;
        int plays_a, plays_b;
        const char *last; /* the status line after the plays */
    } cases[] = {
        {{0}, 1, 0, "Channel A"},    {{1}, 0, 1, "Channel B"},    {{1, 4}, 0, 1, "Channel B"},
        {{3}, 1, 0, "Channel A"},    {{0, 1}, 1, 1, "Channel B"}, {{1, 3}, 1, 1, "Channel A"},
        {{2, 3, 4}, 1, 1, "Channel B"}, {{2}, 0, 0, ""},
    };
    for (const auto &c : cases) {
        sim().clear_calls();
        second.clear_calls();
        // Cleared per case so the status comes only from this case's plays.
        gtk_label_set_text(GTK_LABEL(app()->status_label), "");
        v->select(c.rows);
        stderr_capture log;
        // The route returns 0 although both channels refuse Play.
        ASSERT_EQ(control_route(app(), BUTTON_PLAYER_PLAY), 0);
        std::string lines = log.take();
        std::string rows;
        for (int r : c.rows)
            rows += std::to_string(r) + " ";
        SCOPED_TRACE("rows " + rows);
        EXPECT_EQ(commands(sim()), std::vector<std::string>(c.plays_a, "Play"));
        EXPECT_EQ(commands(second), std::vector<std::string>(c.plays_b, "Play"));
        // The logged players_count equals the number of channels that played.
        EXPECT_NE(lines.find("players_count=" + std::to_string(c.plays_a + c.plays_b) + "\n"),
                  std::string::npos)
            << lines;
        EXPECT_EQ(v->status().substr(0, strlen(c.last)), c.last) << v->status();
    }
}

TEST_F(Control, NoBlockNoCommand)
{
    fill("I", "D"); // no such channel among two
    // "[-" opens a block that is never closed, and row 2 lies inside it.
    fill("[-");
    v->select({});
    // Each return marks a different stop: -1 for no selected row, -2 for row 2 in the open block,
    // -3 for row 0 with no channel. None of them sends a command.
    EXPECT_EQ(control_route(app(), BUTTON_PLAYER_CUE), -1);
    v->select({2});
    EXPECT_EQ(control_route(app(), BUTTON_PLAYER_CUE), -2);
    v->select({0});
    EXPECT_EQ(control_route(app(), BUTTON_PLAYER_CUE), -3);
    EXPECT_TRUE(commands(sim()).empty());
}

} // namespace
