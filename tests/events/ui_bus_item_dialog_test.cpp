// The event item dialog answered through the dialog responder under X:
// the option rows, the write-back on OK, the run loop and the two audio
// sub-dialogs.
#include "events/ui_bus_item_dialog.h"
#include "client/strl.h"
#include "common/timecode.h"
#include "events/ui_bus_item_audio.h"
#include "tests/support/child_process.h"
#include "tests/support/gui_harness.h"
#include "tests/support/item_dialog_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>

namespace {

class ItemDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The GUI harness is set up before any widget is built, and the timecode mode is set to
        // PAL so every test reads and writes the time entries under the same mode.
        gui_harness_init();
        tc_setmode(TC_PAL);
        e_ = veltroxbox_event_create();
        // A non-empty media id lets a plain OK end the dialog. With an empty id, OK writes and the
        // dialog runs again, as EmptyMediaIdKeepsTheDialogOpen shows.
        strlcpy(e_->media_id, "clip", sizeof(e_->media_id));
    }
    void TearDown() override
    {
        if (e_)
            veltroxbox_event_destroy(&e_);
    }

    /* Runs the dialog with flags; act sees it open and response answers it. */
    int run(int flags, std::function<void(ui_bus_item_dialog_t *)> act,
            gint response = GTK_RESPONSE_ACCEPT)
    {
        // The context is reset to value-initialised before each run, so widget pointers left from
        // an earlier run in the same test are never read as this run's widgets.
        ctx_ = ui_bus_item_dialog_t();
        ctx_.opts_flags = flags;
        ui_bus_item_dialog_t *ctx = &ctx_;
        // The responder is registered before ui_bus_item_dialog is called, because that call
        // blocks in the dialog's run loop until a response arrives. act runs while the dialog is
        // open, and then response answers it.
        auto answer = gui_respond_to_next_dialog(
            [ctx, act](GtkDialog *) {
                if (act)
                    act(ctx);
            },
            response);
        // The dialog takes the event by address. The check below holds that an OK stores into the
        // same event rather than putting a different event in its place.
        veltroxbox_event_t *before = e_;
        int r = ui_bus_item_dialog(&ctx_, &e_);
        EXPECT_EQ(e_, before) << "the event is stored back";
        // The check shows the dialog really opened and was answered by the responder, not that the
        // call returned before showing anything.
        EXPECT_TRUE(answer->answered);
        return r;
    }

    static std::string text_of(ui_bus_item_dialog_t *ctx, int idx)
    {
        return gtk_entry_get_text(GTK_ENTRY(ctx->entry[idx]));
    }
    static void set_text(ui_bus_item_dialog_t *ctx, int idx, const char *text)
    {
        gtk_entry_set_text(GTK_ENTRY(ctx->entry[idx]), text);
    }
    static bool active(GtkWidget *radio)
    {
        return radio && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(radio));
    }
    static int table_row(ui_bus_item_dialog_t *ctx, GtkWidget *w)
    {
        // 99 is a sentinel. If the property is not read, the value matches neither row 0 nor row
        // 12, the rows the tests expect.
        guint top = 99;
        gtk_container_child_get(GTK_CONTAINER(ctx->table), w, "top-attach", &top, NULL);
        return (int)top;
    }

    /* Clicks a sub-dialog button; the sub-dialog that opens is handed to act
     * and answered with response. */
    static void sub_dialog(GtkWidget *button, std::function<void(GtkDialog *)> act,
                           gint response)
    {
        // The responder is registered before the click, since the click opens a nested modal
        // sub-dialog that blocks until it is answered. The wait then confirms that sub-dialog was
        // answered.
        auto answer = gui_respond_to_next_dialog(act, response);
        gui_click(button);
        EXPECT_TRUE(gui_responder_wait(answer));
    }

    veltroxbox_event_t *e_ = nullptr;
    ui_bus_item_dialog_t ctx_ = {};
};

