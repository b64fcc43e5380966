/*
 * Checks the font helpers: the macros that turn Pango style, weight and stretch numbers into
 * names, the text built from a fonts_desc_t, and the list filled from the server's family and
 * style/weight/stretch entries and then freed.
 */
#include "tmpl/tmpl_op_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TmplFonts, PropertyNames)
{
    // Each weight name covers a range, so the pairs sit on both sides of a bound: 380 is still
    // Book and 381 is already Normal.
    const struct {
        int weight;
        const char *name;
    } weights[] = {
        {100, "Thin"}, {101, "UltraLight"}, {380, "Book"},       {381, "Normal"},
        {400, "Normal"}, {700, "Bold"},     {900, "Heavy"},      {901, "UltraHeavy"},
        {-1, "UltraHeavy"}, /* taken as unsigned */
    };
    for (const auto &w : weights)
        EXPECT_STREQ(PANGO_WEIGHT_NAME(w.weight), w.name) << w.weight;

    EXPECT_STREQ(PANGO_STRETCH_NAME(0), "UltraCondensed");
    EXPECT_STREQ(PANGO_STRETCH_NAME(8), "UltraExpanded");
    EXPECT_STREQ(PANGO_STRETCH_NAME(9), "Normal");
    // Stretch and style numbers outside their range fall back to Normal.
    EXPECT_STREQ(PANGO_STRETCH_NAME(-1), "Normal");
    EXPECT_STREQ(PANGO_STYLE_NAME(2), "Italic");
    EXPECT_STREQ(PANGO_STYLE_NAME(1), "Oblique");
    EXPECT_STREQ(PANGO_STYLE_NAME(7), "Normal");
}

TEST(TmplFonts, Descriptions)
{
    // A part that is Normal is left out of the text, and only a description that is Normal in
    // every part reads Normal.
    const struct {
        fonts_desc_t font;
        const char *desc;
    } cases[] = {
        {{2, 700, 4}, "Italic Bold"},
        {{0, 400, 4}, "Normal"},
        {{0, 300, 2}, "Light Condensed"},
        {{1, 900, 8}, "Oblique Heavy UltraExpanded"},
        {{0, 700, 0}, "Bold UltraCondensed"},
    };
    for (const auto &c : cases) {
        char desc[260];
        EXPECT_STREQ(tmpl_op_fonts_desc(&c.font, desc, sizeof(desc)), c.desc);
    }
}

TEST(TmplFonts, FillReadsTheServersEntries)
{
    // An entry is the family, a tab, then style/weight/stretch; one without a tab is dropped, so
    // five texts give four fonts, and missing or unreadable numbers read as 0.
    std::vector<std::string> texts = {
        "DejaVu Sans\t2/700/3",
        "no tab here",
        "Mono\t0/700",          /* stretch left out: 0 */
        "Odd\tx",               /* no numbers */
        "Big\t0/99999999999/4", /* clamped */
    };
    std::vector<char *> entries;
    for (std::string &t : texts)
        entries.push_back(&t[0]);
    entries.push_back(nullptr);

    fonts_t fonts = {};
    ASSERT_EQ(tmpl_op_fonts_fill(&fonts, entries.data(), (int)texts.size()), 4);
    EXPECT_STREQ(fonts.families[0], "DejaVu Sans");
    EXPECT_EQ(std::vector<int>({fonts.descs[0]->style, fonts.descs[0]->weight, fonts.descs[0]->stretch}),
              std::vector<int>({2, 700, 3}));
    EXPECT_STREQ(fonts.families[1], "Mono");
    EXPECT_EQ(std::vector<int>({fonts.descs[1]->style, fonts.descs[1]->weight, fonts.descs[1]->stretch}),
              std::vector<int>({0, 700, 0}));
    EXPECT_EQ(fonts.descs[2]->weight, 0);
    // A weight beyond int's range is held at INT_MAX, 2147483647.
    EXPECT_EQ(fonts.descs[3]->weight, 2147483647);
    EXPECT_EQ(fonts.families[4], nullptr); /* terminated */

    /* A refill replaces the list. */
    ASSERT_EQ(tmpl_op_fonts_fill(&fonts, entries.data(), 1), 1);
    EXPECT_EQ(fonts.count, 1);
    tmpl_op_fonts_free(&fonts);
    EXPECT_EQ(fonts.count, 0);
    EXPECT_EQ(fonts.families, nullptr);
}

} // namespace
