/*
 * Checks the template layer writer and reader, the template's layer-list operations, and saving
 * through the simulated server. The writer tests pin the library clock with pinned_clock, so the
 * created-at line is fixed, and clear it in TearDown; the round-trip tests build a layer by hand,
 * compose it to text and read it back. Layer and Template wrap the library's release calls, so
 * every object that is read or created is freed even when an assertion returns early. The save
 * tests run on SimTest, whose url() is handed to the library and whose locked world shows what was
 * stored.
 */
#include "tmpl/tmpl_veltrox.h"

#include "client/veltrox_tmpl.h"

#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

namespace {

/* 2026-03-04 05:06:07 in the test's local time, whatever the zone. */
time_t pinned_clock(time_t *t)
{
    struct tm tm = {};
    tm.tm_year = 126;
    tm.tm_mon = 2;
    tm.tm_mday = 4;
    tm.tm_hour = 5;
    tm.tm_min = 6;
    tm.tm_sec = 7;
    // Setting tm_isdst to -1 lets mktime work out daylight saving itself, so the broken-down
    // fields fix the result in any zone the test runs in.
    tm.tm_isdst = -1;
    time_t when = mktime(&tm);
    // Follows time()'s contract: *t is filled only when a pointer is given, and the value is
    // returned either way.
    if (t)
        *t = when;
    return when;
}

struct LayerDeleter {
    // Passes the address of a local copy, since the release call takes a pointer to the pointer.
    void operator()(veltrox_lib_tmpl_layer_t *l) const { veltrox_lib_tmpl_layer_release(&l); }
};
using Layer = std::unique_ptr<veltrox_lib_tmpl_layer_t, LayerDeleter>;

Layer read_layer(std::string text)
{
    // The text is taken by value so the library gets a NUL-terminated buffer of its own; a null
    // return becomes an empty Layer, which the tests check with ASSERT_TRUE or EXPECT_FALSE.
    return Layer(veltrox_lib_tmpl_layer_create(&text[0]));
}

std::string compose(const veltrox_lib_tmpl_layer_t *l)
{
    // The composed text is freed with free() once copied; a null result becomes an empty string,
    // so comparisons still run.
    char *text = veltrox_lib_tmpl_layer_compose(l);
    std::string s = text ? text : "";
    free(text);
    return s;
}

class TemplateText : public ::testing::Test {
protected:
    // Every TemplateText test composes with the pinned clock; passing NULL in TearDown clears it
    // before the next suite.
    void SetUp() override { veltrox_lib_tmpl_clock_set(pinned_clock); }
    void TearDown() override { veltrox_lib_tmpl_clock_set(NULL); }
};

std::string new_layer_text(const char *comment, int is_text)
{
    // A zeroed template has no layers, so the new layer goes to index 0, and the call returns the
    // new count, 1.
    veltrox_lib_tmpl_template_t t = {};
    EXPECT_EQ(veltrox_lib_tmpl_template_new_layer(&t, comment, is_text), 1);
    std::string text = compose(t.layers[0]);
    // The template itself lives on the stack, so only its one layer is released.
    veltrox_lib_tmpl_layer_release(&t.layers[0]);
    return text;
}

TEST_F(TemplateText, NewLayersAreWrittenExactly)
{
    // The comparison is exact, blank lines between sections included: a text layer gets the text
    // section, and a resource layer gets the resource section with demo.mp4.
    EXPECT_EQ(new_layer_text("Title", 1),
              "# created at 2026-03-04 05:06:07\n"
              "# Title\ncomment: Title\n\n"
              "\n# text configuration\n"
              "text: hi here\ntext_target: text\nfamily: Arial\n"
              "size: 48\nalign: left\npad: 10\nrotate: 0\n"
              "\n# keyframes\n"
              "key: start 0/0:100%x100%:100\nkey: end 0/0:100%x100%:100\n"
              "\n# alignments\n"
              "halign: left\nvalign: top\ndistort: 0\nprogressive: 0\n");
    EXPECT_EQ(new_layer_text("Logo", 0),
              "# created at 2026-03-04 05:06:07\n"
              "# Logo\ncomment: Logo\n\n"
              "\n# resource configuration\n"
              "resource: demo.mp4\n"
              "\n# keyframes\n"
              "key: start 0/0:100%x100%:100\nkey: end 0/0:100%x100%:100\n"
              "\n# alignments\n"
              "halign: left\nvalign: top\ndistort: 0\nprogressive: 0\n");
}

/* Everything the writer writes comes back; the laid-out frames do not. */
TEST_F(TemplateText, RoundTripKeepsEveryWrittenField)
{
    veltrox_lib_tmpl_layer_t l = {};
    // The flags are expected back unchanged, so each flagged field has to survive the trip through
    // text.
    l.flags = TMPL_LAYER_IN | TMPL_LAYER_OUT | TMPL_LAYER_DUR | TMPL_LAYER_TEXT;
    l.in = 5, l.out = -10, l.dur = 250;
    // in_frames and out_frames are laid-out values; they are set non-zero here only to show that
    // they come back as 0.
    l.in_frames = 17, l.out_frames = 99;
    l.text = strdup("<b>Breaking</b>");
    l.text_target = 1;
    l.family = strdup("DejaVu Sans");
    l.font_style = strdup("italic");
    l.font_weight = 700, l.font_stretch = 3;
    l.size = 36, l.align = 2, l.pad = 4, l.rotate = -15, l.outline = 2;
    strcpy(l.fgcolour, "#ffffffff");
    strcpy(l.olcolour, "#000000ff");
    strcpy(l.width_fit, "80");
    strcpy(l.line_spacing, "1.5");
    l.wrap_width = 600, l.wrap_type = 2;
    l.halign = 1, l.valign = 2, l.distort = 1, l.progressive = 1;
    // list[0] and list[1] hold the start and end keys, and count covers only the intermediate keys
    // from list[2] on, so a count of 64 means 66 key lines.
    l.keys.list[0] = {0, 10, 20, 50, 60, 80, 7};
    l.keys.list[1] = {0, -5, 0, 100, 100, 0, 9};
    l.keys.count = 64;
    for (int i = 0; i < 64; i++)
        l.keys.list[2 + i] = {i % 2 ? -i : i, i, 2 * i, 100, 100, i % 101, 3};

    std::string text = compose(&l);
    size_t key_lines = 0;
    // Each key line is counted by the line break in front of it, and at advances one character so
    // the next search starts past this match.
    for (size_t at = 0; (at = text.find("\nkey: ", at)) != std::string::npos; at++)
        key_lines++;
    EXPECT_EQ(key_lines, 66u);

    Layer back = read_layer(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->flags, l.flags);
    EXPECT_EQ(back->in, 5);
    EXPECT_EQ(back->out, -10);
    EXPECT_EQ(back->dur, 250);
    EXPECT_EQ(back->in_frames, 0);
    EXPECT_EQ(back->out_frames, 0);
    EXPECT_STREQ(back->text, l.text);
    EXPECT_EQ(back->text_target, 1);
    EXPECT_STREQ(back->family, l.family);
    EXPECT_STREQ(back->font_style, "italic");
    EXPECT_EQ(back->font_weight, 700);
    EXPECT_EQ(back->font_stretch, 3);
    EXPECT_EQ(back->size, 36);
    EXPECT_EQ(back->align, 2);
    EXPECT_EQ(back->pad, 4);
    EXPECT_EQ(back->rotate, -15);
    EXPECT_EQ(back->outline, 2);
    EXPECT_STREQ(back->fgcolour, "#ffffffff");
    EXPECT_STREQ(back->bgcolour, "");
    EXPECT_STREQ(back->olcolour, "#000000ff");
    EXPECT_STREQ(back->width_fit, "80");
    EXPECT_STREQ(back->line_spacing, "1.5");
    EXPECT_EQ(back->wrap_width, 600);
    EXPECT_EQ(back->wrap_type, 2);
    EXPECT_EQ(back->halign, 1);
    EXPECT_EQ(back->valign, 2);
    EXPECT_EQ(back->distort, 1);
    EXPECT_EQ(back->progressive, 1);
    EXPECT_STREQ(back->comment, ""); /* empty, not missing */
    ASSERT_EQ(back->keys.count, 64);
    // All 66 slots are compared: start, end and the 64 intermediate keys.
    for (int i = 0; i < 66; i++) {
        veltrox_lib_tmpl_key_t want = l.keys.list[i];
        want.pos_real = 0;
        const veltrox_lib_tmpl_key_t &got = back->keys.list[i];
        EXPECT_EQ(std::vector<int>({got.pos, got.x, got.y, got.w, got.h, got.a, got.pos_real}),
                  std::vector<int>({want.pos, want.x, want.y, want.w, want.h, want.a, 0}))
            << "keyframe " << i;
    }
    // `l` lives on the stack, so only its strdup'd strings are freed.
    free(l.text);
    free(l.family);
    free(l.font_style);
}

/* The old writer stopped at 2600 bytes; a long layer now keeps its end key. */
TEST_F(TemplateText, LongLayerKeepsItsEndKeyframe)
{
    veltrox_lib_tmpl_layer_t l = {};
    l.flags = TMPL_LAYER_TEXT;
    // With 3000 bytes of text, the composed layer runs past 3000 bytes, and the end key has to
    // come after the text.
    std::string long_text(3000, 'x');
    // The layer borrows long_text's buffer, so nothing is freed at the end of this test.
    l.text = &long_text[0];
    // Only the end key is set; reading its alpha of 5 back shows that the end key line was written
    // whole.
    l.keys.list[1] = {0, 1, 2, 3, 4, 5, 0};

    std::string text = compose(&l);
    EXPECT_GT(text.size(), 3000u);
    Layer back = read_layer(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(strlen(back->text), 3000u);
    EXPECT_EQ(back->keys.list[1].a, 5);
}

/* A value holding a line break cannot smuggle in a key line of its own. */
TEST_F(TemplateText, LineBreaksInValuesBecomeSpaces)
{
    veltrox_lib_tmpl_layer_t l = {};
    l.flags = TMPL_LAYER_RESOURCE;
    // If the break were kept, this value would begin a resource_in line and set TMPL_LAYER_RES_IN.
    l.resource = strdup("clip.mxf\nresource_in: 99");
    l.comment = strdup("two\r\nlines");

    Layer back = read_layer(compose(&l));
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->resource, "clip.mxf resource_in: 99");
    // The \r and the \n are each replaced, so the two-byte break gives two spaces.
    EXPECT_STREQ(back->comment, "two  lines");
    EXPECT_FALSE(back->flags & TMPL_LAYER_RES_IN);
    free(l.resource);
    free(l.comment);
}

TEST_F(TemplateText, BothSectionsAreWrittenAsResource)
{
    // A layer with both text and resource lines is read with both flags set.
    Layer l = read_layer("text: hello\nresource: a.mxf\nkey: start 0/0:1%x1%:1\n");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->flags, TMPL_LAYER_TEXT | TMPL_LAYER_RESOURCE);
    std::string text = compose(l.get());
    EXPECT_NE(text.find("# resource configuration"), std::string::npos);
    // The composed text carries the resource section and no text section header, while the layer
    // in memory still holds its text.
    EXPECT_EQ(text.find("# text configuration"), std::string::npos);
    EXPECT_STREQ(l->text, "hello"); /* kept in memory */
}

