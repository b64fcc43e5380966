/*
 * Turns the XML-RPC replies of the library server's methods into the records declared in
 * veltrox_lib.h. Most *_reply functions read the "result" member before the payload and pass a
 * negative result back unchanged. Folder and item listings go through list_reply, which builds one
 * heap record per array element with dir_from or item_from and then sorts the array by name. Item
 * metadata is read member by member from the meta_steps table, so a missing or mistyped member
 * leaves only its field zero. Overlay trees, subclip lists and the state record's amend entries go
 * into NULL-terminated lists or a single block, released by the matching free function or one
 * free(); decoding failures mostly give -14, allocation failures -12, and names that would not fit
 * -36.
 */
#include "client/veltrox_lib_reply.h"
#include "client/veltrox_private.h"

#include <climits>
#include <cstddef>
#include <cstdlib>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace {

/* Strings and arrays taken out of a reply belong to us only after a
 * decompose that succeeded; from then on these release them on every path. */
struct heap_text {
    // Null until a decompose fills it; the destructor's free() then runs on every return path, the
    // early error returns included.
    char *s = nullptr;
    ~heap_text() { free(s); }
};

/* Decimal texts of the metadata. strtoll saturates instead of overflowing
 * as atoi may; the value is then clamped to int. A text that holds no
 * number gives 0. */
int clamp_int(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v; }

// Example: "1920" gives 1920, "abc" gives 0 because end stays at s, and "99999999999" gives
// INT_MAX through clamp_int.
int text_to_int(const char *s)
{
    char *end = nullptr;
    long long v = strtoll(s, &end, 10);
    return end == s ? 0 : clamp_int(v);
}

// strtod returns 0.0 when the text holds no number, so an unreadable duration reads as zero.
double text_to_double(const char *s) { return strtod(s, nullptr); }

/* "%d:%d" or "%d/%d": each number is stored as far as the text matches. */
void text_to_ratio(const char *s, char sep, int *num, int *den)
{
    // Example: "16:9" stores 16 and 9; "16" stores only 16 and leaves den as it was (zero in a
    // fresh calloc'd record); "abc" touches neither.
    char *end = nullptr;
    long long a = strtoll(s, &end, 10);
    if (end == s)
        return;
    *num = clamp_int(a);
    // The separator must follow the first number directly, so "16 : 9" stores 16 and leaves den
    // unchanged.
    if (*end != sep)
        return;
    const char *second = end + 1;
    long long b = strtoll(second, &end, 10);
    if (end != second)
        *den = clamp_int(b);
}

/* The parent path joined with a name: a "/" between them unless the path is
 * empty or already ends with one. A path that does not fit stays empty and
 * marks the record: cut, it would name another object. */
void join_path(char *full, size_t size, int *too_long, const char *path, const char *name)
{
    // Example: path "a/b" and name "c" give "a/b/c"; path "a/" gives "a/c"; an empty or NULL path
    // gives "c".
    std::string joined = path ? path : "";
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    joined += name;
    *too_long = joined.size() >= size;
    if (*too_long)
        fprintf(stderr, "veltrox_lib: path too long (%zu bytes): %.200s...\n", joined.size(),
                joined.c_str());
    strlcpy(full, *too_long ? "" : joined.c_str(), size);
}

/* ASCII letters compared as lower case whatever the locale; names equal so
 * go in byte order, so every order is total and independent of the input. */
int name_cmp(const char *a, const char *b)
{
    // Lowering only 'A'..'Z' keeps the result independent of the locale; when the lowered bytes
    // match up to a shared terminator, the loop ends and strcmp breaks the tie.
    for (size_t k = 0;; k++) {
        unsigned char x = (unsigned char)a[k], y = (unsigned char)b[k];
        unsigned char lx = (x >= 'A' && x <= 'Z') ? x + 32 : x;
        unsigned char ly = (y >= 'A' && y <= 'Z') ? y + 32 : y;
        if (lx != ly)
            return lx < ly ? -1 : 1;
        // lx equals ly here, so x being 0 means both names ended together.
        if (!x)
            break;
    }
    // Example: "ABC" and "abc" are equal above, and strcmp puts "ABC" first because 'A' is below
    // 'a'; only byte-identical names compare as 0.
    return strcmp(a, b);
}

/* After a decompose: true, with its line, when it failed. */
bool decompose_failed(const char *func, xmlrpc_env *envP)
{
    if (!envP->fault_occurred)
        return false;
    fprintf(stderr, "%s: decompose value failed: %s (%d)\n", func, envP->fault_string,
            envP->fault_code);
    return true;
}

/* The "result" member with the decode-failure line; false on a fault. */
bool take_result(const char *func, xmlrpc_env *envP, xmlrpc_value *reply, int *result)
{
    // The "*" lets the struct carry other members; a reply without an int "result" sets the fault.
    xmlrpc_decompose_value(envP, reply, "{s:i,*}", "result", result);
    if (envP->fault_occurred) {
        VELTROX_LOG_DECODE_FAILED(func, envP);
        return false;
    }
    return true;
}

