// The transcoder task list window and the transcode and loudness dialogs of
// the library pane, against the simulator.

#include "common/library/library_transcoder.h"
#include "common/library/library_stat.h"
#include "common/library/library_transcoder_items.h"
#include "client/veltrox_mark.h"
#include "tests/common/library_pane_fixture.h"
#include "tests/support/call_timeout.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>
#include <errno.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// Builds an item from a full path, which must contain a slash: the name is what follows the last
// one, so "/news/clip.mxf" gives the name "clip.mxf". Both copies are cut to fit their buffers.
veltrox_lib_item_t item_of(const char *full)
{
    // Zero-filled, so every field other than the path and the name reads as zero or empty.
    veltrox_lib_item_t item = {};
    strlcpy(item.full, full, sizeof(item.full));
    strlcpy(item.name, strrchr(full, '/') + 1, sizeof(item.name));
    return item;
}

// Checks how destination paths are formed for whole items and subclips, and how the loudness level
// the operator types is parsed and bounded.
TEST(LibraryTranscoderDst, ItemsSubclipsAndLoudness)
{
    // A NULL folder keeps the item's own folder; "/" puts the result at the top. Only the last dot
    // inside the name is cut, so a dot in a folder ("/news.d/clip") leaves the name whole, and
    // "clip.v2.mxf" loses only ".mxf".
    struct {
        const char *full, *folder, *want;
    } items[] = {
        {"/news/clip.mxf", NULL, "/news/clip_1080i50_xdcam"},
        {"/news/clip.mxf", "/promo", "/promo/clip_1080i50_xdcam"},
        {"/news/clip.mxf", "/", "/clip_1080i50_xdcam"},
        {"/news.d/clip", NULL, "/news.d/clip_1080i50_xdcam"}, /* no extension: nothing cut */
        {"/news/clip.v2.mxf", NULL, "/news/clip.v2_1080i50_xdcam"},
    };
    for (auto &c : items) {
        veltrox_lib_item_t item = item_of(c.full);
        char dst[4096];
        // The result is the folder, the stem, then "_" with the mode and "_" with the encoder. For
        // example, "/news/clip.mxf" with 1080i50 and xdcam gives "/news/clip_1080i50_xdcam".
        library_transcoder_dst_item(&item, c.folder, "1080i50", "xdcam", dst, sizeof(dst));
        EXPECT_STREQ(dst, c.want) << c.full << " " << (c.folder ? c.folder : "-");
    }

    // Subclip names are the title followed by the mark-in and the duration, each padded to five
    // digits, so 250 and 500 become "_00250_00500". A slash in the title becomes "_", so a title
    // never creates a folder.
    struct {
        const char *title, *folder, *want;
    } subclips[] = {
        {"intro", NULL, "/news/intro_00250_00500_1080i50_xdcam"},
        {"intro", "/promo", "/promo/intro_00250_00500_1080i50_xdcam"},
        {"a/b", NULL, "/news/a_b_00250_00500_1080i50_xdcam"}, /* no folder from a title */
    };
    // The parent supplies the folder "/news" when no folder is given, and it must outlive every
    // use of sub.parent inside the loop.
    veltrox_lib_item_t parent = item_of("/news/clip.mxf");
    for (auto &c : subclips) {
        veltrox_lib_subclip_t sub = {};
        sub.mark_in = 250;
        sub.duration = 500;
        strlcpy(sub.title, c.title, sizeof(sub.title));
        sub.parent = &parent;
        char dst[4096];
        library_transcoder_dst_subclip(&sub, c.folder, "1080i50", "xdcam", dst, sizeof(dst));
        EXPECT_STREQ(dst, c.want) << c.title;
    }

    char dst[4096];
    // Unlike the transcode destination, the loudness destination keeps the extension. It inserts
    // "_<level>LUFS" before ".mxf".
    library_audionorm_dst("/news/clip.mxf", "-23.00", dst, sizeof(dst));
    EXPECT_STREQ(dst, "/news/clip_-23.00LUFS.mxf");
    // Each case gives the text typed, the result expected (0, or a negated errno), the value
    // expected in the output, and a fragment the message must contain. The accepted range is -70
    // to 0 with both ends included; "inf" and trailing junk are refused as not numbers.
    const struct {
        const char *typed;
        int result;
        double level;
        const char *told;
    } levels[] = {
        {"-23.0", 0, -23.0, ""},
        {"-70", 0, -70.0, ""}, /* the ends themselves */
        {"0", 0, 0.0, ""},
        {"", -EINVAL, 1, "\"\" is not one"},
        {"abc", -EINVAL, 1, "\"abc\" is not one"},
        {"-23x", -EINVAL, 1, "is not one"},
        {"-", -EINVAL, 1, "is not one"},
        {"inf", -EINVAL, 1, "is not one"},
        {"23", -ERANGE, 1, "Loudness level takes a number from -70.0 to 0.0; 23 is outside"},
        {"-99999", -ERANGE, 1, "-99999 is outside"},
    };
    for (const auto &c : levels) {
        // The start value 1 lies outside the accepted range, so finding 1 still there after a
        // refusal shows that a failed parse writes nothing into the output.
        double v = 1;
        char msg[512];
        EXPECT_EQ(library_audionorm_level(c.typed, &v, msg, sizeof(msg)), c.result) << c.typed;
        EXPECT_EQ(v, c.level) << c.typed;
        // For the accepted cases `told` is empty, and find("") returns 0, so the message check
        // passes whatever the message holds.
        EXPECT_NE(std::string(msg).find(c.told), std::string::npos) << c.typed << ": " << msg;
    }
}

