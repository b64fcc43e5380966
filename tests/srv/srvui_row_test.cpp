/*
 * Drives real GTK rows of the playlist slots: after a redraw it checks each row's button styles,
 * visibility, frame colour and labels against the server's status. It also checks that clicks
 * raise the clip's request counters or queue pause and play commands, that drops move only this
 * window's rows, and that clear marks and compacts clips. TrimTest opens the in/out editor with a
 * right double click. The clip is found again by its id after the editor closes, and the preview
 * channel is seeked without touching its own clips.
 */
#include "srv/ui_playlist_item.h"

#include "common/ui_button_dumb.h"
#include "srv/ui_playlist_rows.h"
#include "tests/srv/srvui_server_state.h"
#include "tests/support/gui_drop.h"
#include "tests/support/gui_harness.h"
#include "tests/support/stderr_capture.h"

#include <memory>

namespace {

class RowTest : public SrvuiServerTest {
protected:
    // Six rows go into a vbox inside a window. Pending events are drained so the rows are laid
    // out, because the drop test reads a row's allocated height.
    void SetUp() override
    {
        SrvuiServerTest::SetUp();
        gui_harness_init();
        box_ = gtk_vbox_new(FALSE, 2);
        window_.reset(new gui_window(box_));
        ui_playlist_rels_append(app, box_, 6);
        gui_drain();
    }
    void TearDown() override
    {
        // The window goes first, so the rows are destroyed while the base fixture's state still
        // stands.
        window_.reset();
        SrvuiServerTest::TearDown();
    }

    GtkWidget *row(int slot) { return app->playlist_rels[slot].w; }
    GtkWidget *part(int slot, const char *key)
    {
        // The parts of a row are stored on its widget under string keys such as "button_control".
        return GTK_WIDGET(g_object_get_data(G_OBJECT(row(slot)), key));
    }
    std::string text(int slot, const char *key)
    {
        return gtk_label_get_text(GTK_LABEL(part(slot, key)));
    }
    int style(int slot, const char *key) { return ui_button_dumb_get_style(part(slot, key)); }
    void redraw()
    {
        ui_playlist_rels_redraw(app);
        gui_drain();
    }
    // The row's foreground in its modifier style, cut from 16-bit channels to 8 bits, as
    // "#rrggbb": a red of 0xffff gives ff. hex holds those 7 characters and the NUL.
    std::string frame_colour(int slot)
    {
        GtkRcStyle *rc = gtk_widget_get_modifier_style(row(slot));
        const GdkColor &c = rc->fg[GTK_STATE_NORMAL];
        char hex[8];
        snprintf(hex, sizeof(hex), "#%02x%02x%02x", c.red >> 8, c.green >> 8, c.blue >> 8);
        return hex;
    }
    playlist_item_opts_t *opts(int slot) { return playlist_item_opts(app->playlist_rels[slot].c); }

    GtkWidget *box_ = nullptr;
    std::unique_ptr<gui_window> window_;
};

TEST_F(RowTest, RedrawTableOfTheFiveStates)
{
    load(4);
    /* Slot 1 on air, slot 2 on the server, slot 3 not; slot 4 empty. */
    server_is({{-1, 1}, {1}, {2}}, 1, 1.0);
    // The server list is black, slot 1, slot 2, with index 1 current at speed 1.
    redraw();
    static const struct {
        int slot, control, first_frame;
        bool blank, on_air;
        const char *frame;
    } rows[] = {
        {4, 0, 0, true, false, UI_PLAYLIST_ITEM_FRAME_IDLE},
        {3, 0, 0, false, false, UI_PLAYLIST_ITEM_FRAME_IDLE},
        {2, 5, 1, false, false, UI_PLAYLIST_ITEM_FRAME_IDLE},
        {1, 6, 1, false, true, UI_PLAYLIST_ITEM_FRAME_ON_AIR},
    };
    // Control style 6 marks the clip on air, 5 a clip on the server, and 0 one not there. An
    // on-air row shows the paused indicator in place of its first-frame, load and unload buttons.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.slot);
        EXPECT_EQ(style(r.slot, "button_control"), r.control);
        EXPECT_EQ(style(r.slot, "button_first_frame_item"), r.first_frame);
        EXPECT_EQ(ui_button_dumb_get_blank(part(r.slot, "button_first_frame_item")), r.blank);
        EXPECT_EQ(gtk_widget_get_visible(part(r.slot, "button_on_air_paused_item")), r.on_air);
        for (const char *k : {"button_first_frame_item", "button_load_item", "button_unload_item"})
            EXPECT_EQ(gtk_widget_get_visible(part(r.slot, k)), !r.on_air) << k;
        EXPECT_EQ(frame_colour(r.slot), r.frame);
    }
    EXPECT_EQ(style(1, "button_on_air_paused_item"), 0);

