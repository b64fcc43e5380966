// VeltroxPlayerUI's window on simulated servers: overlay pictures and their
// cache, the item and overlay dialogs, library rows, the clock's end and a
// screenshot.

#include "tests/player/player_window_fixture.h"

#include <gdk/gdkkeysyms.h>
#include <sys/time.h>

#include "common/lcd_timer.h"
#include "common/timecode.h"
#include "playlist/playlist_plt.h"
#include "common/ui_text_keep.h"
#include "player/library_events.h"
#include "player/playlist_item.h"
#include "player/ui_dialogs.h"
#include "tests/support/item_dialog_fixture.h"
#include "playlist/playlist_dnd.h"
#include "tests/playlist/playout_restart.h"
#include "tests/support/gui_drag.h"
#include "tests/support/gui_drop.h"
#include "tests/support/gui_pointer.h"
#include "tests/support/library_rows.h"
#include "tests/playlist/playout_odd_status.h"
#include "tests/support/screen_probe.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_time.h"

namespace {

// Reads field t straight off the widget pointer, so lcd must really be an LcdTimer; the clock test
// only compares two readings for a change.
int clock_value(GtkWidget *lcd)
{
    return reinterpret_cast<LcdTimer *>(lcd)->t;
}

// Wall-clock milliseconds, e.g. tv_sec 12 and tv_usec 345678 give 12345; the clock test only
// subtracts two of these stamps.
long now_ms()
{
    struct timeval tv;
    gettimeofday(&tv, NULL);
    return tv.tv_sec * 1000L + tv.tv_usec / 1000;
}

// Adds an overlay listing on sim 0, which is the library, and counts the thumbnail fetches the
// window makes against it.
class PlayerWindowOverlays : public PlayerWindow {
protected:
    // Fills the library's "/logos" folder with two pictures and their sizes, under the sim's lock;
    // tests call it after start() has created the sims.
    void give_overlays()
    {
        auto w = sim(0).lock();
        w->library.overlays["/logos"] = {{"station.png", 20480}, {"live.png", 8192}};
    }
    // Counts recorded VeltroxLib.LibThumbOverlay calls whose one and only parameter is name; a
    // call with any other parameter count is not counted, and each match adds the bool as 0 or 1.
    size_t thumb_calls(const std::string &name)
    {
        size_t n = 0;
        for (const sim::call &c : sim(0).calls("VeltroxLib.LibThumbOverlay"))
            n += c.params.size() == 1 && c.params[0].s == name;
        return n;
    }
};

// The nine codes map row by row, left/centre/right times top/middle/bottom, so index = row * 3 +
// column; "RM" is row 1, column 2, giving 5. Unknown codes and the empty string fall back to
// picture 0.
TEST(PlayerOverlayPosition, PicturesOfTheCodes)
{
    const struct {
        const char *pos;
        int picture;
    } cases[] = {
        {"LT", 0}, {"CT", 1}, {"RT", 2}, {"LM", 3}, {"CM", 4}, {"RM", 5}, {"LB", 6}, {"CB", 7},
        {"RB", 8}, {"XY", 0}, {"", 0},
        // Under two characters is no position: top left, not the column.
        {"C", 0}, {"R", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ui_playlist_overlay_pos_index(c.pos), c.picture) << c.pos;
}

TEST_F(PlayerWindowOverlays, RowsShowThePositionAndFetchEachThumbnailOnce)
{
    // Rows end up as 0..2 with positions CB, XY and RM and station.png, row 3 with an overlay the
    // library lacks, and row 4 with no overlay at all.
    start();
    give_overlays();
    for (const char *pos : {"CB", "XY", "RM"})
        snprintf(add("clips/a").overlay.pos, 3, "%s", pos);
    for (int i = 0; i < 3; i++)
        snprintf(app_->playlist.item[i].overlay.name, PLAYLIST_PLT_TEXT, "/logos/station.png");
    playlist_item_t &missing = add("clips/b");
    snprintf(missing.overlay.name, sizeof(missing.overlay.name), "/logos/gone.png");
    add("clips/plain");

    // Drawing twice checks that the second draw reuses cached thumbnails instead of fetching
    // again.
    draw();
    draw();
    // CB is row 2, column 1, giving 7; XY is no code, giving 0; RM gives 5. All three are the very
    // pixbufs of the shared position cache, so pointers are compared.
    EXPECT_EQ(picture(0, PLAYLIST_COLUMN_OP), app_->overlays_cache.pos_icons[7]);
    EXPECT_EQ(picture(1, PLAYLIST_COLUMN_OP), app_->overlays_cache.pos_icons[0]);
    EXPECT_EQ(picture(2, PLAYLIST_COLUMN_OP), app_->overlays_cache.pos_icons[5]);
    EXPECT_EQ(picture(4, PLAYLIST_COLUMN_OP), nullptr);

    // picture() has already dropped its own reference, so thumb stays alive only because the store
    // holds it; it is compared by pointer, never freed here.
    GdkPixbuf *thumb = picture(0, PLAYLIST_COLUMN_OV);
    ASSERT_NE(thumb, nullptr);
    // Thumbnails are scaled to 16 by 16 whatever the library sends.
    EXPECT_EQ(gdk_pixbuf_get_width(thumb), 16);
    EXPECT_EQ(gdk_pixbuf_get_height(thumb), 16);
    // Rows naming the same overlay share one pixbuf.
    EXPECT_EQ(picture(2, PLAYLIST_COLUMN_OV), thumb);
    EXPECT_EQ(picture(3, PLAYLIST_COLUMN_OV), nullptr);
    EXPECT_EQ(picture(4, PLAYLIST_COLUMN_OV), nullptr);

    // Three rows, two redraws: one fetch; the failed one is not retried.
    EXPECT_EQ(thumb_calls("/logos/station.png"), 1u);
    // The missing picture is asked for once and, having failed, not again on the second draw.
    EXPECT_EQ(thumb_calls("/logos/gone.png"), 1u);
    // Two fetches in all: one per distinct overlay name.
    EXPECT_EQ(sim(0).calls("VeltroxLib.LibThumbOverlay").size(), 2u);
}

/* The overlay dialog's tree row whose NAME is name. */
bool select_overlay_row(GtkDialog *d, const char *name)
{
    // Takes the dialog's first tree view and walks every row, comparing column 1, the NAME, with
    // name.
    GtkTreeView *tree = GTK_TREE_VIEW(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TREE_VIEW));
    GtkTreeModel *model = gtk_tree_view_get_model(tree);
    // Carries the wanted name in and the found path out through the callback's single gpointer.
    struct find {
        const char *name;
        GtkTreePath *path;
    } f = {name, NULL};
    gtk_tree_model_foreach(
        model,
        [](GtkTreeModel *m, GtkTreePath *path, GtkTreeIter *iter, gpointer data) -> gboolean {
            find *f = static_cast<find *>(data);
            gchar *text = NULL;
            // g_strcmp0 copes with a NULL text, so rows without a name simply do not match.
            gtk_tree_model_get(m, iter, 1, &text, -1);
            bool hit = g_strcmp0(text, f->name) == 0;
            g_free(text);
            if (hit)
                f->path = gtk_tree_path_copy(path);
            return hit;
        },
        &f);
    // No match leaves the selection untouched; callers wrap the call in EXPECT_TRUE to report it.
    if (!f.path)
        return false;
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(tree), f.path);
    gtk_tree_path_free(f.path);
    return true;
}

