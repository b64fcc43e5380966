/* Writes and reads back a template of 64 layers, with 8 and then 64
 * intermediate keyframes per layer, and prints the cost per key line: the
 * writer grows its text, so the cost per line should stay flat. */

#include "tmpl/tmpl_veltrox.h"

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>

namespace {

/* Nanoseconds per key line of one write-and-read pass over 64 layers. */
double ns_per_key_line(int keys, int rounds)
{
    veltrox_lib_tmpl_layer_t layer = {};
    layer.flags = TMPL_LAYER_TEXT;
    layer.text = (char *)"Breaking news";
    layer.keys.count = keys;
    for (int i = 0; i < keys; i++)
        layer.keys.list[2 + i] = {i * 5, i, i, 100, 100, 100, 0};

    auto begin = std::chrono::steady_clock::now();
    size_t lines = 0;
    for (int r = 0; r < rounds; r++)
        for (int l = 0; l < TMPL_LAYERS_MAX; l++) {
            char *text = veltrox_lib_tmpl_layer_compose(&layer);
            veltrox_lib_tmpl_layer_t *back = veltrox_lib_tmpl_layer_create(text);
            lines += (size_t)back->keys.count + 2;
            veltrox_lib_tmpl_layer_release(&back);
            free(text);
        }
    std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - begin;
    return took.count() / (double)lines;
}

} // namespace

int main()
{
    ns_per_key_line(8, 5); /* warm up */
    double few = ns_per_key_line(8, 50);
    double many = ns_per_key_line(64, 50);
    printf("tmpl_layer layers=64 keys=8 ns_per_key_line=%.0f\n", few);
    printf("tmpl_layer layers=64 keys=64 ns_per_key_line=%.0f ratio=%.2f\n", many, many / few);
    return 0;
}