TEST(TemplateReader, LineRules)
{
    struct Case {
        const char *text;
        int flags, in, text_target, align, valign;
        const char *comment;
    } cases[] = {
        {"in:7", TMPL_LAYER_IN, 7, 0, 0, 0, nullptr},                 /* no blank */
        {"in: 7", TMPL_LAYER_IN, 7, 0, 0, 0, nullptr},                /* one blank */
        {"comment:  two", 0, 0, 0, 0, 0, " two"},                     /* second blank kept */
        {"in: x12", TMPL_LAYER_IN, 0, 0, 0, 0, nullptr},              /* no digits: 0 */
        {"in: 99999999999", TMPL_LAYER_IN, 2147483647, 0, 0, 0, nullptr}, /* clamped */
        {"align: 2\ntext_target: html\nvalign: centre", 0, 0, 0, 0, 0, nullptr},
        {"align: right\ntext_target: file\nvalign: bottom", 0, 0, 2, 2, 2, nullptr},
        {"resource_in: 3", TMPL_LAYER_RES_IN | TMPL_LAYER_RESOURCE, 0, 0, 0, 0, nullptr},
        {"In: 4\nunknown: 1\nno colon here\nin: 1\r\nin: 2", TMPL_LAYER_IN, 2, 0, 0, 0, nullptr},
        {"# only: comment\n\ncomment: c", 0, 0, 0, 0, 0, "c"},
    };
    // From the cases: an optional single blank after the colon is skipped; a value with no leading
    // digits reads 0; overflow clamps to 2147483647; align, text_target and valign take words such
    // as right, file and bottom (each giving 2) but not numbers or html or centre; key names are
    // case-sensitive; unknown and colonless lines are ignored; the last in line wins; resource_in
    // sets RES_IN and RESOURCE.
    for (const Case &c : cases) {
        Layer l = read_layer(c.text);
        ASSERT_TRUE(l) << c.text;
        EXPECT_EQ(l->flags, c.flags) << c.text;
        EXPECT_EQ(l->in, c.in) << c.text;
        EXPECT_EQ(l->text_target, c.text_target) << c.text;
        EXPECT_EQ(l->align, c.align) << c.text;
        EXPECT_EQ(l->valign, c.valign) << c.text;
        if (c.comment) {
            EXPECT_STREQ(l->comment, c.comment) << c.text;
        }
    }

    // A text holding only comments and blank lines, or nothing at all, yields no layer.
    EXPECT_FALSE(read_layer("# comment only\n\n# another\n"));
    EXPECT_FALSE(read_layer(""));
}