/* The NAME of the overlay dialog's selected row; "" when none is. */
std::string selected_overlay_row(GtkDialog *d)
{
    GtkTreeModel *m;
    GtkTreeIter it;
    GtkTreeView *tree = GTK_TREE_VIEW(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TREE_VIEW));
    // With no selected row the model and iterator are not filled, so the function returns before
    // reading them.
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(tree), &m, &it))
        return "";
    gchar *t = NULL;
    gtk_tree_model_get(m, &it, 1, &t, -1);
    // A row whose NAME is NULL reads as "".
    std::string out = t ? t : "";
    g_free(t);
    return out;
}

/* The position radio of a code, named after it. */
void choose_position(GtkDialog *d, const char *code)
{
    // Looks at the first nine radio buttons in the order the finder returns them and activates the
    // one whose widget name equals code.
    for (int nth = 0; nth < 9; nth++) {
        GtkWidget *radio = gui_find_widget(GTK_WIDGET(d), GTK_TYPE_RADIO_BUTTON, nth);
        if (radio && !strcmp(gtk_widget_get_name(radio), code)) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radio), TRUE);
            return;
        }
    }
    // Non-fatal, so the dialog still gets its answer and the test goes on to report what the item
    // holds.
    ADD_FAILURE() << "no radio " << code;
}

