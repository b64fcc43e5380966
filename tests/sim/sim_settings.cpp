/*
 * Simulates the settings methods. The default settings are a fixed table of named values plus two
 * video modes, and settings_install registers five handlers that read or change world::settings
 * under the world lock. Each handler first checks the number and types of its parameters and
 * answers bad_params when they don't match. The two listing methods share the {"result": 0,
 * "list": [...]} answer form.
 */
#include "tests/sim/sim_settings.h"
#include "tests/sim/sim_server.h"

namespace sim {

settings::settings()
{
    values = {
        {"VeltroxIO", "VeltroxIO 2.7.1 (sim)"},
        {"mode", "1080i50"},
        {"enc", "xdcam"},
        {"keyer", "0"},
        {"playback_osd", ""},
        {"playback_timecode_src", "1"},
        {"playback_consumer_buffer", "10"},
        {"playback_consumer_prefill", "5"},
        {"playback_consumer_preroll", "3"},
        {"playback_consumer_noscale", "0"},
        {"record_timecode_src", "0"},
        {"record_bitdepth", "10"},
        {"record_channels_conf", "3"},
        {"record_channels_map", "0123"},
        {"record_producer_buffer", "25"},
    };
    modes = {
        {0, "1080i50", "HD 1080i 50",
         {{0, "xdcam", "MPEG-2 XDCAM HD422 / MXF"}, {1, "dnxhd", "DNxHD 120 / MOV"}},
         {"safe_area", "clock"}},
        {1, "576i50", "SD 576i 50",
         {{0, "imx", "IMX 50 / MXF"}, {3, "dv", "DV25"}},
         {"clock"}},
    };
}

namespace {

using params = std::vector<value>;

// Every list answer carries result 0 beside its list.
reply list_reply(std::vector<value> list)
{
    return reply::ok(st({{"result", i4(0)}, {"list", arr(std::move(list))}}));
}

// Each on-screen display is wrapped in its own one-element array: osds {"clock"} becomes
// [["clock"]].
value mode_value(const settings_mode &m)
{
    std::vector<value> encs, osds;
    for (const settings_enc &e : m.encs)
        encs.push_back(st({{"idx", i4(e.idx)}, {"name", str(e.name)}, {"desc", str(e.desc)}}));
    for (const std::string &o : m.osds)
        osds.push_back(arr({str(o)}));
    return st({{"idx", i4(m.idx)},
               {"name", str(m.name)},
               {"desc", str(m.desc)},
               {"list", arr(std::move(encs))},
               {"osds", arr(std::move(osds))}});
}

/* Sets "mode" and "enc" to the mode and encoder that `pick` finds. */
template <class F>
int set_mode(settings &s, F pick)
{
    // The first match in mode order, then encoder order, wins and returns 0. With no match it
    // returns -1 and leaves values untouched.
    for (const settings_mode &m : s.modes)
        for (const settings_enc &e : m.encs)
            if (pick(m, e)) {
                s.values["mode"] = m.name;
                s.values["enc"] = e.name;
                return 0;
            }
    return -1;
}

} // namespace

void settings_install(server &srv)
{
    srv.handle("VeltroxIO.SettingsGet", [](world &w, const params &p) {
        if (!p.empty())
            return reply::bad_params("VeltroxIO.SettingsGet");
        std::vector<value> list;
        // std::map iteration gives the settings in name order.
        for (const auto &v : w.settings.values)
            list.push_back(st({{"name", str(v.first)}, {"value", str(v.second)}}));
        return list_reply(std::move(list));
    });
    srv.handle("VeltroxIO.SettingsGetModes", [](world &w, const params &p) {
        if (!p.empty())
            return reply::bad_params("VeltroxIO.SettingsGetModes");
        std::vector<value> list;
        for (const settings_mode &m : w.settings.modes)
            list.push_back(mode_value(m));
        return list_reply(std::move(list));
    });
    srv.handle("VeltroxIO.SettingsSetMode", [](world &w, const params &p) {
        // (1, 3) sets mode "576i50" and enc "dv"; (0, 3) matches nothing, because index 3 exists
        // only under mode 1, and gives -22.
        if (params_match(p, "ii")) {
            int r = set_mode(w.settings, [&](const settings_mode &m, const settings_enc &e) {
                return m.idx == p[0].i && e.idx == p[1].i;
            });
            return reply::status(r ? -22 : 0);
        }
        // ("1080i50", "dv") gives -2 because "dv" belongs only to "576i50".
        if (params_match(p, "ss")) {
            int r = set_mode(w.settings, [&](const settings_mode &m, const settings_enc &e) {
                return m.name == p[0].s && e.name == p[1].s;
            });
            return reply::status(r ? -2 : 0);
        }
        return reply::bad_params("VeltroxIO.SettingsSetMode");
    });
    srv.handle("VeltroxIO.SettingsSetValue", [](world &w, const params &p) {
        if (!params_match(p, "ss"))
            return reply::bad_params("VeltroxIO.SettingsSetValue");
        // Any name is stored, and an existing value is overwritten.
        w.settings.values[p[0].s] = p[1].s;
        return reply::status(0);
    });
    srv.handle("VeltroxIO.SettingsSave", [](world &w, const params &p) {
        if (!p.empty())
            return reply::bad_params("VeltroxIO.SettingsSave");
        // Saving only bumps the counter for tests to check; values are left as they are.
        w.settings.saves++;
        return reply::status(0);
    });
}

} // namespace sim