/* The "list" member and its size; -14 with its line on a fault. */
int take_list(const char *func, xmlrpc_env *envP, xmlrpc_value *reply, xmlrpc_value_guard *list)
{
    xmlrpc_value *array = nullptr;
    xmlrpc_decompose_value(envP, reply, "{s:A,*}", "list", &array);
    if (envP->fault_occurred) {
        VELTROX_LOG_DECODE_FAILED(func, envP);
        return -14;
    }
    // The guard takes the array before the size call, so a failing size call still releases it.
    list->reset(array);
    int cnt = xmlrpc_array_size(envP, array);
    if (envP->fault_occurred) {
        VELTROX_LOG_ARRAY_SIZE_FAILED(func, envP);
        return -14;
    }
    return cnt;
}

// The element comes back as a reference that each caller holds in an xmlrpc_value_guard; nullptr
// means the fault is set in envP.
xmlrpc_value *read_element(const char *func, xmlrpc_env *envP, xmlrpc_value *array, int k)
{
    xmlrpc_value *item = nullptr;
    xmlrpc_array_read_item(envP, array, k, &item);
    if (envP->fault_occurred) {
        VELTROX_LOG_READ_ITEM_FAILED(func, envP);
        return nullptr;
    }
    return item;
}

// Frees the first n records and then the array; callers pass how many were built.
template <class Rec> void free_records(Rec **recs, int n)
{
    for (int k = 0; k < n; k++)
        free(recs[k]);
    free(recs);
}

/* The walk of a folder or item listing: one record per element made by
 * `make`, which returns NULL with a fault (-14) or without one (-12). The
 * first failure frees everything made so far. */
template <class Rec, class Make>
int list_reply(const char *func, const char *method, xmlrpc_env *envP, xmlrpc_value *reply,
               Rec ***precs, Make make)
{
    *precs = nullptr;

    int result = 0;
    if (!take_result(func, envP, reply, &result))
        return -14;
    // A non-negative result goes on to the list; only negative ones are logged and passed back.
    if (result < 0) {
        VELTROX_LOG_RETURN(func, method, result);
        return result;
    }

    xmlrpc_value_guard list;
    int cnt = take_list(func, envP, reply, &list);
    if (cnt < 0)
        return cnt;

    // At least one slot, so an empty listing still returns a non-NULL array: calloc of zero bytes
    // may give NULL, which would read as out of memory.
    Rec **recs = (Rec **)calloc(cnt > 0 ? (size_t)cnt : 1, sizeof(Rec *));
    if (!recs)
        return -12;
    for (int k = 0; k < cnt; k++) {
        xmlrpc_value_guard element(read_element(func, envP, list.get(), k));
        Rec *rec = element ? make(element.get()) : nullptr;
        // A failed element read or make leaves a fault in envP for a bad reply, and none when only
        // memory ran out; that is how -14 and -12 are told apart below.
        if (!rec) {
            free_records(recs, k);
            return envP->fault_occurred ? -14 : -12;
        }
        recs[k] = rec;
    }
    *precs = recs;
    // The count equals the array length; the public callers sort afterwards.
    return cnt;
}

// How a member's value is read: i64 and int_value as XML-RPC integers, every other kind from a
// string that is copied or parsed.
enum class member_kind { text, i64, int_text, double_text, ratio_colon, ratio_slash, int_value };

// One metadata member: where its value lands in veltrox_lib_item_t, found by offset, and how to
// read it.
struct member_step {
    const char *name;
    member_kind kind;
    size_t offset;
    size_t extra; /* a text field's size, a ratio's second field */
    int line;     /* named in the line of a member that fails */
};

// __LINE__ records where each step is written in meta_steps, for the failure line of
// veltrox_lib_meta_item_decompose.
#define STEP(name, kind, offset, extra) {name, member_kind::kind, offset, extra, __LINE__}
#define AT(field) offsetof(veltrox_lib_item_t, field)
#define TEXT(name, field) STEP(name, text, AT(field), sizeof(((veltrox_lib_item_t *)0)->field))

// Members are read in this order; "duration" fills duration_f, and duration itself is derived
// after the walk. Ratio steps carry the denominator's offset in extra.
const member_step meta_steps[] = {
    TEXT("name", name),
    STEP("st_ino", i64, AT(stat_ino), 0),
    STEP("st_size", i64, AT(stat_size), 0),
    STEP("st_mtime", i64, AT(stat_mtime), 0),
    STEP("st_ctime", i64, AT(stat_ctime), 0),
    STEP("st_atime", i64, AT(stat_atime), 0),
    TEXT("format_name", format_name),
    STEP("duration", double_text, AT(duration_f), 0),
    STEP("duration_v", double_text, AT(duration_v), 0),
    STEP("duration_a", double_text, AT(duration_a), 0),
    STEP("nb_frames", int_text, AT(nb_frames), 0),
    STEP("nb_streams", int_text, AT(nb_streams), 0),
    STEP("width", int_text, AT(width), 0),
    STEP("height", int_text, AT(height), 0),
    STEP("display_aspect_ratio", ratio_colon, AT(dar_num), AT(dar_den)),
    STEP("sample_aspect_ratio", ratio_colon, AT(sar_num), AT(sar_den)),
    STEP("r_frame_rate", ratio_slash, AT(r_frame_rate_num), AT(r_frame_rate_den)),
    TEXT("sample_fmt", sample_fmt),
    STEP("sample_rate", int_text, AT(sample_rate), 0),
    STEP("channels", int_text, AT(channels), 0),
    TEXT("timecode", timecode),
    STEP("subclips", int_value, AT(subclips), 0),
};

