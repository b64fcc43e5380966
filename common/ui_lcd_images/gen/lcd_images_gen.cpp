/* Draws the seven-segment glyphs of the LCD and LED time displays and writes
 * them twice: as gdk-pixbuf inline data in a C++ header (compiled into the
 * programs) and as PNG files (installed into the programs' pixmaps folders).
 *
 *   lcd_images_gen HEADER PNG_FOLDER
 *
 * The pictures are made from geometry alone, so every build gives the same
 * bytes. */

#include <cairo.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

struct rgb {
    double r, g, b;
};

struct glyph_set {
    const char *name;   /* prefix of the arrays and files */
    int digit_w;        /* width of a digit, " " and "-" */
    int colon_w;
    int h;
    const char *chars;  /* the characters the set draws */
    rgb bg, lit, unlit;
};

/* Green LCD for the clocks, red LED for the deck timecode. */
const glyph_set sets[] = {
    {"lcd1", 26, 8, 43, "0123456789:",
     {0.03, 0.06, 0.04}, {0.40, 1.00, 0.55}, {0.07, 0.17, 0.10}},
    {"led1", 23, 7, 40, "0123456789: -",
     {0.06, 0.03, 0.03}, {1.00, 0.25, 0.13}, {0.20, 0.06, 0.05}},
};

/* Segment bits a..g, clockwise from the top, g in the middle. */
enum { SA = 1, SB = 2, SC = 4, SD = 8, SE = 16, SF = 32, SG = 64 };

int segments_of(char c)
{
    switch (c) {
    case '0': return SA | SB | SC | SD | SE | SF;
    case '1': return SB | SC;
    case '2': return SA | SB | SG | SE | SD;
    case '3': return SA | SB | SG | SC | SD;
    case '4': return SF | SG | SB | SC;
    case '5': return SA | SF | SG | SC | SD;
    case '6': return SA | SF | SG | SE | SC | SD;
    case '7': return SA | SB | SC;
    case '8': return SA | SB | SC | SD | SE | SF | SG;
    case '9': return SA | SB | SC | SD | SF | SG;
    case '-': return SG;
    default: return 0; /* " ": every segment dark */
    }
}

/* A bar with pointed ends from (x0, y0) to (x1, y1), horizontal or vertical. */
void bar(cairo_t *cr, double x0, double y0, double x1, double y1, double t)
{
    double k = t / 2;
    if (y0 == y1) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x0 + k, y0 - k);
        cairo_line_to(cr, x1 - k, y0 - k);
        cairo_line_to(cr, x1, y0);
        cairo_line_to(cr, x1 - k, y0 + k);
        cairo_line_to(cr, x0 + k, y0 + k);
    } else {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x0 + k, y0 + k);
        cairo_line_to(cr, x0 + k, y1 - k);
        cairo_line_to(cr, x0, y1);
        cairo_line_to(cr, x0 - k, y1 - k);
        cairo_line_to(cr, x0 - k, y0 + k);
    }
    cairo_close_path(cr);
}

void set_colour(cairo_t *cr, const rgb &c)
{
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void draw_digit(cairo_t *cr, const glyph_set &s, char c)
{
    const double w = s.digit_w, h = s.h;
    const double t = w * 0.17;          /* segment thickness */
    const double gap = 1.0;             /* dark seam between segments */
    const double l = w * 0.16 + t / 2, r = w - w * 0.16 - t / 2;
    const double top = h * 0.08 + t / 2, mid = h / 2, bot = h - h * 0.08 - t / 2;

    const int lit = segments_of(c);
    const struct {
        int bit;
        double x0, y0, x1, y1;
    } segs[] = {
        {SA, l + gap, top, r - gap, top}, {SB, r, top + gap, r, mid - gap},
        {SC, r, mid + gap, r, bot - gap}, {SD, l + gap, bot, r - gap, bot},
        {SE, l, mid + gap, l, bot - gap}, {SF, l, top + gap, l, mid - gap},
        {SG, l + gap, mid, r - gap, mid},
    };
    for (const auto &sg : segs) {
        bar(cr, sg.x0, sg.y0, sg.x1, sg.y1, t);
        set_colour(cr, lit & sg.bit ? s.lit : s.unlit);
        cairo_fill(cr);
    }
}

void draw_colon(cairo_t *cr, const glyph_set &s)
{
    const double d = s.colon_w * 0.5, x = (s.colon_w - d) / 2;
    set_colour(cr, s.lit);
    cairo_rectangle(cr, x, s.h * 0.33 - d / 2, d, d);
    cairo_rectangle(cr, x, s.h * 0.67 - d / 2, d, d);
    cairo_fill(cr);
}

/* File and array name part of a character. */
std::string label_of(char c)
{
    switch (c) {
    case ':': return "colon";
    case ' ': return "space";
    case '-': return "minus";
    default: return std::string(1, c);
    }
}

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
    const uint32_t rowstride = (uint32_t)w * 4;
    put_be32(out, 0x47646b50);                       /* "GdkP" */
    put_be32(out, 24 + rowstride * (uint32_t)h);
    put_be32(out, 0x01010002);                       /* raw, 8 bits, RGBA */
    put_be32(out, rowstride);
    put_be32(out, (uint32_t)w);
    put_be32(out, (uint32_t)h);
    for (int y = 0; y < h; y++) {
        const uint32_t *row = (const uint32_t *)(px + (size_t)y * stride);
        for (int x = 0; x < w; x++) {
            uint32_t p = row[x];   /* premultiplied ARGB in native order */
            uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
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
    fprintf(f, "static const guint8 %s[] = {", name.c_str());
    for (size_t i = 0; i < bytes.size(); i++)
        fprintf(f, "%s0x%02x,", i % 16 ? " " : "\n    ", bytes[i]);
    fprintf(f, "\n};\n\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s HEADER PNG_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string png_dir = argv[2];
    const std::string tmp = std::string(argv[1]) + ".tmp";
    FILE *f = fopen(tmp.c_str(), "w");
    if (!f) {
        perror(tmp.c_str());
        return 1;
    }
    fprintf(f, "/* Made by lcd_images_gen: seven-segment glyphs as gdk-pixbuf inline data. */\n"
               "#include <glib.h>\n\n");

    int failures = 0;
    for (const glyph_set &s : sets) {
        for (const char *c = s.chars; *c; c++) {
            const int w = *c == ':' ? s.colon_w : s.digit_w;
            cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, s.h);
            cairo_t *cr = cairo_create(surface);
            set_colour(cr, s.bg);
            cairo_paint(cr);
            if (*c == ':')
                draw_colon(cr, s);
            else
                draw_digit(cr, s, *c);
            cairo_destroy(cr);
            cairo_surface_flush(surface);

            const std::string name = std::string(s.name) + "_" + label_of(*c);
            write_array(f, name, pixdata_of(surface));
            const std::string png = png_dir + "/" + name + ".png";
            if (cairo_surface_write_to_png(surface, png.c_str()) != CAIRO_STATUS_SUCCESS) {
                fprintf(stderr, "lcd_images_gen: cannot write %s\n", png.c_str());
                failures++;
            }
            cairo_surface_destroy(surface);
        }
    }
    if (fclose(f) != 0 || failures || rename(tmp.c_str(), argv[1]) != 0) {
        fprintf(stderr, "lcd_images_gen: cannot write %s\n", argv[1]);
        remove(tmp.c_str());
        return 1;
    }
    cairo_debug_reset_static_data();
    return 0;
}