// Covers the choice of a default destination folder from the selection, and the timecode check in
// PAL mode.
TEST(LibraryTranscoderDst, DestinationPicks)
{
    char a[] = "/promo", b[] = "/news", item[] = "/news/clip.mxf", top[] = "/clip.mxf";
    char *folders1[] = {a}, *folders2[] = {a, b}, *items1[] = {item}, *items_top[] = {top};
    struct {
        int paths_cnt;
        char **paths;
        int items_cnt;
        char **items;
        int r;
        const char *want;
    } cases[] = {
        {1, folders1, 0, NULL, 0, "/promo"},  {0, NULL, 1, items1, 0, "/news"},
        {0, NULL, 1, items_top, 0, "/"},      {2, folders2, 0, NULL, -2, ""},
        {1, folders1, 1, items1, -2, ""},     {0, NULL, 0, NULL, -2, ""},
    };
    for (auto &c : cases) {
        // Starting empty lets the refused cases confirm the buffer is still empty afterwards.
        char folder[260] = "";
        EXPECT_EQ(library_pick_folder(c.paths_cnt, c.paths, c.items_cnt, c.items, folder,
                                      sizeof(folder)),
                  c.r);
        EXPECT_STREQ(folder, c.want);
    }

    // PAL gives 25 frames a second, so a frame field of 30 is out of range. A value with only two
    // fields ("10:00") is refused as well.
    tc_setmode(TC_PAL);
    EXPECT_TRUE(library_transcoder_tc_valid("10:00:00:00"));
    for (const char *bad : {"99:99:99:99", "10:00:00:30", "abc", "10:00"})
        EXPECT_FALSE(library_transcoder_tc_valid(bad)) << bad;
}

// Fixture for the transcoder list and dialogs. It fills the simulator's transcode queue directly
// and reads it back.
class LibraryTranscoder : public LibraryPane {
protected:
    // Appends a request under the simulator's lock. Ids come from next_id, so the tasks of a test
    // run 1, 2, 3 and so on. Every task shares one source, one destination, audio conf 1 and map
    // "10", so rows differ only in what the arguments set.
    void add_task(int state, const char *factory = "mlt", int progress = 0,
                  const char *error = "")
    {
        auto w = sim().lock();
        sim::transcoder_request r;
        r.id = w->queues.next_id++;
        r.state = state;
        r.progress = progress;
        r.error = error;
        r.factory = factory;
        r.src_object = "/clips/news.mxf";
        r.dst_object = "/clips/news_1080i50_xdcam";
        r.audio_conf = 1;
        r.audio_map = "10";
        w->queues.transcodes.push_back(r);
    }

    // Returns a copy taken under the lock, so callers can inspect it after the lock has been
    // released.
    std::vector<sim::transcoder_request> queued()
    {
        return sim().lock()->queues.transcodes;
    }

    /* Runs "Transcode selected items": act sets the settings dialog, then
     * pick answers the destination dialog (NULL: no such dialog expected). */
    void transcode(std::function<void(GtkDialog *)> act, std::function<void(GtkDialog *)> pick,
                   gint pick_response = GTK_RESPONSE_ACCEPT)
    {
        // dest is armed inside the settings dialog's handler, because the destination dialog
        // appears only after the settings dialog has been accepted.
        std::shared_ptr<gui_responder> dest;
        click_answering(LIBRARY_UI_BUTTON_TRANSCODER_ITEM, [&](GtkDialog *d) {
            if (act)
                act(d);
            if (pick)
                dest = gui_respond_to_next_dialog(pick, pick_response, 10000);
        }, GTK_RESPONSE_ACCEPT);
        // Waits only when a pick was given. With a null pick the test expects no destination
        // dialog to appear at all.
        if (pick) {
            EXPECT_TRUE(dest && gui_responder_wait(dest, 15000)) << "destination dialog";
        }
    }

