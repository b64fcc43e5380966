/*
 * Simulates the media library behind the "VeltroxLib" methods and "VeltroxIO.LibBasenameItem":
 * folders keyed by normalized path, each holding items with metadata and subclips, plus overlays
 * grouped by folder. library normalizes paths and hands out a rising sequence number that orders
 * listings and yields cache ids. Each change made through these handlers pushes an op-and-path
 * entry onto a bounded amend log, which LibState reports with its running counter. Handlers check
 * parameter types with params_match and answer -2 for a missing path, -17 for a taken one, -22 for
 * a bad argument and -39 for a folder that is not empty.
 */
#include "tests/sim/sim_library.h"
#include "tests/sim/sim_png.h"
#include "tests/sim/sim_server.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace sim {

namespace {

using params = std::vector<value>;

// Prefixed to normalized paths in the "value" member of basename replies; the "object" member
// carries the path alone.
const char media_root[] = "/srv/veltrox/media";
const char overlay_root[] = "/srv/veltrox/overlays";
// The amend log keeps only the newest 1024 entries, while amend_idx keeps counting past them.
const size_t amend_keep = 1024;

// Metadata durations are strings with six decimals: 12.5 seconds gives "12.500000".
std::string fmt_double(double v)
{
    char buf[64];
    snprintf(buf, sizeof(buf), "%.6f", v);
    return buf;
}

// Lowers ASCII A–Z only. Other bytes, UTF-8 included, stay as they are, so searches ignore case
// only for ASCII names.
std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c + 32);
    return s;
}

/* The served struct: the stored metadata and the subclip count. */
value item_struct(const lib_item &item)
{
    // The computed "subclips" count replaces any "subclips" key stored in meta.
    value v = st(item.meta);
    v.members["subclips"] = i4((int)item.subclips.size());
    return v;
}

