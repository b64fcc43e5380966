// Adding and editing playlist items through the event item dialog, reached
// by the Insert and E keys, the double click and the Add and Edit buttons.
#include "common/ui_text_keep.h"
#include "player2/control.h"
#include "player2/playlist_ply.h"
#include "player2/ui_buttons.h"
#include "tests/support/item_dialog_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/player2/playlist_input_fixture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>

namespace {

// Joins each item's one-letter channel in order, so "ABAAA" means only item 1 is on B.
std::string dsts(playlist_input &v)
{
    std::string out;
    for (int i = 0; i < v.app->playlist.count; i++)
        out += v.app->playlist.item[i].event->dst;
    return out;
}

// Items 0..3 with the block 0..2. Insert with item 1 selected opens the dialog, and accepting puts
// the new item at row 1, before the selection.
TEST(PlaylistItemDialog, InsertAddsTheDialogsEventAtTheInsertPosition)
{
    playlist_input v;
    v.fill("[-]I");
    v.focus_select(1);
    std::string channels;
    auto answer = item_dialog_answer(
        [&](GtkDialog *d) {
            // One channel button per configured channel, no start rule.
            for (const char *letter : {"A", "B", "C"})
                if (gui_find_button(GTK_WIDGET(d), letter))
                    channels += letter;
            EXPECT_EQ(gui_find_button(GTK_WIDGET(d), "FOLLOW"), nullptr);
            EXPECT_EQ(item_dialog_get(d, "MEDIA ID:"), "");
            item_dialog_set(d, "MEDIA ID:", "news/open");
            item_dialog_set(d, "TITLE:", "Opening");
            item_dialog_set(d, "MEDIA TYPE:", "V");
            // Putting the new item on channel B makes its position readable through dsts.
            gui_click(gui_find_button(GTK_WIDGET(d), "B"));
        },
        GTK_RESPONSE_ACCEPT);
    gui_send_key(v.view(), GDK_KEY_Insert);
    EXPECT_TRUE(gui_responder_wait(answer));
    // Only A and B, one for each of the fixture's default two players.
    EXPECT_EQ(channels, "AB");
    EXPECT_EQ(v.titles(), "0 Opening 1 2 3 ");
    EXPECT_EQ(v.types(), "[--]I") << "inside the block: a body item";
    const veltroxbox_event_t *added = v.app->playlist.item[1].event;
    EXPECT_STREQ(added->media_id, "news/open");
    EXPECT_EQ(added->event_type, 'V');
    // Every filled item keeps channel A; only the inserted row 1 is on B.
    EXPECT_EQ(dsts(v), "ABAAA");
    EXPECT_EQ(added->ref.load(), 1) << "the playlist holds the only reference";

    // Cancel adds nothing; so does the Add button's dialog.
    answer = item_dialog_answer(nullptr, GTK_RESPONSE_REJECT);
    gui_send_key(v.view(), GDK_KEY_Insert);
    EXPECT_TRUE(gui_responder_wait(answer));
    EXPECT_EQ(v.titles(), "0 Opening 1 2 3 ");
}

TEST(PlaylistItemDialog, InsertOnAFullPlaylistSaysSoWithoutTheDialog)
{
    playlist_input v;
    // Filling to PLAYLIST_MAX_ITEMS makes Insert fail before any dialog opens.
    v.fill(std::string(PLAYLIST_MAX_ITEMS, 'I'));
    v.focus_select(1);
    dialog_watch dialogs;
    gui_send_key(v.view(), GDK_KEY_Insert);
    // Gives the watch's 20 ms timer time to see and record any dialog that did open.
    gui_pump(100);
    EXPECT_TRUE(dialogs.titles.empty());
    // The expected text spells the capacity as 1024, so it assumes PLAYLIST_MAX_ITEMS is 1024.
    EXPECT_EQ(v.status(), "Playlist full: cannot insert 1 items (1024 of 1024 used)");
    EXPECT_EQ(v.app->playlist.count, PLAYLIST_MAX_ITEMS);
}

// Four items on channel B. Each way opens the dialog for row 2 and renames the item, and must keep
// its error field, start type, reference count and channel.
TEST(PlaylistItemDialog, EditKeysDoubleClickAndButtonEditTheSelectedItem)
{
    playlist_input v;
    v.fill("IIII", "B");
    GtkWidget *box = gtk_hbox_new(FALSE, 0);
    for (int id : {BUTTON_PLAYLIST_ITEM_ADD, BUTTON_PLAYLIST_ITEM_EDIT}) {
        v.app->buttons[id] = gtk_button_new_with_label(std::to_string(id).c_str());
        g_signal_connect(v.app->buttons[id], "clicked", G_CALLBACK(on_button_click), v.get());
        gtk_box_pack_start(GTK_BOX(box), v.app->buttons[id], FALSE, FALSE, 0);
    }
    gui_window toolbar(box);

    int x, y;
    v.row_point(2, &x, &y);
    // Clicks row 2 once, so it is selected in the view before any way is tried.
    gui_click_at(v.view(), x, y);
    const struct {
        const char *how;
        std::function<void()> open;
        const char *title;
    } ways[] = {
        {"E", [&] { gui_send_key(v.view(), GDK_KEY_E); }, "by E"},
        {"e", [&] { gui_send_key(v.view(), GDK_KEY_e); }, "by e"},
        {"double click", [&] { gui_double_click(v.view()); }, "by double click"},
        {"button", [&] { gui_click(v.app->buttons[BUTTON_PLAYLIST_ITEM_EDIT]); }, "by button"},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.how);
        // Each pass selects row 2 again and gives the view focus again after the previous dialog
        // has closed.
        v.focus_select(2);
        std::string title = w.title;
        std::string opened;
        v.app->playlist.item[2].error = 3;
        auto answer = item_dialog_answer(
            [&](GtkDialog *d) {
                opened = item_dialog_get(d, "TITLE:");
                item_dialog_set(d, "MEDIA ID:", "m");
                item_dialog_set(d, "TITLE:", title.c_str());
            },
            GTK_RESPONSE_ACCEPT);
        w.open();
        EXPECT_TRUE(gui_responder_wait(answer));
        // The dialog opens on the current title: "2" on the first pass, then the title set by the
        // pass before.
        EXPECT_NE(opened, "");
        EXPECT_STREQ(v.app->playlist.item[2].event->title, w.title);
        EXPECT_EQ(v.app->playlist.item[2].error, 3) << "the item's other fields stay";
        EXPECT_EQ(v.app->playlist.item[2].event->start_type, 'I');
        EXPECT_EQ(v.app->playlist.item[2].event->ref.load(), 1);
    }
    EXPECT_EQ(dsts(v), "BBBB") << "the channel shown is the one kept";

