// The shared playlist views and channel panel over flat records, which
// carry no reference of their own: channel pages, the playing row.

#include "playlist/ui_channel.h"
#include "tests/playlist/flat_rows_fixture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "common/settings/settings.h"
#include "common/settings/settings_dialog.h"
#include "common/timecode.h"

// The program's window icons, asked for by the panel's settings dialog.
void ui_window_set_icons_list(GtkWidget *) {}

namespace {

void set_block(flat_rows &r, int first, int last, int player)
{
    for (int i = first; i <= last; i++)
        r.item(i).type = PLAYLIST_ITEM_BLOCK_BODY;
    r.item(first).type = first == last ? PLAYLIST_ITEM_BLOCK_SINGLE : PLAYLIST_ITEM_BLOCK_BEGIN;
    if (last > first)
        r.item(last).type = PLAYLIST_ITEM_BLOCK_END;
    r.item(first).player = player;
}

/* Rows x0..x2, one block of channel A, with channel A's status panel shown
 * and a status at a quarter of a 100-frame clip, playing. */
struct three_rows_on_a {
    flat_rows r{1};
    gui_window panel{rows_and_column(r)};
    player_t *player = &r.get()->players.item[0];
    veltrox_status_t status = {};

    static GtkWidget *rows_and_column(flat_rows &r)
    {
        r.add("x0");
        r.add("x1");
        r.add("x2");
        set_block(r, 0, 2, 0);
        for (int i = 0; i < 3; i++)
            r.item(i).int_idx = i;
        snprintf(r.get()->playing_item_color[0], 32, "white");
        return gtk_vbox_new(FALSE, 0);
    }

    three_rows_on_a(const char *background = NULL)
    {
        if (background)
            snprintf(r.get()->playing_item_color[1], 32, "%s", background);
        r.draw();
        create_channel_status(gtk_bin_get_child(GTK_BIN(panel.window)), r.get(), 0);
        player->playlist_start = 0;
        player->playlist_length = 3;
        status.status = 1;
        status.playlist_speed = 1;
        status.clip_dur = 100;
        status.clip_pos = 25;
    }

    ~three_rows_on_a()
    {
        ui_channel_forget_playing_row(player);
        settings_release(&player->settings);
    }

    /* The channel reports clip `idx` named `name`. */
    void playing(int idx, const char *name)
    {
        status.clip_idx = idx;
        snprintf(status.name, sizeof(status.name), "%s", name);
        ui_update_player(&player->srv, &status, player, 1);
    }
};

TEST(FlatViews, ChannelPagesShowTheBlocksOfTheirChannelAndFollowAMovedBlock)
{
    flat_rows r(3);
    r.add("a", 0);
    // The block goes where its first item goes, whatever the others name.
    r.add("b1", 1);
    r.add("b2", 0);
    r.add("b3", 2);
    set_block(r, 1, 3, 1);
    r.add("c", 2);
    r.draw();

    EXPECT_EQ(r.shown(0), "a b1 b2 b3 c ");
    EXPECT_EQ(r.shown(1), "a ");
    EXPECT_EQ(r.shown(2), "b1 b2 b3 ");
    EXPECT_EQ(r.shown(3), "c ");

    r.item(1).player = 2;
    ui_playlist_draw_item(r.get(), 1);
    EXPECT_EQ(r.shown(2), "");
    EXPECT_EQ(r.shown(3), "b1 b2 b3 c ");
}

TEST(FlatViews, PlayingRowFollowsTheClipIndexInTheProgramsColumns)
{
    three_rows_on_a t("blue");
    flat_rows &r = t.r;
    char rem[TC_TEXT_MAX];
    tc_frames2tc(75, rem);

    t.playing(1, "x1");
    EXPECT_EQ(r.cell(1, FLAT_COLUMN_REM), rem);
    EXPECT_EQ(r.cell(1, FLAT_COLUMN_FG), "white");
    EXPECT_EQ(r.cell(1, FLAT_COLUMN_BG), "blue");

    t.playing(2, "x2");
    EXPECT_EQ(r.cell(2, FLAT_COLUMN_REM), rem);
    EXPECT_EQ(r.cell(1, FLAT_COLUMN_REM), "");
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(r.get()->playlist_model, &iter, NULL, 1));
    gboolean bg_set = TRUE, fg_set = TRUE;
    gtk_tree_model_get(r.get()->playlist_model, &iter, FLAT_COLUMN_BG_SET, &bg_set,
                       FLAT_COLUMN_FG_SET, &fg_set, -1);
    EXPECT_FALSE(bg_set);
    EXPECT_FALSE(fg_set);
}

/* The row at the reported clip index is drawn as playing only when the
 * server names that row's clip; otherwise no row is, and the row that
 * played before is cleared. */
TEST(FlatViews, PlayingRowOnlyWhenTheServerNamesItsClip)
{
    const struct {
        const char *name;
        int row; /* drawn as playing, -1 none */
    } cases[] = {
        {"x1", 1},
        {"/restart/filler.mxf", -1},
        {"", -1},
        {"x0", -1}, /* another row's clip at this index */
        {"X1", -1},
        {"x1 ", -1},
        {"x", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        three_rows_on_a t;
        flat_rows &r = t.r;
        // On air on row 2 first, then the case at index 1.
        t.playing(2, "x2");
        ASSERT_NE(r.cell(2, FLAT_COLUMN_REM), "");

        t.playing(1, c.name);
        for (int row = 0; row < 3; row++) {
            GtkTreeIter iter;
            ASSERT_TRUE(gtk_tree_model_iter_nth_child(r.get()->playlist_model, &iter, NULL, row));
            gboolean fg_set = FALSE;
            gtk_tree_model_get(r.get()->playlist_model, &iter, FLAT_COLUMN_FG_SET, &fg_set, -1);
            EXPECT_EQ(fg_set != FALSE, row == c.row) << row;
            EXPECT_EQ(r.cell(row, FLAT_COLUMN_REM).empty(), row != c.row) << row;
        }
        // The panel names what plays.
        const char *slash = strrchr(c.name, '/');
        EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(t.player->label_clip)), slash ? slash + 1 : c.name);
    }
}

} // namespace
