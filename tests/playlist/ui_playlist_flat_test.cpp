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
    flat_rows r(1);
    r.add("x0");
    r.add("x1");
    r.add("x2");
    set_block(r, 0, 2, 0);
    for (int i = 0; i < 3; i++)
        r.item(i).int_idx = i;
    snprintf(r.get()->playing_item_color[0], 32, "white");
    snprintf(r.get()->playing_item_color[1], 32, "blue");
    r.draw();

    GtkWidget *column = gtk_vbox_new(FALSE, 0);
    gui_window panel(column);
    create_channel_status(column, r.get(), 0);
    player_t *player = &r.get()->players.item[0];
    player->playlist_start = 0;
    player->playlist_length = 3;

    veltrox_status_t status = {};
    status.status = 1;
    status.playlist_speed = 1;
    status.clip_dur = 100;
    status.clip_pos = 25;
    char rem[TC_TEXT_MAX];
    tc_frames2tc(75, rem);

    status.clip_idx = 1;
    snprintf(status.name, sizeof(status.name), "x1");
    ui_update_player(&player->srv, &status, player, 1);
    EXPECT_EQ(r.cell(1, FLAT_COLUMN_REM), rem);
    EXPECT_EQ(r.cell(1, FLAT_COLUMN_FG), "white");
    EXPECT_EQ(r.cell(1, FLAT_COLUMN_BG), "blue");

    status.clip_idx = 2;
    snprintf(status.name, sizeof(status.name), "x2");
    ui_update_player(&player->srv, &status, player, 1);
    EXPECT_EQ(r.cell(2, FLAT_COLUMN_REM), rem);
    EXPECT_EQ(r.cell(1, FLAT_COLUMN_REM), "");
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(r.get()->playlist_model, &iter, NULL, 1));
    gboolean bg_set = TRUE, fg_set = TRUE;
    gtk_tree_model_get(r.get()->playlist_model, &iter, FLAT_COLUMN_BG_SET, &bg_set,
                       FLAT_COLUMN_FG_SET, &fg_set, -1);
    EXPECT_FALSE(bg_set);
    EXPECT_FALSE(fg_set);
    ui_channel_forget_playing_row(player);
    settings_release(&player->settings);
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
        flat_rows r(1);
        r.add("x0");
        r.add("x1");
        r.add("x2");
        set_block(r, 0, 2, 0);
        for (int i = 0; i < 3; i++)
            r.item(i).int_idx = i;
        snprintf(r.get()->playing_item_color[0], 32, "white");
        r.draw();

        GtkWidget *column = gtk_vbox_new(FALSE, 0);
        gui_window panel(column);
        create_channel_status(column, r.get(), 0);
        player_t *player = &r.get()->players.item[0];
        player->playlist_start = 0;
        player->playlist_length = 3;

        veltrox_status_t status = {};
        status.status = 1;
        status.playlist_speed = 1;
        status.clip_dur = 100;
        status.clip_pos = 25;
        // On air on row 2 first, then the case at index 1.
        status.clip_idx = 2;
        snprintf(status.name, sizeof(status.name), "x2");
        ui_update_player(&player->srv, &status, player, 1);
        ASSERT_NE(r.cell(2, FLAT_COLUMN_REM), "");

        status.clip_idx = 1;
        snprintf(status.name, sizeof(status.name), "%s", c.name);
        ui_update_player(&player->srv, &status, player, 1);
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
        EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(player->label_clip)), slash ? slash + 1 : c.name);
        ui_channel_forget_playing_row(player);
        settings_release(&player->settings);
    }
}

} // namespace
