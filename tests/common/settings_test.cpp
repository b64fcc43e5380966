// The channel settings panel and dialog against the simulator, driven
// under X with the dialog responder.
#include "common/settings/settings.h"
#include "common/settings/settings_amap_presets.h"
#include "common/settings/settings_dialog.h"
#include "common/settings/settings_modes_ui.h"
#include "tests/support/glib_log_capture.h"
#include "tests/support/gui_harness.h"
#include "tests/support/call_timeout.h"
#include "tests/support/hang_guard.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

/* Test programs define the programs' icon hook themselves. */
void ui_window_set_icons_list(GtkWidget *) {}

namespace {

using sim::i4;
using sim::str;

class ChannelSettings : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // The harness is set up after SimTest::SetUp and before any widget is built, since every
        // test here creates GTK widgets or dialogs.
        gui_harness_init();
        settings_amap_presets_reset();
        // Copies the simulator's address into srv_ through "%s", so a longer url is cut to fit the
        // buffer and the copy is still terminated; every panel and dialog in these tests talks to
        // the channel through srv_.
        snprintf(srv_.url, sizeof(srv_.url), "%s", url());
    }

    /* The writes after the reads, as "name=value", "SetMode(i4:.., i4:..)", "Save". */
    std::vector<std::string> writes() const
    {
        std::vector<std::string> out;
        // Goes through every recorded call in order and keeps only the three write methods, so
        // reads such as SettingsGet drop out and a case's list shows just what was sent and in
        // what sequence; SettingsSetMode shows both parameters through repr, e.g.
        // "SetMode(i4:7,i4:3)".
        for (const sim::call &c : sim_calls()) {
            if (c.method == "VeltroxIO.SettingsSetValue")
                out.push_back(c.params[0].s + "=" + c.params[1].s);
            else if (c.method == "VeltroxIO.SettingsSetMode")
                out.push_back("SetMode(" + c.params[0].repr() + "," + c.params[1].repr() + ")");
            else if (c.method == "VeltroxIO.SettingsSave")
                out.push_back("Save");
        }
        return out;
    }
    // The const_cast lets the const writes() reach sim(), which is only called here on a non-const
    // fixture.
    std::vector<sim::call> sim_calls() const { return const_cast<ChannelSettings *>(this)->sim().calls(); }

    // Runs one settings dialog: act works on the open dialog, then the dialog gets response;
    // returns what settings_dialog returned and checks that a dialog with the title "Channel
    // settings" was answered.
    int run_dialog(std::function<void(GtkDialog *)> act, gint response)
    {
        // The responder is armed before settings_dialog is called, since that call does not return
        // until its dialog is answered.
        auto r = gui_respond_to_next_dialog(std::move(act), response);
        int result;
        {
            // The guard covers only the dialog call, so a dialog that is never answered fails the
            // test instead of stalling it.
            hang_guard guard("the settings dialog", 20000);
            result = settings_dialog(NULL, &srv_);
        }
        EXPECT_TRUE(r->answered);
        EXPECT_EQ(r->title, "Channel settings");
        return result;
    }

    // Value-initialised; SetUp fills url before any test uses it.
    srv_t srv_{};
};

