#include "events/veltroxbox_event.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <climits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "client/strl.h"
#include "common/timecode.h"

const char veltroxbox_events_starts[] = " FMG[-]I(=)O";

/* The longest line the reader takes apart: 16 fields, the last one optional. */
enum { EVENT_FIELDS_MAX = 16 };

/* A member's text up to its terminator, never past the member's width. */
template <size_t N> static std::string_view text_of(const char (&member)[N])
{
    return std::string_view(member, strnlen(member, N));
}

template <size_t N> static void copy_text(char (&dst)[N], const char (&src)[N])
{
    strlcpy(dst, src, N);
}

static char *heap_copy(const std::string &text, char **pbuf)
{
    char *buf = (char *)malloc(text.size() + 1);

    if (buf)
        memcpy(buf, text.c_str(), text.size() + 1);
    if (pbuf)
        *pbuf = buf;
    return buf;
}

/* Life cycle */

veltroxbox_event_t *veltroxbox_event_create(void)
{
    veltroxbox_event_t *e = new (std::nothrow) veltroxbox_event_desc();

    if (e)
        e->ref.store(1);
    return e;
}

int veltroxbox_event_addref(veltroxbox_event_t *e)
{
    if (!e)
        return -22;
    return e->ref.fetch_add(1, std::memory_order_relaxed) + 1;
}

int veltroxbox_event_destroy(veltroxbox_event_t **pe)
{
    if (!pe || !*pe)
        return -22;

    veltroxbox_event_t *e = *pe;
    *pe = NULL;

    /* Acquire-release, so the last holder frees what every other holder wrote. */
    if (e->ref.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0)
        return 0;
    free(e->metadata_pairs);
    delete e;
    return 0;
}

static void copy_members(veltroxbox_event_t *dst, const veltroxbox_event_t *src)
{
    dst->event_type = src->event_type;
    copy_text(dst->start_time, src->start_time);
    copy_text(dst->media_id, src->media_id);
    copy_text(dst->title, src->title);
    copy_text(dst->mark_in, src->mark_in);
    copy_text(dst->mark_out, src->mark_out);
    copy_text(dst->duration, src->duration);
    copy_text(dst->assets, src->assets);
    dst->start = src->start;
    dst->flags = src->flags;
    copy_text(dst->origin, src->origin);
    dst->amend = src->amend;
    dst->sys_id = src->sys_id;
    dst->start_type = src->start_type;
    copy_text(dst->fixed_time, src->fixed_time);
    copy_text(dst->tag, src->tag);
    copy_text(dst->audio_map, src->audio_map);
    copy_text(dst->audio_amp, src->audio_amp);
    copy_text(dst->ar, src->ar);
    copy_text(dst->dst, src->dst);
}

veltroxbox_event_t *veltroxbox_event_clone(const veltroxbox_event_t *e)
{
    if (!e)
        return NULL;

    veltroxbox_event_t *c = veltroxbox_event_create();
    if (!c)
        return NULL;
    copy_members(c, e);

    if (e->metadata_cnt > 0 && e->metadata_pairs) {
        size_t size = (size_t)e->metadata_cnt * sizeof(*e->metadata_pairs);
        c->metadata_pairs = (veltroxbox_event_meta_pair_t *)malloc(size);
        if (!c->metadata_pairs) {
            veltroxbox_event_destroy(&c);
            return NULL;
        }
        memcpy(c->metadata_pairs, e->metadata_pairs, size);
        c->metadata_cnt = e->metadata_cnt;
    }
    return c;
}

/* Metadata pairs */

veltroxbox_event_t *veltroxbox_event_add_meta(veltroxbox_event_t **pe, const char *key,
                                              const char *val)
{
    if (!pe || !*pe)
        return NULL;

    veltroxbox_event_t *e = *pe;
    if (!key || !*key || !val || !*val) {
        fprintf(stderr, "ASSERT(%s:%d): key=[%s], val=[%s]\n", __FILE__, __LINE__,
                key ? key : "(null)", val ? val : "(null)");
        return e;
    }

    size_t cnt = e->metadata_cnt > 0 ? (size_t)e->metadata_cnt : 0;
    auto *pairs = (veltroxbox_event_meta_pair_t *)realloc(
        e->metadata_pairs, (cnt + 1) * sizeof(veltroxbox_event_meta_pair_t));
    if (!pairs)
        return e;
    strlcpy_utf8(pairs[cnt].key, key, sizeof(pairs[cnt].key));
    strlcpy_utf8(pairs[cnt].val, val, sizeof(pairs[cnt].val));
    e->metadata_pairs = pairs;
    e->metadata_cnt = (int)cnt + 1;
    return e;
}