/* Every item, in full-path byte order: the search walk. */
std::vector<std::pair<std::string, const lib_item *>> all_items(const library &lib)
{
    // The root folder contributes "" as its prefix, so its items read "/name" rather than
    // "//name". The position of a path in this sorted list is the index the searches report and
    // resume from.
    std::vector<std::pair<std::string, const lib_item *>> all;
    for (const auto &f : lib.folders)
        for (const auto &i : f.second.items)
            all.emplace_back((f.first == "/" ? "" : f.first) + "/" + i.first, &i.second);
    std::sort(all.begin(), all.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    return all;
}

// Returns iterators sorted by each element's seq, so listings follow creation order rather than
// the map's key order. The iterators are only valid while the map is left unchanged.
template <class Map> std::vector<typename Map::const_iterator> by_seq(const Map &m)
{
    std::vector<typename Map::const_iterator> order;
    for (auto it = m.begin(); it != m.end(); ++it)
        order.push_back(it);
    std::sort(order.begin(), order.end(),
              [](const auto &a, const auto &b) { return a->second.seq < b->second.seq; });
    return order;
}

// Counts a folder as non-empty when it holds items or when any folder has it as parent. Root is
// skipped in that walk because parent_of("/") is "/" itself.
bool folder_has_children(const library &lib, const std::string &path)
{
    if (!lib.folders.at(path).items.empty())
        return true;
    for (const auto &f : lib.folders)
        if (f.first != "/" && library::parent_of(f.first) == path)
            return true;
    return false;
}

// Resumes after start_idx (-1 starts at 0, 3 starts at 4), or after start_item when that full path
// is listed, which overrides start_idx. hit sees only the last path segment. The first hit's index
// and full path are returned, or -2 with "" when nothing matches.
reply search(const library &lib, int start_idx, const std::string &start_item,
             const std::function<bool(const std::string &, const lib_item &)> &hit)
{
    auto all = all_items(lib);
    int from = start_idx < 0 ? 0 : start_idx + 1;
    for (size_t k = 0; k < all.size(); k++)
        if (!start_item.empty() && all[k].first == library::norm(start_item))
            from = (int)k + 1;
    for (size_t k = (size_t)from; k < all.size(); k++)
        if (hit(library::name_of(all[k].first), *all[k].second))
            return reply::ok(st({{"result", i4((int)k)}, {"item", str(all[k].first)}}));
    return reply::ok(st({{"result", i4(-2)}, {"item", str("")}}));
}

// Picks byte `salt` of the name's hash (salt 0, 1 and 2 give its three lowest bytes), so one name
// always gets the same colour within a process.
uint8_t shade(const std::string &name, int salt)
{
    return (uint8_t)(std::hash<std::string>()(name) >> (salt * 8));
}

// The failure shape shared by the basename replies: empty value and object, and cache_shm_id -1.
reply basename_refused(int result)
{
    return reply::ok(st({{"result", i4(result)},
                         {"value", str("")},
                         {"object", str("")},
                         {"cache_shm_id", i8(-1)}}));
}

// Refuses an empty id, one listed in refused_ids, and any control byte. Wrapping the id in slashes
// lets "/../" catch ".." as a whole segment ("..", "../x", "a/..") while "a..b" passes.
bool id_refused(const library &lib, const std::string &id)
{
    if (id.empty() || lib.refused_ids.count(id) || ("/" + id + "/").find("/../") != std::string::npos)
        return true;
    for (unsigned char c : id)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

// The optional second parameter is an extension appended to both value and object. For "/a/b" with
// seq 5 and ".mxf", value is media_root + "/a/b.mxf", object "/a/b.mxf" and cache_shm_id 1005. A
// missing item gives `unknown` as result.
reply basename_item(library &lib, const params &p, int unknown)
{
    std::string ext = p.size() > 1 ? p[1].s : "";
    lib_item *item = lib.find_item(p[0].s);
    if (!item)
        return basename_refused(unknown);
    std::string path = library::norm(p[0].s);
    return reply::ok(st({{"result", i4(0)},
                         {"value", str(media_root + path + ext)},
                         {"object", str(path + ext)},
                         {"cache_shm_id", i8(1000 + item->seq)}}));
}

// Overlays are listed by folder path, so the folder is looked up first and the name matched inside
// it.
const lib_overlay *find_overlay(const library &lib, const std::string &path)
{
    auto f = lib.overlays.find(library::parent_of(path));
    if (f == lib.overlays.end())
        return nullptr;
    for (const lib_overlay &o : f->second)
        if (o.name == library::name_of(path))
            return &o;
    return nullptr;
}

/* Renames the folder `src` and every folder below it. */
void move_folders(library &lib, const std::string &src, const std::string &dst)
{
    // Matches src itself or paths starting with src + "/", so "/a" takes "/a/x" but not "/ab".
    // Moved folders are held apart and put back after the walk, so a new key cannot be met and
    // moved again. With src "/a" and dst "/b", "/a/x" becomes "/b/x". Items move with their folder
    // because they are keyed by bare name.
    std::map<std::string, lib_folder> moved;
    for (auto it = lib.folders.begin(); it != lib.folders.end();) {
        const std::string &k = it->first;
        if (k == src || k.compare(0, src.size() + 1, src + "/") == 0) {
            moved[dst + k.substr(src.size())] = std::move(it->second);
            it = lib.folders.erase(it);
        } else {
            ++it;
        }
    }
    for (auto &m : moved)
        lib.folders[m.first] = std::move(m.second);
}

// Checks in order: source missing -2, destination parent missing -2, destination taken by a folder
// or item -17, folder moved into itself -22.
int rename(library &lib, const std::string &src_in, const std::string &dst_in)
{
    std::string src = library::norm(src_in), dst = library::norm(dst_in);
    bool is_folder = src != "/" && lib.folders.count(src);
    lib_item *item = is_folder ? nullptr : lib.find_item(src);
    if (!is_folder && !item)
        return -2;
    if (!lib.folders.count(library::parent_of(dst)))
        return -2;
    if (lib.folders.count(dst) || lib.find_item(dst))
        return -17;
    if (is_folder) {
        // With src "/a", dst "/a/b" is refused, while "/ab" passes because the prefix includes the
        // slash.
        if (dst.compare(0, src.size() + 1, src + "/") == 0)
            return -22; /* into itself */
        move_folders(lib, src, dst);
    } else {
        // The item is moved out before the erase destroys it. Only its "name" member changes; seq
        // stays, so its listing place and cache id survive the rename. The destination folder was
        // checked earlier, so operator[] does not create one.
        lib_item moved = std::move(*item);
        lib.folders[library::parent_of(src)].items.erase(library::name_of(src));
        moved.meta["name"] = str(library::name_of(dst));
        lib.folders[library::parent_of(dst)].items[library::name_of(dst)] = std::move(moved);
    }
    // Logged as removal of src then addition of dst, '&' for a folder and '+' for an item. A
    // folder move logs only the top folder, not the folders below it.
    lib.push_amend('^', src);
    lib.push_amend(is_folder ? '&' : '+', dst);
    return 0;
}

} // namespace

// Bytes and frames come from seconds: 10 s gives st_size 62,500,000 and nb_frames "250". st_ino is
// derived from the name's hash, so it is steady per name within a process.
std::map<std::string, value> lib_meta(const std::string &name, double seconds, int width,
                                      int height)
{
    // The three file times are fixed offsets of one instant: ctime one hour and atime two hours
    // after mtime.
    static const int64_t epoch = 1767225600; /* 2026-01-01 00:00:00 UTC */
    int64_t bytes = (int64_t)(seconds * 6250000); /* 50 Mbit/s */
    return {
        {"name", str(name)},
        {"st_ino", i8(100000 + (int64_t)std::hash<std::string>()(name) % 100000)},
        {"st_size", i8(bytes)},
        {"st_mtime", i8(epoch)},
        {"st_ctime", i8(epoch + 3600)},
        {"st_atime", i8(epoch + 7200)},
        {"format_name", str("mxf")},
        {"duration", str(fmt_double(seconds))},
        {"duration_v", str(fmt_double(seconds))},
        {"duration_a", str(fmt_double(seconds))},
        {"nb_frames", str(std::to_string((int64_t)(seconds * 25)))},
        {"nb_streams", str("3")},
        {"width", str(std::to_string(width))},
        {"height", str(std::to_string(height))},
        {"display_aspect_ratio", str("16:9")},
        {"sample_aspect_ratio", str("1:1")},
        {"r_frame_rate", str("25/1")},
        {"sample_fmt", str("s16")},
        {"sample_rate", str("48000")},
        {"channels", str("2")},
        {"timecode", str("10:00:00:00")},
    };
}

// The root folder always exists and takes seq 0.
library::library() { folders["/"].seq = 0; }

// Collapses repeated slashes, drops trailing ones and adds a leading one: "a//b/" becomes "/a/b",
// and "" and "///" become "/". It does not resolve "." or ".." segments.
std::string library::norm(const std::string &path)
{
    /* Repeated slashes are one, as in a file system path ("//x" is "/x"). */
    std::string p;
    for (char c : path)
        if (c != '/' || p.empty() || p.back() != '/')
            p += c;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.empty() || p[0] != '/')
        p.insert(0, "/");
    return p;
}