TEST(TemplateReader, ShortTextsAreCutOnAWholeCharacter)
{
    /* 30 ASCII then a 2-byte character: 32 bytes do not fit in 31. */
    Layer l = read_layer("fgcolour: " + std::string(30, 'a') + "\xC3\xA9");
    ASSERT_TRUE(l);
    // The field keeps 31 bytes; the two-byte character would end at byte 32, so it is dropped
    // whole and 30 bytes remain.
    EXPECT_EQ(std::string(l->fgcolour), std::string(30, 'a'));
    // A fgcolour line alone marks the layer as a text layer.
    EXPECT_EQ(l->flags, TMPL_LAYER_TEXT);
}

TEST(TemplateReader, KeyLines)
{
    // The reader reports rejected key lines on stderr; capturing it lets the test match the
    // messages.
    stderr_capture err;
    // The first word is start, end or a number for an intermediate key; a 72-character word is
    // rejected, while a 71-character one, 1 followed by 70 sevens, is taken and clamps to
    // 2147483647.
    Layer l = read_layer("key: start 10/20:50%x60%:80\n"
                         "key: -25 1/2:3%x4%:5\n"
                         "key: end 1/2\n"                            /* stops after y */
                         "key: " + std::string(72, '7') + " 1/2:3%x4%:5\n" /* word too long */
                         "key: " + std::string(71, '7').replace(0, 1, "1") +
                         " 1/1:1%x1%:1\n"); /* 71 characters: taken */
    std::string said = err.take();
    ASSERT_TRUE(l);
    const veltrox_lib_tmpl_key_t &s = l->keys.list[0];
    EXPECT_EQ(std::vector<int>({s.pos, s.x, s.y, s.w, s.h, s.a}),
              std::vector<int>({0, 10, 20, 50, 60, 80}));
    // The end line stops after y, so it is skipped whole rather than partly applied, and list[1]
    // stays zeroed.
    EXPECT_EQ(l->keys.list[1].w, 0); /* the bad end line was skipped */
    // The count is 2: the -25 key and the 71-character key, while the 72-character one was
    // rejected.
    ASSERT_EQ(l->keys.count, 2);
    EXPECT_EQ(l->keys.list[2].pos, -25);
    EXPECT_EQ(l->keys.list[2].a, 5);
    EXPECT_EQ(l->keys.list[3].pos, 2147483647);
    EXPECT_NE(said.find("veltrox_lib_tmpl_layer_parse_key: failed to parse [end 1/2]\n"),
              std::string::npos);
    EXPECT_NE(said.find("failed to parse [" + std::string(72, '7')), std::string::npos);
}