TEST_F(ChannelSettings, PanelLabelsFromTheChannel)
{
    const struct {
        const char *what;
        int layout;
        std::function<void(sim::settings &)> arrange;
        const char *text;
    } cases[] = {
        {"full", 0, nullptr,
         "TV Mode:\nHD 1080i 50\nFormat:\nMXF\nCodec:\nMPEG-2 XDCAM HD422\n"
         "Audio channels:\nDual stereo (2 + 2)\nRecord buffer len:\n25\nRecord map:\n[1,2][3,4]\n"
         "Playback buffer len:\n10\nPlayback prefill len:\n5\nPlayback OSD:\n<none>\n"
         "Channel settings"},
        {"full, encoder without \" / \", unknown configuration", 0,
         [](sim::settings &s) {
             s.values["mode"] = "576i50";
             s.values["enc"] = "dv";
             s.values["record_channels_conf"] = "9";
             s.values["playback_osd"] = "clock";
         },
         "TV Mode:\nSD 576i 50\nFormat:\nCodec:\nDV25\n" // the format is empty
         "Audio channels:\n<unknown>\nRecord buffer len:\n25\nRecord map:\n<unknown>\n"
         "Playback buffer len:\n10\nPlayback prefill len:\n5\nPlayback OSD:\nclock\n"
         "Channel settings"},
        /* (A table lists its cells last first.) */
        {"compact", 1, [](sim::settings &s) { s.values["playback_osd"] = "safe_area"; },
         "safe_area\nOSD:\nHD 1080i 50\nTV mode:"},
        {"compact, mode unknown to the list", 1, [](sim::settings &s) { s.values["mode"] = "4k"; },
         "<none>\nOSD:\n4k\nTV mode:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the simulator's default settings, so one case's arrange cannot
        // leak into the next.
        sim().lock()->settings = sim::settings();
        if (c.arrange)
            c.arrange(sim().lock()->settings);
        srv_settings_t *panel = NULL;
        GtkWidget *top = gtk_vbox_new(FALSE, 0);
        gui_window w(top);
        gtk_box_pack_start(GTK_BOX(top), settings_create(top, &panel, &srv_, c.layout), TRUE,
                           TRUE, 0);
        // A successful read returns 0 and fills the labels; the expected text lists labels and
        // values in widget order, joined by newlines.
        EXPECT_EQ(settings_update(panel), 0);
        EXPECT_EQ(gui_widget_text(top), c.text);

        // Only the next SettingsGet fails: the update returns -14 and the labels from the previous
        // read stay as they were.
        sim().fault("VeltroxIO.SettingsGet", 1, "down");
        EXPECT_EQ(settings_update(panel), -14);
        EXPECT_EQ(gui_widget_text(top), c.text) << "labels kept";
        // Drops the fault, so a later case's read is not hit by it.
        sim().clear_overrides();
        settings_release(&panel);
    }
    // A NULL panel is refused with -22.
    EXPECT_EQ(settings_update(NULL), -22);

    /* Modes unreadable: the names stand in for their descriptions. */
    sim().lock()->settings = sim::settings();
    // With the mode list unreadable the update still succeeds, but the raw names show: "1080i50"
    // and "xdcam" instead of "HD 1080i 50" and "MPEG-2 XDCAM HD422", and the format line is empty.
    sim().fault("VeltroxIO.SettingsGetModes", 1, "down");
    srv_settings_t *panel = NULL;
    GtkWidget *top = gtk_vbox_new(FALSE, 0);
    gui_window w(top);
    gtk_box_pack_start(GTK_BOX(top), settings_create(top, &panel, &srv_, 0), TRUE, TRUE, 0);
    EXPECT_EQ(settings_update(panel), 0);
    std::string text = gui_widget_text(top);
    // Only the head of the text is checked, so find is used instead of an equality test.
    EXPECT_NE(text.find("TV Mode:\n1080i50\nFormat:\nCodec:\nxdcam\n"), std::string::npos) << text;
    settings_release(&panel);
}

TEST_F(ChannelSettings, OkSendsEveryWriteInOrder)
{
    const struct {
        const char *what;
        std::function<void(sim::settings &)> arrange;
        std::function<void(GtkDialog *)> act;
        std::vector<std::string> writes;
    } cases[] = {
        {"as read, bit depth 12 goes back as 12, entries emptied or typed",
         [](sim::settings &s) { s.values["record_bitdepth"] = "12"; },
         [](GtkDialog *d) {
             // Emptying the buffer entry leaves playback_consumer_buffer out of the writes; in
             // this case's list the first write is record_producer_buffer.
             gtk_entry_set_text(GTK_ENTRY(gui_find_named(GTK_WIDGET(d), "playback_consumer_buffer")), "");
             GtkWidget *prefill = gui_find_named(GTK_WIDGET(d), "playback_consumer_prefill");
             gtk_entry_set_text(GTK_ENTRY(prefill), "");
             // Typing "4b2" into the emptied entry gives "playback_consumer_prefill=42", so the
             // letter is not taken into the entry.
             gui_type_text(prefill, "4b2");
         },
         {"record_producer_buffer=25", "record_timecode_src=0", "playback_timecode_src=1",
          "playback_consumer_noscale=0", "record_bitdepth=12", "playback_consumer_prefill=42",
          "playback_consumer_preroll=3", "SetMode(i4:0,i4:0)", "record_channels_conf=3",
          "record_channels_map=01234567", "playback_osd=", "keyer=0", "Save"}},
        {"another mode by its idx resets encoder and display; choices sent",
         [](sim::settings &s) {
             s.values["playback_osd"] = "clock";
             // The second mode gets idx 7, so the first SetMode parameter shows the mode's idx and
             // not its row number 1.
             s.modes[1].idx = 7;
         },
         [](GtkDialog *d) {
             GtkWidget *osd = gui_find_named(GTK_WIDGET(d), "playback_osd");
             EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(osd)), 2); // "clock"
             // Combo boxes found by type and position: the first is the mode list, the second the
             // encoders.
             GtkWidget *modes = gui_find_widget(GTK_WIDGET(d), GTK_TYPE_COMBO_BOX, 0);
             GtkWidget *encs = gui_find_widget(GTK_WIDGET(d), GTK_TYPE_COMBO_BOX, 1);
             gtk_combo_box_set_active(GTK_COMBO_BOX(encs), 1);
             // Changing the mode puts both the encoder and the OSD combo back to row 0, as the
             // next two checks show, so the encoder is chosen again afterwards.
             gtk_combo_box_set_active(GTK_COMBO_BOX(modes), 1);
             EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(encs)), 0);
             EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(osd)), 0);
             gtk_combo_box_set_active(GTK_COMBO_BOX(encs), 1);  // "DV25", idx 3
             gtk_combo_box_set_active(GTK_COMBO_BOX(osd), 1);   // "clock"
             // Row 2 of the keyer combo is written as "keyer=2".
             gtk_combo_box_set_active(GTK_COMBO_BOX(gui_find_named(GTK_WIDGET(d), "keyer")), 2);
         },
         {"playback_consumer_buffer=10", "record_producer_buffer=25", "record_timecode_src=0",
          "playback_timecode_src=1", "playback_consumer_noscale=0", "record_bitdepth=10",
          "playback_consumer_prefill=5", "playback_consumer_preroll=3", "SetMode(i4:7,i4:3)",
          "record_channels_conf=3", "record_channels_map=01234567", "playback_osd=clock",
          "keyer=2", "Save"}},
        {"values that are no row go back as the channel holds them; no modes, no SetMode",
         [](sim::settings &s) {
             // Values that match no row are shown with the suffix "(as the channel holds it)" and
             // are written back unchanged.
             s.values["record_channels_conf"] = "11";
             s.values["record_timecode_src"] = "7";
             s.values["playback_timecode_src"] = "9";
             s.values["playback_consumer_noscale"] = "2";
             s.values["keyer"] = "4";
             // The stored "A1" is written back as "A1234567": its two characters lead, and the
             // other six positions hold the same digits as the default "01234567".
             s.values["record_channels_map"] = "A1";
             // With no modes the list has no SetMode entry; every value write and Save still go
             // out.
             s.modes.clear();
         },
         [](GtkDialog *d) {
             GtkWidget *src = gui_find_named(GTK_WIDGET(d), "record_timecode_src");
             gchar *shown = gtk_combo_box_get_active_text(GTK_COMBO_BOX(src));
             EXPECT_STREQ(shown, "7 (as the channel holds it)");
             g_free(shown);
         },
         {"playback_consumer_buffer=10", "record_producer_buffer=25", "record_timecode_src=7",
          "playback_timecode_src=9", "playback_consumer_noscale=2", "record_bitdepth=10",
          "playback_consumer_prefill=5", "playback_consumer_preroll=3", "record_channels_conf=11",
          "record_channels_map=A1234567", "playback_osd=", "keyer=4", "Save"}},
        {"a row chosen over a value that is none is written; text that is no number is kept",
         [](sim::settings &s) {
             s.values["record_timecode_src"] = "7";
             // "01" goes back as "01" and the empty bit depth goes back as "8", while choosing row
             // 2 over the stored 7 writes "record_timecode_src=2".
             s.values["playback_timecode_src"] = "01";
             s.values["record_bitdepth"] = "";
         },
         [](GtkDialog *d) {
             gtk_combo_box_set_active(GTK_COMBO_BOX(gui_find_named(GTK_WIDGET(d), "record_timecode_src")), 2);
         },
         {"playback_consumer_buffer=10", "record_producer_buffer=25", "record_timecode_src=2",
          "playback_timecode_src=01", "playback_consumer_noscale=0", "record_bitdepth=8",
          "playback_consumer_prefill=5", "playback_consumer_preroll=3", "SetMode(i4:0,i4:0)",
          "record_channels_conf=3", "record_channels_map=01234567", "playback_osd=", "keyer=0",
          "Save"}},
        {"a stored length longer than five digits is shown and sent back whole",
         [](sim::settings &s) { s.values["playback_consumer_preroll"] = "250000"; },
         [](GtkDialog *d) {
             // The six-digit "250000" appears whole in the entry and is sent back unchanged.
             EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(gui_find_named(GTK_WIDGET(d), "playback_consumer_preroll"))),
                          "250000");
         },
         {"playback_consumer_buffer=10", "record_producer_buffer=25", "record_timecode_src=0",
          "playback_timecode_src=1", "playback_consumer_noscale=0", "record_bitdepth=10",
          "playback_consumer_prefill=5", "playback_consumer_preroll=250000", "SetMode(i4:0,i4:0)",
          "record_channels_conf=3", "record_channels_map=01234567", "playback_osd=", "keyer=0",
          "Save"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sim().lock()->settings = sim::settings();
        // Clears the recorded calls, so writes() sees only this case's dialog.
        sim().clear_calls();
        c.arrange(sim().lock()->settings);
        // Accepting returns 1; Cancel below also returns 1.
        EXPECT_EQ(run_dialog(c.act, GTK_RESPONSE_ACCEPT), 1);
        EXPECT_EQ(writes(), c.writes);
    }

    sim().clear_calls();
    EXPECT_EQ(run_dialog(nullptr, GTK_RESPONSE_REJECT), 1);
    EXPECT_TRUE(writes().empty()) << "Cancel writes nothing";
}

