/* The pictures both playout programs show (toolbar and transport buttons,
 * block icons, state images, logos and the help window's frame), drawn from
 * geometry and the DejaVu fonts so every build gives the same pictures. */

#include "tools/imagegen/imagegen_playout.h"
#include "tools/imagegen/imagegen.h"
#include "tools/imagegen/imagegen_draw.h"

#include <cairo.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace imagegen;

void arrow(cairo_t *cr, double cx, double top, double bottom, double head)
{
    // dir is +1 for a downward arrow and -1 for an upward one, so the same offsets work in both
    // directions.
    double dir = bottom > top ? 1 : -1;
    cairo_move_to(cr, cx, top);
    // The shaft stops 0.6*head short of the tip, so its end lies under the head. tool_up (top 21,
    // bottom 3, head 7) strokes to y = 7.2 and puts the head's base at y = 10, from x = 5 to 19.
    cairo_line_to(cr, cx, bottom - dir * head * 0.6);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - head, bottom - dir * head);
    cairo_line_to(cr, cx, bottom);
    cairo_line_to(cr, cx + head, bottom - dir * head);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void folder(cairo_t *cr, double s, rgb c)
{
    colour(cr, c);
    // The tab spans y 0.22s to 0.36s and the body starts at 0.30s, so the two overlap and read as
    // one shape.
    cairo_rectangle(cr, s * 0.08, s * 0.22, s * 0.36, s * 0.14);
    cairo_fill(cr);
    rounded_rect(cr, s * 0.08, s * 0.30, s * 0.84, s * 0.56, s * 0.06);
    cairo_fill(cr);
}

/* A 24-pixel toolbar picture. */
void tool_add(cairo_t *cr)
{
    colour(cr, green);
    cairo_rectangle(cr, 10, 3, 4, 18);
    // Both bars are filled in one call; under cairo's default winding rule their crossing stays
    // filled.
    cairo_rectangle(cr, 3, 10, 18, 4);
    cairo_fill(cr);
}

void tool_delete(cairo_t *cr)
{
    colour(cr, red);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, 5, 5);
    cairo_line_to(cr, 19, 19);
    cairo_move_to(cr, 19, 5);
    cairo_line_to(cr, 5, 19);
    cairo_stroke(cr);
}

void tool_edit(cairo_t *cr)
{
    colour(cr, amber);
    cairo_set_line_width(cr, 5);
    // The amber stroke is the pencil's body, and the ink triangle at its lower-left end is the
    // tip.
    cairo_move_to(cr, 6, 18);
    cairo_line_to(cr, 18, 6);
    cairo_stroke(cr);
    colour(cr, ink);
    cairo_move_to(cr, 3, 21);
    cairo_line_to(cr, 4, 16);
    cairo_line_to(cr, 8, 20);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void tool_preview(cairo_t *cr)
{
    colour(cr, ink);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 2, 12);
    // Two Bézier curves between the corners at (2, 12) and (22, 12) form the eye's outline; the
    // blue dot is the pupil.
    cairo_curve_to(cr, 7, 4, 17, 4, 22, 12);
    cairo_curve_to(cr, 17, 20, 7, 20, 2, 12);
    cairo_stroke(cr);
    colour(cr, blue);
    dot(cr, 12, 12, 4);
}

void tool_up(cairo_t *cr)
{
    colour(cr, blue);
    cairo_set_line_width(cr, 4);
    arrow(cr, 12, 21, 3, 7);
}

void tool_down(cairo_t *cr)
{
    colour(cr, blue);
    cairo_set_line_width(cr, 4);
    arrow(cr, 12, 3, 21, 7);
}

void tool_open(cairo_t *cr)
{
    folder(cr, 24, amber);
}

void tool_save(cairo_t *cr)
{
    floppy(cr, blue);
}

void brackets(cairo_t *cr, rgb c)
{
    colour(cr, c);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 9, 3);
    cairo_line_to(cr, 4, 3);
    cairo_line_to(cr, 4, 21);
    cairo_line_to(cr, 9, 21);
    cairo_move_to(cr, 15, 3);
    cairo_line_to(cr, 20, 3);
    cairo_line_to(cr, 20, 21);
    cairo_line_to(cr, 15, 21);
    cairo_stroke(cr);
}

void tool_block(cairo_t *cr)
{
    brackets(cr, ink);
}

