/*
 * Checks the table of playlist slots: inserting clips, moving one onto a drop target, removing a
 * row in two steps, and the clip records with their cookies. The fixture writes a table as text
 * and reads it back the same way, so each case compares a layout before and after. The command
 * queue's condition variable is made and destroyed around every test.
 */
#include "tests/srv/srvui_fixture.h"

#include <set>

namespace {

/* Slot layouts as text: a digit is a clip of that media, '.' an empty slot. */
class RelsTest : public SrvuiTest {
protected:
    void SetUp() override
    {
        // The condition is set up only once the base SetUp has made app, and is destroyed before
        // the base TearDown, so init and destroy stay paired in each test.
        SrvuiTest::SetUp();
        pthread_condattr_t attr;
        pthread_condattr_init(&attr);
        pthread_cond_init(&app->cmd_queue.cond, &attr);
        pthread_condattr_destroy(&attr);
    }
    void TearDown() override
    {
        pthread_cond_destroy(&app->cmd_queue.cond);
        SrvuiTest::TearDown();
    }

    // Slot j gets a clip of media layout[j] - '0'; a '.' leaves the slot alone, so "01.34" fills
    // slots 0, 1, 3 and 4.
    void lay_out(const std::string &layout)
    {
        for (size_t j = 0; j < layout.size(); j++)
            if (layout[j] != '.')
                app->playlist_rels[j].c = make_clip(layout[j] - '0');
    }
    std::string layout(size_t n = 10)
    {
        std::string out;
        for (size_t j = 0; j < n; j++) {
            veltrox_lib_subclip_t *c = app->playlist_rels[j].c;
            // "/clips/c" is 8 characters long, so character 8 is the media digit: a clip of media
            // 3 reads back as '3'.
            out += c ? c->parent->full[8] : '.'; /* "/clips/cN.mxf" */
        }
        return out;
    }
};

struct insert_case {
    const char *name;
    const char *before;
    int idx;
    const char *clips;
    const char *after;
};

class RelsInsert : public RelsTest, public ::testing::WithParamInterface<insert_case> {};

TEST_P(RelsInsert, ClipsGoIntoTheSlotAndPushTheRestDown)
{
    const insert_case &ic = GetParam();
    lay_out(ic.before);
    std::vector<veltrox_lib_subclip_t *> list;
    for (const char *d = ic.clips; *d; d++)
        list.push_back(make_clip(*d - '0'));
    // OntoAClip, for example, puts 7 and 8 into slots 2 and 3 and pushes 2, 3 and 4 down to slots
    // 4 to 6.
    EXPECT_EQ(ui_playlist_rels_insert_clips(app, ic.idx, list.data(), (int)list.size()), 0);
    EXPECT_EQ(layout(), ic.after);
}

// In OntoAnEmptyRow the empty slot 2 is taken up, not pushed down. In FullTable, slot 128 still
// returns 0 and leaves the table as it was.
INSTANTIATE_TEST_SUITE_P(
    Slots, RelsInsert,
    ::testing::Values(insert_case{"AfterTheLastClip", "01234", 5, "78", "0123478..."},
                      insert_case{"OntoAClip", "01234", 2, "78", "0127834..."},
                      insert_case{"OntoAnEmptyRow", "01.34", 2, "78", "017834...."},
                      insert_case{"KeepsGapsBehind", "0.2", 0, "7", "07.2......"},
                      insert_case{"FullTable", "0", 128, "78", "0........."}),
    [](const ::testing::TestParamInfo<insert_case> &i) { return std::string(i.param.name); });

TEST_F(RelsTest, ClipsPushedPastTheLastSlotAreFreed)
{
    for (int j = 0; j < PLAYLIST_RELS_MAX; j++)
        app->playlist_rels[j].c = make_clip(j % 10);
    veltrox_lib_subclip_t *list[] = {make_clip(8), make_clip(9), make_clip(7)};
    veltrox_lib_subclip_t *old126 = app->playlist_rels[126].c;
    // Every slot is full, so of the three clips only list[0] gets a slot (127), and slot 126 keeps
    // its clip.
    ASSERT_EQ(ui_playlist_rels_insert_clips(app, 126, list, 3), 0);
    /* The leak check at exit catches the discarded clips left unfreed. */
    EXPECT_EQ(app->playlist_rels[126].c, old126);
    EXPECT_EQ(app->playlist_rels[127].c, list[0]);
}

struct move_case {
    const char *name;
    int src, dst, after;
    int result;
    const char *layout;
};

class RelsMove : public RelsTest, public ::testing::WithParamInterface<move_case> {};

TEST_P(RelsMove, ClipMovesToTheDropTarget)
{
    const move_case &mc = GetParam();
    lay_out("01234");
    EXPECT_EQ(ui_playlist_rels_move_clip(app, mc.src, mc.dst, mc.after), mc.result);
    EXPECT_EQ(layout(5), mc.layout);
}

// An after of 1 drops on the target's lower half and 0 on its upper half: clip 1 onto slot 4 gives
// 02341 or 02314. A drop that would leave the clip where it stands, or one past the table, returns
// nonzero and leaves the layout as it was.
INSTANTIATE_TEST_SUITE_P(
    Drops, RelsMove,
    ::testing::Values(move_case{"DownOntoLowerHalf", 1, 4, 1, 0, "02341"},
                      move_case{"DownOntoUpperHalf", 1, 4, 0, 0, "02314"},
                      move_case{"UpOntoUpperHalf", 4, 1, 0, 0, "04123"},
                      move_case{"UpOntoLowerHalf", 4, 1, 1, 0, "01423"},
                      move_case{"OntoItself", 2, 2, 0, -17, "01234"},
                      move_case{"JustBelowItself", 2, 1, 1, -17, "01234"},
                      move_case{"PastTheTable", 1, 127, 2, -22, "01234"}),
    [](const ::testing::TestParamInfo<move_case> &i) { return std::string(i.param.name); });

TEST_F(RelsTest, UnloadIsTwoSteps)
{
    int rows[PLAYLIST_RELS_MAX]; /* only the rows' addresses matter here */
    for (int j = 0; j < PLAYLIST_RELS_MAX; j++)
        app->playlist_rels[j].w = (GtkWidget *)&rows[j];
    lay_out("01234");
    veltrox_lib_subclip_t *c2 = app->playlist_rels[2].c;

    EXPECT_EQ(ui_playlist_item_remove(app, app->playlist_rels[2].w), 0);
    EXPECT_EQ(app->playlist_rels[2].c, c2); /* the control thread removes it */
    EXPECT_EQ(playlist_item_opts(c2)->f_delete, 1);

    EXPECT_EQ(ui_playlist_rels_remove_clip(app, 2), 0); /* what the delete step leaves */
    EXPECT_EQ(layout(), "01.34.....");
    // On the now empty row, remove closes the gap and clips 3 and 4 move up.
    EXPECT_EQ(ui_playlist_item_remove(app, app->playlist_rels[2].w), 0);
    EXPECT_EQ(layout(), "0134......");
    // A null row is refused with -2.
    EXPECT_EQ(ui_playlist_item_remove(app, nullptr), -2);
}

TEST_F(RelsTest, ClipRecordsAndTheirCookies)
{
    // 10.5 s at 25 frames a second is 262.5 frames.
    sim().lock()->library.add_item("/clips/half.mxf", 10.5);
    veltrox_lib_subclip_t *c = playlist_item_clip_new(app, "/clips/half.mxf");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->duration, 263); /* PAL, rounded half up */
    EXPECT_EQ(c->mark_in, 0);
    EXPECT_EQ(c->idx, -1);
    EXPECT_STREQ(c->parent->full, "/clips/half.mxf");
    // A path the simulated library lacks gives no record.
    EXPECT_EQ(playlist_item_clip_new(app, "/clips/nothing.mxf"), nullptr);

    /* Unique within the run, even for a clip made where a freed one stood. */
    std::set<std::string> seen{PLAYLIST_ITEM_COOKIE_BLACK};
    for (int i = 0; i < 4; i++) {
        char cookie[PLAYLIST_ITEM_COOKIE_SIZE];
        playlist_item_cookie(c, cookie);
        // A cookie is 16 uppercase hex digits, and it never matches the black clip's cookie that
        // the set starts with.
        ASSERT_EQ(strlen(cookie), 16u);
        EXPECT_EQ(strspn(cookie, "0123456789ABCDEF"), 16u) << cookie;
        EXPECT_TRUE(seen.insert(cookie).second) << cookie;
        uint64_t id = 0;
        EXPECT_EQ(playlist_item_cookie_parse(cookie, &id), 0);
        EXPECT_EQ(id, playlist_item_opts(c)->id);
        playlist_item_clip_free(c);
        c = make_clip(i);
    }
    playlist_item_clip_free(c);
    char black[PLAYLIST_ITEM_COOKIE_SIZE];
    // A null clip gives the black clip's cookie.
    playlist_item_cookie(nullptr, black);
    EXPECT_STREQ(black, PLAYLIST_ITEM_COOKIE_BLACK);
}

} // namespace