TEST_F(PlayerWindowOverlays, CtrlPSetsTheOverlayOfEverySelectedRow)
{
    start();
    give_overlays();
    for (const char *id : {"a", "b", "c", "d"})
        add(id);
    snprintf(app_->playlist.item[1].overlay.name, PLAYLIST_PLT_TEXT, "/logos/live.png");
    draw();
    // Rows 1 to 3 are selected; row 1 already holds live.png, row 0 stays out of the edit.
    select({1, 2, 3});

    std::string shown_selected;
    // The responder is registered before the key press so it is in place when the dialog appears;
    // ACCEPT is sent after the callback has chosen the row and position.
    auto answer = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            // The first selected row's overlay is the one selected.
            shown_selected = selected_overlay_row(d);
            EXPECT_TRUE(select_overlay_row(d, "station.png"));
            choose_position(d, "CB");
        },
        GTK_RESPONSE_ACCEPT);
    // Ctrl+P on page 0's view opens the overlay dialog for the selection.
    gui_send_key(GTK_WIDGET(view()), GDK_KEY_p, GDK_CONTROL_MASK);
    ASSERT_TRUE(gui_responder_wait(answer));
    EXPECT_EQ(answer->title, "Overlay item");
    EXPECT_EQ(shown_selected, "live.png");

    // The unselected row keeps its empty overlay while all three selected rows take the one
    // choice.
    EXPECT_STREQ(app_->playlist.item[0].overlay.name, "");
    for (int i = 1; i < 4; i++) {
        EXPECT_STREQ(app_->playlist.item[i].overlay.name, "/logos/station.png") << i;
        EXPECT_STREQ(app_->playlist.item[i].overlay.pos, "CB") << i;
    }
    // CB gives picture 7 from the shared position cache.
    EXPECT_EQ(picture(3, PLAYLIST_COLUMN_OP), app_->overlays_cache.pos_icons[7]);
}

TEST_F(PlayerWindowOverlays, FolderRowRunsAgainAndTheTopRowClears)
{
    start();
    give_overlays();
    for (const char *id : {"a", "b"}) {
        playlist_item_t &item = add(id);
        snprintf(item.overlay.name, sizeof(item.overlay.name), "/logos/live.png");
        snprintf(item.overlay.pos, sizeof(item.overlay.pos), "RB");
    }
    draw();
    select({0, 1});

    // OK on a folder keeps the dialog; the next OK on the top row clears.
    auto on_folder = gui_respond_to_next_dialog(
        [](GtkDialog *d) {
            // A folder row is not an overlay, so ACCEPT on it must leave the dialog open; marking
            // it unanswered lets the test see that it was answered once.
            EXPECT_TRUE(select_overlay_row(d, "/logos"));
            gui_dialog_mark_unanswered(d);
        },
        GTK_RESPONSE_ACCEPT);
    std::shared_ptr<gui_responder> on_top;
    // An idle callback runs only when the main loop turns, which here happens inside
    // playlist_item_overlay's dialog; it arms the second responder then, and returning FALSE makes
    // it run once.
    guint arm = g_idle_add(
        [](gpointer data) -> gboolean {
            // data points at on_top on the test's stack, which outlives the idle since
            // playlist_item_overlay returns before the test ends.
            auto *p = static_cast<std::shared_ptr<gui_responder> *>(data);
            *p = gui_respond_to_next_dialog(
                [](GtkDialog *d) { EXPECT_TRUE(select_overlay_row(d, "NO OVERLAY TO SELECT")); },
                GTK_RESPONSE_ACCEPT, 8000);
            return FALSE;
        },
        &on_top);
    (void)arm;
    // Called directly rather than through the key; the checks right after it rely on it returning
    // only once the dialog is done.
    playlist_item_overlay(app_);
    EXPECT_TRUE(on_folder->answered);
    ASSERT_TRUE(on_top && on_top->answered);
    // Both selected rows lose both name and position when the top row is chosen.
    for (int i = 0; i < 2; i++) {
        EXPECT_STREQ(app_->playlist.item[i].overlay.name, "") << i;
        EXPECT_STREQ(app_->playlist.item[i].overlay.pos, "") << i;
    }
}

/* An item's overlay that the library does not list (gone, or the list not
 * read) stays chosen: OK without a change keeps it and its position. */
TEST_F(PlayerWindowOverlays, AnOverlayTheLibraryDoesNotListIsKeptByAnUntouchedOk)
{
    start();
    give_overlays();
    playlist_item_t &item = add("a");
    // The name holds the Latin-1 byte for é, as a ".plt" file can.
    snprintf(item.overlay.name, sizeof(item.overlay.name), "/logos/caf\xE9.png");
    snprintf(item.overlay.pos, sizeof(item.overlay.pos), "RB");
    draw();
    select({0});
    std::string shown_selected;
    auto answer = gui_respond_to_next_dialog(
        [&](GtkDialog *d) { shown_selected = selected_overlay_row(d); }, GTK_RESPONSE_ACCEPT);
    playlist_item_overlay(app_);
    ASSERT_TRUE(gui_responder_wait(answer));
    // The dialog shows that name converted to UTF-8, marked as absent from the library, and has it
    // selected.
    EXPECT_EQ(shown_selected, "/logos/caf\xC3\xA9.png (not in the library)");
    // With nothing changed, OK writes back the original bytes, not the shown UTF-8.
    EXPECT_STREQ(app_->playlist.item[0].overlay.name, "/logos/caf\xE9.png");
    EXPECT_STREQ(app_->playlist.item[0].overlay.pos, "RB");
}

/* An overlay whose "folder/name" is longer than an item holds is refused
 * with a word when chosen: cut, it would name another overlay. */
