// Channel settings methods against the simulator, and the record channel
// tables.
#include "client/veltrox.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

using sim::arr;
using sim::i4;
using sim::st;
using sim::str;

TEST(RecordChannelTables, NamesTemplatesAndMapDigits)
{
    // 260 bytes is enough for every build below except the one deliberately cut to 4.
    char buf[260];
    const struct {
        int conf;
        const char *map;
        const char *built;
    } builds[] = {
        {1, "01", "[1,2]"},
        {3, "0123", "[1,2][3,4]"},
        {9, "0123", "<unknown>"},
        {0, "Z", "[36]"},
        {7, "7", "[8,1,1,1,1,1,1,1]"}, // short map: the rest count as 0
        {2, NULL, "[1][1]"},
    };
    // Each conf selects a template of groups, and each map character, read as a base-36 digit, is
    // printed plus one. For example, "01" gives [1,2] and "Z" gives [36]; a short map's missing
    // digits count as 0 and print 1.
    for (const auto &b : builds) {
        SCOPED_TRACE(b.built);
        EXPECT_STREQ(veltrox_settings_record_map_build(buf, sizeof(buf), b.conf, (char *)b.map),
                     b.built);
    }
    // A size of 0 or below leaves the buffer as it was and still returns it.
    strcpy(buf, "untouched");
    EXPECT_EQ(veltrox_settings_record_map_build(buf, 0, 1, (char *)"01"), buf);
    EXPECT_EQ(veltrox_settings_record_map_build(buf, -5, 1, (char *)"01"), buf);
    EXPECT_STREQ(buf, "untouched");
    // Size 4 leaves room for three characters and the terminator, cutting "[1,2][3,4]" to "[1,".
    veltrox_settings_record_map_build(buf, 4, 3, (char *)"0123");
    EXPECT_STREQ(buf, "[1,");

    // There are eight configurations, 0 to 7; any index outside that range gives "<unknown>".
    EXPECT_STREQ(veltrox_settings_get_record_channels_conf(8), "<unknown>");
    EXPECT_STREQ(veltrox_settings_get_record_channels_conf(-1), "<unknown>");
    EXPECT_STREQ(veltrox_settings_get_record_channels_conf(7), "Octa (8)");
    EXPECT_STREQ(veltrox_settings_get_record_maps_template(-1), "<unknown>");
    EXPECT_EQ(veltrox_settings_get_record_channels_conf_cnt(), 8);

    // Index 1 is Z, digit 35. Lower-case z reads as 0, and so do the terminator at index 3, a
    // negative index and a NULL map.
    char map[] = "0Zz";
    EXPECT_EQ(veltrox_settings_get_record_map_idx(1, map), 35);
    EXPECT_EQ(veltrox_settings_get_record_map_idx(2, map), 0);
    EXPECT_EQ(veltrox_settings_get_record_map_idx(3, map), 0);
    EXPECT_EQ(veltrox_settings_get_record_map_idx(-1, map), 0);
    EXPECT_EQ(veltrox_settings_get_record_map_idx(0, NULL), 0);
}

class Settings : public SimTest {
protected:
    /* Every text field "sentinel", both numbers 77. */
    static veltrox_io_settings_t sentinel()
    {
        veltrox_io_settings_t s;
        memset(&s, 0, sizeof(s));
        for (char *f : fields(&s))
            strcpy(f, "sentinel");
        s.record_channels_conf = s.keyer = 77;
        return s;
    }
    // These are the thirteen text fields that sentinel fills and the tests count; a field left out
    // of this list would go unchecked.
    static std::vector<char *> fields(veltrox_io_settings_t *s)
    {
        return {s->playback_osd, s->playback_timecode_src, s->record_timecode_src,
                s->record_bitdepth, s->record_channels_map, s->ver, s->mode, s->enc,
                s->record_producer_buffer, s->playback_consumer_preroll,
                s->playback_consumer_buffer, s->playback_consumer_prefill,
                s->playback_consumer_noscale};
    }
    // One entry of the name/value list that SettingsGet replies with.
    static sim::value setting(const char *name, const char *value)
    {
        return st({{"name", str(name)}, {"value", str(value)}});
    }
};