TEST_F(ChannelSettings, UnreadableChannelOpensNoDialog)
{
    // Failing either read makes settings_dialog return -14 without opening anything; no responder
    // is armed, so the guard would catch a dialog that opened.
    for (const char *method : {"VeltroxIO.SettingsGet", "VeltroxIO.SettingsGetModes"}) {
        SCOPED_TRACE(method);
        // Clears the previous method's fault, so only one read fails per pass.
        sim().clear_overrides();
        sim().fault(method, 1, "down");
        hang_guard guard("a dialog that should not open", 10000);
        EXPECT_EQ(settings_dialog(NULL, &srv_), -14);
    }
    EXPECT_TRUE(writes().empty());
}

TEST_F(ChannelSettings, FailedWritesAreNamedInOneErrorBox)
{
    // SetMode fails once at transport level, while Save answers with result -5; both count as
    // failed writes.
    sim().fault("VeltroxIO.SettingsSetMode", 1, "boom");
    sim().set_member("VeltroxIO.SettingsSave", "result", i4(-5));
    std::shared_ptr<gui_responder> error;
    auto settings = gui_respond_to_next_dialog(
        [&](GtkDialog *) { error = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, 10000, false); },
        GTK_RESPONSE_ACCEPT);
    {
        hang_guard guard("the settings dialog", 20000);
        EXPECT_EQ(settings_dialog(NULL, &srv_), 1);
    }
    ASSERT_TRUE(settings->answered);
    ASSERT_TRUE(error && gui_responder_wait(error));
    // Both failing methods are named in one box, joined by ", " in the order they were sent.
    EXPECT_NE(error->text.find("VeltroxIO.SettingsSetMode, VeltroxIO.SettingsSave"),
              std::string::npos)
        << error->text;
    // 14 is the twelve value writes plus SetMode and Save with default settings, so the failures
    // did not stop the rest.
    EXPECT_EQ(writes().size(), 14u) << "every write was still sent";
}