TEST_F(PlayerWindowOverlays, AnOverlayNameTooLongForTheItemIsRefused)
{
    start();
    // 251 + 4 = 255 characters; with "/logos/", 7 bytes, the full path is 262 bytes, the length
    // the refusal reports.
    const std::string name = std::string(251, 'n') + ".png"; // a name the client takes
    {
        auto w = sim(0).lock();
        w->library.overlays["/logos"] = {{name, 1024}};
    }
    playlist_item_t &item = add("a");
    snprintf(item.overlay.name, sizeof(item.overlay.name), "/logos/live.png");
    draw();
    select({0});
    std::shared_ptr<gui_responder> box;
    auto answer = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            EXPECT_TRUE(select_overlay_row(d, name.c_str()));
            // Arms a responder for the refusal message box, answered with REJECT, from inside the
            // overlay dialog's callback.
            box = item_dialog_refusal(d, GTK_RESPONSE_REJECT);
        },
        GTK_RESPONSE_ACCEPT);
    playlist_item_overlay(app_);
    ASSERT_TRUE(gui_responder_wait(answer));
    ASSERT_TRUE(box && gui_responder_wait(box));
    EXPECT_EQ(box->title, "Overlay item");
    EXPECT_NE(box->text.find("262 bytes long"), std::string::npos) << box->text;
    // A refused choice leaves the item's previous overlay as it was.
    EXPECT_STREQ(app_->playlist.item[0].overlay.name, "/logos/live.png") << "nothing written";
}

TEST_F(PlayerWindow, StatusNumbersAreShownOnlyAsTheyCanBeMeant)
{
    start();
    // Ties the item to slot 0 of channel 0's playlist range of length 1, so status from the sim
    // can be matched to this row.
    add("clips/one").int_idx = 0;
    app_->players.item[0].playlist_start = 0;
    app_->players.item[0].playlist_length = 1;
    draw();
    playout_odd_status_check(app_, sim(0));
}

TEST_F(PlayerWindow, ItemDialogKeepsAnEmptyId)
{
    // Two channels, so an item on channel 1 can show that the dialog keeps its player.
    start(2);
    add("clips/a", 1);
    draw();
    select({0});

    // The first OK with the id emptied is refused; the second, with an id, is taken.
    auto empty = gui_respond_to_next_dialog(
        [](GtkDialog *d) {
            item_dialog_set(d, "ID:", "");
            item_dialog_set(d, "TITLE:", "changed");
            // The empty id is refused and the dialog stays open with the typed title, which the
            // second responder checks.
            gui_dialog_mark_unanswered(d);
        },
        GTK_RESPONSE_ACCEPT);
    std::shared_ptr<gui_responder> named;
    // Armed from an idle so it takes the reopened, still-running dialog after the first answer.
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto *p = static_cast<std::shared_ptr<gui_responder> *>(data);
            *p = gui_respond_to_next_dialog(
                [](GtkDialog *d) {
                    EXPECT_EQ(item_dialog_get(d, "TITLE:"), "changed");
                    // The tab and the trailing CR LF are taken out, leaving "clips/b"; an empty
                    // TIMECODE stores 0.
                    item_dialog_set(d, "ID:", "clips/\tb\r\n");
                    item_dialog_set(d, "TIMECODE:", "");
                },
                GTK_RESPONSE_ACCEPT, 8000);
            return FALSE;
        },
        &named);
    // A double click of button 1 edits the selected row.
    gui_double_click(GTK_WIDGET(view()));
    // The double click opens the dialog from an event rather than a direct call, so the test pumps
    // until the second responder has answered.
    ASSERT_TRUE(gui_pump_until([&] { return named && named->answered; }, 10000));
    ASSERT_TRUE(empty->answered);
    EXPECT_EQ(empty->title, "Playlist item");
    EXPECT_STREQ(app_->playlist.item[0].id, "clips/b");
    EXPECT_STREQ(app_->playlist.item[0].title, "changed");
    EXPECT_EQ(app_->playlist.item[0].player, 1);
    EXPECT_EQ(app_->playlist.item[0].timecode, 0);
}

/* An id is stored whole or refused with a message: cut, it would name
 * another object; "#" first, the ".plt" reader would take its line for a
 * comment and the item would be gone after a save and a load. */