    // Selects rows by their text in the first tree view found inside the dialog.
    static void pick_rows(GtkDialog *d, const strings &rows)
    {
        GtkTreeView *view = GTK_TREE_VIEW(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TREE_VIEW));
        EXPECT_TRUE(library_rows_select(view, rows));
    }
};

TEST_F(LibraryTranscoder, RowsShowTheQueue)
{
    add_task(7);                              /* 7 mod 5: done */
    add_task(-1);                             /* below 0: pending */
    add_task(1, "mltp", 42);                  /* a block transcode, running */
    add_task(3, "mlt", 0, "codec failed");
    add_task(0);
    open_pane();
    open_tasks(LIBRARY_UI_BUTTON_TRANSCODER_LIST, LIBRARY_TASKS_TRANSCODER);

    GtkWidget *window = lib_.ui[LIBRARY_UI_TRANSCODER_WINDOW];
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "TRANSCODER LIST");
    EXPECT_STREQ(gtk_widget_get_name(lib_.ui[LIBRARY_UI_TRANSCODER_LIST]), "transcoder_list_1");

    // The icon slot is PENDING plus the state, with states wrapping modulo 5 and negative states
    // shown as pending. Traced: 7→+2, -1→+0, 1→+1, 3→+3, 0→+0.
    const int pending = LIBRARY_UI_TRANSCODER_ICON_STATE_PENDING;
    EXPECT_EQ(icon_slots(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_STATE),
              (std::vector<int>{pending + 2, pending, pending + 1, pending + 3, pending}));
    // A task made by the "mltp" factory shows "<playlist...>" in place of its source path.
    EXPECT_EQ(column_texts(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_SRC),
              (strings{"/clips/news.mxf", "/clips/news.mxf", "<playlist...>", "/clips/news.mxf",
                       "/clips/news.mxf"}));
    // A running task shows its progress as a percentage, and a task carrying an error shows the
    // error text.
    EXPECT_EQ(column_texts(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_COMMENT),
              (strings{"", "", "42%", "codec failed", ""}));
    // The audio columns must match the text the settings helpers produce for conf 1 and map "10".
    strings conf = column_texts(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_AUDIO_CONF);
    EXPECT_EQ(conf[0], veltrox_settings_get_record_channels_conf(1));
    char map[64];
    EXPECT_EQ(column_texts(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_AUDIO_MAP)[0],
              veltrox_settings_record_map_build(map, sizeof(map), 1, (char *)"10"));
    EXPECT_EQ(column_texts(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_ID),
              (strings{"1", "2", "3", "4", "5"}));
    // Only the length of the created column is checked.
    EXPECT_EQ(column_texts(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_CREATED)[0].size(), 19u);
}

// A reload that keeps the row count rewrites rows in place and keeps the selection, while a change
// in count rebuilds the model.
TEST_F(LibraryTranscoder, SameCountRewritesInPlaceOtherwiseRebuilds)
{
    add_task(1, "mlt", 10);
    add_task(0);
    open_pane();
    open_tasks(LIBRARY_UI_BUTTON_TRANSCODER_LIST, LIBRARY_TASKS_TRANSCODER);
    GtkTreeView *view = GTK_TREE_VIEW(lib_.ui[LIBRARY_UI_TRANSCODER_LIST]);
    select_tasks(LIBRARY_UI_TRANSCODER_LIST, {1});

    int inserted = 0;
    // The unary + turns the capture-less lambda into a plain function pointer, which G_CALLBACK
    // can cast. Each inserted row increments `inserted`.
    gulong h = g_signal_connect(tasks_model(LIBRARY_UI_TRANSCODER_LIST), "row-inserted",
                                G_CALLBACK(+[](GtkTreeModel *, GtkTreePath *, GtkTreeIter *,
                                               gpointer n) { ++*(int *)n; }),
                                &inserted);
    // Only the progress changes, so the count stays at two and the reload is expected to insert no
    // rows.
    sim().lock()->queues.transcodes[0].progress = 55;
    library_transcoder_list_reload(&lib_);
    ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSCODER));
    EXPECT_EQ(column_texts(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_COMMENT)[0], "55%");
    EXPECT_EQ(inserted, 0) << "rewritten in place";
    EXPECT_EQ(gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(view)), 1);

    // A third task changes the count, so the rebuild inserts all three rows again.
    add_task(0);
    library_transcoder_list_reload(&lib_);
    ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSCODER));
    EXPECT_EQ(inserted, 3) << "rebuilt";
    EXPECT_EQ(column_texts(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_ID),
              (strings{"1", "2", "3"}));
    // Disconnected before `inserted` leaves scope, so later model changes cannot write to a dead
    // stack slot.
    g_signal_handler_disconnect(tasks_model(LIBRARY_UI_TRANSCODER_LIST), h);
}

