/*
 * Names the font style, weight and stretch numbers and keeps the library's font list. The reload
 * fetches entries of the form "family<TAB>style/weight/stretch", and fill parses each one into a
 * family string and a fonts_desc_t. The held list is replaced only once the new arrays are built.
 * fonts.unread keeps the fetch's error, or 0 after a good fetch.
 */
#include "tmpl/tmpl_op_fonts.h"

#include <glib.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "client/strl.h"
#include "client/veltrox_tmpl.h"
#include "tmpl/instance.h"

const char *tmpl_font_style_name(int style)
{
    // Any value other than 1 or 2 reads as Normal.
    return style == 2 ? "Italic" : style == 1 ? "Oblique" : "Normal";
}

const char *tmpl_font_weight_name(int weight)
{
    static const struct {
        unsigned up_to;
        const char *name;
    } names[] = {
        {100, "Thin"},   {200, "UltraLight"}, {300, "Light"}, {380, "Book"},
        {400, "Normal"}, {500, "Medium"},     {600, "SemiBold"}, {700, "Bold"},
        {800, "UltraBold"}, {900, "Heavy"},
    };
    // Bounds rise, and the first one at or above the weight wins: 450 gives Medium, 380 gives
    // Book. A negative weight cast to unsigned passes every bound and gives UltraHeavy.
    for (const auto &n : names)
        if ((unsigned)weight <= n.up_to)
            return n.name;
    return "UltraHeavy";
}

const char *tmpl_font_stretch_name(int stretch)
{
    static const char *const names[] = {
        "UltraCondensed", "ExtraCondensed", "Condensed",     "SemiCondensed", "Normal",
        "SemiExpanded",   "Expanded",       "ExtraExpanded", "UltraExpanded",
    };
    // Index 4 is Normal, and values outside 0..8 fall back to it.
    return stretch >= 0 && stretch <= 8 ? names[stretch] : "Normal";
}

char *tmpl_op_fonts_desc(const fonts_desc_t *font, char *desc, size_t size)
{
    // With size 0 nothing is written, not even the terminator.
    if (!size)
        return desc;
    desc[0] = 0;
    auto add = [&](const char *name) {
        if (desc[0])
            strlcat(desc, " ", size);
        strlcat(desc, name, size);
    };
    // Only values that differ from the defaults 0, 400 and 4 are named, space-separated and cut at
    // size. Style 2, weight 700 and stretch 4 give two words.
    if (font->style != 0)
        add(PANGO_STYLE_NAME(font->style));
    if (font->weight != 400)
        add(PANGO_WEIGHT_NAME(font->weight));
    if (font->stretch != 4)
        add(PANGO_STRETCH_NAME(font->stretch));
    if (!desc[0])
        strlcpy(desc, "Normal", size);
    return desc;
}

/* "style/weight/stretch"; numbers the text leaves out stay 0, numbers out
 * of range are clamped. */
static void read_numbers(const char *text, fonts_desc_t *desc)
{
    int *fields[] = {&desc->style, &desc->weight, &desc->stretch};
    const char *p = text;
    for (int i = 0; i < 3; i++) {
        if (i > 0) {
            // Parsing stops at the first missing slash or number, and earlier fields keep their
            // values. "1/700" sets style and weight, and stretch stays 0 from calloc.
            if (*p != '/')
                return;
            p++;
        }
        char *end;
        long v = strtol(p, &end, 10);
        if (end == p)
            return;
        *fields[i] = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
        p = end;
    }
}

void tmpl_op_fonts_free(fonts_t *fonts)
{
    for (int i = 0; i < fonts->count; i++) {
        free(fonts->families[i]);
        free(fonts->descs[i]);
    }
    free(fonts->families);
    free(fonts->descs);
    fonts->families = NULL;
    fonts->descs = NULL;
    fonts->count = 0;
}

int tmpl_op_fonts_fill(fonts_t *fonts, char **entries, int count)
{
    // The extra slot leaves a NULL at the end. On a failed allocation -12 is returned and the held
    // list is untouched.
    char **families = (char **)calloc(count + 1, sizeof(char *));
    fonts_desc_t **descs = (fonts_desc_t **)calloc(count + 1, sizeof(fonts_desc_t *));
    if (!families || !descs) {
        free(families);
        free(descs);
        return -12;
    }

    int kept = 0;
    for (int i = 0; i < count && entries && entries[i]; i++) {
        const char *tab = strchr(entries[i], '\t');
        // Entries without a tab are skipped, so kept can be below count; the arrays stay packed.
        if (!tab)
            continue;
        fonts_desc_t *desc = (fonts_desc_t *)calloc(1, sizeof(fonts_desc_t));
        char *family = strndup(entries[i], (size_t)(tab - entries[i]));
        if (!desc || !family) {
            free(desc);
            free(family);
            continue;
        }
        read_numbers(tab + 1, desc);
        families[kept] = family;
        descs[kept] = desc;
        kept++;
    }

    tmpl_op_fonts_free(fonts);
    fonts->families = families;
    fonts->descs = descs;
    fonts->count = kept;
    return kept;
}

int tmpl_op_fonts_reload(instance_t *app)
{
    g_warning("%s:%d getting fonts...", __func__, __LINE__);
    char **entries = NULL;
    int r = veltrox_lib_tmpl_fonts2(app->lib_url, &entries);
    g_warning("%s:%d r=%d", __func__, __LINE__, r);

    // When the fetch fails, fill is not called and the held list is not touched here.
    app->fonts.unread = r < 0 ? r : 0;
    if (r >= 0)
        r = tmpl_op_fonts_fill(&app->fonts, entries, r);
    // The fetched entries are always freed here, since fill copies each family with strndup.
    for (char **e = entries; e && *e; e++)
        free(*e);
    free(entries);
    return r;
}