TEST_F(ItemDialog, PlayerRowOffersTheConfiguredChannels)
{
    // Each case gives the flags, the stored channel, the channel clicked, the channels expected to
    // be offered as letters from 'A', the channel whose radio is active on opening, and the
    // channel written on OK.
    const struct {
        int flags;
        const char *dst;
        int pick; /* channel clicked, -1 for none */
        const char *offered;
        char opened;
        const char *out;
    } cases[] = {
        {25, "C", -1, "AB", 'A', "A"},
        {25, "C", 1, "AB", 'A', "B"},
        {25, "B", -1, "AB", 'B', "B"},
        {121, "D", -1, "ABCD", 'D', "D"},
        {57, "", 2, "ABC", 'A', "C"},
        {1, "C", -1, "", 0, "A"},
    };
    // Worked case: with dst "C" and only A and B offered, the dialog opens on A and an untouched
    // OK writes "A", while clicking index 1 writes "B". The last case offers no channel yet still
    // writes "A".
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + c.dst);
        strlcpy(e_->dst, c.dst, sizeof(e_->dst));
        std::string offered;
        char opened = 0;
        EXPECT_EQ(run(c.flags,
                      [&](ui_bus_item_dialog_t *ctx) {
                          // Slot i turns into the letter 'A'+i. A present slot adds that letter to
                          // offered, and an active slot sets opened, which stays 0 when no radio
                          // is active.
                          for (int i = 0; i < UI_BUS_ITEM_CHANNELS; i++) {
                              if (ctx->player_channel_items[i])
                                  offered += (char)('A' + i);
                              if (active(ctx->player_channel_items[i]))
                                  opened = (char)('A' + i);
                          }
                          // Without the start flag, the start-type row and the start time entry
                          // are not built, so their pointers stay null in the reset context.
                          EXPECT_EQ(ctx->ms_hbox, nullptr) << "no start rows";
                          EXPECT_EQ(ctx->entry[UI_BUS_ITEM_START_TIME], nullptr);
                          if (c.pick >= 0)
                              gui_click(ctx->player_channel_items[c.pick]);
                      }),
                  1);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(opened, c.opened);
        EXPECT_STREQ(e_->dst, c.out);
    }
}

TEST_F(ItemDialog, StartRowsAndFieldsWrittenOnOk)
{
    // Each entry pairs a stored start type with the radio expected active. An unset, blank or
    // unknown byte such as '[' opens on FOLLOW.
    const struct {
        char start_type;
        int opened;
    } starts[] = {{0, START_TYPE_FOLLOW},  {' ', START_TYPE_FOLLOW}, {'M', START_TYPE_MANUAL},
                  {'F', START_TYPE_FIXED_TIME}, {'G', START_TYPE_GAP_FILL}, {'[', START_TYPE_FOLLOW}};
    for (const auto &s : starts) {
        e_->start_type = s.start_type;
        int opened = -1;
        EXPECT_EQ(run(UI_BUS_ITEM_START,
                      [&](ui_bus_item_dialog_t *ctx) {
                          for (int i = 0; i < START_TYPE_LAST; i++)
                              if (active(ctx->ms[i]))
                                  opened = i;
                          EXPECT_EQ(ctx->player_channel_hbox, nullptr);
                      }),
                  1);
        EXPECT_EQ(opened, s.opened) << s.start_type;
        // The expected byte comes from " MFG" indexed by the start type. An untouched OK therefore
        // rewrites a stored 0 or '[' as ' ', FOLLOW's byte.
        EXPECT_EQ(e_->start_type, " MFG"[s.opened]) << s.start_type;
    }

    strlcpy(e_->dst, "C", sizeof(e_->dst));
    strlcpy(e_->start_time, "10:00:00:00", sizeof(e_->start_time));
    strlcpy(e_->assets, "+A", sizeof(e_->assets));
    // The 4000-byte metadata value checks that metadata the dialog does not edit comes back whole
    // and in its original order.
    std::string long_value(4000, 'v');
    veltroxbox_event_add_meta(&e_, "x@A#0", long_value.c_str());
    veltroxbox_event_add_meta(&e_, "g", "1");
    EXPECT_EQ(run(UI_BUS_ITEM_START,
                  [](ui_bus_item_dialog_t *ctx) {
                      EXPECT_EQ(text_of(ctx, UI_BUS_ITEM_START_TIME), "10:00:00:00");
                      // Switching to gap fill and filling every entry checks that OK copies each
                      // field from its own entry into the event.
                      gui_click(ctx->ms[START_TYPE_GAP_FILL]);
                      set_text(ctx, UI_BUS_ITEM_START_TIME, "11:00:00:00");
                      set_text(ctx, UI_BUS_ITEM_MARK_IN, "00:00:01:00");
                      set_text(ctx, UI_BUS_ITEM_MARK_OUT, "00:00:02:00");
                      set_text(ctx, UI_BUS_ITEM_DURATION, "00:00:01:01");
                      set_text(ctx, UI_BUS_ITEM_MEDIA_ID, "news/open");
                      set_text(ctx, UI_BUS_ITEM_TITLE, "Opening");
                      set_text(ctx, UI_BUS_ITEM_AR, "16:9");
                      set_text(ctx, UI_BUS_ITEM_AUDIO_MAP, "10");
                      set_text(ctx, UI_BUS_ITEM_AUDIO_AMP, "-3.5dB");
                      set_text(ctx, UI_BUS_ITEM_TAG, "tag1");
                  }),
              1);
    EXPECT_EQ(e_->start_type, 'G');
    EXPECT_STREQ(e_->start_time, "11:00:00:00");
    EXPECT_STREQ(e_->mark_in, "00:00:01:00");
    EXPECT_STREQ(e_->mark_out, "00:00:02:00");
    EXPECT_STREQ(e_->duration, "00:00:01:01");
    EXPECT_STREQ(e_->media_id, "news/open");
    EXPECT_STREQ(e_->title, "Opening");
    EXPECT_STREQ(e_->ar, "16:9");
    EXPECT_STREQ(e_->audio_map, "10");
    EXPECT_STREQ(e_->audio_amp, "-3.5dB");
    EXPECT_STREQ(e_->tag, "tag1");
    EXPECT_STREQ(e_->dst, "C") << "no PLAYER row: the channel stays";
    EXPECT_STREQ(e_->assets, "+A");
    ASSERT_EQ(e_->metadata_cnt, 2);
    EXPECT_EQ(std::string(e_->metadata_pairs[0].val), long_value) << "unedited, whole";
    EXPECT_STREQ(e_->metadata_pairs[1].key, "g");
}

