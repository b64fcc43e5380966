/* Draws the pictures of the transfer and transcoder task windows: the four
 * toolbar buttons, the five task state icons (under both windows' names) and
 * the four transfer direction icons, written as gdk-pixbuf inline data and
 * PNG copies.
 *
 *   library_tasks_images_gen SOURCE PNG_FOLDER */

#include "tools/imagegen/imagegen.h"
#include "tools/imagegen/imagegen_draw.h"

#include <math.h>

#include <string>
#include <vector>

using namespace imagegen;

namespace {

const int S = 24; /* toolbar buttons */
const int I = 16; /* list icons */

void arrow_head(cairo_t *cr, double x, double y, double angle, double size, rgb c)
{
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - cos(angle - 0.55) * size, y - sin(angle - 0.55) * size);
    cairo_line_to(cr, x - cos(angle + 0.55) * size, y - sin(angle + 0.55) * size);
    cairo_close_path(cr);
    colour(cr, c);
    cairo_fill(cr);
}

/* A circular arrow: reload. */
void refresh(cairo_t *cr)
{
    cairo_arc(cr, 12, 12, 7.5, 0.4, 2 * M_PI - 0.6);
    stroke_round(cr, blue, 2.6);
    double a = 2 * M_PI - 0.6;
    arrow_head(cr, 12 + cos(a) * 7.5, 12 + sin(a) * 7.5, a + M_PI / 2, 6, blue);
}

/* The play sign inside a loop: run again. */
void restart(cairo_t *cr)
{
    cairo_arc(cr, 12, 12, 9, 0, 2 * M_PI);
    stroke_round(cr, green, 2);
    colour(cr, green);
    triangle(cr, 9, 7, 8, 10);
}

void cross(cairo_t *cr, double x, double y, double s, rgb c, double width)
{
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + s, y + s);
    cairo_move_to(cr, x + s, y);
    cairo_line_to(cr, x, y + s);
    stroke_round(cr, c, width);
}

/* A sheet with a red cross: take the task off the list. */
void remove_task(cairo_t *cr)
{
    rounded_rect(cr, 3.5, 2.5, 13, 18, 1.5);
    colour(cr, white);
    cairo_fill_preserve(cr);
    stroke_round(cr, grey, 1);
    for (int k = 0; k < 4; k++) {
        cairo_move_to(cr, 6, 6.5 + k * 3.5);
        cairo_line_to(cr, 14, 6.5 + k * 3.5);
    }
    stroke_round(cr, ink, 1.2);
    cross(cr, 13, 12, 8, red, 3);
}

/* A stop sign: cancel the running task. */
void octagon(cairo_t *cr, double cx, double cy, double r)
{
    for (int k = 0; k < 8; k++) {
        double a = M_PI / 8 + k * M_PI / 4;
        if (k == 0)
            cairo_move_to(cr, cx + cos(a) * r, cy + sin(a) * r);
        else
            cairo_line_to(cr, cx + cos(a) * r, cy + sin(a) * r);
    }
    cairo_close_path(cr);
}

void cancel(cairo_t *cr)
{
    octagon(cr, 12, 12, 10);
    colour(cr, red);
    cairo_fill(cr);
    cairo_rectangle(cr, 6, 10.5, 12, 3);
    colour(cr, white);
    cairo_fill(cr);
}

/* State icons: a disc in the state's colour with its sign. */
void disc(cairo_t *cr, rgb c)
{
    cairo_arc(cr, 8, 8, 7, 0, 2 * M_PI);
    colour(cr, c);
    cairo_fill_preserve(cr);
    stroke_round(cr, ink, 0.8);
}

void state_pending(cairo_t *cr)
{
    disc(cr, grey);
    cairo_move_to(cr, 8, 8);
    cairo_line_to(cr, 8, 3.5);
    cairo_move_to(cr, 8, 8);
    cairo_line_to(cr, 11, 9.5);
    stroke_round(cr, white, 1.5);
}

void state_started(cairo_t *cr)
{
    disc(cr, blue);
    colour(cr, white);
    triangle(cr, 6, 4, 6, 8);
}

void state_done(cairo_t *cr)
{
    disc(cr, green);
    cairo_move_to(cr, 4.5, 8.5);
    cairo_line_to(cr, 7, 11);
    cairo_line_to(cr, 11.5, 5);
    stroke_round(cr, white, 2);
}

void state_error(cairo_t *cr)
{
    disc(cr, red);
    cairo_move_to(cr, 8, 4);
    cairo_line_to(cr, 8, 9);
    stroke_round(cr, white, 2);
    cairo_arc(cr, 8, 11.8, 1.1, 0, 2 * M_PI);
    colour(cr, white);
    cairo_fill(cr);
}

void state_cancel(cairo_t *cr)
{
    disc(cr, amber);
    cross(cr, 5, 5, 6, white, 2);
}

/* Direction icons: an arrow out of (export) or into (import) the library's
 * box, with a small red cross when the source is deleted afterwards. */
void direction(cairo_t *cr, bool import, bool del)
{
    rounded_rect(cr, 0.5, 5.5, 7, 9, 1);
    colour(cr, amber);
    cairo_fill_preserve(cr);
    stroke_round(cr, ink, 0.8);
    double x0 = import ? 15 : 5, x1 = import ? 6 : 15.5;
    cairo_move_to(cr, x0, 10);
    cairo_line_to(cr, x1 + (import ? 3 : -3), 10);
    stroke_round(cr, import ? green : blue, 2);
    arrow_head(cr, x1, 10, import ? M_PI : 0, 5, import ? green : blue);
    if (del)
        cross(cr, 10.5, 0.8, 4.5, red, 1.6);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<imagegen_picture> pictures = {
        {"library_tasks_refresh", S, S, refresh},
        {"library_tasks_restart", S, S, restart},
        {"library_tasks_delete", S, S, remove_task},
        {"library_tasks_cancel", S, S, cancel},
        {"transfer_dir_e", I, I, [](cairo_t *cr) { direction(cr, false, false); }},
        {"transfer_dir_ed", I, I, [](cairo_t *cr) { direction(cr, false, true); }},
        {"transfer_dir_i", I, I, [](cairo_t *cr) { direction(cr, true, false); }},
        {"transfer_dir_id", I, I, [](cairo_t *cr) { direction(cr, true, true); }},
    };
    const struct {
        const char *name;
        void (*draw)(cairo_t *);
    } states[] = {{"pending", state_pending}, {"started", state_started}, {"done", state_done},
                  {"error", state_error},     {"cancel", state_cancel}};
    for (const char *queue : {"transfer", "transcoder"})
        for (const auto &s : states)
            pictures.push_back({std::string(queue) + "_state_" + s.name, I, I, s.draw});
    return imagegen_main(argc, argv, pictures);
}