    /* Paused (any speed but 1): PLAY, indicator style 1. */
    server_is({{-1, 1}, {1}, {2}}, 1, 0.0);
    redraw();
    // At speed 0 the on-air control switches to style 4.
    EXPECT_EQ(style(1, "button_control"), 4);
    EXPECT_EQ(style(1, "button_on_air_paused_item"), 1);

    /* The flags of a clip; an unknown stop mode from a file shows 0. The
     * loop is the channel's repeat for a clip on its list (slot 2 plays
     * once there), the clip's own flag for one not yet on it (slot 3). */
    opts(2)->f_loop = 1;
    opts(3)->f_loop = 1;
    opts(2)->f_cue_always = 1;
    opts(2)->stop_mode = 1;
    // 1027 is no known stop mode.
    opts(3)->stop_mode = 1027;
    redraw();
    EXPECT_EQ(style(2, "button_loop_item"), 0);
    EXPECT_EQ(style(3, "button_loop_item"), 1);
    EXPECT_EQ(style(2, "button_cue_mode_item"), 1);
    EXPECT_EQ(style(2, "button_how_to_stop_item"), 1);
    EXPECT_EQ(style(3, "button_how_to_stop_item"), 0);
}

TEST_F(RowTest, TextsOfClipAndEmptyRows)
{
    load(1);
    // mark_in 100 frames is 00:00:04:00. The out point is 100 + 250 - 1 = 349 frames, which is 13
    // s and 24 frames, hence 00:00:13:24.
    app->playlist_rels[0].c->mark_in = 100;
    redraw();
    EXPECT_EQ(text(0, "label_clip_file"), "c0.mxf");
    EXPECT_EQ(text(0, "label_clip_dur"), "00:00:10:00");
    EXPECT_EQ(text(0, "label_clip_in_out"), "00:00:04:00\n00:00:13:24");
    EXPECT_EQ(text(0, "label_clip_path"), "/clips");
    EXPECT_EQ(text(0, "label_clip_info"), cookie_of(0));
    EXPECT_EQ(text(0, "label_shortcut"), "bar");

    // Slot 1 holds no clip, so every label shows its empty form.
    EXPECT_EQ(text(1, "label_clip_file"), "");
    EXPECT_EQ(text(1, "label_clip_dur"), "--:--:--:--");
    EXPECT_EQ(text(1, "label_clip_in_out"), "--:--:--:--\n--:--:--:--");
    EXPECT_EQ(text(1, "label_clip_info"), "0000000000000000");
    EXPECT_EQ(text(1, "label_clip_path"), "");
}

TEST(SrvuiRowFolder, FolderLabelCutsAtTheLastSlash)
{
    static const struct {
        const char *full, *folder;
    } cases[] = {
        {"/x", "/"}, {"/a/b/c.mxf", "/a/b"}, {"/a/", "/a"}, {"x.mxf", ""}, {"", ""},
    };
    // The text before the last slash: a root is kept as "/", a trailing slash cuts to the folder
    // before it, and a name with no slash gives "".
    for (const auto &c : cases) {
        char dst[260];
        ui_playlist_item_folder(c.full, dst, sizeof(dst));
        EXPECT_STREQ(dst, c.folder) << c.full;
    }
}

