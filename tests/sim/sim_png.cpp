#include "tests/sim/sim_png.h"

#include <zlib.h>

#include <vector>

namespace sim {

namespace {

void put_u32(std::string &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += (char)((v >> shift) & 0xff);
}

/* Length, type, data and the CRC over type and data. */
void put_chunk(std::string &out, const char type[5], const std::string &data)
{
    put_u32(out, (uint32_t)data.size());
    std::string body = std::string(type, 4) + data;
    out += body;
    put_u32(out, (uint32_t)crc32(0, (const Bytef *)body.data(), (uInt)body.size()));
}

} // namespace

std::string png_solid(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    /* Each scanline: filter type 0, then the pixels. */
    std::string raw;
    raw.reserve((size_t)height * (1 + (size_t)width * 3));
    for (int y = 0; y < height; y++) {
        raw += '\0';
        for (int x = 0; x < width; x++) {
            raw += (char)r;
            raw += (char)g;
            raw += (char)b;
        }
    }
    std::vector<Bytef> packed(compressBound((uLong)raw.size()));
    uLongf packed_len = (uLongf)packed.size();
    compress(packed.data(), &packed_len, (const Bytef *)raw.data(), (uLong)raw.size());

    std::string header;
    put_u32(header, (uint32_t)width);
    put_u32(header, (uint32_t)height);
    header += std::string("\x08\x02\x00\x00\x00", 5); /* 8-bit RGB, deflate, no interlace */

    std::string png("\x89PNG\r\n\x1a\n", 8);
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", std::string((const char *)packed.data(), packed_len));
    put_chunk(png, "IEND", "");
    return png;
}

} // namespace sim