/* Stored times longer than the entries' usual width (hours past 999) are
 * shown whole, and an untouched OK keeps their bytes. */
TEST_F(ItemDialog, LongStoredTimesAreShownAndKeptWhole)
{
    // The three stored times have 4, 5 and 3 hour digits. Each must come back unchanged, both as
    // the entry's text and in the event after an untouched OK.
    const char *times[] = {"1000:00:00:24", "10000:00:00:24", "100:00:00:00"};
    strlcpy(e_->mark_in, times[2], sizeof(e_->mark_in));
    strlcpy(e_->mark_out, times[0], sizeof(e_->mark_out));
    strlcpy(e_->duration, times[1], sizeof(e_->duration));
    std::string in, out, dur;
    EXPECT_EQ(run(0,
                  [&](ui_bus_item_dialog_t *ctx) {
                      in = text_of(ctx, UI_BUS_ITEM_MARK_IN);
                      out = text_of(ctx, UI_BUS_ITEM_MARK_OUT);
                      dur = text_of(ctx, UI_BUS_ITEM_DURATION);
                  }),
              1);
    EXPECT_EQ(out, times[0]);
    EXPECT_EQ(dur, times[1]);
    EXPECT_EQ(in, times[2]);
    EXPECT_STREQ(e_->mark_out, times[0]);
    EXPECT_STREQ(e_->duration, times[1]);
    EXPECT_STREQ(e_->mark_in, times[2]);
}

TEST_F(ItemDialog, CancelWritesNothing)
{
    strlcpy(e_->title, "kept", sizeof(e_->title));
    // With the player row built and a reject response, none of the typed title, the emptied media
    // id or a channel choice reaches the event. dst stays empty even though channel 0 is offered.
    EXPECT_EQ(run(UI_BUS_ITEM_PLAYER | UI_BUS_ITEM_CHANNEL(0),
                  [](ui_bus_item_dialog_t *ctx) {
                      set_text(ctx, UI_BUS_ITEM_TITLE, "changed");
                      set_text(ctx, UI_BUS_ITEM_MEDIA_ID, "");
                  },
                  GTK_RESPONSE_REJECT),
              0);
    EXPECT_STREQ(e_->title, "kept");
    EXPECT_STREQ(e_->media_id, "clip");
    EXPECT_STREQ(e_->dst, "");

    // Closing the window with no action also returns 0, the same as Cancel.
    EXPECT_EQ(run(0, nullptr, GTK_RESPONSE_DELETE_EVENT), 0);
}