/* The escape of both metadata levels: the characters that would end a field,
 * a pair or a line, and the escape character itself. */
static void c_escape(std::string &out, std::string_view src)
{
    for (char c : src) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default: out += c; break;
        }
    }
}

/* Undoes c_escape in place; a backslash before any other character is
 * dropped with it, a backslash at the very end alone. Returns src. */
static char *c_unescape(char *src)
{
    char *w = src;

    for (const char *r = src; *r; r++) {
        if (*r != '\\') {
            *w++ = *r;
            continue;
        }
        switch (*++r) {
        case '\\': *w++ = '\\'; break;
        case 'n': *w++ = '\n'; break;
        case 'r': *w++ = '\r'; break;
        case 't': *w++ = '\t'; break;
        case 0: *w = 0; return src;
        default: break;
        }
    }
    *w = 0;
    return src;
}

/* Pairs as "key TAB value" lines, each part escaped, and the whole escaped
 * once more so the field holds no TAB or line end. */
static std::string encode_metadata(const veltroxbox_event_t *e)
{
    std::string inner;

    for (int i = 0; i < e->metadata_cnt; i++) {
        if (i)
            inner += '\n';
        c_escape(inner, text_of(e->metadata_pairs[i].key));
        inner += '\t';
        c_escape(inner, text_of(e->metadata_pairs[i].val));
    }

    std::string field;
    c_escape(field, inner);
    return field;
}

char *veltroxbox_event_compose_metadata(const veltroxbox_event_t *e, char **pbuf)
{
    if (pbuf)
        *pbuf = NULL;
    if (!e)
        return NULL;
    try {
        return heap_copy(encode_metadata(e), pbuf);
    } catch (const std::bad_alloc &) {
        return NULL;
    }
}

/* A part of the decoded field, unescaped before it is bounded to its member,
 * so a long value keeps its tail. */
static std::string unescaped(const char *from, const char *to)
{
    std::string part(from, to);
    c_unescape(part.data());
    part.resize(strlen(part.c_str()));
    return part;
}

int veltroxbox_event_parse_metadata(veltroxbox_event_t **pe, const char *src)
{
    if (!pe || !*pe || !src)
        return -22;
    try {
        std::string text(src);
        c_unescape(text.data());

        /* A line without TAB runs on into the next pair's key; a last one is dropped. */
        for (const char *pos = text.c_str();;) {
            const char *tab = strchr(pos, '\t');
            if (!tab)
                break;
            const char *end = strchr(tab + 1, '\n');
            if (!end)
                end = tab + 1 + strlen(tab + 1);

            std::string key = unescaped(pos, tab);
            std::string val = unescaped(tab + 1, end);
            if (!key.empty() && !val.empty())
                veltroxbox_event_add_meta(pe, key.c_str(), val.c_str());
            pos = *end ? end + 1 : end;
        }
    } catch (const std::bad_alloc &) {
        return -12;
    }
    return 0;
}

/* Text form */

/* A TAB, CR or LF in a plain field would split or end the line; it is
 * written as a space so the line keeps its fields. */
static bool splits_line(char c)
{
    return c == '\t' || c == '\r' || c == '\n';
}

static void append_text(std::string &line, std::string_view text)
{
    for (char c : text)
        line += splits_line(c) ? ' ' : c;
}

/* A one-character field; 0 (none) is written as a space. */
static void append_char(std::string &line, int code)
{
    char c = (char)code;
    line += (c == 0 || splits_line(c)) ? ' ' : c;
}

static std::string compose_line(const veltroxbox_event_t *e)
{
    std::string line;

    append_text(line, text_of(e->start_time));
    line += '\t';
    append_char(line, e->start_type);
    line += '\t';
    append_text(line, text_of(e->mark_in));
    line += '\t';
    append_text(line, text_of(e->mark_out));
    line += '\t';
    append_text(line, text_of(e->duration));
    line += '\t';
    append_char(line, e->event_type);
    line += '\t';
    append_text(line, text_of(e->media_id));
    line += '\t';
    append_text(line, text_of(e->title));
    line += '\t';
    append_text(line, text_of(e->assets));
    line += '\t';
    append_text(line, text_of(e->fixed_time));
    line += '\t';
    append_text(line, text_of(e->tag));
    line += '\t';
    line += encode_metadata(e);
    line += '\t';
    append_text(line, text_of(e->audio_map));
    line += '\t';
    append_text(line, text_of(e->audio_amp));
    line += '\t';
    append_text(line, text_of(e->ar));
    return line;
}

