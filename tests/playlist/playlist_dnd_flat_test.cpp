// Drops of flat records and of library rows on the shared playlist views:
// lengths are checked against the record's own size, library rows become
// records through the program's hook.

#include "playlist/playlist_dnd.h"
#include "tests/playlist/flat_rows_fixture.h"
#include "tests/support/gui_drop.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "client/veltrox_lib.h"

namespace {

/* A test program's library rows: the item's or the subclip's name as id. */
int library_row(playout_t *, const veltrox_lib_item_t *item, const veltrox_lib_subclip_t *subclip,
                void *record)
{
    // Uses the subclip's title when a subclip is given and the item's name otherwise, and always
    // puts the record on channel A.
    playlist_plt_item_t *r = static_cast<playlist_plt_item_t *>(record);
    snprintf(r->id, sizeof(r->id), "%s", subclip ? subclip->title : item->name);
    r->player = 0;
    return 0;
}

// The hook is written into the shared static flat_view, so it stays set for later tests in the
// same program.
struct drop_rows : flat_rows {
    explicit drop_rows(int players) : flat_rows(players)
    {
        flat_view.library_row = library_row;
        playlist_init(get());
    }

    // The view of the notebook page currently shown, which is where drops land.
    GtkWidget *view() const
    {
        return app->playlist_sep_grid[gtk_notebook_get_current_page(
            GTK_NOTEBOOK(app->playlist_notebook))];
    }

    /* Drops bytes of the target below every row of the page shown. */
    void drop_at_end(const char *target, guint info, std::vector<guchar> bytes)
    {
        gui_drop_selection s(target, std::move(bytes));
        gui_drop_context c(view(), view(), GDK_ACTION_COPY);
        // A y of 10000 lies far below the 400-pixel view, so the drop lands after every row.
        g_signal_emit_by_name(view(), "drag-data-received", c.ctx, 4, 10000, &s.data, info,
                              (guint)GDK_CURRENT_TIME);
    }

    void drop_records(std::vector<playlist_plt_item_t> items, int extra = 0)
    {
        // The extra bytes are zero and make the length no whole number of records.
        std::vector<guchar> b(items.size() * sizeof(playlist_plt_item_t) + extra);
        memcpy(b.data(), items.data(), items.size() * sizeof(playlist_plt_item_t));
        drop_at_end("application/playlist_item_t", PLAYLIST_DRAG_INFO_ITEMS, b);
    }

    std::string ids_and_channels()
    {
        std::string out;
        for (int i = 0; i < app->playlist.count; i++)
            out += std::string(item(i).id) + ":" + (char)('A' + item(i).player) + " ";
        return out;
    }
};

// Sets error and del to non-zero values, so tests can see that a drop clears them.
playlist_plt_item_t record(const char *id, int player)
{
    playlist_plt_item_t r = {};
    snprintf(r.id, sizeof(r.id), "%s", id);
    r.player = player;
    r.type = PLAYLIST_ITEM_BLOCK_SINGLE;
    r.error = PLAYLIST_ITEM_ERROR_CUE;
    r.del = 1;
    return r;
}

TEST(FlatDrop, RecordsKeepTheirChannelOnPageZeroAndTakeTheChannelOfItsPage)
{
    drop_rows r(3);
    r.drop_records({record("c", 2)});
    r.page(2);
    r.drop_records({record("moved", 2)});
    // The drop on page 0 keeps channel C. Page 2 is channel B's page, so the second record moves
    // to B.
    EXPECT_EQ(r.ids_and_channels(), "c:C moved:B ");
    EXPECT_EQ(r.item(1).error, 0);
    EXPECT_EQ(r.item(1).del, 0);
    EXPECT_EQ(r.item(1).type, PLAYLIST_ITEM_BLOCK_SINGLE);
}

TEST(FlatDrop, LibraryRowsBecomeRecordsOnChannelAAndFoldersAreSkipped)
{
    drop_rows r(2);
    veltrox_lib_dir_t dir = {};
    veltrox_lib_item_t item = {};
    snprintf(item.name, sizeof(item.name), "clip");
    veltrox_lib_subclip_t subclip = {};
    snprintf(subclip.title, sizeof(subclip.title), "part");
    subclip.parent = &item;
    // Each row is three pointers (folder, item, subclip); the bytes dropped are the pointers
    // themselves. The folder row adds nothing.
    const void *rows[][3] = {{&dir, NULL, NULL}, {NULL, &item, NULL}, {NULL, &item, &subclip}};
    std::vector<guchar> b(sizeof(rows));
    memcpy(b.data(), rows, sizeof(rows));

    r.drop_at_end("application/library_row_datas", PLAYLIST_DRAG_INFO_LIBRARY_ROWS, b);
    EXPECT_EQ(r.ids_and_channels(), "clip:A part:A ");
}

TEST(FlatDrop, LengthsThatAreNoWholeNumberOfRecordsInsertNothing)
{
    drop_rows r(2);
    stderr_capture err;
    const size_t size = sizeof(playlist_plt_item_t);
    // One record plus one byte gives a length of sizeof + 1, which both inserts nothing and logs
    // that size.
    r.drop_records({record("a", 0)}, 1);
    std::vector<guchar> library(24 + 8);
    r.drop_at_end("application/library_row_datas", PLAYLIST_DRAG_INFO_LIBRARY_ROWS, library);

    // Neither drop inserts anything, and each logs exactly one ODD ITEMS line with c=1 and its
    // byte length.
    EXPECT_EQ(r.get()->playlist.count, 0);
    std::string out = err.take();
    EXPECT_EQ(count_of(out, "playlist_drag_data_received: ODD ITEMS, c=1, sz=" +
                                std::to_string(size + 1)),
              1);
    EXPECT_EQ(count_of(out, "playlist_drag_data_received: ODD ITEMS, c=1, sz=32"), 1);
}

} // namespace
