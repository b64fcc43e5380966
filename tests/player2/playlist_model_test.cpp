// Restructuring the application's playlist: clones, cued ranges, blocks.

#include "tests/player2/playlist_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// With two players, dst "B" selects players.item[1]; "C" would need a third player, and an empty
// or lowercase dst names no player.
TEST(PlaylistModel, RoutesByFirstDstLetter)
{
    playlist_app p(2);
    p.fill("I", "B");
    p.fill("I", "C");
    p.fill("I", "");
    p.fill("I", "a");
    EXPECT_EQ(playlist_get_player_at_pos(p.get(), 0), &p.app->players.item[1]);
    EXPECT_EQ(playlist_get_player_at_pos(p.get(), 1), nullptr); // beyond the configured two
    EXPECT_EQ(playlist_get_player_at_pos(p.get(), 2), nullptr);
    EXPECT_EQ(playlist_get_player_at_pos(p.get(), 3), nullptr);
    EXPECT_EQ(playlist_get_player_at_pos(p.get(), 4), nullptr);
}

TEST(PlaylistModel, InsertClonesAndShiftsCuedStart)
{
    playlist_app p;
    p.fill("[-]I[--]");
    // Player 1's cued start is item 4, the opening "[" of the second block.
    p.cue(1, 4, 4);

    playlist_app src;
    src.fill("--");
    int t = -1;
    ASSERT_EQ(playlist_insert_check(p.get(), 4, &t), 1); // right before the cued block
    ASSERT_EQ(t, PLAYLIST_ITEM_BLOCK_SINGLE);
    EXPECT_EQ(playlist_insert_check(p.get(), 5, &t), 0); // inside it

    ASSERT_EQ(playlist_model_insert(p.get(), 4, src.app->playlist.item, 2), 0);
    EXPECT_EQ(p.titles(), "0 1 2 3 0 1 4 5 6 7 ");
    // The cued start was at the insert point, so it moves with the items: 4 + 2 = 6.
    EXPECT_EQ(p.app->players.item[1].playlist_start, 6);
    EXPECT_EQ(p.app->players.item[0].playlist_start, 0); // never cued, starts before idx
    // Inserted items get events of their own rather than the source's, and their int_idx is reset
    // to -1.
    EXPECT_NE(p.app->playlist.item[4].event, src.app->playlist.item[0].event);
    EXPECT_EQ(p.app->playlist.item[4].int_idx, -1);
}

TEST(PlaylistModel, InsertPastCapacityIsRefusedWhole)
{
    playlist_app p;
    p.fill(std::string(PLAYLIST_MAX_ITEMS - 2, 'I'));
    playlist_app src;
    src.fill("III");

    // Three more would pass PLAYLIST_MAX_ITEMS by one, so none go in and the count and first item
    // are unchanged, while two more fit exactly.
    EXPECT_EQ(playlist_model_insert(p.get(), 0, src.app->playlist.item, 3), -28);
    EXPECT_EQ(p.app->playlist.count, PLAYLIST_MAX_ITEMS - 2);
    EXPECT_EQ(p.app->playlist.item[0].event->title, std::string("0"));

    EXPECT_EQ(playlist_model_insert(p.get(), 0, src.app->playlist.item, 2), 0);
    EXPECT_EQ(p.app->playlist.count, PLAYLIST_MAX_ITEMS);
}

TEST(PlaylistModel, DeleteRepairsBlocksAndShiftsCuedStart)
{
    playlist_app p;
    p.fill("[--]I[-]");
    p.cue(0, 5, 3);

    const int idxs[] = {0, 4};
    // Deleting the first "[" makes item 1 open that block, and the two items removed before the
    // cued start move it from 5 to 3.
    EXPECT_EQ(playlist_model_delete(p.get(), idxs, 2), 2);
    EXPECT_EQ(p.types(), "[-][-]");
    EXPECT_EQ(p.titles(), "1 2 3 5 6 7 ");
    EXPECT_EQ(p.app->players.item[0].playlist_start, 3);
}

TEST(PlaylistModel, SwapAcrossBlockEnd)
{
    playlist_app p;
    p.fill("[--]I");
    // Item 2 and the block's "]" trade places, so the block shrinks to "[]" and both moved items
    // become single.
    EXPECT_EQ(playlist_model_swap(p.get(), 2), 1);
    EXPECT_EQ(p.types(), "[]III");
    EXPECT_EQ(p.titles(), "0 1 3 2 4 ");

    playlist_app cued;
    cued.fill("I[-]");
    cued.cue(0, 1, 2);
    // The swap at 0 reaches into the cued range and is refused, and index 3 is the last item with
    // nothing after it; the order stays as it was.
    EXPECT_EQ(playlist_model_swap(cued.get(), 0), -16);
    EXPECT_EQ(playlist_model_swap(cued.get(), 3), -22);
    EXPECT_EQ(cued.titles(), "0 1 2 3 ");
}

TEST(PlaylistModel, MakeBlock)
{
    struct {
        const char *before;
        std::vector<int> sel;
        int loop;
        const char *types, *titles;
    } cases[] = {
        {"II", {1}, 1, "IO", "0 1 "},
        {"I[--]II", {0, 2, 5}, 1, "(=)[-]I", "0 2 5 1 3 4 6 "},
        // gathered inside another block, which is split around the new one
        {"[----]", {2, 3}, 0, "[][][]", "0 1 2 3 4 5 "},
        {"[----]", {1, 4}, 1, "I()[-]", "0 1 4 2 3 5 "},
    };
    // In the last case, item 0 is left alone as "I", and items 2, 3 and 5 close up into "[-]"
    // after the new loop block.
    for (const auto &c : cases) {
        playlist_app p;
        p.fill(c.before);
        // The new block is gathered where the first selected item was, and that index is returned.
        EXPECT_EQ(playlist_model_block(p.get(), c.sel.data(), (int)c.sel.size(), c.loop), c.sel[0]);
        EXPECT_EQ(p.types(), c.types) << c.before;
        EXPECT_EQ(p.titles(), c.titles) << c.before;
    }
}

TEST(PlaylistModel, MakeBlockOverCuedItemChangesNothing)
{
    playlist_app p;
    p.fill("I[-]");
    p.cue(0, 1, 2);
    const int sel[] = {0, 2};
    EXPECT_EQ(playlist_model_block(p.get(), sel, 2, 0), -16);
    EXPECT_EQ(p.types(), "I[-]");
    EXPECT_EQ(p.titles(), "0 1 2 3 ");
}

} // namespace