// "/a/b" gives "/a", "/a" gives "/", and "/" gives "/" itself.
std::string library::parent_of(const std::string &full)
{
    std::string p = norm(full);
    size_t slash = p.rfind('/');
    return slash == 0 ? "/" : p.substr(0, slash);
}

// "/a/b" gives "b"; "/" gives "".
std::string library::name_of(const std::string &full)
{
    std::string p = norm(full);
    return p.substr(p.rfind('/') + 1);
}

// Missing ancestors are made first, through recursion, so each ancestor gets a lower seq than its
// descendants. An existing folder keeps its seq and is returned as it is.
lib_folder &library::add_folder(const std::string &full)
{
    std::string p = norm(full);
    if (p != "/" && !folders.count(parent_of(p)))
        add_folder(parent_of(p));
    auto made = folders.emplace(p, lib_folder{});
    if (made.second)
        made.first->second.seq = next_seq++;
    return made.first->second;
}

// Makes missing parent folders. An item already at the path is reused: its seq and metadata are
// replaced, while its subclips and cue fields stay.
lib_item &library::add_item(const std::string &full, double seconds)
{
    lib_item &item = add_folder(parent_of(full)).items[name_of(full)];
    item.seq = next_seq++;
    item.meta = lib_meta(name_of(full), seconds);
    return item;
}