void tool_loop(cairo_t *cr)
{
    colour(cr, green);
    cairo_set_line_width(cr, 3);
    // Angles start on the positive x axis, so leaving 0.3 radian at each end opens a gap on the
    // right, where the arrowhead is drawn.
    cairo_arc(cr, 12, 12, 7, 0.3, 2 * M_PI - 0.3);
    cairo_stroke(cr);
    cairo_move_to(cr, 21, 4);
    cairo_line_to(cr, 21, 12);
    cairo_line_to(cr, 14, 9);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void tool_transcode(cairo_t *cr)
{
    colour(cr, ink);
    cairo_set_line_width(cr, 3);
    cairo_arc(cr, 12, 12, 6, 0, 2 * M_PI);
    cairo_stroke(cr);
    // Eight spokes 45 degrees apart each run from radius 7 to 11, outside the ring. They are
    // gathered into one path and stroked together.
    for (int i = 0; i < 8; i++) {
        double a = i * M_PI / 4;
        cairo_move_to(cr, 12 + 7 * cos(a), 12 + 7 * sin(a));
        cairo_line_to(cr, 12 + 11 * cos(a), 12 + 11 * sin(a));
    }
    cairo_stroke(cr);
}

void tool_p2p(cairo_t *cr)
{
    colour(cr, ink);
    rounded_rect(cr, 1, 5, 22, 14, 2);
    cairo_fill(cr);
    // Two white circles sit on the dark body, with a small red dot near its top-right corner.
    colour(cr, white);
    dot(cr, 7, 12, 3.5);
    dot(cr, 17, 12, 3.5);
    colour(cr, red);
    dot(cr, 20, 7, 2);
}

/* Print to tape's GO: the word on a green plate. */
void p2t_go(cairo_t *cr)
{
    colour(cr, green);
    // This leaves a 1-pixel margin on every side of the 48 by 32 picture.
    rounded_rect(cr, 1, 1, 46, 30, 6);
    cairo_fill(cr);
    colour(cr, white);
    text_centred(cr, "GO", 24, 16, 16);
}

void tool_help(cairo_t *cr)
{
    colour(cr, blue);
    dot(cr, 12, 12, 11);
    colour(cr, white);
    text_centred(cr, "?", 12, 12, 17);
}

/* 40-pixel transport pictures on a round plate. */
void player_cue(cairo_t *cr)
{
    // plate leaves white as the source, so the signs of these four pictures need no colour of
    // their own.
    plate(cr, blue, 40);
    text_centred(cr, "CUE", 20, 20, 12);
}

void player_play(cairo_t *cr)
{
    plate(cr, green, 40);
    // The play sign spans x 14 to 31 and y 10 to 30, a little right of centre.
    triangle(cr, 14, 10, 17, 20);
}

void player_pause(cairo_t *cr)
{
    plate(cr, amber, 40);
    cairo_rectangle(cr, 12, 10, 6, 20);
    cairo_rectangle(cr, 22, 10, 6, 20);
    cairo_fill(cr);
}

void player_stop(cairo_t *cr)
{
    plate(cr, red, 40);
    cairo_rectangle(cr, 12, 12, 16, 16);
    cairo_fill(cr);
}

/* 16-pixel block column icons: a vertical bar with the block's ends. */
void block_icon(cairo_t *cr, bool begin, bool end, bool loop)
{
    // For a middle row the bar at x = 7 runs the full 16 pixels, so icons of neighbouring rows
    // join. A start or end shortens the bar so it stops at the tick at y = 3 or 13.
    colour(cr, loop ? green : blue);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 7, begin ? 3 : 0);
    cairo_line_to(cr, 7, end ? 13 : 16);
    cairo_stroke(cr);
    if (begin) {
        // Ticks begin at 5.5, half the 3-pixel line width left of the bar's centre, so they meet
        // the bar's outer edge.
        cairo_move_to(cr, 5.5, 3);
        cairo_line_to(cr, 14, 3);
        cairo_stroke(cr);
    }
    if (end) {
        cairo_move_to(cr, 5.5, 13);
        cairo_line_to(cr, 14, 13);
        cairo_stroke(cr);
    }
    // Only a loop that starts and ends on the same row gets the dot.
    if (loop && begin && end) {
        dot(cr, 12, 8, 2);
    }
}

/* The overall state banners of the status column. */
void state_banner(cairo_t *cr, rgb c, const char *text, int sign)
{
    colour(cr, c);
    rounded_rect(cr, 1, 1, 238, 46, 6);
    cairo_fill(cr);
    colour(cr, white);
    // sign 1 is play, 2 is pause, and any other value gives the stop square. All three signs sit
    // between x = 16 and about 36.
    if (sign == 1)
        triangle(cr, 16, 12, 20, 24);
    else if (sign == 2) {
        cairo_rectangle(cr, 16, 12, 7, 24);
        cairo_rectangle(cr, 28, 12, 7, 24);
        cairo_fill(cr);
    } else {
        cairo_rectangle(cr, 16, 14, 20, 20);
        cairo_fill(cr);
    }
    // 136 is halfway between the sign's right edge near 36 and the banner's right end near 236.
    text_centred(cr, text, 136, 24, 20);
}

void logo_wide(cairo_t *cr)
{
    // The 40-pixel square fills the picture's height, and the name starts 8 pixels to its right on
    // baseline 29.
    logo_square(cr, 40);
    colour(cr, ink);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    text_at(cr, "Veltrox", 48, 29, 24, true);
}