TEST_F(ItemDialog, MediaTypeIsOneAsciiCharacter)
{
    // Each case gives the stored byte, the entry's text on opening, what is typed (null leaves the
    // entry untouched) and the byte written on OK.
    const struct {
        int type;
        const char *shown;
        const char *typed; /* NULL leaves the entry */
        int out;
    } cases[] = {
        {0, "", NULL, 0},
        {0, "", "B", 'B'},
        {'X', "X", NULL, 'X'},
        {'X', "X", "", 0},
        {0, "", "\xc3\xa9", 0}, // not ASCII
        {0xc3, "\xc3\x83", NULL, 0xc3}, // not UTF-8: shown as Latin-1, kept
        {0xc3, "\xc3\x83", "B", 'B'},
    };
    // Worked cases: typing "B" writes 'B', clearing a stored 'X' writes 0, and typing a single
    // two-byte character writes 0, since only one ASCII character is taken.
    for (const auto &c : cases) {
        e_->event_type = c.type;
        std::string shown;
        EXPECT_EQ(run(0,
                      [&](ui_bus_item_dialog_t *ctx) {
                          shown = text_of(ctx, UI_BUS_ITEM_MEDIA_TYPE);
                          if (c.typed)
                              set_text(ctx, UI_BUS_ITEM_MEDIA_TYPE, c.typed);
                      }),
                  1);
        EXPECT_EQ(shown, c.shown) << c.type;
        EXPECT_EQ(e_->event_type, c.out) << c.type;
    }
}

TEST_F(ItemDialog, EmptyMediaIdKeepsTheDialogOpen)
{
    // OK with an empty media id writes and runs again; Cancel then ends it.
    EXPECT_EQ(run(0,
                  [](ui_bus_item_dialog_t *ctx) {
                      set_text(ctx, UI_BUS_ITEM_MEDIA_ID, "");
                      set_text(ctx, UI_BUS_ITEM_TITLE, "first");
                      // An OK with an empty media id makes the dialog run again, so the dialog is
                      // marked unanswered and a second responder is queued. That responder checks
                      // the same dialog is still shown and cancels it, which makes the overall
                      // result 0.
                      gui_dialog_mark_unanswered(GTK_DIALOG(ctx->dlg));
                      gui_respond_to_next_dialog(
                          [](GtkDialog *d) {
                              EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(d)));
                          },
                          GTK_RESPONSE_REJECT);
                  }),
              0);
    // The run ended on Cancel, yet the title from the first OK stays written.
    EXPECT_STREQ(e_->title, "first") << "every OK writes";
    EXPECT_STREQ(e_->media_id, "");

    // Enter in an entry is OK.
    EXPECT_EQ(run(0,
                  [](ui_bus_item_dialog_t *ctx) {
                      set_text(ctx, UI_BUS_ITEM_MEDIA_ID, "by/enter");
                      // gui_no_response means the responder never answers, so only Return in the
                      // tag entry can end the dialog. The result 1 and the written id show that
                      // Enter acts as OK.
                      gui_send_key(ctx->entry[UI_BUS_ITEM_TAG], GDK_KEY_Return);
                  },
                  gui_no_response),
              1);
    EXPECT_STREQ(e_->media_id, "by/enter");
}

TEST_F(ItemDialog, BothOptionRowsGetRowsOfTheirOwn)
{
    // With both flags, the start row takes row 0 and the player row takes row 12. On its own, the
    // player row moves up to row 0.
    EXPECT_EQ(run(UI_BUS_ITEM_PLAYER | UI_BUS_ITEM_START | UI_BUS_ITEM_CHANNEL(0),
                  [](ui_bus_item_dialog_t *ctx) {
                      EXPECT_EQ(table_row(ctx, ctx->ms_hbox), 0);
                      EXPECT_EQ(table_row(ctx, ctx->player_channel_hbox), 12);
                  }),
              1);
    EXPECT_EQ(run(UI_BUS_ITEM_PLAYER | UI_BUS_ITEM_CHANNEL(0),
                  [](ui_bus_item_dialog_t *ctx) {
                      EXPECT_EQ(table_row(ctx, ctx->player_channel_hbox), 0);
                  }),
              1);
}