TEST(TemplateReader, SixtyFifthIntermediateKeyIsIgnored)
{
    std::string text;
    // 65 intermediate keys, at positions 0 through 64.
    for (int i = 0; i < 65; i++)
        text += "key: " + std::to_string(i) + " 0/0:1%x1%:1\n";
    Layer l = read_layer(text);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->keys.count, 64);
    // The slots run from list[2] to list[65]; the 65th key, at position 64, has no slot, so the
    // last slot holds 63.
    EXPECT_EQ(l->keys.list[65].pos, 63);
}

struct TemplateDeleter {
    void operator()(veltrox_lib_tmpl_template_t *t) const
    {
        veltrox_lib_tmpl_template_release(&t);
    }
};
using Template = std::unique_ptr<veltrox_lib_tmpl_template_t, TemplateDeleter>;

// The texts are taken by value so their buffers can be passed as char *; the list ends with a null
// pointer, which marks its end for create.
Template make_template(std::vector<std::string> texts)
{
    std::vector<char *> list;
    for (std::string &t : texts)
        list.push_back(&t[0]);
    list.push_back(nullptr);
    return Template(veltrox_lib_tmpl_template_create("lower third", list.data()));
}

std::vector<std::string> comments_of(const veltrox_lib_tmpl_template_t *t)
{
    std::vector<std::string> comments;
    for (int i = 0; i < t->cnt; i++)
        comments.push_back(t->layers[i]->comment ? t->layers[i]->comment : "(none)");
    return comments;
}