/* A write whose answer is lost may have been carried out: it is told so,
 * never as not written, and the silent channel is asked nothing more. */
TEST_F(ChannelSettings, AnUnansweredWriteIsToldAsOfUnknownOutcome)
{
    // Shortens the call timeout within this scope, so the unanswered SetMode is given up on within
    // the test's time.
    call_timeout_scope quick(TEST_HANG_CALL_TIMEOUT_MS);
    // The simulator goes silent after receiving SetMode, so that call is recorded but never
    // answered.
    sim().hang_after("VeltroxIO.SettingsSetMode");
    std::shared_ptr<gui_responder> error;
    auto settings = gui_respond_to_next_dialog(
        [&](GtkDialog *) {
            error = gui_respond_to_next_dialog(nullptr, GTK_RESPONSE_OK, test_ms(10000), false);
        },
        GTK_RESPONSE_ACCEPT);
    {
        hang_guard guard("the settings dialog", 30000);
        EXPECT_EQ(settings_dialog(NULL, &srv_), 1);
    }
    ASSERT_TRUE(error && gui_responder_wait(error, test_ms(10000)));
    EXPECT_NE(error->text.find("The server did not answer the setting VeltroxIO.SettingsSetMode: "
                               "it may have been carried out all the same."),
              std::string::npos)
        << error->text;
    // The unsent writes are those after SetMode, in send order, with Save last.
    EXPECT_NE(error->text.find("These settings were not sent: record_channels_conf, "
                               "record_channels_map, playback_osd, keyer, VeltroxIO.SettingsSave"),
              std::string::npos)
        << error->text;
    EXPECT_EQ(error->text.find("not written"), std::string::npos) << error->text;
    std::vector<std::string> sent = writes();
    ASSERT_FALSE(sent.empty());
    // The recorded calls end at SetMode: after the lost answer, no further write was sent.
    EXPECT_EQ(sent.back(), "SetMode(i4:0,i4:0)") << "nothing after the lost answer";
    // Lets the simulator answer again before the test ends.
    sim().resume();
}