TEST_F(RowTest, ButtonsRaiseRequests)
{
    load(3);
    server_is({{-1, 1}, {1}, {2}}, 2, 1.0); /* slot 1 on the server, slot 2 on air */
    redraw();
    static const struct {
        int slot;
        const char *button;
        // A pointer to the options field each click should raise by one.
        int playlist_item_opts_t::*counter;
    } table[] = {
        {0, "button_control", &playlist_item_opts_t::f_req_cue},
        {1, "button_control", &playlist_item_opts_t::f_req_seek_to_play},
        {0, "button_loop_item", &playlist_item_opts_t::f_req_loop},
        {0, "button_first_frame_item", &playlist_item_opts_t::f_req_seek_to},
        {0, "button_unload_item", &playlist_item_opts_t::f_delete},
        {2, "button_on_air_paused_item", &playlist_item_opts_t::f_delete},
        {1, "button_cue_mode_item", &playlist_item_opts_t::f_cue_always},
    };
    // stderr is captured so the handlers' output does not reach the test log.
    stderr_capture quiet;
    for (const auto &t : table) {
        SCOPED_TRACE(t.button);
        int before = opts(t.slot)->*t.counter;
        gui_click(part(t.slot, t.button));
        gui_drain();
        EXPECT_EQ(opts(t.slot)->*t.counter, before + 1);
    }
    // None of these clicks queues a command to the server.
    EXPECT_EQ(app->cmd_queue.len, 0);

    /* The on-air row's control button queues a pause; paused, a play. */
    gui_click(part(2, "button_control"));
    ASSERT_EQ(app->cmd_queue.len, 1);
    // Slot 2 is on air at speed 1, so its control button queues a pause. After the redraw at speed
    // 0 the same button queues a play.
    EXPECT_EQ(app->cmd_queue.list[0]->func, (void *)veltrox_pause);
    server_is({{-1, 1}, {1}, {2}}, 2, 0.0);
    redraw();
    gui_click(part(2, "button_control"));
    ASSERT_EQ(app->cmd_queue.len, 2);
    EXPECT_EQ(app->cmd_queue.list[1]->func, (void *)veltrox_play);

    /* The stop-mode menu's choice. */
    ui_playlist_item_how_to_stop_set(app, row(1), 1);
    EXPECT_EQ(opts(1)->stop_mode, 1);
    EXPECT_EQ(style(1, "button_how_to_stop_item"), 1);
}

TEST_F(RowTest, DropsMoveOnlyRowsOfThisWindow)
{
    load(3);
    std::string first = cookie_of(0);
    // Each drop drags row 0 onto row on_slot at height y, with the selection bytes as given.
    auto drop = [&](std::vector<guchar> bytes, int on_slot, int y) {
        gui_drop_context c(row(0), row(on_slot), GDK_ACTION_MOVE);
        gui_drop_selection s(UI_PLAYLIST_ITEM_DRAG_TARGET, std::move(bytes));
        stderr_capture quiet;
        ui_playlist_item_drag_data_received_cb(row(on_slot), c.ctx, 4, y, &s.data, 1,
                                               GDK_CURRENT_TIME, app);
    };
    // The raw bytes of the pointer value itself, sizeof(void *) of them, which is what a row's
    // drag carries.
    auto bytes_of = [](const void *p) {
        const guchar *b = reinterpret_cast<const guchar *>(&p);
        return std::vector<guchar>(b, b + sizeof(p));
    };

    /* Wrong length, and a pointer that is no row of ours: nothing moves. */
    drop(std::vector<guchar>(4, 0), 2, 1);
    drop(bytes_of(box_), 2, 1);
    drop(bytes_of(nullptr), 2, 1);
    // Neither the zero bytes nor a pointer to the box or to null moves the clip out of slot 0.
    EXPECT_EQ(cookie_of(0), first);

    /* Row 0 onto the lower half of row 2: into slot 2. */
    int h = row(2)->allocation.height;
    // y = h - 1 is the lower half of row 2, so, as with an after of 1, clip 0 ends in slot 2.
    drop(bytes_of(row(0)), 2, h - 1);
    EXPECT_EQ(cookie_of(2), first);
    EXPECT_EQ(text(2, "label_clip_info"), first);
}

} // namespace