TEST(TemplateLayers, CreateSkipsTextsWithoutKeysAndTakesTheFirst64)
{
    // "# nothing" has only a comment line and makes no layer, so a and b keep their order.
    Template t = make_template({"comment: a", "# nothing", "comment: b"});
    EXPECT_STREQ(t->name, "lower third");
    EXPECT_EQ(comments_of(t.get()), std::vector<std::string>({"a", "b"}));

    std::vector<std::string> many;
    for (int i = 0; i < 70; i++)
        many.push_back("comment: " + std::to_string(i));
    many.insert(many.begin() + 66, "# no key line");
    t = make_template(many);
    // 71 texts: 64 become layers, the comment-only text inserted at 66 is dropped, and the other 6
    // are kept as rest.
    ASSERT_EQ(t->cnt, 64);
    EXPECT_STREQ(t->layers[63]->comment, "63");
    /* The layers past 64 are kept as texts, whole and in order. */
    ASSERT_EQ(t->rest_cnt, 6);
    EXPECT_STREQ(t->rest[0], "comment: 64");
    EXPECT_STREQ(t->rest[5], "comment: 69");

    // Neither text makes a layer, yet a template is still created, with a count of 0.
    EXPECT_EQ(make_template({"#", ""})->cnt, 0);
}

TEST(TemplateLayers, NewDeleteCopy)
{
    Template t = make_template({"comment: a", "comment: b", "comment: c"});
    // The copy goes right after its source, and the call returns the new count.
    EXPECT_EQ(veltrox_lib_tmpl_template_copy_layer(t.get(), 0), 4);
    EXPECT_EQ(comments_of(t.get()), std::vector<std::string>({"a", "a", "b", "c"}));
    EXPECT_EQ(veltrox_lib_tmpl_template_copy_layer(t.get(), 3), 5); /* last: appends */
    EXPECT_EQ(comments_of(t.get()), std::vector<std::string>({"a", "a", "b", "c", "c"}));

    EXPECT_EQ(veltrox_lib_tmpl_template_del_layer(t.get(), 0), 4);
    EXPECT_EQ(veltrox_lib_tmpl_template_del_layer(t.get(), 0), 3);
    EXPECT_EQ(comments_of(t.get()), std::vector<std::string>({"b", "c", "c"}));
    // An index past the end or a negative one gives -2; the next new_layer returning 4 shows the
    // count stayed 3.
    EXPECT_EQ(veltrox_lib_tmpl_template_del_layer(t.get(), 3), -2);
    EXPECT_EQ(veltrox_lib_tmpl_template_del_layer(t.get(), -1), -2);
    EXPECT_EQ(veltrox_lib_tmpl_template_copy_layer(t.get(), 3), -2);

    // new_layer appends: a text layer gets TMPL_LAYER_TEXT, and a non-text layer gets
    // TMPL_LAYER_RESOURCE with demo.mp4.
    EXPECT_EQ(veltrox_lib_tmpl_template_new_layer(t.get(), "Name", 1), 4);
    EXPECT_EQ(t->layers[3]->flags, TMPL_LAYER_TEXT);
    EXPECT_STREQ(t->layers[3]->comment, "Name");
    EXPECT_EQ(veltrox_lib_tmpl_template_new_layer(t.get(), "Clip", 0), 5);
    EXPECT_EQ(t->layers[4]->flags, TMPL_LAYER_RESOURCE);
    EXPECT_STREQ(t->layers[4]->resource, "demo.mp4");

    while (t->cnt < 64)
        veltrox_lib_tmpl_template_new_layer(t.get(), "x", 1);
    // At 64 layers, both adding and copying return -12 and leave the count at 64.
    EXPECT_EQ(veltrox_lib_tmpl_template_new_layer(t.get(), "x", 1), -12);
    EXPECT_EQ(veltrox_lib_tmpl_template_copy_layer(t.get(), 0), -12);
    EXPECT_EQ(t->cnt, 64);
}