// A mode offers at most 512 encoders: the rest are left out with a line.
TEST_F(ChannelSettings, EncoderRowsAreBounded)
{
    veltrox_io_mode_t mode = {};
    strcpy(mode.name, "big");
    std::vector<veltrox_io_enc_t> encs(600);
    std::vector<veltrox_io_enc_t *> enc_ptrs;
    // Each encoder gets idx 1000 + i, so a row's idx shows which encoder it came from.
    for (int i = 0; i < 600; i++) {
        encs[i].idx = 1000 + i;
        snprintf(encs[i].name, sizeof(encs[i].name), "e%d", i);
        enc_ptrs.push_back(&encs[i]);
    }
    mode.enc = enc_ptrs.data();
    mode.enc_cnt = 600;
    // The list of modes ends at NULL.
    veltrox_io_mode_t *modes[] = {&mode, NULL};

    glib_log_capture log;
    settings_modes_ui_t ui = {};
    // "e599" lies past the 512 rows offered, so the encoder combo falls back to row 0.
    gui_window w(settings_modes_ui_create(&ui, modes, "big", "e599", NULL));
    GtkTreeModel *rows = gtk_combo_box_get_model(GTK_COMBO_BOX(ui.encs_combo));
    EXPECT_EQ(gtk_tree_model_iter_n_children(rows, NULL), SETTINGS_ENCS_MAX);
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(ui.encs_combo)), 0);
    // Row 511 maps to idx 1000 + 511 = 1511, the last encoder offered.
    EXPECT_EQ(ui.encs_combo_map[511], 1511);
    gtk_combo_box_set_active(GTK_COMBO_BOX(ui.encs_combo), 511);
    EXPECT_EQ(settings_modes_ui_active_enc_idx(&ui), 1511);
    // The cut is logged exactly once, naming the mode and both counts.
    EXPECT_EQ(log.count("settings_modes_ui_codec_combo_refill: mode [big] has 600 encoders, only "
                        "512 offered"),
              1);
}

} // namespace
