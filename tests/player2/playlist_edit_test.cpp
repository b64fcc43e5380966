// The operator's playlist operations over a real selection.

#include "playlist/playlist_edit.h"
#include "player2/playlist_item_edit.h"
#include "tests/support/item_dialog_fixture.h"
#include "tests/player2/playlist_view_fixture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <memory>

namespace {

// No shared state: each test builds its own view.
class PlaylistEdit : public ::testing::Test {};

/* Answers the next item dialog with OK after retitling its event, or with
 * Cancel. */
std::shared_ptr<gui_responder> answer_dialog(bool ok)
{
    // Filling the fields happens inside the dialog before it is answered. Cancel leaves the fields
    // unused.
    return item_dialog_answer(
        [](GtkDialog *d) {
            item_dialog_set(d, "MEDIA ID:", "m");
            item_dialog_set(d, "TITLE:", "edited");
        },
        ok ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_REJECT);
}

int selected(playlist_view &v)
{
    // Gives the index of the first selected row.
    return playlist_get_first_selected_item_idx(v.get());
}

TEST_F(PlaylistEdit, SelectionIsReadInRowOrder)
{
    playlist_view v;
    v.fill("[-]II");
    v.select({3, 1});
    int count = 0;
    // Returns the indexes in row order, ending with -1. The caller frees the array.
    int *idxs = playlist_get_selected_items_idx(v.get(), &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(idxs[0], 1);
    EXPECT_EQ(idxs[1], 3);
    EXPECT_EQ(idxs[2], -1);
    free(idxs);

    v.select({});
    // An empty selection gives null and a count of 0.
    EXPECT_EQ(playlist_get_selected_items_idx(v.get(), &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(PlaylistEdit, SwapFollowsTheItem)
{
    playlist_view v;
    v.fill("[--]I");
    v.select({2});
    // Moves item 2 one row down. The selection follows it to index 3.
    playlist_item_swap(v.get(), 1);
    EXPECT_EQ(v.types(), "[]III");
    EXPECT_EQ(v.titles(), "0 1 3 2 4 ");
    EXPECT_EQ(selected(v), 3);

    playlist_item_swap(v.get(), -1);
    EXPECT_EQ(v.titles(), "0 1 2 3 4 ");
    EXPECT_EQ(selected(v), 2);

    v.select({0});
    playlist_item_swap(v.get(), -1); // the first row cannot move up
    EXPECT_EQ(v.titles(), "0 1 2 3 4 ");
}

TEST_F(PlaylistEdit, MakeBlockOfSelection)
{
    playlist_view v;
    v.fill("I[--]II");
    v.select({0, 2, 5});
    // The selected items move to the front as one new block, and the rest keep their order.
    playlist_block(v.get(), 1);
    EXPECT_EQ(v.types(), "(=)[-]I");
    EXPECT_EQ(v.titles(), "0 2 5 1 3 4 6 ");
    EXPECT_EQ(selected(v), 0);
}

TEST_F(PlaylistEdit, DeleteKeepsCuedItems)
{
    playlist_view v;
    v.fill("[-]I");
    v.cue(0, 0, 3);
    v.select({1, 3});
    // Only item 3, outside the cued block, is removed. The cued item 1 stays.
    playlist_delete_selected_items(v.get());
    EXPECT_EQ(v.titles(), "0 1 2 ");
}

TEST_F(PlaylistEdit, PasteOnChannelPageMovesToItsChannel)
{
    playlist_view v(3);
    v.fill("II", "A");
    v.select({0, 1});
    playlist_item_copy(v.get());
    // Copies hold their own events, not the playlist's.
    ASSERT_EQ(v.app->clipboard.count, 2);
    EXPECT_NE(v.app->clipboard.item[0].event, v.app->playlist.item[0].event);

    v.page(3);
    // Page 3 is channel C, so both pasted copies are set to C and inserted before the originals.
    playlist_item_paste(v.get(), 0);
    ASSERT_EQ(v.app->playlist.count, 4);
    EXPECT_STREQ(v.app->playlist.item[0].event->dst, "C");
    EXPECT_STREQ(v.app->playlist.item[1].event->dst, "C");
    EXPECT_STREQ(v.app->playlist.item[2].event->dst, "A");
}

TEST_F(PlaylistEdit, PastePastCapacityIsRefusedWithStatus)
{
    playlist_view v;
    v.fill(std::string(PLAYLIST_MAX_ITEMS - 1, 'I'));
    v.select({0, 1});
    playlist_item_copy(v.get());
    // Two more items would pass 1024, so the paste is refused with a status message and the count
    // unchanged.
    playlist_item_paste(v.get(), 1);
    EXPECT_EQ(v.app->playlist.count, PLAYLIST_MAX_ITEMS - 1);
    EXPECT_EQ(v.status(), "Playlist full: cannot insert 2 items (1023 of 1024 used)");
}

TEST_F(PlaylistEdit, AddTakesTheInsertType)
{
    playlist_view v;
    v.fill("[-]");
    v.select({0});
    auto answer = answer_dialog(true);
    // Inserted after row 0, inside the block, the new item becomes a '-' member. The second add,
    // after the last row, becomes 'I'.
    playlist_item_add(v.get(), 1); // inside the block
    EXPECT_TRUE(answer->answered);
    v.select({3});
    answer = answer_dialog(true);
    playlist_item_add(v.get(), 1); // at the end
    EXPECT_TRUE(answer->answered);
    EXPECT_EQ(v.types(), "[--]I");
    EXPECT_STREQ(v.app->playlist.item[1].event->title, "edited");
}

TEST_F(PlaylistEdit, EditReplacesTheEventOnlyOnOk)
{
    playlist_view v;
    v.fill("II");
    v.select({1});
    veltroxbox_event_t *live = v.app->playlist.item[1].event;

    auto answer = answer_dialog(false);
    playlist_item_edit(v.get());
    EXPECT_TRUE(answer->answered);
    // Cancel leaves the same event, unchanged and holding one reference.
    EXPECT_EQ(v.app->playlist.item[1].event, live);
    EXPECT_STREQ(live->title, "1");
    EXPECT_EQ(live->ref.load(), 1);

    // The dialog drops the reference of the record it was given; the item
    // must come out with the edited event and nothing freed twice.
    answer = answer_dialog(true);
    // The item's error value must survive the edit.
    v.app->playlist.item[1].error = 2;
    playlist_item_edit(v.get());
    EXPECT_TRUE(answer->answered);
    EXPECT_STREQ(v.app->playlist.item[1].event->title, "edited");
    // The new event holds exactly one reference.
    EXPECT_EQ(v.app->playlist.item[1].event->ref.load(), 1);
    EXPECT_EQ(v.app->playlist.item[1].error, 2);

    v.cue(0, 0, 1);
    v.select({0});
    // Items 0 and 1 are cued, so row 0 cannot be edited.
    playlist_item_edit(v.get()); // cued: refused
    EXPECT_STREQ(v.app->playlist.item[0].event->title, "0");
}

} // namespace
