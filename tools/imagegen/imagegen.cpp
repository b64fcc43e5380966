/*
 * Turns cairo-drawn pictures into a generated C++ source of gdk-pixbuf inline arrays, plus PNG
 * files. imagegen_main checks the command line and passes it to imagegen_write. That function
 * draws each picture on its own ARGB32 surface, serialises the surface through pixdata_of and
 * prints it with write_array, then saves the same surface as a PNG. The source is written to a
 * sibling ".tmp" file first, and only a fully successful run renames it over the target.
 */
#include "tools/imagegen/imagegen.h"

#include <stdint.h>
#include <stdio.h>

namespace {

// Most significant byte first, the order the pixdata header fields are read in.
void put_be32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((uint8_t)(v >> shift));
}

/* The serialised GdkPixdata stream that gdk_pixbuf_new_from_inline reads:
 * magic, length, type (RGBA, 8-bit samples, raw), rowstride, width, height,
 * then the rows of non-premultiplied RGBA. */
std::vector<uint8_t> pixdata_of(cairo_surface_t *surface)
{
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t *px = cairo_image_surface_get_data(surface);

    std::vector<uint8_t> out;
    // Output rows are packed at four bytes per pixel, while surface rows are read at cairo's own
    // stride, which may be larger.
    const uint32_t rowstride = (uint32_t)w * 4;
    put_be32(out, 0x47646b50); /* "GdkP" */
    // The length covers the 24-byte header plus the pixel rows: a 24x24 picture gives 24 + 96*24 =
    // 2328.
    put_be32(out, 24 + rowstride * (uint32_t)h);
    put_be32(out, 0x01010002); /* raw, 8 bits, RGBA */
    put_be32(out, rowstride);
    put_be32(out, (uint32_t)w);
    put_be32(out, (uint32_t)h);
    for (int y = 0; y < h; y++) {
        const uint32_t *row = (const uint32_t *)(px + (size_t)y * stride);
        for (int x = 0; x < w; x++) {
            uint32_t p = row[x]; /* premultiplied ARGB in native order */
            uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Cairo keeps colour multiplied by alpha, and this undoes it with rounding: a = 128, r
            // = 64 gives (16320 + 64) / 128 = 128. Fully opaque pixels need no change, and a = 0
            // is excluded because it would divide by zero.
            if (a && a != 255) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            out.push_back((uint8_t)r);
            out.push_back((uint8_t)g);
            out.push_back((uint8_t)b);
            out.push_back((uint8_t)a);
        }
    }
    return out;
}

void write_array(FILE *f, const std::string &name, const std::vector<uint8_t> &bytes)
{
    // The extern declaration gives the const array external linkage in C++, so other translation
    // units can refer to it.
    fprintf(f, "extern const guint8 %s[];\nconst guint8 %s[] = {", name.c_str(), name.c_str());
    for (size_t i = 0; i < bytes.size(); i++)
        fprintf(f, "%s0x%02x,", i % 16 ? " " : "\n    ", bytes[i]);
    fprintf(f, "\n};\n\n");
}

} // namespace

int imagegen_write(const char *generator, const char *source_path, const char *png_dir,
                   const std::vector<imagegen_picture> &pictures)
{
    const std::string tmp = std::string(source_path) + ".tmp";
    FILE *f = fopen(tmp.c_str(), "w");
    if (!f) {
        perror(tmp.c_str());
        return 1;
    }
    fprintf(f, "/* Made by %s: pictures as gdk-pixbuf inline data. */\n#include <glib.h>\n\n",
            generator);

    int failures = 0;
    for (const imagegen_picture &p : pictures) {
        cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.w, p.h);
        cairo_t *cr = cairo_create(surface);
        p.draw(cr);
        cairo_destroy(cr);
        // Cairo requires a flush after drawing before the surface data is read directly.
        cairo_surface_flush(surface);

        write_array(f, p.name, pixdata_of(surface));
        const std::string png = std::string(png_dir) + "/" + p.name + ".png";
        if (cairo_surface_write_to_png(surface, png.c_str()) != CAIRO_STATUS_SUCCESS) {
            fprintf(stderr, "%s: cannot write %s\n", generator, png.c_str());
            failures++;
        }
        cairo_surface_destroy(surface);
    }
    // fclose is called first, so the file is closed on every path. The rename is tried only if the
    // close succeeded and every PNG was written; otherwise the partial file is removed and the old
    // source stays in place.
    if (fclose(f) != 0 || failures || rename(tmp.c_str(), source_path) != 0) {
        fprintf(stderr, "%s: cannot write %s\n", generator, source_path);
        remove(tmp.c_str());
        return 1;
    }
    cairo_debug_reset_static_data();
    return 0;
}

int imagegen_main(int argc, char **argv, const std::vector<imagegen_picture> &pictures)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s SOURCE PNG_FOLDER\n", argv[0]);
        return 2;
    }
    return imagegen_write(argv[0], argv[1], argv[2], pictures);
}