char *veltroxbox_event_compose_string(const veltroxbox_event_t *src, char **pbuf)
{
    if (pbuf)
        *pbuf = NULL;
    if (!src)
        return NULL;
    try {
        return heap_copy(compose_line(src), pbuf);
    } catch (const std::bad_alloc &) {
        return NULL;
    }
}

char *veltroxbox_event_format_string(const veltroxbox_event_t *src, char *buf, size_t lim)
{
    if (!buf || !lim)
        return NULL;
    buf[0] = 0;
    if (!src)
        return NULL;
    try {
        std::string line = compose_line(src);
        if (line.size() >= lim)
            return NULL;
        strlcpy(buf, line.c_str(), lim);
        return buf;
    } catch (const std::bad_alloc &) {
        return NULL;
    }
}

/* The field counts of the forms written over time: up to the assets, up to
 * the metadata, up to the audio amplification, up to the aspect ratio, and
 * the playlist's form with its destination channel. */
static bool field_count_accepted(size_t count)
{
    return count == 9 || count == 12 || count == 14 || count == 15 || count == 16;
}

static char start_type_of(const char *field)
{
    return field[0] && strchr(veltroxbox_events_starts, field[0]) ? field[0] : ' ';
}

static int event_type_of(const char *field)
{
    return field[0] == ' ' ? 0 : (unsigned char)field[0];
}

/* The name of the first field the servers act on that does not fit its
 * member, else NULL: cut, it would name another clip or template. Shown
 * fields (start time, title) are cut to fit instead. */
static const char *field_too_long(const char *const *f)
{
    static const struct {
        int index;
        const char *name;
        size_t size;
    } checked[] = {
        {2, "mark in", sizeof(veltroxbox_event_t::mark_in)},
        {3, "mark out", sizeof(veltroxbox_event_t::mark_out)},
        {4, "duration", sizeof(veltroxbox_event_t::duration)},
        {6, "media id", sizeof(veltroxbox_event_t::media_id)},
        {8, "assets", sizeof(veltroxbox_event_t::assets)},
        {9, "fixed time", sizeof(veltroxbox_event_t::fixed_time)},
        {10, "tag", sizeof(veltroxbox_event_t::tag)},
        {12, "audio map", sizeof(veltroxbox_event_t::audio_map)},
        {13, "audio amp", sizeof(veltroxbox_event_t::audio_amp)},
        {14, "aspect ratio", sizeof(veltroxbox_event_t::ar)},
        {15, "channel", sizeof(veltroxbox_event_t::dst)},
    };
    for (const auto &c : checked)
        if (strlen(f[c.index]) >= c.size)
            return c.name;
    return NULL;
}

static void store_fields(veltroxbox_event_t *e, const char *const *f)
{
    strlcpy_utf8(e->start_time, f[0], sizeof(veltroxbox_event_t::start_time));
    e->start_type = start_type_of(f[1]);
    strlcpy_utf8(e->mark_in, f[2], sizeof(veltroxbox_event_t::mark_in));
    strlcpy_utf8(e->mark_out, f[3], sizeof(veltroxbox_event_t::mark_out));
    strlcpy_utf8(e->duration, f[4], sizeof(veltroxbox_event_t::duration));
    e->event_type = event_type_of(f[5]);
    strlcpy_utf8(e->media_id, f[6], sizeof(veltroxbox_event_t::media_id));
    strlcpy_utf8(e->title, f[7], sizeof(veltroxbox_event_t::title));
    strlcpy_utf8(e->assets, f[8], sizeof(veltroxbox_event_t::assets));
    strlcpy_utf8(e->fixed_time, f[9], sizeof(veltroxbox_event_t::fixed_time));
    strlcpy_utf8(e->tag, f[10], sizeof(veltroxbox_event_t::tag));
    veltroxbox_event_parse_metadata(&e, f[11]);
    strlcpy_utf8(e->audio_map, f[12], sizeof(veltroxbox_event_t::audio_map));
    strlcpy_utf8(e->audio_amp, f[13], sizeof(veltroxbox_event_t::audio_amp));
    strlcpy_utf8(e->ar, f[14], sizeof(veltroxbox_event_t::ar));
    strlcpy_utf8(e->dst, f[15], sizeof(veltroxbox_event_t::dst));
}

/* The first field the servers act on that holds a NUL byte, by name; NULL
 * when only shown fields (start time, title) or none do. */
