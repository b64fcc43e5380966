// The block rules over a playlist written as a string of type characters.

#include "playlist/playlist_block.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Models a playlist as one type character per item, and exposes it to the block code through the
// callbacks of playlist_block_list_t.
struct type_string {
    std::string types;
    std::set<int> cued;
    std::vector<int> int_idx;
    playlist_block_list_t list;

    // Every item starts with int_idx -1, and tests that need other values overwrite the vector.
    explicit type_string(std::string t) : types(std::move(t)), int_idx(types.size(), -1)
    {
        // ctx points at this object, so a copied or moved type_string would leave the callbacks
        // reading the old one.
        list.ctx = this;
        list.count = [](void *c) { return (int)self(c)->types.size(); };
        // Characters go through the start-type map both ways, so set_type writes back the
        // character for the new code.
        list.type = [](void *c, int i) { return (int)playlist_start_type_to_start(self(c)->types[i]); };
        list.set_type = [](void *c, int i, int t) { self(c)->types[i] = playlist_start_to_start_type(t); };
        // An item counts as cued exactly when its index is in the cued set.
        list.cued = [](void *c, int i) { return (int)self(c)->cued.count(i); };
        list.int_idx = [](void *c, int i) { return self(c)->int_idx[i]; };
    }
    static type_string *self(void *c) { return static_cast<type_string *>(c); }

    // Removes item idx the way the playlist does: neighbours first.
    void remove(int idx)
    {
        // Repair runs while the deleted item is still in place, because erasing first would shift
        // its neighbours' indices.
        playlist_block_repair_delete(&list, idx);
        types.erase(idx, 1);
    }
};

// The eight characters "-[]I=()O" survive a round trip. Codes out of range, such as 8 or -1, print
// as 'I', and unknown characters read as single items.
TEST(PlaylistBlockTypes, CharacterMapIsTotal)
{
    EXPECT_EQ(std::string(1, playlist_start_to_start_type(0)), "-");
    EXPECT_EQ(playlist_start_to_start_type(7), 'O');
    EXPECT_EQ(playlist_start_to_start_type(8), 'I');
    EXPECT_EQ(playlist_start_to_start_type(-1), 'I');
    for (char c : std::string("-[]I=()O"))
        EXPECT_EQ(playlist_start_to_start_type(playlist_start_type_to_start(c)), c);
    for (char c : {'\0', ' ', 'F', 'M', 'G', 'x'})
        EXPECT_EQ(playlist_start_type_to_start(c), PLAYLIST_ITEM_BLOCK_SINGLE) << int(c);
}

TEST(PlaylistBlock, Bounds)
{
    // Each case gives a type string, an index, the expected length, and the expected first and
    // last item of the block.
    struct {
        const char *types;
        int idx, len, start, stop;
    } cases[] = {
        {"[-]I(=)", 0, 3, 0, 2}, {"[-]I(=)", 1, 3, 0, 2}, {"[-]I(=)", 3, 1, 3, 3},
        {"[-]I(=)", 5, 3, 4, 6}, {"[-]I(=)", 7, -1, 0, 0}, {"[-]I(=)", -1, -1, 0, 0},
        {"--]", 1, -1, 0, 0},    {"[--", 1, -1, 0, 0},     {"FI", 0, 1, 0, 0},
    };
    for (const auto &c : cases) {
        type_string p(c.types);
        int start = 0, stop = 0;
        EXPECT_EQ(playlist_block_get(&p.list, c.idx, &start, &stop), c.len) << c.types << " @" << c.idx;
        // start and stop are checked only when a block was found. Beyond the ends ("[-]I(=)" at 7
        // or -1), and in unclosed runs like "--]" or "[--", the result is -1.
        if (c.len > 0) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(stop, c.stop);
        }
    }
}

TEST(PlaylistBlock, DeleteRepairsNeighbours)
{
    // Each case gives the type string before, the index removed, and the string expected after.
    struct {
        const char *before;
        int idx;
        const char *after;
    } cases[] = {
        {"[--]", 0, "[-]"},   // the next item begins the block
        {"[--]", 3, "[-]"},   // the item above ends it
        {"[--]", 1, "[-]"},   // a body changes nothing
        {"[]I", 0, "II"},
        {"(=)I", 0, "()I"},   // a loop body that begins keeps the loop
        {"I(=)", 3, "I()"},
        {"[-]I[-]", 3, "[-][-]"},
    };
    for (const auto &c : cases) {
        type_string p(c.before);
        p.remove(c.idx);
        EXPECT_EQ(p.types, c.after) << c.before << " without " << c.idx;
    }
}