TEST_F(LibraryTranscoder, FailedFetchKeepsTheRowsAndSaysSo)
{
    add_task(0);
    add_task(2);
    open_pane();
    open_tasks(LIBRARY_UI_BUTTON_TRANSCODER_LIST, LIBRARY_TASKS_TRANSCODER);
    EXPECT_STREQ(library_tasks_status(&lib_, LIBRARY_TASKS_TRANSCODER), "");

    // From here on the list call fails. The rows already shown must stay, and the status text
    // becomes non-empty.
    sim().fault("VeltroxFileTranscoder.RequestsList", 1, "down");
    library_transcoder_list_reload(&lib_);
    ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSCODER));
    EXPECT_EQ(column_texts(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_ID), (strings{"1", "2"}));
    EXPECT_NE(std::string(library_tasks_status(&lib_, LIBRARY_TASKS_TRANSCODER)), "");

    // Once the override is removed, the next successful fetch clears the status back to "".
    sim().clear_overrides("VeltroxFileTranscoder.RequestsList");
    library_transcoder_list_reload(&lib_);
    ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSCODER));
    EXPECT_STREQ(library_tasks_status(&lib_, LIBRARY_TASKS_TRANSCODER), "");
}

TEST_F(LibraryTranscoder, OnlyTheFirstHundredTasksAreShown)
{
    // 130 tasks are queued, but the list is expected to stop at 100, and to keep them in queue
    // order, so the last id shown is "100".
    for (int i = 0; i < 130; i++)
        add_task(0);
    open_pane();
    open_tasks(LIBRARY_UI_BUTTON_TRANSCODER_LIST, LIBRARY_TASKS_TRANSCODER);
    strings ids = column_texts(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_ID);
    ASSERT_EQ(ids.size(), 100u);
    EXPECT_EQ(ids.back(), "100");
}

TEST_F(LibraryTranscoder, ButtonsAndDeleteKeyActOnTheSelectedIds)
{
    for (int i = 0; i < 3; i++)
        add_task(0);
    sim().lock()->queues.transcodes[0].state = 3;
    open_pane();
    open_tasks(LIBRARY_UI_BUTTON_TRANSCODER_LIST, LIBRARY_TASKS_TRANSCODER);

    // Rows 1 and 2 hold ids 2 and 3. Cancel sends one call per selected id, in row order, and the
    // refetch shows row 1 with the cancel icon.
    select_tasks(LIBRARY_UI_TRANSCODER_LIST, {1, 2});
    gui_click(lib_.ui[LIBRARY_UI_BUTTON_TRANSCODER_CANCEL]);
    ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSCODER));
    auto cancels = calls("VeltroxFileTranscoder.RequestCancel");
    ASSERT_EQ(cancels.size(), 2u);
    EXPECT_EQ(cancels[0].params[0].i, 2);
    EXPECT_EQ(cancels[1].params[0].i, 3);
    EXPECT_EQ(icon_slots(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_STATE)[1],
              LIBRARY_UI_TRANSCODER_ICON_STATE_CANCEL);

    select_tasks(LIBRARY_UI_TRANSCODER_LIST, {0});
    gui_click(lib_.ui[LIBRARY_UI_BUTTON_TRANSCODER_RESTART]);
    ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSCODER));
    ASSERT_EQ(calls("VeltroxFileTranscoder.RequestRestart").size(), 1u);

    // The Delete key on the list acts like a delete button on row 2, which is id 3. After the
    // refetch only ids 1 and 2 remain.
    select_tasks(LIBRARY_UI_TRANSCODER_LIST, {2});
    gui_send_key(lib_.ui[LIBRARY_UI_TRANSCODER_LIST], GDK_Delete);
    ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSCODER));
    ASSERT_EQ(calls("VeltroxFileTranscoder.RequestDel").size(), 1u);
    EXPECT_EQ(column_texts(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_ID), (strings{"1", "2"}));
}

/* The transcoder list's operations are told as the transfer list's: a
 * cancel the server refuses names the task and the answer. */
TEST_F(LibraryTranscoder, ARefusedTaskOperationIsTold)
{
    add_task(2);
    open_pane();
    open_tasks(LIBRARY_UI_BUTTON_TRANSCODER_LIST, LIBRARY_TASKS_TRANSCODER);
    select_tasks(LIBRARY_UI_TRANSCODER_LIST, {0});
    // Armed before the click, because the message box opens while the press is being handled. The
    // responder answers OK and keeps the title and text for the checks.
    auto box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 10000, false);
    gui_click(lib_.ui[LIBRARY_UI_BUTTON_TRANSCODER_CANCEL]);
    ASSERT_TRUE(gui_responder_wait(box, 10000)) << "nothing was told";
    EXPECT_EQ(box->title, "Cancel tasks");
    EXPECT_NE(box->text.find("The cancellation of task 1 was refused by the server (-16: Device "
                             "or resource busy)."),
              std::string::npos)
        << box->text;
    EXPECT_EQ(calls("VeltroxFileTranscoder.RequestCancel").size(), 1u);
}

