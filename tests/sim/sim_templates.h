#ifndef VELTROX_SIM_TEMPLATES_H
#define VELTROX_SIM_TEMPLATES_H

/* The library server's graphics templates in the simulator: named lists of
 * layer texts with their variables, the server's fonts, the playlist insert
 * of a template and the render of one into a file.
 *
 * Choices where the client's contract leaves the server open:
 * - A template is created empty by "LibTemplateAdd" (-17 when the name is
 *   taken); "LibTemplateSet" replaces the layers of an existing one (-2 for an
 *   unknown name). Its variables are set by the test, not read from layers.
 * - "LibTemplateRename"(src, dst) and "LibTemplateClone"(src, dst) give -2 for
 *   an unknown src and -17 when dst exists; "LibTemplateReplace"(src, dst)
 *   gives src the layers and variables of dst (-2 unless both exist).
 * - "LibTemplateGet" and "LibListTemplateVars" of an unknown name give -2 with
 *   an empty list. "LibTemplateSet" keeps a template's plain_layers.
 * - "PlaylistInsertTemplate"(idx, name, in, out, ...) puts a clip of `name`
 *   from `in` to the last frame `out` with the cookie into the channel's
 *   playlist before `idx`, or at its end for -1; -22 when out < in. Assets
 *   are not checked against the store; the clip keeps the asset names in
 *   order and the variables.
 * - "LibTemplateBuild" answers the file name "render-N.mxf", N counting the
 *   renders from 1. */

#include "tests/sim/sim_value.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sim {

class server;

struct tmpl {
    std::vector<std::string> layers; /* the layer texts, byte for byte */
    std::vector<std::string> vars;
    /* Indexes of layers that "LibTemplateGet" answers as plain strings where
     * base64 is due, as a broken server would (veltrox-sim's
     * --tmpl-plain-layer). */
    std::set<size_t> plain_layers;
};

struct templates {
    std::map<std::string, tmpl> store;
    std::vector<std::pair<std::string, std::string>> fonts; /* family, style */
    int renders = 0;
};

/* Registers the "VeltroxLib" template methods and "VeltroxIO.PlaylistInsertTemplate". */
void templates_install(server &srv);

} // namespace sim

#endif