TEST_F(PlayerWindow, ItemDialogIdKeptWholeOrRefused)
{
    start();
    // Builds n copies of the two-byte UTF-8 é followed by tail; wide(124, "clip_01.mxf") is 248 +
    // 11 = 259 bytes.
    auto wide = [](int n, const char *tail) {
        std::string id;
        for (int i = 0; i < n; i++)
            id += "\xc3\xa9";
        return id + tail;
    };
    const struct {
        const char *what;
        std::string typed, kept; /* kept empty: refused */
        const char *told;
    } cases[] = {
        {"at the limit", wide(124, "clip_01.mxf"), wide(124, "clip_01.mxf"), ""},
        {"one byte over", wide(124, "clip_012.mxf"), "", "260 bytes long"},
        {"151 characters, 291 bytes", wide(140, "clip_01.mxf"), "", "291 bytes long"},
        {"# first", "#promo", "", "begins with \"#\""},
        {"# first once TAB is taken out", "\t#promo", "", "begins with \"#\""},
        {"# inside", "news#2", "news#2", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh item each case, with an empty title, so an unchanged title proves that a refusal
        // wrote nothing.
        playlist_item_t item = {};
        strlcpy(item.id, "clips/a", sizeof(item.id));
        std::shared_ptr<gui_responder> box;
        auto answer = item_dialog_answer(
            [&](GtkDialog *d) {
                item_dialog_set(d, "ID:", c.typed.c_str());
                item_dialog_set(d, "TITLE:", "after");
                if (c.kept.empty())
                    box = item_dialog_refusal(d, GTK_RESPONSE_REJECT);
            },
            GTK_RESPONSE_ACCEPT);
        // Returns 1 when the edit is stored and 0 when it is refused.
        int r = ui_playlist_item_dialog(app_, &item);
        EXPECT_TRUE(answer->answered);
        if (!c.kept.empty()) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(item.id, c.kept);
            EXPECT_STREQ(item.title, "after");
            continue;
        }
        EXPECT_EQ(r, 0);
        ASSERT_TRUE(box && gui_responder_wait(box));
        EXPECT_EQ(box->title, "Playlist item");
        EXPECT_NE(box->text.find(c.told), std::string::npos) << box->text;
        EXPECT_STREQ(item.id, "clips/a") << "nothing written";
        EXPECT_STREQ(item.title, "");
    }
}

/* A ".plt" item's Latin-1 id and title are shown readably and said so; OK
 * keeps the bytes of the field left alone and stores a changed one as
 * typed. */