TEST_F(ItemDialog, AudioMapSubDialogFillsTheEntry)
{
    strlcpy(e_->audio_map, "1", sizeof(e_->audio_map));
    EXPECT_EQ(run(0,
                  [](ui_bus_item_dialog_t *ctx) {
                      // A rejected audio-map sub-dialog leaves the entry as it was. An accepted
                      // one replaces the entry's text, which the outer OK then stores in the
                      // event.
                      sub_dialog(ctx->btn_amap, nullptr, GTK_RESPONSE_REJECT);
                      EXPECT_EQ(text_of(ctx, UI_BUS_ITEM_AUDIO_MAP), "1");
                      std::string title;
                      sub_dialog(ctx->btn_amap,
                                 [&](GtkDialog *d) {
                                     title = gtk_window_get_title(GTK_WINDOW(d));
                                 },
                                 GTK_RESPONSE_ACCEPT);
                      EXPECT_EQ(title, "Audio Mapping configuration");
                      EXPECT_EQ(text_of(ctx, UI_BUS_ITEM_AUDIO_MAP), "11234567");
                  }),
              1);
    EXPECT_STREQ(e_->audio_map, "11234567");
}

/* A locale whose decimal separator is a comma, compiled into a private
 * folder; empty when the locale sources are missing. */
std::string comma_locale(const temp_dir &dir)
{
    // localedef compiles the locale into the temporary folder. If it fails to start or to finish,
    // the function returns "" and the caller skips.
    child_process p;
    if (!p.start({"/usr/bin/localedef", "-i", "de_DE", "-f", "UTF-8", dir.file("de_DE.UTF-8")}) ||
        !p.wait(60000))
        return "";
    // LOCPATH makes setlocale look in the private folder, where the compiled locale is found under
    // the returned name.
    setenv("LOCPATH", dir.path().c_str(), 1);
    return "de_DE.UTF-8";
}

TEST_F(ItemDialog, AudioAmpScaleReadsAndWritesDecimalPoints)
{
    /* A value the scale cannot show is said, with where the scale starts. */
    const struct {
        const char *amp;
        double opened;
        const char *told; /* "" for nothing said */
    } cases[] = {{"6.0dB", 6, ""},
                 {"-3.5dB", -3.5, ""},
                 {"12 dB", 12, ""},
                 {"abc", 0, "Audio amp takes a number from -12.0 to 12.0; \"abc\" is not one. The scale starts at 0.0."},
                 {"", 0, ""},
                 {"99dB", 12, "Audio amp takes a number from -12.0 to 12.0; 99 is outside that range. The scale starts at 12.0."},
                 {"-40", -12, "-40 is outside that range. The scale starts at -12.0."},
                 {"nan", 0, "\"nan\" is not one"}};
    // Worked cases: "99dB" opens the scale at 12.0 and is reported as outside the range, while
    // "abc" and "nan" open at 0 and are reported as not a number. "" opens at 0 with no message,
    // and "12 dB", with its space, still reads as 12.
    for (const auto &c : cases) {
        strlcpy(e_->audio_amp, c.amp, sizeof(e_->audio_amp));
        // 99 lies outside the scale's range, so a callback that never ran cannot match any
        // expected value.
        double opened = 99;
        std::string shown;
        EXPECT_EQ(run(0,
                      [&](ui_bus_item_dialog_t *ctx) {
                          sub_dialog(ctx->btn_aamp,
                                     [&](GtkDialog *d) {
                                         GtkWidget *scale =
                                             gui_find_widget(GTK_WIDGET(d), GTK_TYPE_HSCALE);
                                         ASSERT_NE(scale, nullptr);
                                         opened = gtk_range_get_value(GTK_RANGE(scale));
                                         shown = gui_widget_text(GTK_WIDGET(d));
                                     },
                                     GTK_RESPONSE_REJECT);
                      }),
                  1);
        EXPECT_DOUBLE_EQ(opened, c.opened) << c.amp;
        if (c.told[0])
            EXPECT_NE(shown.find(c.told), std::string::npos) << c.amp << ": " << shown;
        else
            EXPECT_EQ(shown.find("takes a number"), std::string::npos) << c.amp << ": " << shown;
        // Cancelling the sub-dialog and then pressing OK on the item dialog leaves the stored text
        // byte for byte, even when it could not be read as a number.
        EXPECT_STREQ(e_->audio_amp, c.amp) << "a cancelled scale leaves the text";
    }

    temp_dir dir;
    std::string comma = comma_locale(dir);
    // The test skips when the locale cannot be made or set, or when it does not use a comma. Only
    // a comma locale shows whether the scale's reading and writing depend on LC_NUMERIC.
    const char *set = comma.empty() ? NULL : setlocale(LC_NUMERIC, comma.c_str());
    if (!set || strcmp(localeconv()->decimal_point, ",")) {
        // LC_NUMERIC is put back to "C" before skipping, so later tests run in the usual numeric
        // locale.
        setlocale(LC_NUMERIC, "C");
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    }
    strlcpy(e_->audio_amp, "6.0dB", sizeof(e_->audio_amp));
    double opened = 99;
    EXPECT_EQ(run(0,
                  [&](ui_bus_item_dialog_t *ctx) {
                      sub_dialog(ctx->btn_aamp,
                                 [&](GtkDialog *d) {
                                     GtkWidget *scale =
                                         gui_find_widget(GTK_WIDGET(d), GTK_TYPE_HSCALE);
                                     opened = gtk_range_get_value(GTK_RANGE(scale));
                                     // Under the comma locale, "6.0dB" must still read as 6, and
                                     // moving the scale to -12 must write "-12.0dB" with a decimal
                                     // point.
                                     gtk_range_set_value(GTK_RANGE(scale), -12);
                                 },
                                 GTK_RESPONSE_ACCEPT);
                  }),
              1);
    // The locale is restored before the checks; a failing EXPECT does not stop the test, so the
    // process still returns to the C numeric locale.
    setlocale(LC_NUMERIC, "C");
    EXPECT_DOUBLE_EQ(opened, 6);
    EXPECT_STREQ(e_->audio_amp, "-12.0dB");
}

