#include "tests/sim/sim_png.h"

#include <zlib.h>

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
    /* Each scanline: filter type 0, then the pixels. The lines are deflated
     * one at a time, so a huge picture costs only its packed size. */
    std::string line(1 + (size_t)width * 3, '\0');
    for (int x = 0; x < width; x++) {
        line[1 + 3 * (size_t)x] = (char)r;
        line[2 + 3 * (size_t)x] = (char)g;
        line[3 + 3 * (size_t)x] = (char)b;
    }
    std::string packed;
    z_stream z = {};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    Bytef out[65536];
    for (int y = 0; y <= height; y++) {
        z.next_in = (Bytef *)line.data();
        z.avail_in = y < height ? (uInt)line.size() : 0;
        int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = out;
            z.avail_out = sizeof(out);
            deflate(&z, flush);
            packed.append((const char *)out, sizeof(out) - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);

    std::string header;
    put_u32(header, (uint32_t)width);
    put_u32(header, (uint32_t)height);
    header += std::string("\x08\x02\x00\x00\x00", 5); /* 8-bit RGB, deflate, no interlace */

    std::string png("\x89PNG\r\n\x1a\n", 8);
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", "");
    return png;
}

} // namespace sim