#undef TEXT
#undef AT
#undef STEP

/* One member into its field; false (with the fault in envP) when it is
 * missing or of another type. */
bool take_member(xmlrpc_env *envP, xmlrpc_value *xitem, const member_step &m,
                 veltrox_lib_item_t *item)
{
    // Every field is addressed as an offset from the record's start; first serves the int kinds
    // and the numerator of a ratio.
    char *base = (char *)item;
    int *first = (int *)(base + m.offset);

    // The 64-bit value goes through a local so the field is written only when the decode worked.
    if (m.kind == member_kind::i64) {
        xmlrpc_int64 v = 0;
        xmlrpc_decompose_value(envP, xitem, "{s:I,*}", m.name, &v);
        if (!envP->fault_occurred)
            *(int64_t *)(base + m.offset) = v;
        return !envP->fault_occurred;
    }
    if (m.kind == member_kind::int_value) {
        xmlrpc_decompose_value(envP, xitem, "{s:i,*}", m.name, first);
        return !envP->fault_occurred;
    }

    // Every remaining kind arrives as a string; heap_text frees it when the function returns.
    heap_text text;
    xmlrpc_decompose_value(envP, xitem, "{s:s,*}", m.name, &text.s);
    if (envP->fault_occurred) {
        text.s = nullptr; /* a failed decompose hands nothing over */
        return false;
    }
    // Once the string is read, the member counts as taken: unparsable text just gives 0 or leaves
    // a ratio field untouched.
    switch (m.kind) {
    case member_kind::text: strlcpy_utf8(base + m.offset, text.s, m.extra); break;
    case member_kind::int_text: *first = text_to_int(text.s); break;
    case member_kind::double_text: *(double *)(base + m.offset) = text_to_double(text.s); break;
    case member_kind::ratio_colon: text_to_ratio(text.s, ':', first, (int *)(base + m.extra)); break;
    case member_kind::ratio_slash: text_to_ratio(text.s, '/', first, (int *)(base + m.extra)); break;
    // i64 and int_value returned earlier, so no table entry reaches default.
    default: break;
    }
    return true;
}

veltrox_lib_item_t *item_from(xmlrpc_env *envP, xmlrpc_value *xitem, const char *path)
{
    /* A struct of any content gives a record; anything else is a bad reply. */
    if (xmlrpc_value_type(xitem) != XMLRPC_TYPE_STRUCT) {
        xmlrpc_faultf(envP, "list element is not a struct");
        VELTROX_LOG_ITEM_DECODE_FAILED("veltrox_lib_list_items2", envP);
        return nullptr;
    }
    veltrox_lib_item_t *item = nullptr;
    // The decompose returns non-zero only when its record could not be allocated, with no fault
    // set, so list_reply reports -12.
    if (veltrox_lib_meta_item_decompose(envP, xitem, &item))
        return nullptr;
    /* The name as sent: the record's copy may have been cut for display. */
    heap_text name;
    // strlcpy_utf8 may have shortened item->name to fit its 260 bytes; the whole name is read
    // again so join_path sees its real length and marks too_long instead of joining the cut name.
    xmlrpc_decompose_value(envP, xitem, "{s:s,*}", "name", &name.s);
    if (envP->fault_occurred) {
        name.s = nullptr;
        // A missing name is not fatal here: the fault is cleared so list_reply does not see it,
        // and the record's own name is used.
        xmlrpc_env_clean(envP);
        xmlrpc_env_init(envP);
    }
    join_path(item->full, sizeof(item->full), &item->too_long, path,
              name.s ? name.s : item->name);
    return item;
}

veltrox_lib_dir_t *dir_from(xmlrpc_env *envP, xmlrpc_value *xitem, const char *path)
{
    heap_text name;
    xmlrpc_decompose_value(envP, xitem, "{s:s,*}", "name", &name.s);
    if (envP->fault_occurred) {
        name.s = nullptr;
        VELTROX_LOG_ITEM_DECODE_FAILED("veltrox_lib_list_dirs", envP);
        return nullptr;
    }
    // A failed calloc returns NULL with no fault, which list_reply turns into -12.
    veltrox_lib_dir_t *dir = (veltrox_lib_dir_t *)calloc(1, sizeof(*dir));
    if (dir) {
        strlcpy_utf8(dir->name, name.s, sizeof(dir->name));
        join_path(dir->full, sizeof(dir->full), &dir->too_long, path, name.s);
    }
    return dir;
}

} // namespace

int veltrox_lib_meta_item_decompose(xmlrpc_env *envP, xmlrpc_value *xitem,
                                    veltrox_lib_item_t **pitem)
{
    // The only failure: -12 when the record cannot be allocated. Otherwise the result is 0, even
    // when every member failed.
    veltrox_lib_item_t *item = (veltrox_lib_item_t *)calloc(1, sizeof(*item));
    if (!item)
        return -12;

    for (const member_step &m : meta_steps) {
        if (take_member(envP, xitem, m, item))
            continue;
        fprintf(stderr, "%s:%d: xmlrpc_decompose_value failed: %s (%d)\n",
                "veltrox_lib_meta_item_decompose", m.line, envP->fault_string, envP->fault_code);
        // The env is cleared after each failed member so the next decompose starts clean and the
        // caller sees no fault.
        xmlrpc_env_clean(envP);
        xmlrpc_env_init(envP);
        // timecode is the only member with a default other than zero.
        if (!strcmp(m.name, "timecode"))
            strlcpy(item->timecode, "00:00:00:00", sizeof(item->timecode));
    }
    // Example: duration_v "0" and duration "12.5" give 12.5; duration_v "10" gives 10 whatever
    // duration_f holds.
    item->duration = item->duration_v != 0 ? item->duration_v : item->duration_f;
    *pitem = item;
    return 0;
}