// Creates nothing; returns nullptr when either the folder or the item is missing. The pointer
// stays usable until that item or its folder is erased.
lib_item *library::find_item(const std::string &full)
{
    auto f = folders.find(parent_of(full));
    if (f == folders.end())
        return nullptr;
    auto i = f->second.items.find(name_of(full));
    return i == f->second.items.end() ? nullptr : &i->second;
}

// Entries are pushed newest first as op byte plus normalized path. amend_idx counts every push, so
// it runs ahead of the deque's size once old entries are dropped.
void library::push_amend(char op, const std::string &path)
{
    amend_idx++;
    amend.push_front(std::string(1, op) + norm(path));
    if (amend.size() > amend_keep)
        amend.pop_back();
}

int library::total_items() const
{
    size_t n = 0;
    for (const auto &f : folders)
        n += f.second.items.size();
    return (int)n;
}

void library_install(server &srv)
{
    // Lists direct children only, as names in creation order; an unknown folder gives -2.
    srv.handle("VeltroxLib.LibListDirs", [](world &w, const params &p) {
        if (!params_match(p, "s"))
            return reply::bad_params("VeltroxLib.LibListDirs");
        library &lib = w.library;
        std::string path = library::norm(p[0].s);
        if (!lib.folders.count(path))
            return reply::status(-2);
        std::vector<value> list;
        for (auto it : by_seq(lib.folders))
            if (it->first != "/" && library::parent_of(it->first) == path)
                list.push_back(st({{"name", str(library::name_of(it->first))}}));
        return reply::ok(st({{"result", i4(0)}, {"list", arr(std::move(list))}}));
    });

    // "s" lists every item; "sii" adds offset and limit, with limit -1 meaning no limit. Offset 2
    // and limit 3 over ten items give the third to fifth in seq order. A negative offset or a
    // limit below -1 gives -22.
    srv.handle("VeltroxLib.LibListItems", [](world &w, const params &p) {
        bool paged = params_match(p, "sii");
        if (!paged && !params_match(p, "s"))
            return reply::bad_params("VeltroxLib.LibListItems");
        auto f = w.library.folders.find(library::norm(p[0].s));
        if (f == w.library.folders.end())
            return reply::status(-2);
        int64_t offset = paged ? p[1].i : 0, limit = paged ? p[2].i : -1;
        if (offset < 0 || limit < -1)
            return reply::status(-22);
        std::vector<value> list;
        int64_t k = 0;
        for (auto it : by_seq(f->second.items)) {
            if (k++ < offset)
                continue;
            if (limit >= 0 && (int64_t)list.size() >= limit)
                break;
            list.push_back(item_struct(it->second));
        }
        return reply::ok(st({{"result", i4(0)}, {"list", arr(std::move(list))}}));
    });

    srv.handle("VeltroxLib.LibMetaItem", [](world &w, const params &p) {
        if (!params_match(p, "s"))
            return reply::bad_params("VeltroxLib.LibMetaItem");
        lib_item *item = w.library.find_item(p[0].s);
        if (!item)
            return reply::status(-2);
        return reply::ok(st({{"result", i4(0)}, {"item", item_struct(*item)}}));
    });

    srv.handle("VeltroxLib.LibSearchItem", [](world &w, const params &p) {
        if (!params_match(p, "iss"))
            return reply::bad_params("VeltroxLib.LibSearchItem");
        // Matching is a substring test on lowered names, so an empty key matches the first item
        // after the start point.
        std::string key = lower(p[2].s);
        return search(w.library, (int)p[0].i, p[1].s,
                      [&](const std::string &name, const lib_item &) {
                          return lower(name).find(key) != std::string::npos;
                      });
    });

    srv.handle("VeltroxLib.LibSearchItemDurRange", [](world &w, const params &p) {
        if (!params_match(p, "isdd"))
            return reply::bad_params("VeltroxLib.LibSearchItemDurRange");
        // The range is half-open, [a, b), on the duration string parsed as seconds. An item
        // without a duration counts as 0.
        double a = p[2].d, b = p[3].d;
        return search(w.library, (int)p[0].i, p[1].s, [&](const std::string &, const lib_item &i) {
            auto d = i.meta.find("duration");
            double secs = d == i.meta.end() ? 0 : strtod(d->second.s.c_str(), nullptr);
            return secs >= a && secs < b;
        });
    });

    srv.handle("VeltroxLib.LibThumbItem", [](world &w, const params &p) {
        if (!params_match(p, "ssii"))
            return reply::bad_params("VeltroxLib.LibThumbItem");
        if (!w.library.find_item(p[0].s))
            return reply::status(-2);
        // Each side must lie in 1..1024, or the reply is -22. The solid colour comes from the hash
        // of the path as sent, not normalized.
        int64_t width = p[2].i, height = p[3].i;
        if (width < 1 || height < 1 || width > 1024 || height > 1024)
            return reply::status(-22);
        const std::string &name = p[0].s;
        std::string png = png_solid((int)width, (int)height, shade(name, 0), shade(name, 1),
                                    shade(name, 2));
        return reply::ok(st({{"result", i4(0)}, {"thumb", b64(png)}}));
    });

    srv.handle("VeltroxLib.LibThumbOverlay", [](world &w, const params &p) {
        if (!params_match(p, "s"))
            return reply::bad_params("VeltroxLib.LibThumbOverlay");
        if (!find_overlay(w.library, p[0].s))
            return reply::status(-2);
        // Fixed 64x36 thumbnail, its colour taken from two hash bytes with blue at 0.
        std::string png = png_solid(64, 36, shade(p[0].s, 0), shade(p[0].s, 1), 0);
        return reply::ok(st({{"result", i4(0)}, {"png", b64(png)}}));
    });

    srv.handle("VeltroxLib.LibListOverlays", [](world &w, const params &p) {
        if (!p.empty())
            return reply::bad_params("VeltroxLib.LibListOverlays");
        // One entry per overlay folder, in the map's path order, each with its files' name, folder
        // and size.
        std::vector<value> folders;
        for (const auto &f : w.library.overlays) {
            std::vector<value> files;
            for (const lib_overlay &o : f.second)
                files.push_back(st({{"name", str(o.name)},
                                    {"path", str(f.first)},
                                    {"size", i8(o.size)}}));
            folders.push_back(st({{"path", str(f.first)}, {"list", arr(std::move(files))}}));
        }
        return reply::ok(st({{"result", i4(0)}, {"list", arr(std::move(folders))}}));
    });

    srv.handle("VeltroxLib.LibListSubclips", [](world &w, const params &p) {
        if (!params_match(p, "s"))
            return reply::bad_params("VeltroxLib.LibListSubclips");
        lib_item *item = w.library.find_item(p[0].s);
        if (!item)
            return reply::status(-2);
        std::vector<value> list;
        for (const lib_subclip &s : item->subclips)
            list.push_back(st({{"mark_in", i4(s.mark_in)},
                               {"duration", i4(s.duration)},
                               {"title", str(s.title)}}));
        return reply::ok(st({{"result", i4(0)}, {"list", arr(std::move(list))}}));
    });

    srv.handle("VeltroxLib.LibDeleteSubclip", [](world &w, const params &p) {
        if (!params_match(p, "si"))
            return reply::bad_params("VeltroxLib.LibDeleteSubclip");
        lib_item *item = w.library.find_item(p[0].s);
        // An index outside the subclips gives -2, not -22. The subclips after it shift down by
        // one.
        if (!item || p[1].i < 0 || p[1].i >= (int64_t)item->subclips.size())
            return reply::status(-2);
        item->subclips.erase(item->subclips.begin() + p[1].i);
        w.library.push_amend('*', p[0].s);
        return reply::status(0);
    });

    srv.handle("VeltroxLib.LibRegisterSubclip", [](world &w, const params &p) {
        if (!params_match(p, "siis"))
            return reply::bad_params("VeltroxLib.LibRegisterSubclip");
        lib_item *item = w.library.find_item(p[0].s);
        if (!item)
            return reply::status(-2);
        // Needs mark-in of at least 0 and a positive duration. The subclip is appended last and
        // not checked against the item's length.
        if (p[1].i < 0 || p[2].i <= 0)
            return reply::status(-22);
        item->subclips.push_back(lib_subclip{(int)p[1].i, (int)p[2].i, p[3].s});
        w.library.push_amend('*', p[0].s);
        return reply::status(0);
    });

    srv.handle("VeltroxLib.LibState", [](world &w, const params &p) {
        if (!params_match(p, "i"))
            return reply::bad_params("VeltroxLib.LibState");
        // The parameter caps the entries returned, newest first, each wrapped in a one-element
        // array: 3 with five entries logged gives the three newest, and 0 gives only the counters.
        if (p[0].i < 0)
            return reply::status(-22);
        const library &lib = w.library;
        std::vector<value> list;
        for (size_t k = 0; k < lib.amend.size() && (int64_t)k < p[0].i; k++)
            list.push_back(arr({str(lib.amend[k])}));
        return reply::ok(st({{"result", i4(0)},
                             {"amend_idx", i8(lib.amend_idx)},
                             {"total_items", i4(lib.total_items())},
                             {"free_space", i8(lib.free_space)},
                             {"total_space", i8(lib.total_space)},
                             {"amend_list", arr(std::move(list))}}));
    });

    srv.handle("VeltroxLib.LibDiskUsage", [](world &w, const params &p) {
        if (!p.empty())
            return reply::bad_params("VeltroxLib.LibDiskUsage");
        const library &lib = w.library;
        return reply::ok(st({{"result", i4(0)},
                             {"total_items", i4(lib.total_items())},
                             {"free_space", i8(lib.free_space)},
                             {"total_space", i8(lib.total_space)},
                             {"used_space", i8(lib.used_space)}}));
    });

    srv.handle("VeltroxLib.LibRegisterItem", [](world &w, const params &p) {
        if (!params_match(p, "s"))
            return reply::bad_params("VeltroxLib.LibRegisterItem");
        library &lib = w.library;
        std::string path = library::norm(p[0].s);
        // Unlike add_item, this makes no folders: the parent must exist, and the root is refused
        // with -2. A path taken by an item or a folder gives -17.
        if (path == "/" || !lib.folders.count(library::parent_of(path)))
            return reply::status(-2);
        if (lib.find_item(path) || lib.folders.count(path))
            return reply::status(-17);
        lib.add_item(path);
        lib.push_amend('+', path);
        return reply::status(0);
    });

    srv.handle("VeltroxLib.LibDeleteItem", [](world &w, const params &p) {
        if (!params_match(p, "s"))
            return reply::bad_params("VeltroxLib.LibDeleteItem");
        library &lib = w.library;
        if (!lib.find_item(p[0].s))
            return reply::status(-2);
        // The item's subclips and cue count go with it. The log uses '-', the same op as a folder
        // delete.
        lib.folders[library::parent_of(p[0].s)].items.erase(library::name_of(p[0].s));
        lib.push_amend('-', p[0].s);
        return reply::status(0);
    });

    srv.handle("VeltroxLib.LibDeleteDir", [](world &w, const params &p) {
        if (!params_match(p, "s"))
            return reply::bad_params("VeltroxLib.LibDeleteDir");
        library &lib = w.library;
        std::string path = library::norm(p[0].s);
        // The root cannot be deleted (-22); a missing folder gives -2 and one with items or
        // subfolders -39.
        if (path == "/")
            return reply::status(-22);
        if (!lib.folders.count(path))
            return reply::status(-2);
        if (folder_has_children(lib, path))
            return reply::status(-39);
        lib.folders.erase(path);
        lib.push_amend('-', path);
        return reply::status(0);
    });

    srv.handle("VeltroxLib.LibCreateDir", [](world &w, const params &p) {
        if (!params_match(p, "s"))
            return reply::bad_params("VeltroxLib.LibCreateDir");
        library &lib = w.library;
        std::string path = library::norm(p[0].s);
        // A taken path is checked before the parent, so an existing path gives -17 even when its
        // parent check would fail. Only one level is made per call.
        if (lib.folders.count(path) || lib.find_item(path))
            return reply::status(-17);
        if (!lib.folders.count(library::parent_of(path)))
            return reply::status(-2);
        lib.add_folder(path);
        lib.push_amend('&', path);
        return reply::status(0);
    });

    srv.handle("VeltroxLib.LibRenameItem", [](world &w, const params &p) {
        if (!params_match(p, "ss"))
            return reply::bad_params("VeltroxLib.LibRenameItem");
        return reply::status(rename(w.library, p[0].s, p[1].s));
    });

    srv.handle("VeltroxLib.LibBasenameOverlay", [](world &w, const params &p) {
        if (!params_match(p, "s"))
            return reply::bad_params("VeltroxLib.LibBasenameOverlay");
        // Failure here has only result and value, without the object and cache id of the item
        // replies.
        if (!find_overlay(w.library, p[0].s))
            return reply::ok(st({{"result", i4(-2)}, {"value", str("")}}));
        return reply::ok(st({{"result", i4(0)},
                             {"value", str(overlay_root + library::norm(p[0].s))}}));
    });

    srv.handle("VeltroxLib.LibBasenameItem", [](world &w, const params &p) {
        // This form accepts an optional extension as second parameter.
        if (!params_match(p, "s") && !params_match(p, "ss"))
            return reply::bad_params("VeltroxLib.LibBasenameItem");
        return basename_item(w.library, p, -2);
    });
    srv.handle("VeltroxIO.LibBasenameItem", [](world &w, const params &p) {
        if (!params_match(p, "s"))
            return reply::bad_params("VeltroxIO.LibBasenameItem");
        // Checked in order: a refused id gives -22. A mapped id answers with its object path,
        // result 0 when that object exists and -2 (with the path still given) when it does not.
        // Then a direct item path is tried.
        if (id_refused(w.library, p[0].s))
            return basename_refused(-22);
        auto mapped = w.library.id_objects.find(p[0].s);
        if (mapped != w.library.id_objects.end()) {
            lib_item *item = w.library.find_item(mapped->second);
            return reply::ok(st({{"result", i4(item ? 0 : -2)},
                                 {"value", str(media_root + mapped->second)},
                                 {"object", str(mapped->second)},
                                 {"cache_shm_id", i8(item ? 1000 + item->seq : -1)}}));
        }
        if (w.library.find_item(p[0].s))
            return basename_item(w.library, p, -2);
        /* No object yet: the one a recording under this id makes. */
        std::string path = library::norm(p[0].s);
        return reply::ok(st({{"result", i4(-2)},
                             {"value", str(media_root + path)},
                             {"object", str(path)},
                             {"cache_shm_id", i8(-1)}}));
    });

    srv.handle("VeltroxLib.LibRegisterCue", [](world &w, const params &p) {
        if (!params_match(p, "si"))
            return reply::bad_params("VeltroxLib.LibRegisterCue");
        lib_item *item = w.library.find_item(p[0].s);
        if (!item)
            return reply::ok(st({{"result", i4(-2)}, {"cue_cnt", i8(0)}, {"cue_date", i8(0)}}));
        // A second parameter of 0 counts one cue and stamps the current time; any other value only
        // reads both. A missing item gives -2 with zeros.
        if (!p[1].i) {
            item->cue_cnt++;
            item->cue_date = (int64_t)time(nullptr);
        }
        return reply::ok(st({{"result", i4(0)},
                             {"cue_cnt", i8(item->cue_cnt)},
                             {"cue_date", i8(item->cue_date)}}));
    });
}

} // namespace sim
