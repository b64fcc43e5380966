#ifndef VELTROX_IMAGEGEN_PLAYOUT_H
#define VELTROX_IMAGEGEN_PLAYOUT_H

/* The main-window pictures both playout programs draw alike; each program's
 * generator adds its own and names the lines of its help window. */

#include <string>
#include <vector>

#include "tools/imagegen/imagegen.h"

std::vector<imagegen_picture> imagegen_playout_pictures(const std::vector<std::string> &help);

#endif