/* Another operator's change that keeps the number of tasks rewrites the
 * rows in place, each row now holding another task: the selection follows
 * the selected tasks' ids (none when they are gone), and Delete removes only
 * what the operator selected. */
TEST_F(LibraryTranscoder, SelectionFollowsTheTaskIdThroughAnInPlaceReload)
{
    // Case one: row 1 holds id 2. Dropping task 1 and adding task 4 gives rows 2, 3, 4, so id 2
    // now sits in row 0 and stays selected. Case three: rows 0 and 2 hold ids 1 and 3; dropping 1
    // leaves only 3 chosen.
    struct {
        const char *what;
        std::vector<int> rows;   /* selected before the change */
        int dropped;             /* the task another operator removes */
        std::vector<int> chosen; /* selected ids after the reload */
    } cases[] = {
        {"the selected task moves up a row", {1}, 1, {2}},
        {"the selected task is gone", {1}, 2, {}},
        {"of two selected, one is gone", {0, 2}, 1, {3}},
        {"nothing selected", {}, 1, {}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Resets the queue and next_id, so every case starts again from ids 1 to 3.
            auto w = sim().lock();
            w->queues.transcodes.clear();
            w->queues.next_id = 1;
        }
        for (int i = 0; i < 3; i++)
            add_task(0);
        // The first case opens the pane. Later cases reuse the open list and reload it.
        if (!lib_.ui[LIBRARY_UI_TRANSCODER_LIST]) {
            open_pane();
            open_tasks(LIBRARY_UI_BUTTON_TRANSCODER_LIST, LIBRARY_TASKS_TRANSCODER);
        } else {
            library_transcoder_list_reload(&lib_);
            ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSCODER));
        }
        ASSERT_EQ(column_texts(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_ID),
                  (strings{"1", "2", "3"}));
        select_tasks(LIBRARY_UI_TRANSCODER_LIST, c.rows);

        int inserted = 0;
        gulong h = g_signal_connect(tasks_model(LIBRARY_UI_TRANSCODER_LIST), "row-inserted",
                                    G_CALLBACK(+[](GtkTreeModel *, GtkTreePath *, GtkTreeIter *,
                                                   gpointer n) { ++*(int *)n; }),
                                    &inserted);
        {
            auto w = sim().lock();
            auto &q = w->queues.transcodes;
            q.erase(std::remove_if(q.begin(), q.end(),
                                   [&](const sim::transcoder_request &r) {
                                       return r.id == c.dropped;
                                   }),
                    q.end());
        }
        // One task removed and one added keeps the count at three, so the reload takes the
        // in-place path this test is about.
        add_task(0); /* task 4 */
        strings now;
        // The expected ids are 1 to 4 without the dropped one. With dropped=2 that gives "1", "3",
        // "4".
        for (const char *id : {"1", "2", "3", "4"})
            if (atoi(id) != c.dropped)
                now.push_back(id);
        library_transcoder_list_reload(&lib_);
        /* A timer's fetch from before the change may land first. */
        ASSERT_TRUE(gui_pump_until(
            [&] { return column_texts(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_ID) == now; },
            5000));
        g_signal_handler_disconnect(tasks_model(LIBRARY_UI_TRANSCODER_LIST), h);
        EXPECT_EQ(inserted, 0) << "rewritten in place";
        EXPECT_EQ(selected_task_ids(LIBRARY_UI_TRANSCODER_LIST, TRANSCODER_COLUMN_ID_INT),
                  c.chosen);

        sim().clear_calls();
        // Delete must send exactly the chosen ids. When no row is selected, no RequestDel is sent.
        gui_send_key(lib_.ui[LIBRARY_UI_TRANSCODER_LIST], GDK_Delete);
        ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSCODER));
        std::vector<int> deleted;
        for (const sim::call &call : calls("VeltroxFileTranscoder.RequestDel"))
            deleted.push_back((int)call.params[0].i);
        EXPECT_EQ(deleted, c.chosen);
        std::vector<int> left;
        for (const sim::transcoder_request &r : queued())
            left.push_back(r.id);
        // Each chosen id is gone from the server's queue, and every other task is still there.
        EXPECT_EQ(left.size(), 3u - c.chosen.size());
        for (int id : c.chosen)
            EXPECT_EQ(std::find(left.begin(), left.end(), id), left.end()) << id;
    }
}

