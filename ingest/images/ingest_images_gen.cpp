/* Draws the pictures of VeltroxIngestUI's main window and channel panels
 * (connection lamps, record labels, channel buttons, the preview/settings
 * swap buttons, window icons) and writes them as gdk-pixbuf inline data and
 * PNG copies for the pixmaps folder.
 *
 *   ingest_images_gen SOURCE PNG_FOLDER
 *
 * Made from geometry and the DejaVu fonts, so every build gives the same
 * pictures. */

#include "tools/imagegen/imagegen.h"
#include "tools/imagegen/imagegen_draw.h"

#include <cairo.h>

#include <math.h>

namespace {

using namespace imagegen;

void bars(cairo_t *cr, double x, double y, double w, double h)
{
    cairo_rectangle(cr, x, y, w * 0.36, h);
    cairo_rectangle(cr, x + w * 0.64, y, w * 0.36, h);
    cairo_fill(cr);
}

/* The record label of the status column: what the channel does, at a glance. */
enum sign { SIGN_NONE, SIGN_REC, SIGN_PAUSE, SIGN_CUED, SIGN_PLAY };

void rec_label(cairo_t *cr, rgb c, const char *text, sign s)
{
    colour(cr, c);
    rounded_rect(cr, 1, 1, 198, 38, 6);
    cairo_fill(cr);
    colour(cr, white);
    switch (s) {
    case SIGN_REC:
        dot(cr, 24, 20, 10);
        break;
    case SIGN_PAUSE:
        bars(cr, 14, 10, 20, 20);
        break;
    case SIGN_CUED:
        cairo_set_line_width(cr, 3);
        cairo_arc(cr, 24, 20, 9, 0, 2 * M_PI);
        cairo_stroke(cr);
        dot(cr, 24, 20, 4);
        break;
    case SIGN_PLAY:
        triangle(cr, 15, 10, 18, 20);
        break;
    case SIGN_NONE:
        break;
    }
    text_centred(cr, text, 116, 20, 17);
}

void button_rec(cairo_t *cr)
{
    plate(cr, ink, 32);
    colour(cr, red);
    dot(cr, 16, 16, 9);
}

void button_rec2(cairo_t *cr)
{
    plate(cr, red, 32);
    dot(cr, 16, 16, 7);
    colour(cr, red);
    dot(cr, 16, 16, 3);
}

void button_pause(cairo_t *cr)
{
    plate(cr, amber, 32);
    bars(cr, 9, 9, 14, 14);
}

void button_unpause(cairo_t *cr)
{
    plate(cr, green, 32);
    triangle(cr, 12, 8, 13, 16);
}

/* Record next: the record dot with a cut mark, the segment ending. */
void button_next(cairo_t *cr)
{
    plate(cr, red, 32);
    dot(cr, 13, 16, 6);
    cairo_rectangle(cr, 21, 9, 3, 14);
    cairo_fill(cr);
}

void button_stop(cairo_t *cr)
{
    plate(cr, ink, 32);
    cairo_rectangle(cr, 10, 10, 12, 12);
    cairo_fill(cr);
}

/* The position switch: the face says what is shown now. */
void position_switch(cairo_t *cr, const char *text, rgb c)
{
    colour(cr, c);
    rounded_rect(cr, 1, 5, 38, 22, 4);
    cairo_fill(cr);
    colour(cr, white);
    text_centred(cr, text, 20, 16, 11);
}

/* The swap buttons over the preview and the settings. */
void show_preview(cairo_t *cr)
{
    colour(cr, ink);
    rounded_rect(cr, 2, 5, 28, 20, 3);
    cairo_fill(cr);
    colour(cr, blue);
    cairo_rectangle(cr, 5, 8, 22, 14);
    cairo_fill(cr);
    colour(cr, white);
    triangle(cr, 13, 11, 8, 8);
}

void show_settings(cairo_t *cr)
{
    colour(cr, grey);
    cairo_set_line_width(cr, 4);
    for (int i = 0; i < 8; i++) {
        double a = i * M_PI / 4;
        cairo_move_to(cr, 16 + 8 * cos(a), 16 + 8 * sin(a));
        cairo_line_to(cr, 16 + 13 * cos(a), 16 + 13 * sin(a));
    }
    cairo_stroke(cr);
    dot(cr, 16, 16, 9);
    colour(cr, white);
    dot(cr, 16, 16, 4);
}

/* The window icons: the suite's logo with a record dot. */
void icon(cairo_t *cr, int s)
{
    logo_square(cr, s);
    colour(cr, red);
    dot(cr, s * 0.8, s * 0.8, s * 0.18);
}

} // namespace

int main(int argc, char **argv)
{
    return imagegen_main(
        argc, argv,
        {
            {"status_offline_image", 24, 24, [](cairo_t *c) { lamp(c, red); }},
            {"status_online_image", 24, 24, [](cairo_t *c) { lamp(c, green); }},
            {"rec_label_empty_image", 200, 40, [](cairo_t *c) { rec_label(c, grey, "", SIGN_NONE); }},
            {"rec_label_image", 200, 40, [](cairo_t *c) { rec_label(c, red, "REC", SIGN_REC); }},
            {"rec_label_paused_image", 200, 40,
             [](cairo_t *c) { rec_label(c, amber, "PAUSED", SIGN_PAUSE); }},
            {"rec_label_cued_image", 200, 40, [](cairo_t *c) { rec_label(c, blue, "CUED", SIGN_CUED); }},
            {"rec_label_play_image", 200, 40, [](cairo_t *c) { rec_label(c, green, "PLAY", SIGN_PLAY); }},
            {"rec_button_image", 32, 32, button_rec},
            {"rec2_button_image", 32, 32, button_rec2},
            {"rec_pause_button_image", 32, 32, button_pause},
            {"rec_unpause_button_image", 32, 32, button_unpause},
            {"stop_button_image", 32, 32, button_stop},
            {"rec_next_button_image", 32, 32, button_next},
            {"tc_dur_button_image", 40, 32, [](cairo_t *c) { position_switch(c, "DUR", ink); }},
            {"tc_timecode_button_image", 40, 32, [](cairo_t *c) { position_switch(c, "TC", blue); }},
            {"button_show_prv_image", 32, 32, show_preview},
            {"button_show_cfg_image", 32, 32, show_settings},
            {"ingest_icon_16", 16, 16, [](cairo_t *c) { icon(c, 16); }},
            {"ingest_icon_32", 32, 32, [](cairo_t *c) { icon(c, 32); }},
            {"ingest_icon_48", 48, 48, [](cairo_t *c) { icon(c, 48); }},
        });
}