namespace {

TEST_F(RowTest, ClearMarksEveryClipThenClosesTheGaps)
{
    {
        // The clips are placed under the app lock.
        srvui_lock_guard guard(app);
        for (int j : {1, 2, 4})
            app->playlist_rels[j].c = make_clip(j);
    }
    std::string a = cookie_of(1), b = cookie_of(2), c = cookie_of(4);
    ui_playlist_rels_clear(app);
    /* Every clip marked, none skipped by the gaps closing under the walk. */
    EXPECT_EQ(cookie_of(0), a);
    EXPECT_EQ(cookie_of(1), b);
    EXPECT_EQ(cookie_of(2), c);
    // The three clips now fill slots 0 to 2, each marked for delete, and slots 3 and 4 are empty.
    for (int j = 0; j < 3; j++)
        EXPECT_EQ(opts(j)->f_delete, 1) << j;
    EXPECT_EQ(app->playlist_rels[3].c, nullptr);
    EXPECT_EQ(app->playlist_rels[4].c, nullptr);
}

} // namespace

#include "common/subclip/subclip_dialog_priv.h"

namespace {

class TrimTest : public RowTest {
protected:
    void SetUp() override
    {
        RowTest::SetUp();
        // Two clips are loaded for each trim test: slot 0 and slot 1.
        load(2);
    }
    void TearDown() override
    {
        // The preview server is stopped and released only when a test started it.
        if (preview_) {
            srv_stop(&app->preview);
            srv_release(&app->preview);
        }
        gui_drain();
        RowTest::TearDown();
    }
    void with_preview()
    {
        // The preview is pointed at the fixture's own simulated server.
        strlcpy(app->preview.host, hostport(), sizeof(app->preview.host));
        strlcpy(app->preview.url, url(), sizeof(app->preview.url));
        ASSERT_EQ(srv_init(&app->preview), 0);
        ASSERT_EQ(srv_run(&app->preview), 0);
        preview_ = true;
    }
    /* A right double click on the row's picture; the editor, when it opens,
     * gets the new marks, runs `meanwhile` and is saved. */
    std::shared_ptr<gui_responder> trim(int slot, std::function<void()> meanwhile)
    {
        auto r = gui_respond_to_next_dialog(
            [meanwhile](GtkDialog *d) {
                subclip_dialog_t *dlg = subclip_dialog_of(GTK_WIDGET(d));
                ASSERT_NE(dlg, nullptr);
                dlg->subclip->mark_in = 10;
                dlg->subclip->duration = 50;
                meanwhile();
            },
            GTK_RESPONSE_ACCEPT, 20000);
        stderr_capture quiet;
        right_double_click(slot);
        gui_drain();
        return r;
    }
    /* The second press of a right double click on the row's picture, as GDK
     * reports it (sent whole: two clicks far apart on a loaded machine would
     * not make one). */
    void right_double_click(int slot)
    {
        GtkWidget *box = gtk_widget_get_parent(part(slot, "image_thumb"));
        GdkEvent *ev = gdk_event_new(GDK_2BUTTON_PRESS);
        // The event gets its own reference to the box's window, which gdk_event_free drops again.
        ev->button.window = GDK_WINDOW(g_object_ref(box->window));
        ev->button.button = 3;
        ev->button.time = GDK_CURRENT_TIME;
        gtk_widget_event(box, ev);
        gdk_event_free(ev);
    }
    bool preview_ = false;
};

TEST_F(TrimTest, WithoutPreviewNothingOpens)
{
    stderr_capture quiet;
    right_double_click(0);
    gui_drain();
    // With no preview set up no editor opens, so no in/out request is raised and the marks stay.
    EXPECT_EQ(opts(0)->f_req_in_out, 0);
    EXPECT_EQ(app->playlist_rels[0].c->mark_in, 0);
}

TEST_F(TrimTest, TheTrimmedClipIsFoundByItsIdAfterTheEditor)
{
    with_preview();
    std::string first = cookie_of(0);
    /* Moved while the editor runs: the clip gets the marks in its new slot. */
    auto r = trim(0, [&] { ui_playlist_rels_move_clip(app, 0, 1, 1); });
    ASSERT_TRUE(gui_responder_wait(r, 20000));
    ASSERT_EQ(cookie_of(1), first);
    EXPECT_EQ(app->playlist_rels[1].c->mark_in, 10);
    EXPECT_EQ(app->playlist_rels[1].c->duration, 50);
    EXPECT_EQ(opts(1)->f_req_in_out, 1);
    // The clip now in slot 0 keeps its own marks.
    EXPECT_EQ(app->playlist_rels[0].c->mark_in, 0);

    /* Freed while it runs, another clip in its place: nothing changes. */
    r = trim(0, [&] {
        srvui_lock_guard guard(app);
        playlist_item_clip_free(app->playlist_rels[0].c);
        app->playlist_rels[0].c = make_clip(5);
    });
    ASSERT_TRUE(gui_responder_wait(r, 20000));
    EXPECT_EQ(app->playlist_rels[0].c->mark_in, 0);
    EXPECT_EQ(opts(0)->f_req_in_out, 0);
}

/* The preview channel is a server of its own that plays four clips of its
 * own (10 s each, the first current). The editor on the row of c1 (11 s)
 * shows and seeks c1: Go to OUT shows its last frame, Set OUT and Save give
 * the row that frame, and the channel keeps only its own four clips. */
TEST_F(TrimTest, ThePreviewShowsAndMarksTheTrimmedClipBehindTheChannelsOwn)
{
    sim::server preview;
    ASSERT_TRUE(preview.start());
    {
        auto w = preview.lock();
        for (const char *name : {"/media/opener", "/media/news", "/media/sport", "/media/close"}) {
            sim::clip c;
            c.name = name;
            // 250 frames, 10 s at 25 frames a second.
            c.dur = c.length = 250;
            w->channel.playlist.push_back(c);
        }
        w->channel.status = 1;
        w->channel.speed = 1;
        w->channel.loop = 1;
    }
    strlcpy(app->preview.host, preview.hostport().c_str(), sizeof(app->preview.host));
    strlcpy(app->preview.url, preview.url().c_str(), sizeof(app->preview.url));
    ASSERT_EQ(srv_init(&app->preview), 0);
    ASSERT_EQ(srv_run(&app->preview), 0);
    preview_ = true;
    {
        srvui_lock_guard guard(app);
        app->playlist_rels[1].c->duration = 100; /* trimmed before */
    }

    std::string current;
    auto r = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            subclip_dialog_t *dlg = subclip_dialog_of(GTK_WIDGET(d));
            ASSERT_NE(dlg, nullptr);
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "/clips/c1.mxf");
            // Polls, under the dialog's status lock, until the preview reports the trimmed clip at
            // frame pos.
            auto own_at = [dlg](int pos) {
                return gui_pump_until(
                    [dlg, pos] {
                        std::lock_guard<std::mutex> g(dlg->status_lock);
                        return dlg->own_here && dlg->own_pos == pos;
                    },
                    20000);
            };
            ASSERT_TRUE(own_at(0));
            gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_f); /* the whole clip */
            gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_bracketright);
            // Go to OUT lands on frame 274, the last of c1's 275 frames (11 s).
            ASSERT_TRUE(own_at(274));
            gui_pump_until(
                [&] {
                    current = gtk_entry_get_text(GTK_ENTRY(dlg->entries[ENTRY_CURR]));
                    // 274 frames is 10 s and 24 frames.
                    return current == "00:00:10:24";
                },
                20000);
            // Set OUT then takes that frame.
            gui_send_key(dlg->entries[ENTRY_TIMELINE], GDK_o);
        },
        GTK_RESPONSE_ACCEPT, 20000);
    {
        stderr_capture quiet;
        right_double_click(1);
        gui_drain();
    }
    ASSERT_TRUE(gui_responder_wait(r, 20000));
    EXPECT_EQ(current, "00:00:10:24");
    EXPECT_EQ(app->playlist_rels[1].c->mark_in, 0);
    // The earlier trim to 100 frames is replaced by the whole 275.
    EXPECT_EQ(app->playlist_rels[1].c->duration, 275);
    EXPECT_EQ(opts(1)->f_req_in_out, 1);
    for (const sim::call &c : preview.calls("VeltroxIO.PlaylistSeekTo"))
        EXPECT_EQ(c.params[0].i, 4) << "seeks on the trimmed clip only";
    // No relative seek is sent.
    EXPECT_TRUE(preview.calls("VeltroxIO.PlaylistSeek").empty());
    std::vector<std::string> left;
    for (const sim::clip &c : preview.lock()->channel.playlist)
        left.push_back(c.name);
    EXPECT_EQ(left, (std::vector<std::string>{"/media/opener", "/media/news", "/media/sport",
                                              "/media/close"}));
    srv_stop(&app->preview);
    srv_release(&app->preview);
    preview_ = false;
}

} // namespace