TEST_F(LibraryTranscoder, SlowFetchLeavesTheMainLoopTicking)
{
    add_task(0);
    open_pane();
    open_tasks(LIBRARY_UI_BUTTON_TRANSCODER_LIST, LIBRARY_TASKS_TRANSCODER);
    // Each list call now takes 2 s, which is longer than the reload is allowed to block.
    sim().delay("VeltroxFileTranscoder.RequestsList", 2000);

    int ticks = 0;
    // Ticks every 50 ms while the main loop runs. Ten ticks means at least 0.5 s of the 2 s fetch
    // was spent with the loop turning.
    guint tick = g_timeout_add(50, +[](gpointer n) -> gboolean { ++*(int *)n; return TRUE; },
                               &ticks);
    gint64 t0 = g_get_monotonic_time();
    library_transcoder_list_reload(&lib_);
    // The monotonic clock counts microseconds, so the limit is 0.5 s.
    EXPECT_LT(g_get_monotonic_time() - t0, 500 * 1000) << "the reload returns at once";
    ASSERT_TRUE(next_fetch(LIBRARY_TASKS_TRANSCODER, 8000));
    g_source_remove(tick);
    EXPECT_GE(ticks, 10) << "the loop kept running through the 2 s fetch";
}

TEST_F(LibraryTranscoder, ItemAndSubclipRequestsWithTimecodeRules)
{
    open_pane();
    // "#intro" selects the subclip titled intro of radio.wav, next to a whole item.
    select({"/clips/news.mxf", "/clips/radio.wav#intro"});
    /* Default mode and encoder, no timecode, cancel the destination. */
    transcode(nullptr, [](GtkDialog *d) {
        gtk_button_clicked(GTK_BUTTON(gui_find_button(GTK_WIDGET(d), "_Cancel")));
    }, gui_no_response);
    auto q = queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].src_object, "/clips/news.mxf");
    EXPECT_EQ(q[0].dst_object, "/clips/news_1080i50_xdcam");
    EXPECT_EQ(q[0].factory, "mlt");
    EXPECT_EQ(q[0].profile, "1080i50/xdcam");
    EXPECT_EQ(q[0].timecode, "10:00:00:00") << "the item's own";
    EXPECT_EQ(q[0].audio_conf, 6);
    EXPECT_EQ(q[0].audio_map, "01234567");
    EXPECT_EQ(q[1].src_object, "/clips/radio.wav");
    EXPECT_EQ(q[1].in, "250");
    EXPECT_EQ(q[1].dur, "500");
    EXPECT_EQ(q[1].dst_object, "/clips/intro_00250_00500_1080i50_xdcam");
    // A mark-in of 250 frames moves the parent's timecode on by 10 s, which is 25 frames a second.
    EXPECT_EQ(q[1].timecode, "10:00:10:00") << "the parent's, advanced by mark-in";

    /* A folder picked: the override; a typed timecode wins. */
    transcode([](GtkDialog *d) {
        gtk_entry_set_text(GTK_ENTRY(gui_find_named(GTK_WIDGET(d), "timecode")), "01:00:00:00");
        gtk_combo_box_set_active(GTK_COMBO_BOX(gui_find_named(GTK_WIDGET(d), "osd")), 1);
    }, [](GtkDialog *d) { pick_rows(d, {"/clips/sport"}); });
    q = queued();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[2].dst_object, "/clips/sport/news_1080i50_xdcam");
    EXPECT_EQ(q[2].timecode, "01:00:00:00");
    EXPECT_EQ(q[2].osd, "TC");
    EXPECT_EQ(q[3].dst_object, "/clips/sport/intro_00250_00500_1080i50_xdcam");
    EXPECT_EQ(q[3].timecode, "01:00:00:00");
}

TEST_F(LibraryTranscoder, ChosenTargetSkipsTheDestinationDialog)
{
    // Two transfer targets are offered in the settings dialog.
    sim().lock()->queues.targets = {{"t1", "ftp", "Archive"}, {"t2", "ftp", "Playout NAS"}};
    open_pane();
    select({"/clips/news.mxf"});
    // Index 2 maps to the second target, t2, so one entry comes before the targets in the combo.
    // The toggle sets transfer_f_delete to 1.
    transcode([](GtkDialog *d) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(gui_find_named(GTK_WIDGET(d), "transfer_target")),
            2);
        gtk_toggle_button_set_active(
            GTK_TOGGLE_BUTTON(gui_find_button(GTK_WIDGET(d), "Delete source after transfer")),
            TRUE);
    }, nullptr);
    auto q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].transfer_target, "t2");
    EXPECT_EQ(q[0].transfer_f_delete, 1);
    EXPECT_EQ(q[0].dst_object, "/clips/news_1080i50_xdcam");
    // No LibState call was made, which shows the destination dialog was never built; the
    // destination stays in the source folder.
    EXPECT_TRUE(calls("VeltroxLib.LibState").empty()) << "no destination dialog was made";
}

