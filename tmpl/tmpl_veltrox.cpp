/*
 * Converts template layers between a line-based key: value text and veltrox_lib_tmpl_layer_t
 * records. A template holds up to TMPL_LAYERS_MAX parsed layers plus any further layer texts,
 * which it keeps verbatim. The writer emits a layer's lines in a fixed order, ending with start,
 * intermediate and end keyframes and the alignments. The reader splits the text at newlines,
 * splits each line at its first colon, and dispatches on the key through tables of member
 * pointers. Copy, save and the texts list all go through the writer.
 */
#include "tmpl/tmpl_veltrox.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "client/strl.h"
#include "client/veltrox_tmpl.h"

// The clock that stamps each composed layer. veltrox_lib_tmpl_clock_set replaces it, and a null
// argument restores time.
static time_t (*tmpl_clock)(time_t *) = time;

void veltrox_lib_tmpl_clock_set(time_t (*clock)(time_t *))
{
    tmpl_clock = clock ? clock : time;
}

/* Writer */

/* A value never adds a line of its own to the text. */
static std::string one_line(const char *value)
{
    // A null value becomes an empty string, and each CR or LF becomes a space, so "a\nb" is
    // written as "a b".
    std::string s = value ? value : "";
    for (char &c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

static void put(std::string &out, const char *key, const char *value)
{
    out += key;
    out += ": ";
    out += one_line(value);
    out += '\n';
}

static void put(std::string &out, const char *key, int value)
{
    out += key;
    out += ": ";
    out += std::to_string(value);
    out += '\n';
}

// Any value other than 1 or 2 is written as left, just as vertical_name writes any such value as
// top.
static const char *horizontal_name(int align)
{
    return align == 2 ? "right" : align == 1 ? "centre" : "left";
}

static const char *vertical_name(int valign)
{
    return valign == 2 ? "bottom" : valign == 1 ? "middle" : "top";
}

// Example: x 0, y 0, w 100, h 100 and a 100 under the word start give "key: start
// 0/0:100%x100%:100", the form read_key parses.
static void put_key(std::string &out, const char *word, const veltrox_lib_tmpl_key_t &k)
{
    char line[160];
    snprintf(line, sizeof(line), "key: %s %d/%d:%d%%x%d%%:%d\n", word, k.x, k.y, k.w, k.h, k.a);
    out += line;
}

// The resource line is written even when the resource is null, with an empty value. The matte is
// written only when non-empty, and each of the three resource ints only when its flag is set.
static void compose_resource(std::string &out, const veltrox_lib_tmpl_layer_t *l)
{
    out += "\n# resource configuration\n";
    put(out, "resource", l->resource);
    if (l->matte && *l->matte)
        put(out, "resource_matte", l->matte);
    if (l->flags & TMPL_LAYER_RES_OUT)
        put(out, "resource_out", l->res_out);
    if (l->flags & TMPL_LAYER_RES_IN)
        put(out, "resource_in", l->res_in);
    if (l->flags & TMPL_LAYER_RES_BEHAVE)
        put(out, "resource_behave", l->res_behave);
}

// Any text target other than 0 or 1 is written as file. Style, weight and stretch are written only
// when a style is set, wrap_type only with a non-zero wrap_width, and the short texts only when
// non-empty.
static void compose_text(std::string &out, const veltrox_lib_tmpl_layer_t *l)
{
    out += "\n# text configuration\n";
    put(out, "text", l->text);
    put(out, "text_target",
        l->text_target == 0 ? "text" : l->text_target == 1 ? "markup" : "file");
    put(out, "family", l->family);
    if (l->font_style) {
        put(out, "style", l->font_style);
        put(out, "weight", l->font_weight);
        put(out, "stretch", l->font_stretch);
    }
    put(out, "size", l->size);
    put(out, "align", horizontal_name(l->align));
    put(out, "pad", l->pad);
    put(out, "rotate", l->rotate);
    if (*l->fgcolour)
        put(out, "fgcolour", l->fgcolour);
    if (*l->bgcolour)
        put(out, "bgcolour", l->bgcolour);
    if (l->outline)
        put(out, "outline", l->outline);
    if (*l->olcolour)
        put(out, "olcolour", l->olcolour);
    if (*l->width_crop)
        put(out, "width_crop", l->width_crop);
    if (*l->width_fit)
        put(out, "width_fit", l->width_fit);
    if (l->wrap_width) {
        put(out, "wrap_width", l->wrap_width);
        put(out, "wrap_type", l->wrap_type);
    }
    if (*l->line_spacing)
        put(out, "line_spacing", l->line_spacing);
}

// Returns a new heap string that the caller frees, or NULL for a null layer or a failed strdup.
// The comment is written twice: once as a # line, which the reader skips, and once under the
// comment key. When both flags are set, the resource flag wins over the text flag.
char *veltrox_lib_tmpl_layer_compose(const veltrox_lib_tmpl_layer_t *l)
{
    if (!l)
        return NULL;

    std::string out;
    char line[64];
    time_t now = tmpl_clock(NULL);
    struct tm tm;
    localtime_r(&now, &tm);
    strftime(line, sizeof(line), "# created at %Y-%m-%d %H:%M:%S\n", &tm);
    out += line;

    std::string comment = one_line(l->comment);
    out += "# " + comment + "\ncomment: " + comment + "\n\n";

    if (l->flags & TMPL_LAYER_IN)
        put(out, "in", l->in);
    if (l->flags & TMPL_LAYER_OUT)
        put(out, "out", l->out);
    if (l->flags & TMPL_LAYER_DUR)
        put(out, "dur", l->dur);

    if (l->flags & TMPL_LAYER_RESOURCE)
        compose_resource(out, l);
    else if (l->flags & TMPL_LAYER_TEXT)
        compose_text(out, l);

    out += "\n# keyframes\n";
    put_key(out, "start", l->keys.list[0]);
    // keys.count is clamped to 0..TMPL_KEYS_MAX, and each intermediate keyframe is written under
    // its pos as the word, for example "key: -80 ...".
    int count = l->keys.count < 0 ? 0 : l->keys.count > TMPL_KEYS_MAX ? TMPL_KEYS_MAX : l->keys.count;
    for (int i = 0; i < count; i++) {
        const veltrox_lib_tmpl_key_t &k = l->keys.list[i + 2];
        put_key(out, std::to_string(k.pos).c_str(), k);
    }
    put_key(out, "end", l->keys.list[1]);

    out += "\n# alignments\n";
    put(out, "halign", horizontal_name(l->halign));
    put(out, "valign", vertical_name(l->valign));
    put(out, "distort", l->distort);
    put(out, "progressive", l->progressive);

    return strdup(out.c_str());
}

/* Reader */

/* Decimal as the format has it: blanks, a sign, digits; no digits read as 0.
 * Out-of-range values are clamped. */
static int read_int(const char *s, char **pend = NULL)
{
    char *end;
    // strtol saturates at the long range, and the checks below narrow that to int. Where long is
    // 64 bits, "99999999999" therefore reads as INT_MAX.
    long v = strtol(s, &end, 10);
    if (pend)
        *pend = end;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

static void replace_text(char **field, const char *value)
{
    // Frees the previous text, so a key repeated within one layer keeps its last value.
    free(*field);
    *field = strdup(value);
}

/* Names that map to 0, 1, 2; anything else leaves the field as it was. */
static void read_name(int *field, const char *value, const char *n0, const char *n1,
                      const char *n2)
{
    if (!strcmp(value, n0))
        *field = 0;
    else if (!strcmp(value, n1))
        *field = 1;
    else if (!strcmp(value, n2))
        *field = 2;
}

// The longest keyframe word (start, end or a position) that read_key accepts.
enum { KEY_WORD_MAX = 71 };

/* One integer after optional blanks, followed by the literal separator `sep`. */
static bool read_part(const char **p, int *value, const char *sep)
{
    // Requires a digit after optional blanks and one sign, so "x/" is refused instead of being
    // read as 0. An empty sep, as used for alpha, accepts whatever follows.
    const char *digits = *p;
    while (*digits && strchr(" \t\n\v\f\r", *digits))
        digits++;
    if (*digits == '+' || *digits == '-')
        digits++;
    if (*digits < '0' || *digits > '9')
        return false;

    char *end;
    *value = read_int(*p, &end);
    size_t n = strlen(sep);
    if (strncmp(end, sep, n))
        return false;
    *p = end + n;
    return true;
}

static void read_key(veltrox_lib_tmpl_layer_t *l, const char *value)
{
    // Example: "start 10/-5:50%x50%:80" puts x 10, y -5, w 50, h 50 and a 80 into slot 0 with pos
    // 0. Any other word is an intermediate keyframe whose pos is the word read as a number, so
    // "abc" gives 0. Once TMPL_KEYS_MAX are held, further intermediate keyframes are dropped
    // silently. A malformed line is reported and leaves the layer unchanged.
    const char *p = value;
    while (*p == ' ' || *p == '\t')
        p++;
    const char *word = p;
    while (*p && *p != ' ' && *p != '\t')
        p++;
    size_t word_len = (size_t)(p - word);

    veltrox_lib_tmpl_key_t k = {};
    bool ok = word_len > 0 && word_len <= KEY_WORD_MAX && (*p == ' ' || *p == '\t') &&
              read_part(&p, &k.x, "/") && read_part(&p, &k.y, ":") &&
              read_part(&p, &k.w, "%x") && read_part(&p, &k.h, "%:") &&
              read_part(&p, &k.a, "");
    if (!ok) {
        fprintf(stderr, "%s: failed to parse [%s]\n", "veltrox_lib_tmpl_layer_parse_key", value);
        return;
    }

    std::string w(word, word_len);
    if (w == "start") {
        l->keys.list[0] = k;
    } else if (w == "end") {
        l->keys.list[1] = k;
    } else if (l->keys.count < TMPL_KEYS_MAX) {
        k.pos = read_int(w.c_str());
        l->keys.list[2 + l->keys.count++] = k;
    }
}

static void read_line(veltrox_lib_tmpl_layer_t *l, const char *key, const char *value)
{
    struct int_key {
        const char *name;
        int veltrox_lib_tmpl_layer_t::*field;
        int flags;
    };
    // Each int key also ORs in its flags, which is how reading makes a layer a text or resource
    // layer: size marks it as text, resource_in as resource.
    static const int_key ints[] = {
        {"in", &veltrox_lib_tmpl_layer_t::in, TMPL_LAYER_IN},
        {"out", &veltrox_lib_tmpl_layer_t::out, TMPL_LAYER_OUT},
        {"dur", &veltrox_lib_tmpl_layer_t::dur, TMPL_LAYER_DUR},
        {"resource_in", &veltrox_lib_tmpl_layer_t::res_in, TMPL_LAYER_RES_IN | TMPL_LAYER_RESOURCE},
        {"resource_out", &veltrox_lib_tmpl_layer_t::res_out,
         TMPL_LAYER_RES_OUT | TMPL_LAYER_RESOURCE},
        {"resource_behave", &veltrox_lib_tmpl_layer_t::res_behave,
         TMPL_LAYER_RES_BEHAVE | TMPL_LAYER_RESOURCE},
        {"size", &veltrox_lib_tmpl_layer_t::size, TMPL_LAYER_TEXT},
        {"weight", &veltrox_lib_tmpl_layer_t::font_weight, TMPL_LAYER_TEXT},
        {"stretch", &veltrox_lib_tmpl_layer_t::font_stretch, TMPL_LAYER_TEXT},
        {"pad", &veltrox_lib_tmpl_layer_t::pad, TMPL_LAYER_TEXT},
        {"outline", &veltrox_lib_tmpl_layer_t::outline, TMPL_LAYER_TEXT},
        {"rotate", &veltrox_lib_tmpl_layer_t::rotate, TMPL_LAYER_TEXT},
        {"wrap_width", &veltrox_lib_tmpl_layer_t::wrap_width, TMPL_LAYER_TEXT},
        {"wrap_type", &veltrox_lib_tmpl_layer_t::wrap_type, TMPL_LAYER_TEXT},
        {"distort", &veltrox_lib_tmpl_layer_t::distort, 0},
        {"progressive", &veltrox_lib_tmpl_layer_t::progressive, 0},
    };
    struct text_key {
        const char *name;
        char *veltrox_lib_tmpl_layer_t::*field;
        int flags;
    };
    static const text_key texts[] = {
        {"comment", &veltrox_lib_tmpl_layer_t::comment, 0},
        {"resource", &veltrox_lib_tmpl_layer_t::resource, TMPL_LAYER_RESOURCE},
        {"resource_matte", &veltrox_lib_tmpl_layer_t::matte, TMPL_LAYER_RESOURCE},
        {"text", &veltrox_lib_tmpl_layer_t::text, TMPL_LAYER_TEXT},
        {"family", &veltrox_lib_tmpl_layer_t::family, TMPL_LAYER_TEXT},
        {"style", &veltrox_lib_tmpl_layer_t::font_style, TMPL_LAYER_TEXT},
    };
    struct short_key {
        const char *name;
        char (veltrox_lib_tmpl_layer_t::*field)[TMPL_SHORT_TEXT];
    };
    static const short_key shorts[] = {
        {"fgcolour", &veltrox_lib_tmpl_layer_t::fgcolour},
        {"bgcolour", &veltrox_lib_tmpl_layer_t::bgcolour},
        {"olcolour", &veltrox_lib_tmpl_layer_t::olcolour},
        {"line_spacing", &veltrox_lib_tmpl_layer_t::line_spacing},
        {"width_crop", &veltrox_lib_tmpl_layer_t::width_crop},
        {"width_fit", &veltrox_lib_tmpl_layer_t::width_fit},
    };

    for (const int_key &k : ints)
        if (!strcmp(key, k.name)) {
            l->*k.field = read_int(value);
            l->flags |= k.flags;
            return;
        }
    for (const text_key &k : texts)
        if (!strcmp(key, k.name)) {
            replace_text(&(l->*k.field), value);
            l->flags |= k.flags;
            return;
        }
    // Every short key marks the layer as text, whatever else the layer holds.
    for (const short_key &k : shorts)
        if (!strcmp(key, k.name)) {
            strlcpy_utf8(l->*k.field, value, TMPL_SHORT_TEXT);
            l->flags |= TMPL_LAYER_TEXT;
            return;
        }
    // Names are matched exactly. An unknown name leaves the field unchanged, and an unknown key is
    // ignored.
    if (!strcmp(key, "text_target"))
        read_name(&l->text_target, value, "text", "markup", "file");
    else if (!strcmp(key, "align"))
        read_name(&l->align, value, "left", "centre", "right");
    else if (!strcmp(key, "halign"))
        read_name(&l->halign, value, "left", "centre", "right");
    else if (!strcmp(key, "valign"))
        read_name(&l->valign, value, "top", "middle", "bottom");
    else if (!strcmp(key, "key"))
        read_key(l, value);
}

veltrox_lib_tmpl_layer_t *veltrox_lib_tmpl_layer_create(char *text)
{
    // Parses the text in place: CRs become LFs and the splits write NUL bytes into it, so the text
    // must be writable. Blank lines, # lines and lines without a colon are skipped, and one space
    // after the colon is dropped. Because the split is at the first colon, "key: start 0/0:..."
    // yields the value "start 0/0:...". The record is allocated at the first key line, so a text
    // with no key lines gives NULL.
    if (!text)
        return NULL;
    for (char *c = text; *c; c++)
        if (*c == '\r')
            *c = '\n';

    veltrox_lib_tmpl_layer_t *l = NULL;
    char *next = text;
    while (next) {
        char *line = next;
        next = strchr(line, '\n');
        if (next)
            *next++ = 0;
        if (!*line || *line == '#')
            continue;
        char *colon = strchr(line, ':');
        if (!colon)
            continue;
        *colon = 0;
        char *value = colon + 1;
        if (*value == ' ')
            value++;
        if (!l && !(l = (veltrox_lib_tmpl_layer_t *)calloc(1, sizeof(*l))))
            return NULL;
        read_line(l, line, value);
    }
    return l;
}

int veltrox_lib_tmpl_layer_release(veltrox_lib_tmpl_layer_t **player)
{
    // Returns -22 for a null pointer or a null record. Otherwise it frees the owned texts and the
    // record and nulls the caller's pointer.
    if (!player || !*player)
        return -22;
    veltrox_lib_tmpl_layer_t *l = *player;
    *player = NULL;
    free(l->resource);
    free(l->matte);
    free(l->text);
    free(l->family);
    free(l->font_style);
    free(l->comment);
    free(l);
    return 0;
}

/* Template */

veltrox_lib_tmpl_template_t *veltrox_lib_tmpl_template_create(const char *name, char **texts)
{
    // Texts that parse to no layer are skipped and not counted. The first loop parses the caller's
    // texts in place and stops at TMPL_LAYERS_MAX, leaving i at the next text.
    veltrox_lib_tmpl_template_t *t =
        (veltrox_lib_tmpl_template_t *)calloc(1, sizeof(veltrox_lib_tmpl_template_t));
    if (!t)
        return NULL;
    t->name = strdup(name ? name : "");
    int i = 0;
    for (; texts && texts[i] && t->cnt < TMPL_LAYERS_MAX; i++) {
        veltrox_lib_tmpl_layer_t *l = veltrox_lib_tmpl_layer_create(texts[i]);
        if (l)
            t->layers[t->cnt++] = l;
    }
    /* Past what the builder holds: each text that is a layer is kept whole. */
    for (; texts && texts[i]; i++) {
        // The copy is parsed only to test whether the text is a layer; the untouched original is
        // what gets kept.
        std::string probe = texts[i];
        veltrox_lib_tmpl_layer_t *l = veltrox_lib_tmpl_layer_create(&probe[0]);
        if (!l)
            continue;
        veltrox_lib_tmpl_layer_release(&l);
        // If realloc fails, t->rest still holds the old block, so the release below frees it along
        // with every text already kept.
        char **rest = (char **)realloc(t->rest, (size_t)(t->rest_cnt + 1) * sizeof(*rest));
        char *text = rest ? strdup(texts[i]) : NULL;
        if (rest)
            t->rest = rest;
        if (!text) {
            veltrox_lib_tmpl_template_release(&t);
            return NULL;
        }
        t->rest[t->rest_cnt++] = text;
    }
    return t;
}

int veltrox_lib_tmpl_template_release(veltrox_lib_tmpl_template_t **ptmpl)
{
    // Returns -22 for a null pointer or a null template. Otherwise it frees every layer, every
    // kept text and the name, and nulls the caller's pointer.
    if (!ptmpl || !*ptmpl)
        return -22;
    veltrox_lib_tmpl_template_t *t = *ptmpl;
    *ptmpl = NULL;
    for (int i = 0; i < t->cnt; i++)
        veltrox_lib_tmpl_layer_release(&t->layers[i]);
    for (int i = 0; i < t->rest_cnt; i++)
        free(t->rest[i]);
    free(t->rest);
    free(t->name);
    free(t);
    return 0;
}

char **veltrox_lib_tmpl_template_texts(const veltrox_lib_tmpl_template_t *tmpl)
{
    if (!tmpl)
        return NULL;
    // Builds a NULL-terminated array: the composed shown layers first, then the kept texts. For
    // example, 3 layers and 1 kept text give 4 strings and a NULL. calloc zeroes the slots, so on
    // failure, freeing all n slots frees exactly the strings made so far.
    const size_t n = (size_t)tmpl->cnt + (size_t)tmpl->rest_cnt;
    char **texts = (char **)calloc(n + 1, sizeof(char *));
    bool ok = texts != NULL;
    for (int i = 0; ok && i < tmpl->cnt; i++)
        ok = (texts[i] = veltrox_lib_tmpl_layer_compose(tmpl->layers[i])) != NULL;
    for (int i = 0; ok && i < tmpl->rest_cnt; i++)
        ok = (texts[tmpl->cnt + i] = strdup(tmpl->rest[i])) != NULL;
    if (!ok && texts) {
        for (size_t i = 0; i < n; i++)
            free(texts[i]);
        free(texts);
        texts = NULL;
    }
    return texts;
}

int veltrox_lib_tmpl_template_save(char *lib_url, veltrox_lib_tmpl_template_t *tmpl)
{
    // Returns -22 for no template, -12 when the texts cannot be built, and otherwise the result of
    // veltrox_lib_tmpl_set; the texts are freed in every case.
    if (!tmpl)
        return -22;
    char **texts = veltrox_lib_tmpl_template_texts(tmpl);
    if (!texts)
        return -12;
    int r = veltrox_lib_tmpl_set(lib_url, tmpl->name, texts);
    for (char **p = texts; *p; p++)
        free(*p);
    free(texts);
    return r;
}

// The default layer texts go through the same reader as stored ones. Each gives start and end
// keyframes with w, h and a of 100, and the text layer also sets family, size and pad.
static const char default_text_layer[] =
    "text: hi here\n"
    "family: Arial\n"
    "size: 48\n"
    "pad: 10\n"
    "key: start 0/0:100%x100%:100\n"
    "key: end 0/0:100%x100%:100\n";

static const char default_resource_layer[] =
    "resource: demo.mp4\n"
    "key: start 0/0:100%x100%:100\n"
    "key: end 0/0:100%x100%:100\n";

int veltrox_lib_tmpl_template_new_layer(veltrox_lib_tmpl_template_t *tmpl, const char *comment,
                                        int is_text)
{
    if (!tmpl)
        return -22;
    if (tmpl->cnt >= TMPL_LAYERS_MAX)
        return -12;

    // Copied into a std::string because the reader writes into the text it parses.
    std::string text = is_text ? default_text_layer : default_resource_layer;
    veltrox_lib_tmpl_layer_t *l = veltrox_lib_tmpl_layer_create(&text[0]);
    if (!l)
        return -12;
    l->comment = strdup(comment ? comment : "");
    tmpl->layers[tmpl->cnt++] = l;
    // Returns the new count, not an index: the first layer of an empty template returns 1.
    return tmpl->cnt;
}

int veltrox_lib_tmpl_template_del_layer(veltrox_lib_tmpl_template_t *tmpl, int idx)
{
    if (!tmpl)
        return -22;
    if (idx < 0 || idx >= tmpl->cnt)
        return -2;

    // The later layers shift down one and the freed last slot is cleared. The result is the
    // remaining count, or -2 for an index outside 0..cnt-1.
    veltrox_lib_tmpl_layer_release(&tmpl->layers[idx]);
    for (int i = idx; i < tmpl->cnt - 1; i++)
        tmpl->layers[i] = tmpl->layers[i + 1];
    tmpl->layers[--tmpl->cnt] = NULL;
    return tmpl->cnt;
}

int veltrox_lib_tmpl_template_copy_layer(veltrox_lib_tmpl_template_t *tmpl, int idx)
{
    if (!tmpl)
        return -22;
    if (idx < 0 || idx >= tmpl->cnt)
        return -2;
    if (tmpl->cnt >= TMPL_LAYERS_MAX)
        return -12;

    /* Through the text form, so the copy holds exactly what a save stores. */
    char *text = veltrox_lib_tmpl_layer_compose(tmpl->layers[idx]);
    veltrox_lib_tmpl_layer_t *copy = text ? veltrox_lib_tmpl_layer_create(text) : NULL;
    free(text);
    if (!copy)
        return -12;

    // Shifts the layers after idx up one to open slot idx+1; cnt was checked to be below
    // TMPL_LAYERS_MAX, so slot cnt exists. Example: with cnt 3 and idx 0, layer 2 moves to 3 and
    // layer 1 to 2, and the copy lands at 1.
    for (int i = tmpl->cnt; i > idx + 1; i--)
        tmpl->layers[i] = tmpl->layers[i - 1];
    tmpl->layers[idx + 1] = copy;
    return ++tmpl->cnt;
}