TEST(PlaylistBlock, InsertCheck)
{
    // Each case gives the types, the cued items, the insert position, whether the insert is
    // allowed, and the type the new item gets.
    struct {
        const char *types;
        std::set<int> cued;
        int idx;
        int allowed;
        char t;
    } cases[] = {
        {"[-]I", {}, 3, 1, 'I'},        // between two blocks
        {"[-](=)", {}, 3, 1, 'I'},
        {"(==)", {}, 2, 1, '='},        // inside a loop
        {"[--]", {}, 2, 1, '-'},
        {"I[--]", {1, 2, 3, 4}, 2, 0, 'I'}, // inside a cued block
        {"I[--]", {1, 2, 3, 4}, 4, 0, 'I'}, // before its last item
        {"I[--]", {1, 2, 3, 4}, 1, 1, 'I'}, // just before it
        {"[-]", {0, 1, 2}, 0, 1, 'I'},  // first row
        {"[-]", {0, 1, 2}, 3, 1, 'I'},  // end of the playlist
        {"[-]", {}, 4, 0, 'I'},         // beyond the end
        {"[-]", {}, -1, 0, 'I'},
    };
    for (const auto &c : cases) {
        type_string p(c.types);
        p.cued = c.cued;
        // t starts at -1, so the check must write a type even when it refuses; every refused case
        // expects 'I'.
        int t = -1;
        EXPECT_EQ(playlist_block_insert_check(&p.list, c.idx, &t), c.allowed) << c.types << " @" << c.idx;
        EXPECT_EQ(playlist_start_to_start_type(t), c.t) << c.types << " @" << c.idx;
    }
}

TEST(PlaylistBlock, SwapAcrossBlockEnd)
{
    // "-" at 2 moves down past "]" at 3: both single, neighbours closed.
    type_string p("[--]I");
    // After the swap the types are "[-]-I". Repair turns item 1 into ']' so it closes the block
    // from 0, and the two moved items become 'I'.
    std::swap(p.types[2], p.types[3]);
    EXPECT_EQ(playlist_block_repair_swap(&p.list, 2), 1);
    EXPECT_EQ(p.types, "[]III");

    type_string same("[--]");
    // Without a swap nothing needs repair, so the call returns 0 and the string is unchanged.
    EXPECT_EQ(playlist_block_repair_swap(&same.list, 1), 0);
    EXPECT_EQ(same.types, "[--]");
}

TEST(PlaylistBlock, AssignAndCloseAround)
{
    // Each case gives the types before, the first item, the item count, the loop flag, and the
    // string expected after.
    struct {
        const char *before;
        int start, n, loop;
        const char *after;
    } cases[] = {
        {"I", 0, 1, 1, "O"},
        {"I", 0, 1, 0, "I"},
        {"III", 0, 3, 1, "(=)"},
        {"IIII", 1, 2, 0, "I[]I"},
        // a run made inside another block splits it instead of nesting
        {"[----]", 2, 2, 1, "[]()[]"},
        {"[--]", 1, 1, 0, "II[]"},
    };
    for (const auto &c : cases) {
        type_string p(c.before);
        // Assign marks n items as a block, or a loop when loop is 1 (a single item in a loop
        // becomes 'O'); repair then fixes the items around the run.
        playlist_block_assign(&p.list, c.start, c.n, c.loop);
        // In "[--]" with item 1 made single, repair turns item 0 into 'I' and items 2 and 3 into a
        // closed "[]".
        playlist_block_repair_around(&p.list, c.start, c.n);
        EXPECT_EQ(p.types, c.after) << c.before;
    }
}

TEST(PlaylistBlock, ItemIndexStopsAtBlockEnd)
{
    type_string p("[-]I");
    // Items 1 and 3 share int_idx 1, but item 3 lies outside the block 0..2.
    p.int_idx = {0, 1, 2, 1};
    EXPECT_EQ(playlist_block_item_index(&p.list, 0, 2), 2);
    EXPECT_EQ(playlist_block_item_index(&p.list, 1, 1), 1);
    // From item 0 no item of block 0..2 has int_idx 3, so the result is -1; starting at 4 or -1,
    // outside the playlist, also gives -1.
    EXPECT_EQ(playlist_block_item_index(&p.list, 0, 3), -1);
    EXPECT_EQ(playlist_block_item_index(&p.list, 3, 1), 3);
    EXPECT_EQ(playlist_block_item_index(&p.list, 4, 0), -1);
    EXPECT_EQ(playlist_block_item_index(&p.list, -1, 0), -1);
}

} // namespace