TEST_F(Settings, GetFillsOnlyTheNamedFields)
{
    // The reply sets ver under the name VeltroxIO, sets keyer, and adds an unknown name, which
    // must be ignored.
    sim().reply_with("VeltroxIO.SettingsGet",
                     st({{"result", i4(0)},
                         {"list", arr({setting("VeltroxIO", "2.7"), setting("keyer", "2"),
                                       setting("no_such_setting", "x")})}}));
    veltrox_io_settings_t s = sentinel();
    EXPECT_EQ(veltrox_io_settings_get(url(), &s), 0);
    EXPECT_STREQ(s.ver, "2.7");
    EXPECT_EQ(s.keyer, 2);
    EXPECT_EQ(s.record_channels_conf, 77);
    // Only ver was written: 13 text fields minus one leaves 12 sentinels.
    int untouched = 0;
    for (char *f : fields(&s))
        untouched += !strcmp(f, "sentinel");
    EXPECT_EQ(untouched, 12);
}

TEST_F(Settings, GetReadsTheWholeChannelAndNumbersByAtol)
{
    // Numbers are parsed with atol: "five" has no leading digit and gives 0, and "1x" stops at x
    // and gives 1.
    sim().lock()->settings.values["record_channels_conf"] = "five";
    sim().lock()->settings.values["keyer"] = "1x";
    veltrox_io_settings_t s = sentinel();
    EXPECT_EQ(veltrox_io_settings_get(url(), &s), 0);
    // The simulator's default channel writes every field over the sentinels, including the empty
    // playback_osd.
    EXPECT_STREQ(s.mode, "1080i50");
    EXPECT_STREQ(s.enc, "xdcam");
    EXPECT_STREQ(s.record_channels_map, "0123");
    EXPECT_STREQ(s.playback_osd, "");
    EXPECT_STREQ(s.record_bitdepth, "10");
    EXPECT_EQ(s.record_channels_conf, 0);
    EXPECT_EQ(s.keyer, 1);
}

TEST_F(Settings, ReadFailures)
{
    const struct {
        const char *what;
        std::function<void(sim::server &)> arrange;
        int result;
        const char *line;
    } cases[] = {
        {"fault", [](sim::server &s) { s.fault("VeltroxIO.SettingsGet", 3, "down"); }, -14,
         "xmlrpc_client_callX"},
        {"negative result", [](sim::server &s) { s.set_member("VeltroxIO.SettingsGet", "result", i4(-5)); },
         -5, "VeltroxIO.SettingsGet return -5"},
        {"no list", [](sim::server &s) { s.drop_member("VeltroxIO.SettingsGet", "list"); }, -14,
         "decompose value failed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Overrides left by the previous case are cleared, so each failure stands alone.
        sim().clear_overrides();
        c.arrange(sim());
        veltrox_io_settings_t s = sentinel();
        stderr_capture err;
        EXPECT_EQ(veltrox_io_settings_get(url(), &s), c.result);
        EXPECT_NE(err.take().find(c.line), std::string::npos);
        // mode still holding "sentinel" shows that a failed read writes nothing into the struct.
        EXPECT_STREQ(s.mode, "sentinel");
    }
}

TEST_F(Settings, ModesWithEncodersAndDisplays)
{
    veltrox_io_mode_t **modes = NULL;
    // The count leaves out the NULL terminator at modes[2]; the enc and osd lists are
    // NULL-terminated as well.
    ASSERT_EQ(veltrox_io_settings_get_modes(url(), &modes), 2);
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes[2], nullptr);
    EXPECT_STREQ(modes[1]->name, "576i50");
    EXPECT_STREQ(modes[1]->desc, "SD 576i 50");
    ASSERT_EQ(modes[1]->enc_cnt, 2);
    EXPECT_EQ(modes[1]->enc[1]->idx, 3);
    EXPECT_STREQ(modes[1]->enc[1]->name, "dv");
    EXPECT_STREQ(modes[1]->enc[1]->desc, "DV25");
    ASSERT_EQ(modes[0]->osd_cnt, 2);
    EXPECT_STREQ(modes[0]->osd[1], "clock");
    EXPECT_EQ(modes[0]->osd[2], nullptr);
    // Freeing sets the caller's pointer to nullptr, so a second free gets -22, as does a NULL
    // argument.
    EXPECT_EQ(veltrox_io_settings_free_modes(&modes), 0);
    EXPECT_EQ(modes, nullptr);
    EXPECT_EQ(veltrox_io_settings_free_modes(&modes), -22);
    EXPECT_EQ(veltrox_io_settings_free_modes(NULL), -22);

    // One mode with two encoders and no osds; its osd list is still an allocated array that holds
    // only the terminator.
    sim().lock()->settings.modes = {{4, "720p50", "", {{0, "a", "A / MXF"}, {1, "b", "B"}}, {}}};
    ASSERT_EQ(veltrox_io_settings_get_modes(url(), &modes), 1);
    EXPECT_EQ(modes[0]->idx, 4);
    EXPECT_EQ(modes[0]->enc_cnt, 2);
    EXPECT_EQ(modes[0]->osd_cnt, 0);
    ASSERT_NE(modes[0]->osd, nullptr);
    EXPECT_EQ(modes[0]->osd[0], nullptr);
    veltrox_io_settings_free_modes(&modes);

    sim().lock()->settings.modes.clear();
    // An empty mode list gives 0 and an allocated array that holds only the terminator.
    ASSERT_EQ(veltrox_io_settings_get_modes(url(), &modes), 0);
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes[0], nullptr);
    veltrox_io_settings_free_modes(&modes);
}

