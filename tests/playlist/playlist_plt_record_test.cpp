// The shared playlist core over flat records: the type is the number
// itself, the channel is the record's player.

#include "playlist/playlist_edit.h"
#include "tests/playlist/flat_playlist_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/* Pastes a clipboard of items on channels A and B on notebook page p. */
std::vector<int> paste_on_page(int p)
{
    flat_app a(4);
    a.views();
    a.add("below", 3);
    playlist_plt_item_t *clip = a.app->clipboard.item;
    for (int ch = 0; ch < 2; ch++) {
        memset(&clip[ch], 0, sizeof(clip[ch]));
        clip[ch].player = ch;
        clip[ch].type = PLAYLIST_ITEM_LOOP_BODY;
        clip[ch].error = PLAYLIST_ITEM_ERROR_CUE;
    }
    a.app->clipboard.count = 2;
    a.page(p);
    playlist_item_paste(a.get(), 0);

    std::vector<int> players;
    EXPECT_EQ(a.app->playlist.count, 3);
    for (int i = 0; i < 2; i++) {
        players.push_back(a.item(i).player);
        EXPECT_EQ(a.item(i).type, PLAYLIST_ITEM_BLOCK_SINGLE); // the insert type at the top
        EXPECT_EQ(a.item(i).error, 0);
        EXPECT_EQ(a.item(i).int_idx, -1);
    }
    EXPECT_STREQ(a.item(2).id, "below");
    return players;
}

TEST(FlatPlaylist, PasteOnAChannelPageMovesToItsChannel)
{
    EXPECT_EQ(paste_on_page(3), (std::vector<int>{2, 2})); // page of channel "C"
    EXPECT_EQ(paste_on_page(0), (std::vector<int>{0, 1})); // page 0 keeps them
}

TEST(FlatPlaylist, BlocksWriteTheNumbers)
{
    struct block_case {
        int count;
        int loop;
        std::vector<int> types;
    };
    for (const block_case &c : std::vector<block_case>{
             {1, 0, {3}}, {1, 1, {7}}, {3, 0, {1, 0, 2}}, {3, 1, {5, 4, 6}}}) {
        flat_app a;
        for (int i = 0; i < c.count; i++)
            a.add("x");
        std::vector<int> idxs;
        for (int i = 0; i < c.count; i++)
            idxs.push_back(i);
        ASSERT_EQ(playlist_model_block(a.get(), idxs.data(), c.count, c.loop), 0);
        std::vector<int> types;
        for (int i = 0; i < c.count; i++)
            types.push_back(a.item(i).type);
        EXPECT_EQ(types, c.types) << c.count << " loop " << c.loop;
    }
}

// Copies of flat records are the records: an insert copies them whole.
TEST(FlatPlaylist, InsertCopiesWholeRecords)
{
    flat_app a;
    playlist_plt_item_t item = {};
    snprintf(item.id, sizeof(item.id), "clip");
    snprintf(item.overlay.name, sizeof(item.overlay.name), "gfx/logo");
    snprintf(item.amap, sizeof(item.amap), "10");
    item.type = PLAYLIST_ITEM_BLOCK_SINGLE;
    item.int_idx = 4;
    ASSERT_EQ(playlist_model_insert(a.get(), 0, &item, 1), 0);
    ASSERT_EQ(playlist_model_insert(a.get(), 1, &item, 1), 0);
    EXPECT_STREQ(a.item(1).overlay.name, "gfx/logo");
    EXPECT_STREQ(a.item(1).amap, "10");
    EXPECT_EQ(a.item(1).int_idx, -1);
    EXPECT_EQ(item.int_idx, 4); // the caller's record is left as it was
    EXPECT_EQ(playlist_model_swap(a.get(), 0), 0);
    int idx[] = {0};
    EXPECT_EQ(playlist_model_delete(a.get(), idx, 1), 1);
    EXPECT_EQ(a.app->playlist.count, 1);
}

} // namespace
