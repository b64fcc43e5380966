#ifndef VELTROX_SIM_PNG_H
#define VELTROX_SIM_PNG_H

/* The simulator's thumbnails: a real PNG file of one colour, so clients
 * decode them with their usual image loaders. */

#include <cstdint>
#include <string>

namespace sim {

/* An 8-bit RGB PNG of width x height pixels (both at least 1). */
std::string png_solid(int width, int height, uint8_t r, uint8_t g, uint8_t b);

} // namespace sim

#endif