class TemplateSave : public SimTest {};

TEST_F(TemplateSave, StoresEveryLayerInOrderAndPassesFailuresOn)
{
    // A writable array, since the add call takes a char *.
    char name[] = "lower third";
    ASSERT_EQ(veltrox_lib_tmpl_add(url(), name), 0);
    Template t = make_template({"comment: a\nin: 3", "comment: b"});

    // The save returns 0 and stores each layer's composed text in the template's order.
    EXPECT_EQ(veltrox_lib_tmpl_template_save(url(), t.get()), 0);
    {
        auto world = sim().lock();
        const std::vector<std::string> &stored = world->templates.store[name].layers;
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_NE(stored[0].find("comment: a\n"), std::string::npos);
        EXPECT_NE(stored[0].find("in: 3\n"), std::string::npos);
        EXPECT_NE(stored[1].find("comment: b\n"), std::string::npos);
    }

    /* Past 64 layers: a save after an edit stores all 70, the last 6 as the
     * server gave them. */
    std::vector<std::string> many;
    for (int i = 0; i < 70; i++)
        many.push_back("# layer " + std::to_string(i) + "\r\ncomment: " + std::to_string(i) +
                       "\r\nkey: start 1/2:3%x4%:5");
    t = make_template(many);
    free(t->layers[0]->comment);
    // Editing layer 0 shows that the first 64 layers are recomposed from memory.
    t->layers[0]->comment = strdup("edited");
    EXPECT_EQ(veltrox_lib_tmpl_template_save(url(), t.get()), 0);
    {
        auto world = sim().lock();
        const std::vector<std::string> &stored = world->templates.store[name].layers;
        ASSERT_EQ(stored.size(), 70u);
        EXPECT_NE(stored[0].find("comment: edited\n"), std::string::npos);
        EXPECT_NE(stored[63].find("comment: 63\n"), std::string::npos);
        for (int i = 64; i < 70; i++)
            EXPECT_EQ(stored[(size_t)i], many[(size_t)i]);
    }

    /* An unknown template: the server's -2 comes back, the record stays. */
    free(t->name);
    t->name = strdup("missing");
    // The server's -2 is returned unchanged, and the template keeps its 64 layers and 6 rest
    // texts.
    EXPECT_EQ(veltrox_lib_tmpl_template_save(url(), t.get()), -2);
    EXPECT_EQ(t->cnt, 64);
    EXPECT_EQ(t->rest_cnt, 6);
}

} // namespace