TEST_F(LibraryTranscoder, WrongTimecodeRunsTheDialogAgain)
{
    open_pane();
    select({"/clips/news.mxf"});
    std::shared_ptr<gui_responder> error, again, dest;
    // The responders follow the dialogs in the order they appear: the error box is answered OK,
    // the same settings dialog runs again with a valid timecode and is accepted, and the
    // destination dialog is rejected.
    click_answering(LIBRARY_UI_BUTTON_TRANSCODER_ITEM, [&](GtkDialog *d) {
        gtk_entry_set_text(GTK_ENTRY(gui_find_named(GTK_WIDGET(d), "timecode")), "10:00:00:30");
        error = gui_respond_to_next_dialog([&, d](GtkDialog *) {
            again = gui_respond_to_next_dialog([&, d](GtkDialog *d2) {
                EXPECT_EQ(d2, d) << "the same settings dialog";
                gui_dialog_mark_answered(d2);
                gtk_entry_set_text(GTK_ENTRY(gui_find_named(GTK_WIDGET(d2), "timecode")),
                    "10:00:00:00");
                dest = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_REJECT, 10000);
            }, GTK_RESPONSE_ACCEPT, 10000);
            gui_dialog_mark_unanswered(d);
        }, GTK_RESPONSE_OK, 10000, false);
    }, GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(error && gui_responder_wait(error));
    EXPECT_EQ(error->title, "Wrong timecode value!");
    ASSERT_TRUE(again && gui_responder_wait(again));
    ASSERT_TRUE(dest && gui_responder_wait(dest));
    // Rejecting the destination still queues the request, and only the corrected timecode is sent.
    auto q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].timecode, "10:00:00:00");
}

TEST_F(LibraryTranscoder, NothingSelectedIsAnError)
{
    open_pane();
    // r answers the message box raised when nothing is selected.
    auto r = click_answering(LIBRARY_UI_BUTTON_TRANSCODER_ITEM, nullptr, GTK_RESPONSE_OK);
    EXPECT_NE(r->text.find("No library item selected"), std::string::npos);
    EXPECT_TRUE(queued().empty());
}

TEST_F(LibraryTranscoder, LoudnessNormalisationOfTheSelectedItems)
{
    open_pane();
    select({"/clips/news.mxf", "/clips/radio.wav#intro"});
    // Accepted as shown, the defaults give level -23.00. The level goes into the profile field,
    // and the destination keeps ".mxf".
    click_answering(LIBRARY_UI_BUTTON_AUDIONORM_ITEM, nullptr, GTK_RESPONSE_ACCEPT);
    auto q = queued();
    ASSERT_EQ(q.size(), 1u) << "subclips are left out";
    EXPECT_EQ(q[0].factory, "audionorm");
    EXPECT_EQ(q[0].profile, "-23.00");
    EXPECT_EQ(q[0].src_object, "/clips/news.mxf");
    EXPECT_EQ(q[0].dst_object, "/clips/news_-23.00LUFS.mxf");

    /* Not a number: refused, asked again; cancel queues nothing. */
    std::shared_ptr<gui_responder> error, again;
    // "loud" is refused with a message. The dialog is then shown again and rejected, so the queue
    // still holds only the earlier request.
    click_answering(LIBRARY_UI_BUTTON_AUDIONORM_ITEM, [&](GtkDialog *d) {
        gui_dialog_set_entry(d, "loud");
        error = gui_respond_to_next_dialog([&, d](GtkDialog *) {
            again = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_REJECT, 10000);
            gui_dialog_mark_unanswered(d);
        }, GTK_RESPONSE_OK, 10000, false);
    }, GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(error && gui_responder_wait(error));
    EXPECT_NE(error->text.find("Loudness level takes a number from -70.0 to 0.0; \"loud\" is not one."),
              std::string::npos)
        << error->text;
    ASSERT_TRUE(again && gui_responder_wait(again));
    EXPECT_EQ(queued().size(), 1u);
}

/* Normalisation acts on the clips selected when its dialog opened: one
 * deleted by another client meanwhile (the pane following it) is not sent,
 * and the box says why; the other is queued. */