void logo_standard(cairo_t *cr, const char *text)
{
    colour(cr, ink);
    // This leaves a 1-pixel margin in the 64 by 32 picture; the standard's name is centred on the
    // plate.
    rounded_rect(cr, 1, 1, 62, 30, 4);
    cairo_fill(cr);
    colour(cr, white);
    text_centred(cr, text, 32, 16, 15);
}

void help_window(cairo_t *cr, const std::vector<std::string> &lines)
{
    colour(cr, white);
    // An ARGB32 surface starts transparent, so painting white gives the window an opaque
    // background.
    cairo_paint(cr);
    logo_wide(cr);
    colour(cr, ink);
    // Baselines start at 80, below the 40-pixel logo, and are 24 apart. In the 360-pixel picture
    // the last baseline that fits is the twelfth, at 344.
    double y = 80;
    for (const std::string &line : lines) {
        // The monospace face is set before each line, replacing the bold face the logo's text left
        // selected.
        cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 15);
        cairo_move_to(cr, 20, y);
        cairo_show_text(cr, line.c_str());
        y += 24;
    }
}

} // namespace

std::vector<imagegen_picture> imagegen_playout_pictures(const std::vector<std::string> &help)
{
    // The list order is the order in which the arrays are written. Each name becomes both the
    // array and the PNG file name, and each size must match the coordinates its drawing assumes:
    // 24 for the toolbar and lamp pictures, 40 for the transport ones. help is captured by copy,
    // so the help picture stays valid after the caller's vector is gone.
    return {
        {"item_add_image", 24, 24, tool_add},
        {"item_delete_image", 24, 24, tool_delete},
        {"item_edit_image", 24, 24, tool_edit},
        {"item_preview_image", 24, 24, tool_preview},
        {"item_move_up_image", 24, 24, tool_up},
        {"item_move_down_image", 24, 24, tool_down},
        {"playlist_open_image", 24, 24, tool_open},
        {"playlist_save_image", 24, 24, tool_save},
        {"item_block_image", 24, 24, tool_block},
        {"item_loop_image", 24, 24, tool_loop},
        {"playlist_transcode_image", 24, 24, tool_transcode},
        {"player_p2p_image", 24, 24, tool_p2p},
        {"help_button_image", 24, 24, tool_help},
        {"p2t_go_image", 48, 32, p2t_go},
        {"player_cue_image", 40, 40, player_cue},
        {"player_play_image", 40, 40, player_play},
        {"player_pause_image", 40, 40, player_pause},
        {"player_stop_image", 40, 40, player_stop},
        {"inline_image_block_type_block_middle", 16, 16, [](cairo_t *c) { block_icon(c, false, false, false); }},
        {"inline_image_block_type_block_start", 16, 16, [](cairo_t *c) { block_icon(c, true, false, false); }},
        {"inline_image_block_type_block_end", 16, 16, [](cairo_t *c) { block_icon(c, false, true, false); }},
        {"inline_image_block_type_block_single", 16, 16, [](cairo_t *c) { block_icon(c, true, true, false); }},
        {"inline_image_block_type_loop_middle", 16, 16, [](cairo_t *c) { block_icon(c, false, false, true); }},
        {"inline_image_block_type_loop_start", 16, 16, [](cairo_t *c) { block_icon(c, true, false, true); }},
        {"inline_image_block_type_loop_end", 16, 16, [](cairo_t *c) { block_icon(c, false, true, true); }},
        {"inline_image_block_type_block_loop", 16, 16, [](cairo_t *c) { block_icon(c, true, true, true); }},
        {"play_label_empty_image", 240, 48, [](cairo_t *c) { state_banner(c, grey, "STOPPED", 0); }},
        {"play_label_image", 240, 48, [](cairo_t *c) { state_banner(c, green, "PLAYING", 1); }},
        {"play_label_paused_image", 240, 48, [](cairo_t *c) { state_banner(c, amber, "PAUSED", 2); }},
        {"inline_image_status_offline", 24, 24, [](cairo_t *c) { lamp(c, red); }},
        {"inline_image_status_online", 24, 24, [](cairo_t *c) { lamp(c, green); }},
        {"inline_image_logo", 160, 40, logo_wide},
        {"inline_image_logo_pal", 64, 32, [](cairo_t *c) { logo_standard(c, "PAL"); }},
        {"inline_image_logo_ntsc", 64, 32, [](cairo_t *c) { logo_standard(c, "NTSC"); }},
        {"inline_image_logo_16x16", 16, 16, [](cairo_t *c) { logo_square(c, 16); }},
        {"inline_image_logo_32x32", 32, 32, [](cairo_t *c) { logo_square(c, 32); }},
        {"inline_image_logo_48x48", 48, 48, [](cairo_t *c) { logo_square(c, 48); }},
        {"dir_image", 16, 16, [](cairo_t *c) { folder(c, 16, amber); }},
        {"inline_image_help_window", 560, 360, [help](cairo_t *c) { help_window(c, help); }},
    };
}