    // Cancel leaves the item's event as it was, the same record.
    veltroxbox_event_t *live = v.app->playlist.item[2].event;
    auto answer = item_dialog_answer([](GtkDialog *d) { item_dialog_set(d, "TITLE:", "lost"); },
                                     GTK_RESPONSE_REJECT);
    gui_send_key(v.view(), GDK_KEY_e);
    EXPECT_TRUE(gui_responder_wait(answer));
    EXPECT_EQ(v.app->playlist.item[2].event, live);
    // "by button" is the title set by the last of the four ways.
    EXPECT_STREQ(live->title, "by button");
    EXPECT_EQ(live->ref.load(), 1);

    // The Add button inserts before the selection.
    answer = item_dialog_answer([](GtkDialog *d) { item_dialog_set(d, "MEDIA ID:", "added"); },
                                GTK_RESPONSE_ACCEPT);
    // With row 2 still selected, the added item takes row 2. It is a plain I, since no block
    // surrounds it.
    gui_click(v.app->buttons[BUTTON_PLAYLIST_ITEM_ADD]);
    EXPECT_TRUE(gui_responder_wait(answer));
    EXPECT_STREQ(v.app->playlist.item[2].event->media_id, "added");
    EXPECT_EQ(v.types(), "IIIII");
}

// A ".ply" whose second row holds Latin-1 bytes (the reader keeps them as
// they are): OK on the untouched dialog keeps every field's bytes through a
// save; a field the operator changes is stored as typed, the others kept.
TEST(PlaylistItemDialog, Latin1FieldsKeepTheirBytesUnlessChanged)
{
    const std::string first =
        "00:00:00:00\tI\t\t\t00:00:01:00\tV\tnews\tNews\t\t\t\t\t\t\t\tA\n";
    // Every row ends in channel A; row changes only the title, so the expected file differs from
    // the input in that field alone.
    auto row = [](const std::string &title) {
        return "00:00:00:00\tI\t\t\t00:00:01:00\tV\t/clips/caf\xE9\t" + title +
               "\t\t\tcaf\xE9\tsponsor\\tCaf\xE9\t\t\t\tA\n";
    };
    // The literal is split after the \xED escape, because a following a would be read as another
    // hex digit of that escape.
    const std::string latin1_title = "Jos\xE9 Mar\xED" "a";
    const struct {
        const char *what;
        const char *typed_title; /* NULL: nothing typed */
        std::string saved_title;
    } cases[] = {
        {"untouched", NULL, latin1_title},
        {"title typed", "Jos\xC3\xA9 Mar\xC3\xAD" "a II", "Jos\xC3\xA9 Mar\xC3\xAD" "a II"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir("item_latin1");
        // write returns the file's path, which the loader then reads.
        std::string loaded = dir.write("in.ply", first + row(latin1_title));
        playlist_input v;
        char err[1024] = "";
        ASSERT_EQ(playlist_load_ply(v.get(), loaded.c_str(), err, sizeof(err)), 0) << err;
        // Drawn so that the view has rows for focus_select and the e key to act on.
        ui_playlist_draw(v.get());
        ASSERT_EQ(v.app->playlist.count, 2);

        std::string id, title, tag, note;
        auto answer = item_dialog_answer(
            [&](GtkDialog *d) {
                id = item_dialog_get(d, "MEDIA ID:");
                title = item_dialog_get(d, "TITLE:");
                tag = item_dialog_get(d, "TAG:");
                // Records whether the note about kept text is shown as a label in the dialog.
                note = item_dialog_shown_label(GTK_WIDGET(d), ui_text_keep_note_text());
                if (c.typed_title)
                    item_dialog_set(d, "TITLE:", c.typed_title);
            },
            GTK_RESPONSE_ACCEPT);
        v.focus_select(1);
        gui_send_key(v.view(), GDK_KEY_e);
        ASSERT_TRUE(gui_responder_wait(answer));
        // Shown readably, and said so.
        EXPECT_EQ(id, "/clips/caf\xC3\xA9");
        EXPECT_EQ(title, "Jos\xC3\xA9 Mar\xC3\xAD" "a");
        EXPECT_EQ(tag, "caf\xC3\xA9");
        EXPECT_EQ(note, ui_text_keep_note_text());

        std::string saved = dir.file("out.ply");
        ASSERT_EQ(playlist_save_ply(v.get(), saved.c_str(), err, sizeof(err)), 0) << err;
        // The untouched case writes the input back byte for byte. The typed case changes only the
        // title, to the UTF-8 that was typed, while the media id and tag keep their Latin-1 bytes.
        EXPECT_EQ(dir.read("out.ply"), first + row(c.saved_title));
    }
}

} // namespace
