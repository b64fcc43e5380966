#ifndef VELTROX_SIM_SETTINGS_H
#define VELTROX_SIM_SETTINGS_H

/* A channel's named settings and its video modes in the simulator.
 *
 * Choices where the client's contract leaves the server open:
 * - "SettingsGet" lists every setting as {"name", "value"} in name order.
 * - "SettingsSetValue"(name, value) stores any name, known or not.
 * - "SettingsSetMode" takes (mode idx, encoder idx) or (mode name, encoder
 *   name) and sets the "mode" and "enc" settings to the names; an unknown
 *   index gives -22, an unknown name -2. Other parameter types are refused.
 * - "SettingsSave" only counts. */

#include <map>
#include <string>
#include <vector>

namespace sim {

class server;

struct settings_enc {
    int idx;
    std::string name, desc;
};

struct settings_mode {
    int idx;
    std::string name, desc;
    std::vector<settings_enc> encs;
    std::vector<std::string> osds;
};

struct settings {
    std::map<std::string, std::string> values;
    std::vector<settings_mode> modes;
    int saves = 0;

    /* A recording channel: two modes with encoders described "codec /
     * format" (one without " / ") and on-screen displays. */
    settings();
};

/* Registers the "VeltroxIO.Settings*" methods. */
void settings_install(server &srv);

} // namespace sim

#endif