// The first mode is read in full before the second fails: nothing may leak
// (LeakSanitizer) and nothing is handed out.
TEST_F(Settings, BadSecondModeDropsTheList)
{
    auto enc = st({{"idx", i4(0)}, {"name", str("e")}, {"desc", str("E")}});
    auto good = st({{"idx", i4(0)}, {"name", str("m")}, {"desc", str("M")},
                    {"list", arr({enc, enc})}, {"osds", arr({arr({str("o")})})}});
    // Each second mode breaks a different part: no osds member, an integer among the encoders, and
    // an integer inside an osd list.
    const sim::value bad_seconds[] = {
        st({{"idx", i4(1)}, {"name", str("n")}, {"desc", str("N")}, {"list", arr()}}),
        st({{"idx", i4(1)}, {"name", str("n")}, {"desc", str("N")}, {"list", arr({enc, i4(3)})},
            {"osds", arr()}}),
        st({{"idx", i4(1)}, {"name", str("n")}, {"desc", str("N")}, {"list", arr({enc})},
            {"osds", arr({arr({str("o")}), arr({i4(2)})})}}),
    };
    for (const auto &bad : bad_seconds) {
        SCOPED_TRACE(bad.repr());
        sim().reply_with("VeltroxIO.SettingsGetModes",
                         st({{"result", i4(0)}, {"list", arr({good, bad})}}));
        // modes first points at itself, a non-null value, so the check below proves that the
        // failed call reset it.
        veltrox_io_mode_t **modes = (veltrox_io_mode_t **)&modes;
        stderr_capture err;
        EXPECT_EQ(veltrox_io_settings_get_modes(url(), &modes), -14);
        EXPECT_EQ(modes, nullptr);
        EXPECT_NE(err.take().find("veltrox_io_settings_get_modes:"), std::string::npos);
    }
}

TEST_F(Settings, WritesTravelWithTheirWireTypes)
{
    char mode[] = "576i50", enc[] = "dv";
    // set_mode sends indices as i4, and set_mode2 sends names as strings to the same
    // SettingsSetMode method.
    EXPECT_EQ(veltrox_io_settings_set_mode(url(), 1, 3), 0);
    EXPECT_EQ(veltrox_io_settings_set_mode2(url(), mode, enc), 0);
    // The simulator refuses mode 1 with encoder 1, but the call was still sent, which is why three
    // SetMode calls are recorded.
    EXPECT_EQ(veltrox_io_settings_set_mode(url(), 1, 1), -22);
    EXPECT_EQ(veltrox_io_settings_set_value(url(), "keyer", "2"), 0);
    EXPECT_EQ(veltrox_io_settings_save(url()), 0);

    auto set_mode = calls("VeltroxIO.SettingsSetMode");
    ASSERT_EQ(set_mode.size(), 3u);
    EXPECT_EQ(set_mode[0].params, (std::vector<sim::value>{i4(1), i4(3)}));
    EXPECT_EQ(set_mode[1].params, (std::vector<sim::value>{str("576i50"), str("dv")}));
    EXPECT_EQ(params_of("VeltroxIO.SettingsSetValue"),
              (std::vector<sim::value>{str("keyer"), str("2")}));
    EXPECT_EQ(params_of("VeltroxIO.SettingsSave"), std::vector<sim::value>{});
    auto w = sim().lock();
    EXPECT_EQ(w->settings.values["mode"], "576i50");
    EXPECT_EQ(w->settings.values["enc"], "dv");
    EXPECT_EQ(w->settings.values["keyer"], "2");
    // Save sends no parameters; the simulator counts one save.
    EXPECT_EQ(w->settings.saves, 1);
}

} // namespace