/* n two-byte characters, then tail: ids whose bytes outnumber their
 * characters, as the entry counts them. */
std::string wide_id(int n, const char *tail)
{
    // Each loop step adds one two-byte UTF-8 character. wide_id(n, tail) is therefore 2n plus
    // tail's length in bytes, and n plus tail's length in characters.
    std::string id;
    for (int i = 0; i < n; i++)
        id += "\xc3\xa9";
    return id + tail;
}

/* A media id is stored whole or refused with a message; never cut into the
 * name of another object. */
TEST_F(ItemDialog, MediaIdKeptWholeOrRefused)
{
    // Worked numbers: wide_id(124, "clip_01.mxf") is 248+11 = 259 bytes in 135 characters, the
    // longest id kept. "clip_012.mxf" makes it 260 bytes, and wide_id(140, ...) is 291 bytes in
    // 151 characters. A leading '#' is kept as part of the id.
    const struct {
        const char *what;
        std::string id;
        bool kept;
        const char *told; /* a part of the message */
    } cases[] = {
        {"at the limit", wide_id(124, "clip_01.mxf"), true, ""},
        {"one byte over", wide_id(124, "clip_012.mxf"), false, "260 bytes long"},
        {"151 characters, 291 bytes", wide_id(140, "clip_01.mxf"), false, "291 bytes long"},
        {"# first (no comment in a .ply line)", "#news", true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        strlcpy(e_->media_id, "clip", sizeof(e_->media_id));
        strlcpy(e_->title, "before", sizeof(e_->title));
        std::shared_ptr<gui_responder> box;
        int r = run(0, [&](ui_bus_item_dialog_t *ctx) {
            set_text(ctx, UI_BUS_ITEM_MEDIA_ID, c.id.c_str());
            set_text(ctx, UI_BUS_ITEM_TITLE, "after");
            // The refusal responder is set up inside act, while the item dialog is still open. Its
            // handle is kept in box so the message's title and text can be checked after run
            // returns.
            if (!c.kept)
                box = item_dialog_refusal(GTK_DIALOG(ctx->dlg), GTK_RESPONSE_REJECT);
        });
        if (c.kept) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(e_->media_id, c.id);
            EXPECT_STREQ(e_->title, "after");
            continue;
        }
        // Unlike an empty media id, a refused id writes nothing: the media id and the edited title
        // both keep their earlier values. The message gives the id's byte length and the 259-byte
        // limit.
        EXPECT_EQ(r, 0);
        ASSERT_TRUE(box && gui_responder_wait(box));
        EXPECT_EQ(box->title, "Playlist item");
        EXPECT_NE(box->text.find(c.told), std::string::npos) << box->text;
        EXPECT_NE(box->text.find("at most 259"), std::string::npos) << box->text;
        EXPECT_STREQ(e_->media_id, "clip") << "nothing written";
        EXPECT_STREQ(e_->title, "before");
    }
}

} // namespace