namespace {

/* The first sixteen name bytes as the comparison sees them (ASCII letters
 * lowered), packed so that integer order is their order. Most comparisons
 * end there, in a compact array, instead of in records scattered over the
 * heap. */
struct sort_key {
    // Example: "Ab" packs as 'a', 'b' and six zero bytes in prefix[0], with prefix[1] zero; the
    // first byte sits highest, so comparing the integers compares the bytes from the left.
    uint64_t prefix[2];
    const char *name;
    void *rec;

    explicit sort_key(const char *n, void *r) : prefix{0, 0}, name(n), rec(r)
    {
        size_t k = 0;
        for (int w = 0; w < 2; w++) {
            for (int b = 0; b < 8; b++) {
                unsigned char c = (unsigned char)n[k];
                // k stops at the terminator, so a name shorter than sixteen bytes is padded with
                // zeros and sorts before a longer name sharing its start, as in name_cmp.
                if (c)
                    k++;
                c = (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c;
                prefix[w] = (prefix[w] << 8) | c;
            }
        }
    }

    int compare(const sort_key &o) const
    {
        for (int w = 0; w < 2; w++)
            if (prefix[w] != o.prefix[w])
                return prefix[w] < o.prefix[w] ? -1 : 1;
        // Equal prefixes mean the first sixteen lowered bytes match, so only then is the full
        // name_cmp needed; both compare lowered bytes left to right, so the two orders agree.
        return name_cmp(name, o.name);
    }
};

// Reorders the pointer array in place; descending negates the comparison.
template <class Rec> void sort_by_name(Rec **recs, size_t n, bool descending)
{
    std::vector<sort_key> keys;
    try {
        // reserve is the only allocation, so emplace_back below cannot throw.
        keys.reserve(n);
    } catch (const std::bad_alloc &) {
        /* Without room for the keys, sort the records in place. */
        std::sort(recs, recs + n, [descending](const Rec *a, const Rec *b) {
            // The same order as the keyed sort, only slower, since each comparison reads the
            // records themselves.
            int c = name_cmp(a->name, b->name);
            return descending ? c > 0 : c < 0;
        });
        return;
    }
    for (size_t k = 0; k < n; k++)
        keys.emplace_back(recs[k]->name, recs[k]);
    // std::sort is not stable, but only byte-identical names compare equal, so the result does not
    // depend on the input order.
    std::sort(keys.begin(), keys.end(), [descending](const sort_key &a, const sort_key &b) {
        int c = a.compare(b);
        return descending ? c > 0 : c < 0;
    });
    for (size_t k = 0; k < n; k++)
        recs[k] = (Rec *)keys[k].rec;
}

} // namespace

// Folders go in descending name order, items below in ascending order.
void veltrox_lib_sort_dirs(veltrox_lib_dir_t **dirs, size_t n) { sort_by_name(dirs, n, true); }

void veltrox_lib_sort_items(veltrox_lib_item_t **items, size_t n) { sort_by_name(items, n, false); }

int veltrox_lib_list_dirs_reply(xmlrpc_env *envP, xmlrpc_value *reply, const char *path,
                                veltrox_lib_dir_t ***pdirs)
{
    int cnt = list_reply("veltrox_lib_list_dirs", "VeltroxLib.LibListDirs", envP, reply,
                         pdirs, [&](xmlrpc_value *x) { return dir_from(envP, x, path); });
    // A count of 0 or a negative result leaves nothing to sort.
    if (cnt > 0)
        veltrox_lib_sort_dirs(*pdirs, (size_t)cnt);
    return cnt;
}

int veltrox_lib_list_items_reply(xmlrpc_env *envP, xmlrpc_value *reply, const char *path,
                                 veltrox_lib_item_t ***pitems)
{
    int cnt = list_reply("veltrox_lib_list_items2", "VeltroxLib.LibListItems", envP, reply,
                         pitems, [&](xmlrpc_value *x) { return item_from(envP, x, path); });
    if (cnt > 0)
        veltrox_lib_sort_items(*pitems, (size_t)cnt);
    return cnt;
}

int veltrox_lib_meta_item_reply(xmlrpc_env *envP, xmlrpc_value *reply, const char *object,
                                veltrox_lib_item_t **pitem)
{
    static const char func[] = "veltrox_lib_meta_item";

    int result = 0;
    xmlrpc_decompose_value(envP, reply, "{s:i,*}", "result", &result);
    if (decompose_failed(func, envP))
        return -14;
    // Any non-zero result, positive too, is passed back without a line, and *pitem stays
    // untouched.
    if (result)
        return result;

    xmlrpc_value_guard xitem;
    xmlrpc_value *taken = nullptr;
    // "S" requires a struct; the guard releases it once it has been decomposed.
    xmlrpc_decompose_value(envP, reply, "{s:S,*}", "item", &taken);
    if (decompose_failed(func, envP))
        return -14;
    xitem.reset(taken);

    veltrox_lib_item_t *item = nullptr;
    int r = veltrox_lib_meta_item_decompose(envP, xitem.get(), &item);
    if (r)
        return r;
    // full is the object as the caller named it; one that does not fit stays empty with too_long
    // set rather than being cut.
    item->too_long = strlen(object) >= sizeof(item->full);
    strlcpy(item->full, item->too_long ? "" : object, sizeof(item->full));
    *pitem = item;
    return 0;
}

int veltrox_lib_search_reply(const char *func, const char *method, xmlrpc_env *envP,
                             xmlrpc_value *reply, char *dst)
{
    // Cleared first so every failure leaves an empty string in dst.
    dst[0] = 0;

    int result = 0;
    if (!take_result(func, envP, reply, &result))
        return -14;
    if (result < 0) {
        /* -2 is the plain "nothing found". */
        if (result != -2 && result != -14)
            fprintf(stderr, "%s: %s return %d\n", func, method, result);
        return result;
    }

    heap_text item;
    xmlrpc_decompose_value(envP, reply, "{s:s,*}", "item", &item.s);
    if (envP->fault_occurred) {
        item.s = nullptr;
        VELTROX_LOG_DECODE_FAILED(func, envP);
        return -14;
    }
    /* A hit cut to fit would select another object. */
    if (strlen(item.s) >= 260) {
        fprintf(stderr, "%s: %s found a path too long (%zu bytes)\n", func, method,
                strlen(item.s));
        return -36;
    }
    strlcpy(dst, item.s, 260);
    // result is non-negative here and is passed back as the server sent it.
    return result;
}

int veltrox_lib_thumb_reply(const char *func, const char *method, const char *member,
                            xmlrpc_env *envP, xmlrpc_value *reply, void **pdata, int *pdata_size)
{
    int result = 0;
    if (!take_result(func, envP, reply, &result))
        return -14;
    if (result < 0) {
        VELTROX_LOG_RETURN(func, method, result);
        return result;
    }

    const unsigned char *bytes = nullptr;
    size_t length = 0;
    // The "6" format decodes a base64 member into a new heap block and its length; the block goes
    // to the caller on success.
    xmlrpc_decompose_value(envP, reply, "{s:6,*}", member, &bytes, &length);
    if (envP->fault_occurred) {
        VELTROX_LOG_DECODE_FAILED(func, envP);
        return -14;
    }
    /* The caller's size is an int. */
    if (length > (size_t)INT_MAX) {
        fprintf(stderr, "%s: %s of %zu bytes is too large\n", func, member, length);
        free((void *)bytes);
        return -14;
    }
    *pdata = (void *)bytes;
    *pdata_size = (int)length;
    return result;
}

// Frees a NULL-terminated list and, recursively, each record's children; file records have NULL
// children, so the recursive call on them only frees NULL.
int veltrox_lib_list_overlays_free(veltrox_lib_overlay_t ***pitems)
{
    // -22 only for a NULL pointer to the list; a NULL list itself is accepted.
    if (!pitems)
        return -22;
    veltrox_lib_overlay_t **list = *pitems;
    *pitems = nullptr;
    for (veltrox_lib_overlay_t **p = list; p && *p; p++) {
        veltrox_lib_list_overlays_free(&(*p)->children);
        free(*p);
    }
    free(list);
    return 0;
}

// The same as the overlay free, for the flat subclip list.
int veltrox_lib_list_subclips_free(veltrox_lib_subclip_t ***pitems)
{
    if (!pitems)
        return -22;
    veltrox_lib_subclip_t **list = *pitems;
    *pitems = nullptr;
    for (veltrox_lib_subclip_t **p = list; p && *p; p++)
        free(*p);
    free(list);
    return 0;
}

namespace {

/* One level of the overlay tree into *plist, which always ends with NULL and
 * holds what was built even when the level fails (-14 with a fault, -12
 * without), so the caller can free it. Returns the number of records. */
int overlays_level(xmlrpc_env *envP, xmlrpc_value *array, int level,
                   veltrox_lib_overlay_t ***plist)
{
    static const char func[] = "veltrox_lib_list_overlays_level";

    // One zeroed slot, so *plist is a valid empty NULL-terminated list before anything can fail.
    veltrox_lib_overlay_t **list = (veltrox_lib_overlay_t **)calloc(1, sizeof(*list));
    *plist = list;
    if (!list)
        return -12;

    int cnt = xmlrpc_array_size(envP, array);
    if (envP->fault_occurred) {
        VELTROX_LOG_ARRAY_SIZE_FAILED(func, envP);
        return -14;
    }

    int n = 0;
    for (int k = 0; k < cnt; k++) {
        xmlrpc_value_guard element(read_element(func, envP, array, k));
        if (!element)
            return -14;

        veltrox_lib_overlay_t *rec = (veltrox_lib_overlay_t *)calloc(1, sizeof(*rec));
        // n + 2 slots hold the new record and the terminator; both the record and the larger array
        // are got before either is stored, so a failure leaks neither.
        veltrox_lib_overlay_t **grown =
            rec ? (veltrox_lib_overlay_t **)realloc(list, sizeof(*list) * (n + 2)) : nullptr;
        if (!grown) {
            free(rec);
            return -12;
        }
        list = grown;
        // rec is in the list before it is filled, and *plist follows each realloc, so a later
        // decode failure still leaves the caller a block that frees it.
        list[n++] = rec;
        list[n] = nullptr;
        *plist = list;

        heap_text path, name;
        xmlrpc_value_guard children;
        // Level 0 elements are folders with a path and a child array; level 1 elements are files
        // with a name, a path and a 64-bit size.
        if (level == 0) {
            xmlrpc_value *child_array = nullptr;
            xmlrpc_decompose_value(envP, element.get(), "{s:s,s:A,*}", "path", &path.s, "list",
                                   &child_array);
            if (!envP->fault_occurred)
                children.reset(child_array);
        } else {
            xmlrpc_int64 size = 0;
            xmlrpc_decompose_value(envP, element.get(), "{s:s,s:s,s:I,*}", "name", &name.s,
                                   "path", &path.s, "size", &size);
            rec->size = size;
        }
        if (envP->fault_occurred) {
            path.s = name.s = nullptr;
            VELTROX_LOG_ITEM_DECODE_FAILED(func, envP);
            return -14;
        }
        strlcpy_utf8(rec->path, path.s, sizeof(rec->path));
        if (name.s)
            strlcpy_utf8(rec->name, name.s, sizeof(rec->name));
        if (level == 0) {
            // The recursion stores its list in rec->children even when it fails, so the caller's
            // free reaches partial children too. A folder's size is its child count, e.g. three
            // files give size 3.
            int r = overlays_level(envP, children.get(), 1, &rec->children);
            if (r < 0)
                return r;
            rec->size = r;
        }
    }
    // n counts the records of this level only, which the top level returns as the number of
    // folders.
    return n;
}

} // namespace

int veltrox_lib_list_overlays_reply(xmlrpc_env *envP, xmlrpc_value *reply,
                                    veltrox_lib_overlay_t ***pitems)
{
    static const char func[] = "veltrox_lib_list_overlays";
    *pitems = nullptr;

    int result = 0;
    if (!take_result(func, envP, reply, &result))
        return -14;
    if (result < 0) {
        VELTROX_LOG_RETURN(func, "VeltroxLib.LibListOverlays", result);
        return result;
    }
    xmlrpc_value_guard list;
    xmlrpc_value *array = nullptr;
    xmlrpc_decompose_value(envP, reply, "{s:A,*}", "list", &array);
    if (envP->fault_occurred) {
        VELTROX_LOG_DECODE_FAILED(func, envP);
        return -14;
    }
    list.reset(array);

    veltrox_lib_overlay_t **tree = nullptr;
    // tree is a terminated list whatever the outcome, so it can always be passed to the free
    // below.
    int r = overlays_level(envP, list.get(), 0, &tree);
    if (envP->fault_occurred)
        VELTROX_LOG_ARRAY_SIZE_FAILED(func, envP);
    /* Withheld whole on any failure: a caller seeing a negative result would
     * never free a partial tree. */
    if (r < 0 || envP->fault_occurred) {
        veltrox_lib_list_overlays_free(&tree);
        return r < 0 ? r : -14;
    }
    *pitems = tree;
    return r;
}

int veltrox_lib_list_subclips_reply(xmlrpc_env *envP, xmlrpc_value *reply,
                                    veltrox_lib_item_t *parent, veltrox_lib_subclip_t ***pitems)
{
    static const char func[] = "veltrox_lib_list_subclips";
    *pitems = nullptr;

    int result = 0;
    if (!take_result(func, envP, reply, &result))
        return -14;
    if (result < 0) {
        VELTROX_LOG_RETURN(func, "VeltroxLib.LibListSubclips", result);
        return result;
    }
    xmlrpc_value_guard list;
    int cnt = take_list(func, envP, reply, &list);
    if (cnt < 0)
        return cnt;

    // Starts as a list holding only the terminator, grown one slot per subclip as in
    // overlays_level.
    veltrox_lib_subclip_t **subs = (veltrox_lib_subclip_t **)calloc(1, sizeof(*subs));
    if (!subs)
        return -12;
    int n = 0;
    // The loop stops at the first fault, whether from reading an element or from decoding it.
    for (int k = 0; k < cnt && !envP->fault_occurred; k++) {
        xmlrpc_value_guard element(read_element(func, envP, list.get(), k));
        if (!element)
            break;
        int mark_in = 0, duration = 0;
        heap_text title;
        // Each element needs int mark_in and duration and a string title; one lacking any of them
        // ends the walk with a fault.
        xmlrpc_decompose_value(envP, element.get(), "{s:i,s:i,s:s,*}", "mark_in", &mark_in,
                               "duration", &duration, "title", &title.s);
        if (envP->fault_occurred) {
            title.s = nullptr;
            VELTROX_LOG_ITEM_DECODE_FAILED(func, envP);
            break;
        }
        veltrox_lib_subclip_t *sub = (veltrox_lib_subclip_t *)calloc(1, sizeof(*sub));
        veltrox_lib_subclip_t **grown =
            sub ? (veltrox_lib_subclip_t **)realloc(subs, sizeof(*subs) * (n + 2)) : nullptr;
        if (!grown) {
            free(sub);
            break; /* the records made so far stay */
        }
        subs = grown;
        // idx is the position in the server's array, as LibDeleteSubclip takes it; after a memory
        // break the records kept still hold their own positions.
        sub->idx = k;
        sub->mark_in = mark_in;
        sub->duration = duration;
        strlcpy_utf8(sub->title, title.s, sizeof(sub->title));
        sub->parent = parent;
        subs[n++] = sub;
        subs[n] = nullptr;
    }

    // A fault discards every subclip built; running out of memory keeps them and sets no fault.
    if (envP->fault_occurred) {
        VELTROX_LOG_ARRAY_SIZE_FAILED(func, envP);
        veltrox_lib_list_subclips_free(&subs);
        return -14;
    }
    // An empty list comes back as NULL with 0, so a caller can test the pointer alone.
    if (n == 0)
        free(subs);
    else
        *pitems = subs;
    return n;
}

// Example: n = 3 allocates the record plus 3 × 260 bytes; amend_list_data points at the first byte
// after the record, so one free() releases both. A negative n counts as 0.
veltrox_lib_state_t *veltrox_lib_state_alloc(int n)
{
    size_t entries = n > 0 ? (size_t)n : 0;
    veltrox_lib_state_t *state = (veltrox_lib_state_t *)calloc(
        1, sizeof(veltrox_lib_state_t) + entries * sizeof(veltrox_lib_amend_entry_t));
    if (state)
        state->amend_list_data = (veltrox_lib_amend_entry_t *)(state + 1);
    return state;
}

namespace {

// Carries the lazily made state record between callbacks; room is how many entries it can hold.
struct state_walk {
    veltrox_lib_state_t *state = nullptr;
    int room = 0;
};

// Called once per amend_list element with its index i and the list length cnt; the block is sized
// from cnt on the first call.
int veltrox_lib_state_iters(xmlrpc_env *envP, xmlrpc_value *xitem, void *cookie, int i, int cnt)
{
    state_walk *walk = (state_walk *)cookie;
    if (!walk->state) {
        walk->state = veltrox_lib_state_alloc(cnt);
        walk->room = cnt;
        if (!walk->state) {
            // The fault makes veltrox_lib_state_reply discard the walk.
            xmlrpc_faultf(envP, "out of memory");
            return 0;
        }
    }
    heap_text entry;
    // "(s)" expects each element to be an array of one string.
    xmlrpc_decompose_value(envP, xitem, "(s)", &entry.s);
    if (envP->fault_occurred) {
        entry.s = nullptr;
        VELTROX_LOG_READ_ITEM_FAILED("veltrox_lib_state_iters", envP);
        return 0;
    }
    /* An entry cut to fit would name another object: it is left empty. */
    if (strlen(entry.s) >= sizeof(veltrox_lib_amend_entry_t))
        fprintf(stderr, "veltrox_lib_state_iters: entry %d too long (%zu bytes), left out\n", i,
                strlen(entry.s));
    else if (i < walk->room)
        strlcpy(walk->state->amend_list_data[i], entry.s, sizeof(veltrox_lib_amend_entry_t));
    // An entry left out or beyond room stays an empty string, since the block was zeroed.
    return 0;
}

} // namespace

int veltrox_lib_state_reply(xmlrpc_env *envP, xmlrpc_value *reply, veltrox_lib_state_t **p_state)
{
    static const char func[] = "veltrox_lib_state";
    *p_state = nullptr;

    int result = 0;
    xmlrpc_decompose_value(envP, reply, "{s:i,*}", "result", &result);
    if (envP->fault_occurred) {
        VELTROX_LOG_STATUS_DECODE_FAILED(func, "VeltroxLib.LibState", envP);
        return -14;
    }

    xmlrpc_int64 amend_idx = 0, free_space = 0, total_space = 0;
    int total_items = 0;
    // All four members are required; a reply missing any of them gives -14 and no record.
    xmlrpc_decompose_value(envP, reply, "{s:I,s:i,s:I,s:I,*}", "amend_idx", &amend_idx,
                           "total_items", &total_items, "free_space", &free_space, "total_space",
                           &total_space);
    if (decompose_failed(func, envP))
        return -14;

    state_walk walk;
    // The walk allocates the record only when the list has elements.
    int cnt = parse_custom_list(func, envP, reply, "amend_list", veltrox_lib_state_iters, &walk);
    /* Polled every 100 ms: a failed walk must not leave its block behind. */
    if (cnt < 0 || envP->fault_occurred) {
        free(walk.state);
        return -14;
    }
    // An empty amend list still yields a record, with no entries.
    if (!walk.state && !(walk.state = veltrox_lib_state_alloc(0)))
        return -12;

    // amend_list_len is the walk's count; the callback filled at most room entries.
    walk.state->amend_list_len = cnt;
    walk.state->amend_idx = amend_idx;
    walk.state->total_items = total_items;
    walk.state->free_space = free_space;
    walk.state->total_space = total_space;
    *p_state = walk.state;
    return cnt;
}

int veltrox_lib_disk_usage_reply(xmlrpc_env *envP, xmlrpc_value *reply,
                                 veltrox_lib_state_t **p_state)
{
    static const char func[] = "veltrox_lib_disk_usage";

    int result = 0;
    xmlrpc_decompose_value(envP, reply, "{s:i,*}", "result", &result);
    if (envP->fault_occurred) {
        VELTROX_LOG_STATUS_DECODE_FAILED(func, "VeltroxLib.LibDiskUsage", envP);
        return -14;
    }

    // Unlike veltrox_lib_state, used_space is read and amend_idx stays 0 from the zeroed block;
    // the record has no entries.
    xmlrpc_int64 free_space = 0, total_space = 0, used_space = 0;
    int total_items = 0;
    xmlrpc_decompose_value(envP, reply, "{s:i,s:I,s:I,s:I,*}", "total_items", &total_items,
                           "free_space", &free_space, "total_space", &total_space, "used_space",
                           &used_space);
    if (decompose_failed(func, envP))
        return -14;
    veltrox_lib_state_t *state = veltrox_lib_state_alloc(0);
    if (!state)
        return -12;
    state->total_items = total_items;
    state->free_space = free_space;
    state->total_space = total_space;
    state->used_space = used_space;
    *p_state = state;
    // result is passed back after the figures are stored, so the caller gets the record whatever
    // its value.
    return result;
}

int veltrox_basename_item_reply(xmlrpc_env *envP, xmlrpc_value *reply, char *filename_abs,
                                char *filename_local, int *cache_shm_id)
{
    int result = 0;
    heap_text value, object;
    xmlrpc_int64 shm = -1;
    // One decompose for all four members: if any is missing, none of them is used.
    xmlrpc_decompose_value(envP, reply, "{s:i,s:s,s:s,s:I,*}", "result", &result, "value",
                           &value.s, "object", &object.s, "cache_shm_id", &shm);
    const bool failed = envP->fault_occurred;
    if (failed) {
        value.s = object.s = nullptr;
        fprintf(stderr, "veltrox_basename_item: decompose value failed: %s (%d)\n",
                envP->fault_string, envP->fault_code);
    }
    /* A name cut to fit would be another object: a reply with one the
     * caller asked for is refused whole. */
    const bool too_long = !failed && ((filename_abs && strlen(value.s) >= 260) ||
                                      (filename_local && strlen(object.s) >= 260));
    if (too_long)
        fprintf(stderr, "veltrox_basename_item: object name too long (%zu, %zu bytes): %.200s...\n",
                strlen(value.s), strlen(object.s), object.s);
    // Every requested output is cleared on failure, cache_shm_id to -1, so no caller reads a
    // half-filled set.
    if (failed || too_long) {
        if (filename_abs)
            filename_abs[0] = 0;
        if (filename_local)
            filename_local[0] = 0;
        if (cache_shm_id)
            *cache_shm_id = -1;
        return failed ? -14 : -36;
    }
    if (filename_abs)
        strlcpy_utf8(filename_abs, value.s, 260);
    if (filename_local)
        strlcpy_utf8(filename_local, object.s, 260);
    if (cache_shm_id)
        *cache_shm_id = (int)shm;
    return result;
}

int veltrox_lib_basename_overlay_reply(xmlrpc_env *envP, xmlrpc_value *reply, char *filename)
{
    int result = 0;
    heap_text value;
    xmlrpc_decompose_value(envP, reply, "{s:i,s:s,*}", "result", &result, "value", &value.s);
    if (envP->fault_occurred) {
        value.s = nullptr;
        fprintf(stderr, "veltrox_lib_basename_overlay: decompose value failed: %s (%d)\n",
                envP->fault_string, envP->fault_code);
        return -14;
    }
    // Checked even when filename is NULL, so a name that does not fit is always reported as -36.
    if (strlen(value.s) >= 260) {
        fprintf(stderr, "veltrox_lib_basename_overlay: file name too long (%zu bytes): %.200s...\n",
                strlen(value.s), value.s);
        if (filename)
            filename[0] = 0;
        return -36;
    }
    if (filename)
        strlcpy_utf8(filename, value.s, 260);
    return result;
}

int veltrox_lib_register_cue_reply(xmlrpc_env *envP, xmlrpc_value *reply, int64_t *cnt,
                                   int64_t *date)
{
    static const char func[] = "veltrox_lib_register_cue";

    int result = 0;
    xmlrpc_decompose_value(envP, reply, "{s:i,*}", "result", &result);
    if (decompose_failed(func, envP))
        return -14;
    // Only the outputs the caller asked for are decoded, so a reply without cue_date is accepted
    // when date is NULL.
    static const struct {
        const char *member;
        bool is_cnt;
    } outputs[] = {{"cue_cnt", true}, {"cue_date", false}};
    for (const auto &o : outputs) {
        int64_t *out = o.is_cnt ? cnt : date;
        if (!out)
            continue;
        xmlrpc_int64 v = 0;
        xmlrpc_decompose_value(envP, reply, "{s:I,*}", o.member, &v);
        if (envP->fault_occurred) {
            fprintf(stderr, "%s: decompose '%s' failed: %s (%d)\n", func, o.member,
                    envP->fault_string, envP->fault_code);
            // cnt may already be written when the cue_date decode fails.
            return -14;
        }
        *out = v;
    }
    return result;
}