TEST_F(LibraryTranscoder, NormalisationActsOnTheClipsSelectedWhenItOpened)
{
    open_pane();
    // The first notify takes the library index, so later amends can be followed from it.
    ASSERT_EQ(library_stat_notify(&lib_, 1), 0); /* the index taken */
    select({"/clips/news.mxf", "/clips/radio.wav"});
    std::shared_ptr<gui_responder> box;
    // While the dialog is open, the simulator deletes radio.wav and posts a '-' amend, and the
    // pane then follows it. The clip chosen when the dialog opened must no longer be sent.
    click_answering(LIBRARY_UI_BUTTON_AUDIONORM_ITEM, [&](GtkDialog *) {
        {
            auto w = sim().lock();
            w->library.folders["/clips"].items.erase("radio.wav");
            w->library.push_amend('-', "/clips/radio.wav");
        }
        EXPECT_EQ(library_stat_notify(&lib_, 1), 0); /* the pane follows */
        box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK);
    }, GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(box && gui_responder_wait(box)) << "nothing was told";
    EXPECT_NE(box->text.find("The audio normalization of /clips/radio.wav was not sent: it is no "
                             "longer in the library as it was shown"),
              std::string::npos)
        << box->text;
    auto q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].src_object, "/clips/news.mxf");
}

/* Transcode requests the server refuses are told with its answer, each
 * naming its object; a loudness request left unanswered (the server queued
 * it) is told as of unknown outcome with where to look, and ends the press. */
TEST_F(LibraryTranscoder, RefusedOrUnansweredRequestsAreTold)
{
    open_pane();
    select({"/clips/news.mxf", "/clips/radio.wav#intro"});
    // Every RequestAdd is answered with -28, the errno text for no space left on the device. Both
    // requests are refused, each named in the box, and nothing is queued.
    sim().reply_with("VeltroxFileTranscoder.RequestAdd", sim::st({{"result", sim::i4(-28)}}));
    std::shared_ptr<gui_responder> box;
    transcode(nullptr, [&](GtkDialog *) {
        box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 10000, false);
    }, GTK_RESPONSE_REJECT);
    ASSERT_TRUE(box && gui_responder_wait(box)) << "the refusals were not told";
    for (const char *told :
         {"The transcode of /clips/news.mxf was refused by the server (-28: No space left on "
          "device).",
          "The transcode of subclip intro of /clips/radio.wav was refused by the server (-28"})
        EXPECT_NE(box->text.find(told), std::string::npos) << box->text;
    EXPECT_TRUE(queued().empty());

    // The overrides and the calls recorded so far are cleared, so the hang case counts only its
    // own calls.
    sim().clear_overrides();
    sim().clear_calls();
    select({"/clips/news.mxf", "/clips/radio.wav"});
    // For this scope a call gives up after the short test timeout instead of the default wait.
    call_timeout_scope quick(TEST_HANG_CALL_TIMEOUT_MS);
    // The simulator carries out the first RequestAdd and then stops answering. The first
    // normalisation is therefore queued though its answer is lost, and the second one is never
    // sent.
    sim().hang_after("VeltroxFileTranscoder.RequestAdd");
    box.reset();
    click_answering(LIBRARY_UI_BUTTON_AUDIONORM_ITEM, [&](GtkDialog *) {
        box = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, test_ms(10000), false);
    }, GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(box && gui_responder_wait(box, test_ms(10000))) << "the lost answer was not told";
    for (const char *told :
         {"The server did not answer the audio normalization of /clips/news.mxf: it may have been "
          "carried out all the same.",
          "The audio normalization of /clips/radio.wav was not sent: the server had stopped "
          "answering.",
          "transcoder list"})
        EXPECT_NE(box->text.find(told), std::string::npos) << box->text;
    EXPECT_EQ(calls("VeltroxFileTranscoder.RequestAdd").size(), 1u);
    EXPECT_EQ(queued().size(), 1u) << "the server carried the first out";
    // Lets the simulator answer again before the fixture tears down.
    sim().resume();
}

} // namespace

namespace {

TEST_F(LibraryTranscoder, ReleaseDuringAFetchLeavesNothingBehind)
{
    add_task(0);
    open_pane();
    open_tasks(LIBRARY_UI_BUTTON_TRANSCODER_LIST, LIBRARY_TASKS_TRANSCODER);
    // The next list call is held for 1 s, so the release below lands while it is outstanding.
    sim().delay("VeltroxFileTranscoder.RequestsList", 1000);
    library_transcoder_list_reload(&lib_);
    // The second call counts the reload's own fetch, the first having been made when the list
    // opened.
    ASSERT_TRUE(sim().wait_calls("VeltroxFileTranscoder.RequestsList", 2, 3000));
    /* As the program's close does: the answer never reaches a list. */
    library_release(&lib_);
    // Release empties the task slot and the window and icon slots of the UI table.
    EXPECT_EQ(lib_.tasks[LIBRARY_TASKS_TRANSCODER], nullptr);
    EXPECT_EQ(lib_.ui[LIBRARY_UI_TRANSCODER_WINDOW], nullptr);
    EXPECT_EQ(lib_.ui[LIBRARY_UI_TRANSCODER_ICON_STATE_PENDING], nullptr);
    // Runs the loop long enough for pending work to fire after the release, and no list remains
    // for it to reach.
    gui_pump(100);
}

} // namespace