static const char *field_with_nul(const std::vector<std::string> &f)
{
    static const char *const names[EVENT_FIELDS_MAX] = {
        NULL,     "start type", "mark in",    "mark out", "duration",  "media type",
        "media id", NULL,       "assets",     "fixed time", "tag",     "metadata",
        "audio map", "audio amp", "aspect ratio", "channel"};
    for (size_t i = 0; i < f.size() && i < EVENT_FIELDS_MAX; i++)
        if (names[i] && f[i].find('\0') != std::string::npos)
            return names[i];
    return NULL;
}

veltroxbox_event_t *veltroxbox_event_create_from_line(const char *src, size_t len,
                                                      char *error_buf, size_t error_lim)
{
    if (!src)
        return NULL;
    try {
        /* Fields past the last stored one are only counted. */
        std::vector<std::string> split;
        size_t count = 0;
        for (size_t pos = 0;;) {
            const void *tab = memchr(src + pos, '\t', len - pos);
            size_t end = tab ? (size_t)((const char *)tab - src) : len;
            if (count++ < EVENT_FIELDS_MAX)
                split.emplace_back(src + pos, end - pos);
            if (!tab)
                break;
            pos = end + 1;
        }
        if (!field_count_accepted(count))
            return NULL;

        /* Fields a shorter form lacks read as empty; a C string ends at its
         * first NUL, which cuts a shown field there. */
        const char *field[EVENT_FIELDS_MAX];
        for (size_t i = 0; i < EVENT_FIELDS_MAX; i++)
            field[i] = i < split.size() ? split[i].c_str() : "";

        /* A caller that asks for the reason takes whole names or none. */
        if (error_lim) {
            const char *name = field_with_nul(split);
            if (name) {
                snprintf(error_buf, error_lim, "%s holds a NUL byte", name);
                return NULL;
            }
            name = field_too_long(field);
            if (name) {
                snprintf(error_buf, error_lim, "%s too long", name);
                return NULL;
            }
        }

        veltroxbox_event_t *e = veltroxbox_event_create();
        if (e)
            store_fields(e, field);
        return e;
    } catch (const std::bad_alloc &) {
        return NULL;
    }
}

veltroxbox_event_t *veltroxbox_event_create_from_string(const char *src, char *error_buf,
                                                        size_t error_lim)
{
    return src ? veltroxbox_event_create_from_line(src, strlen(src), error_buf, error_lim) : NULL;
}

/* Utilities */

int veltroxbox_event_duration_frames(const veltroxbox_event_t *e, int error_value)
{
    if (!e)
        return error_value;

    if (e->duration[0]) {
        int frames = tc_tc2frames(e->duration);
        if (frames >= 0)
            return frames;
    }
    if (e->mark_in[0] && e->mark_out[0]) {
        int in = tc_tc2frames(e->mark_in);
        int out = tc_tc2frames(e->mark_out);
        if (in >= 0 && out >= in && out - in < INT_MAX)
            return out - in + 1;
    }
    return error_value;
}

/* Appends str, which the list owns from then on. */
static char **push_owned(char ***plist, int *pcount, char *str)
{
    int count = *plist ? *pcount : 0;
    if (count < 0)
        return NULL;

    char **list = (char **)realloc(*plist, ((size_t)count + 2) * sizeof(*list));
    if (!list)
        return NULL;
    list[count] = str;
    list[count + 1] = NULL;
    *plist = list;
    *pcount = count + 1;
    return list;
}

char **veltroxbox_event_push_simple_list(char ***plist, int *pcount, const char *str)
{
    if (!plist || !pcount || !str)
        return NULL;

    char *copy = strdup(str);
    if (!copy)
        return NULL;
    char **list = push_owned(plist, pcount, copy);
    if (!list)
        free(copy);
    return list;
}

char **veltroxbox_event_push_simple_list_direct(char ***plist, int *pcount, char *str)
{
    char **list = plist && pcount && str ? push_owned(plist, pcount, str) : NULL;

    if (!list)
        free(str);
    return list;
}

void veltroxbox_event_free_simple_list(char ***plist)
{
    if (!plist || !*plist)
        return;

    char **list = *plist;
    *plist = NULL;
    for (char **p = list; *p; p++)
        free(*p);
    free(list);
}

int veltroxbox_event_release_simple_list(char ***plist, int *pcount)
{
    if (!plist)
        return -22;
    if (!pcount) {
        veltroxbox_event_free_simple_list(plist);
        return 0;
    }

    char **list = *plist;
    int count = *pcount;
    *plist = NULL;
    *pcount = 0;
    if (!list)
        return -22;
    for (int i = 0; i < count; i++)
        free(list[i]);
    free(list);
    return 0;
}