TEST_F(PlayerWindow, ItemDialogKeepsLatin1FieldsUnlessChanged)
{
    start();
    const struct {
        const char *what;
        const char *typed_title; /* NULL: nothing typed */
        const char *title;
    } cases[] = {
        {"untouched", NULL, "Jos\xE9"},
        {"title typed", "Jos\xC3\xA9 II", "Jos\xC3\xA9 II"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        playlist_item_t item = {};
        // Both fields hold Latin-1 é bytes, as a ".plt" file can.
        strlcpy(item.id, "clips/caf\xE9", sizeof(item.id));
        strlcpy(item.title, "Jos\xE9", sizeof(item.title));
        std::string id, title, note;
        auto answer = item_dialog_answer(
            [&](GtkDialog *d) {
                id = item_dialog_get(d, "ID:");
                title = item_dialog_get(d, "TITLE:");
                // The note saying the text was converted must be shown whenever such a field is.
                note = item_dialog_shown_label(GTK_WIDGET(d), ui_text_keep_note_text());
                if (c.typed_title)
                    item_dialog_set(d, "TITLE:", c.typed_title);
            },
            GTK_RESPONSE_ACCEPT);
        EXPECT_EQ(ui_playlist_item_dialog(app_, &item), 1);
        EXPECT_TRUE(answer->answered);
        EXPECT_EQ(id, "clips/caf\xC3\xA9");
        EXPECT_EQ(title, "Jos\xC3\xA9");
        EXPECT_EQ(note, ui_text_keep_note_text());
        // The id is never touched, so its Latin-1 bytes survive in both cases; only a typed title
        // is replaced, by its UTF-8.
        EXPECT_STREQ(item.id, "clips/caf\xE9");
        EXPECT_STREQ(item.title, c.title);
    }
}

/* The ".plt" text of one item, as the writer gives it. */
std::string plt_text(const playlist_item_t &item)
{
    char *buf = NULL;
    size_t len = 0;
    // open_memstream gathers the writer's output in a malloc'd buffer; buf and len are valid only
    // after fclose, and the buffer is freed once copied.
    FILE *f = open_memstream(&buf, &len);
    EXPECT_EQ(playlist_plt_write_item(f, &item), 0);
    fclose(f);
    std::string text(buf, len);
    free(buf);
    return text;
}

/* Times of 100 hours or more, and a 14-character one, come back from an
 * untouched OK as the file held them; a typed time no count can hold is
 * refused with a message and writes nothing. */
TEST_F(PlayerWindow, ItemDialogKeepsLongTimesWhole)
{
    start();
    const struct {
        const char *what;
        int in, dur, timecode;
        const char *field, *typed; /* NULL: untouched */
    } cases[] = {
        {"hours past 99", tc_hmsf2frames(100, 0, 0, 0), tc_hmsf2frames(0, 0, 5, 0),
         tc_hmsf2frames(150, 0, 0, 0), NULL, NULL},
        {"a 14-character duration", 0, tc_hmsf2frames(10000, 0, 0, 24), 0, NULL, NULL},
        {"a time past any count", 0, 25, 0, "DUR:", "99999:00:00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        playlist_item_t item = {};
        strlcpy(item.id, "clips/a", sizeof(item.id));
        item.in = c.in;
        item.dur = c.dur;
        item.timecode = c.timecode;
        // The written text before the dialog is the reference: an untouched OK and a refusal must
        // both leave it byte for byte the same.
        const std::string file = plt_text(item);
        std::string dur_shown;
        std::shared_ptr<gui_responder> box;
        auto answer = item_dialog_answer(
            [&](GtkDialog *d) {
                // Read before anything is typed, so even the refused case checks what was shown.
                dur_shown = item_dialog_get(d, "DUR:");
                if (c.typed) {
                    item_dialog_set(d, c.field, c.typed);
                    box = item_dialog_refusal(d, GTK_RESPONSE_REJECT);
                }
            },
            GTK_RESPONSE_ACCEPT);
        EXPECT_EQ(ui_playlist_item_dialog(app_, &item), c.typed ? 0 : 1);
        EXPECT_TRUE(answer->answered);
        char buf[TC_TEXT_MAX];
        // The DUR field must show the duration in full, hours past 99 included.
        EXPECT_EQ(dur_shown, tc_frames2tc(c.dur, buf));
        EXPECT_EQ(plt_text(item), file);
        if (c.typed) {
            ASSERT_TRUE(box && gui_responder_wait(box));
            EXPECT_EQ(box->title, "Playlist item");
            EXPECT_NE(box->text.find("DUR takes a time up to"), std::string::npos) << box->text;
        }
    }
}

TEST_F(PlayerWindow, LibraryRowTakesTheChannelOfThePage)
{
    // Three channels; page p > 0 lists channel p - 1, so page 3 is channel 2.
    start(3);
    veltrox_lib_item_t item = {};
    snprintf(item.full, sizeof(item.full), "/news/item");
    snprintf(item.name, sizeof(item.name), "item");
    snprintf(item.timecode, sizeof(item.timecode), "10:00:00:00");
    item.duration = 4;

    page(0);
    // Activated on page 0 the row goes to channel 0; on page 3, both the whole item and the
    // subclip go to channel 2.
    library_row_activated(&app_->lib, &item, NULL, app_);
    page(3);
    library_row_activated(&app_->lib, &item, NULL, app_);
    veltrox_lib_subclip_t sub = {0, 50, 75, "part", &item};
    library_row_activated(&app_->lib, NULL, &sub, app_);

    // Each went after the selection of its page; find them by what they are.
    ASSERT_EQ(app_->playlist.count, 3);
    const playlist_item_t *on_a = NULL, *on_c = NULL, *part = NULL;
    for (int i = 0; i < 3; i++) {
        const playlist_item_t *it = &app_->playlist.item[i];
        if (!strcmp(it->title, "part"))
            part = it;
        else if (it->player == 0)
            on_a = it;
        else if (it->player == 2)
            on_c = it;
    }
    ASSERT_TRUE(on_a && on_c && part);
    EXPECT_STREQ(on_a->id, "/news/item");
    // Library durations count in seconds of 25 frames: 4 gives 100, and "10:00:00:00" gives 10 *
    // 3600 * 25 = 900000.
    EXPECT_EQ(on_a->dur, 100);
    EXPECT_EQ(on_a->timecode, 10 * 3600 * 25);
    EXPECT_EQ(part->player, 2);
    EXPECT_STREQ(part->id, "/news/item");
    // The subclip keeps the item's id and timecode but takes its own in 50 and length 75.
    EXPECT_EQ(part->in, 50);
    EXPECT_EQ(part->dur, 75);
    EXPECT_EQ(part->timecode, 10 * 3600 * 25);
    // Page 3 lists the two channel-2 items and page 1 the one channel-0 item.
    EXPECT_EQ(rows(3), 2);
    EXPECT_EQ(rows(1), 1);
}

/* Drops bytes of a target below every row of page 0. */
void drop_on_page_0(GtkWidget *view, const char *target, guint info, const void *data, size_t n)
{
    // The bytes are copied into the selection the drop handler reads.
    std::vector<guchar> bytes(n);
    memcpy(bytes.data(), data, n);
    gui_drop_selection s(target, std::move(bytes));
    gui_drop_context c(view, view, GDK_ACTION_COPY);
    // y 10000 lies below every row, so each drop appends; info chooses which payload handler runs.
    g_signal_emit_by_name(view, "drag-data-received", c.ctx, 4, 10000, &s.data, info,
                          (guint)GDK_CURRENT_TIME);
}

TEST_F(PlayerWindow, DropsOnPageZeroKeepTheirChannelAndLibraryRowsGoToA)
{
    start(3);
    page(0);
    veltrox_lib_item_t item = {};
    snprintf(item.full, sizeof(item.full), "/news/item");
    snprintf(item.name, sizeof(item.name), "item");
    snprintf(item.timecode, sizeof(item.timecode), "00:00:00:00");
    item.duration = 2;
    veltrox_lib_subclip_t sub = {0, 10, 20, "part", &item};
    // Each library row is a triple of pointers passed as raw bytes, valid only inside this
    // process; the second carries the subclip.
    const void *rows_[][3] = {{NULL, &item, NULL}, {NULL, &item, &sub}};
    drop_on_page_0(GTK_WIDGET(view()), "application/library_row_datas",
                   PLAYLIST_DRAG_INFO_LIBRARY_ROWS, rows_, sizeof(rows_));

    playlist_item_t moved = {};
    snprintf(moved.id, sizeof(moved.id), "clips/c");
    moved.player = 2;
    moved.type = PLAYLIST_ITEM_BLOCK_SINGLE;
    drop_on_page_0(GTK_WIDGET(view()), "application/playlist_item_t", PLAYLIST_DRAG_INFO_ITEMS,
                   &moved, sizeof(moved));

    ASSERT_EQ(app_->playlist.count, 3);
    const playlist_item_t *items = app_->playlist.item;
    EXPECT_STREQ(items[0].id, "/news/item");
    // Library rows dropped on page 0 go to channel 0, duration 2 giving 50 frames.
    EXPECT_EQ(items[0].player, 0);
    EXPECT_EQ(items[0].dur, 50);
    EXPECT_STREQ(items[1].title, "part");
    EXPECT_EQ(items[1].in, 10);
    EXPECT_EQ(items[1].player, 0);
    EXPECT_STREQ(items[2].id, "clips/c");
    // A dropped playlist item keeps its own channel 2 and is the only row on page 3.
    EXPECT_EQ(items[2].player, 2);
    EXPECT_EQ(rows(3), 1);
}

/* Watches the close from inside the main loop: when the first request was
 * seen and when the clock thread said it finished. */
struct clock_probe {
    instance_t *app;
    stderr_capture *capture;
    std::string err;
    // Zero means not seen yet; each stamp is set once.
    long closing_at = 0, finished_at = 0;
};

// Runs every 2 ms in the main loop during the close, stamping the first tick after f_exit reaches
// 1 and the first time the clock thread's finish line appears.
gboolean clock_probe_tick(gpointer data)
{
    clock_probe *p = static_cast<clock_probe *>(data);
    if (p->app->f_exit >= 1 && !p->closing_at)
        p->closing_at = now_ms();
    // Captured stderr is gathered into err so later searches see all of it; TRUE keeps the timer
    // until the test removes it.
    p->err += p->capture->take();
    if (!p->finished_at && p->err.find("clock_update_timer_proc: finished") != std::string::npos)
        p->finished_at = now_ms();
    return TRUE;
}

/* A drag goes through the X server, which any other test's window over
 * this one would take: these run on a display of their own. */
class PlayerWindowOwnDisplay : public PlayerWindow {
protected:
    void SetUp() override
    {
        // The own display is set up before the base SetUp so the window opens there; a failure
        // stops the test.
        ASSERT_TRUE(gui_pointer_own_display());
        PlayerWindow::SetUp();
    }
};

/* Three library rows selected, one of them pressed and dragged onto the
 * playlist with the pointer: the three come in, in selection order. */
TEST_F(PlayerWindowOwnDisplay, AMultiRowLibraryDragCarriesEverySelectedRow)
{
    start();
    {
        auto w = sim(0).lock();
        w->library.add_item("/news/a.mxf", 2);
        w->library.add_item("/news/b.mxf", 3);
        w->library.add_item("/news/c.mxf", 4);
    }
    GtkTreeView *tree = GTK_TREE_VIEW(app_->lib.ui[LIBRARY_UI_CLIPS_TREE]);
    const std::vector<std::string> three = {"/news/a.mxf", "/news/b.mxf", "/news/c.mxf"};
    // All three clips are selected before the press, and the pointer grabs b, the middle one.
    ASSERT_TRUE(library_rows_select(tree, three));
    page(0);
    GtkTreeIter b;
    ASSERT_TRUE(library_rows_find(tree, "/news/b.mxf", &b));
    int x = 0, y = 0;
    library_rows_name_point(tree, &b, &x, &y);

    // Drags from b's name to (30, 30) in page 0's view through the X server.
    ASSERT_TRUE(gui_drag(GTK_WIDGET(tree), x, y, GTK_WIDGET(view()), 30, 30));
    EXPECT_TRUE(pump_until([&] { return app_->playlist.count == 3; }));
    ASSERT_EQ(app_->playlist.count, 3);
    const char *ids[] = {"/news/a.mxf", "/news/b.mxf", "/news/c.mxf"};
    // Library durations 2, 3 and 4 seconds give 50, 75 and 100 frames.
    const int durs[] = {50, 75, 100};
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(app_->playlist.item[i].id, ids[i]);
        EXPECT_EQ(app_->playlist.item[i].dur, durs[i]);
    }
    // The library keeps all three rows selected after the drag.
    EXPECT_EQ(library_rows_selection(tree), three);
}

/* After a server restart the channel plays a playlist of its own: no row
 * is drawn as playing, the channel panel names what plays. */
TEST_F(PlayerWindow, ARestartedServerPlayingItsOwnPlaylistMarksNoRow)
{
    start(1, {"--playing-item-color=#FF00FF:#0000FF"});
    // One three-item block: begin, body and end.
    add("/clips/one.mxf").type = PLAYLIST_ITEM_BLOCK_BEGIN;
    add("/clips/two.mxf").type = PLAYLIST_ITEM_BLOCK_BODY;
    add("/clips/three.mxf").type = PLAYLIST_ITEM_BLOCK_END;
    draw();
    playout_restart_marks_no_row(app_, sim(0), 3);
}

TEST_F(PlayerWindow, ClockStopsSoonAfterTheCloseAndBeforeTheChannels)
{
    start(2);
    // Waiting for the clock to change shows its thread is running before the close.
    int before = clock_value(app_->lcd1_timer);
    ASSERT_TRUE(gui_pump_until([&] { return clock_value(app_->lcd1_timer) != before; }, 3000));

    stderr_capture capture;
    clock_probe probe = {app_, &capture};
    // The probe must already be ticking when close_and_wait starts the close.
    guint tick = g_timeout_add(2, clock_probe_tick, &probe);
    close_and_wait();
    g_source_remove(tick);
    // Takes what the clock and channel threads wrote after the last tick.
    probe.err += capture.take();

    ASSERT_NE(probe.closing_at, 0);
    ASSERT_NE(probe.finished_at, 0) << probe.err;
    long ms = probe.finished_at - probe.closing_at;
    std::cout << "clock stopped " << ms << " ms after the close request" << std::endl;
    // test_ms scales the 600 ms bound for slower runs.
    EXPECT_LT(ms, test_ms(600));
    // find gives the first occurrence of each line; the clock's cannot be npos here, since
    // finished_at was set.
    size_t clock = probe.err.find("clock_update_timer_proc: finished");
    size_t channel = probe.err.find("srv_thread_proc: exiting");
    ASSERT_NE(channel, std::string::npos);
    EXPECT_LT(clock, channel);
}

TEST_F(PlayerWindow, ScreenshotOfTheMainWindow)
{
    start(2);
    {
        auto w = sim(0).lock();
        w->library.overlays["/logos"] = {{"station.png", 20480}};
    }
    const struct {
        const char *id;
        int player, type;
        const char *overlay, *pos, *amap;
    } rows_[] = {
        {"/news/opening", 0, PLAYLIST_ITEM_BLOCK_BEGIN, "/logos/station.png", "RT", ""},
        {"/news/report", 0, PLAYLIST_ITEM_BLOCK_BODY, "/logos/station.png", "RT", "10"},
        {"/news/weather", 0, PLAYLIST_ITEM_BLOCK_END, "", "", ""},
        {"/promo/loop", 1, PLAYLIST_ITEM_LOOP_SINGLE, "/logos/station.png", "CB", ""},
    };
    for (const auto &r : rows_) {
        playlist_item_t &item = add(r.id, r.player);
        item.type = r.type;
        item.in = 25;
        item.dur = 30 * 25;
        snprintf(item.overlay.name, sizeof(item.overlay.name), "%s", r.overlay);
        snprintf(item.overlay.pos, sizeof(item.overlay.pos), "%s", r.pos);
        snprintf(item.amap, sizeof(item.amap), "%s", r.amap);
    }
    // Row 3 carries a cue error so the shot shows how one is drawn.
    app_->playlist.item[3].error = PLAYLIST_ITEM_ERROR_CUE;
    draw();

    pixbuf_ptr shot;
    // Retries until the snapshot is not all the colour of its top-left pixel, i.e. the window has
    // actually been painted.
    ASSERT_TRUE(screen_eventually([&] {
        shot = screen_window_snapshot(app_->window);
        return shot && !screen_all(shot.get(), screen_rgb(shot.get(), 0, 0));
    }));
    std::string path = screen_save_beside_run(shot.get(), "VeltroxPlayerUI-main-window.png");
    ASSERT_FALSE(path.empty());
    // Stores the saved path as a property of the test in gtest's report.
    RecordProperty("screenshot", path);
}

} // namespace
