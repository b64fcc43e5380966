/*
 * Tests the VeltroxLib client functions for listing, metadata, search, thumbnails, subclips,
 * library state and basenames against the simulator. One table-driven test runs each function
 * against a fresh server filled with a fixed library, then checks the parameters sent, the result,
 * the decoded output and that nothing was logged. Later tests cover listing order, path joining,
 * paths too long for the record fields, the metadata decoder fed directly with built XML-RPC
 * values, malformed replies, result pass-through and logging, the amend list, continued searches,
 * thumbnails decoded by gdk-pixbuf, and the simulator program's call log. Listings are released
 * record by record and then the array, while overlay trees and subclip lists have their own free
 * functions.
 */
#include "client/veltrox_lib_reply.h"
#include "client/veltrox_private.h"
#include "tests/support/child_process.h"
#include "tests/support/net_ports.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using sim::arr;
using sim::dbl;
using sim::i4;
using sim::i8;
using sim::st;
using sim::str;
using sim::value;

// Lets string literals be passed where the client functions take char *.
char *text(const char *s) { return const_cast<char *>(s); }

// Frees each of the n records, then the pointer array, the way the tests release every listing.
template <class Rec> void free_records(Rec **recs, int n)
{
    for (int k = 0; k < n; k++)
        free(recs[k]);
    free(recs);
}

// name is the last part of a path; fulls_of below collects the joined paths the listing tests
// compare.
template <class Rec> std::vector<std::string> names_of(Rec **recs, int n)
{
    std::vector<std::string> names;
    for (int k = 0; k < n; k++)
        names.push_back(recs[k]->name);
    return names;
}

template <class Rec> std::vector<std::string> fulls_of(Rec **recs, int n)
{
    std::vector<std::string> fulls;
    for (int k = 0; k < n; k++)
        fulls.push_back(recs[k]->full);
    return fulls;
}

/* The library every row of the function table starts from. */
void fill(sim::library &lib)
{
    // news.mxf lasts 12.5 and has subclips intro at 0 for 50 and outro at 100 for 25; weather.mxf
    // lasts 30; sport is a folder; /logos holds one overlay of size 2048. The table's expected
    // values come from these.
    sim::lib_item &news = lib.add_item("/clips/news.mxf", 12.5);
    news.subclips = {{0, 50, "intro"}, {100, 25, "outro"}};
    lib.add_item("/clips/weather.mxf", 30);
    lib.add_folder("/clips/sport");
    lib.overlays["/logos"] = {{"station.png", 2048}};
}

// One row: the method and params the server must log exactly once, the result expected back, and
// act, which makes the call and checks its decoded output.
struct function_case {
    const char *what;
    const char *method;
    std::vector<value> params;
    int result;
    /* Calls the function and checks what it decoded against the world. */
    std::function<int(sim::server &srv, char *url)> act;
};

TEST(LibFunctions, EachSendsItsTypedParametersAndDecodesItsReply)
{
    sim_client_init();
    const char news[] = "/clips/news.mxf";

    const function_case cases[] = {
        {"list_dirs", "VeltroxLib.LibListDirs", {str("/clips")}, 1,
         [](sim::server &, char *url) {
             veltrox_lib_dir_t **dirs = nullptr;
             // Only the folder sport lies under /clips, hence a count of 1.
             int r = veltrox_lib_list_dirs(url, text("/clips"), &dirs);
             EXPECT_EQ(fulls_of(dirs, r), std::vector<std::string>{"/clips/sport"});
             free_records(dirs, r);
             return r;
         }},
        {"list_items2 with a page", "VeltroxLib.LibListItems", {str("/clips"), i4(1), i4(1)}, 1,
         [](sim::server &, char *url) {
             veltrox_lib_item_t **items = nullptr;
             // Offset 1 with count 1 returns only the second item, and both numbers are sent.
             int r = veltrox_lib_list_items2(url, text("/clips"), &items, 1, 1);
             EXPECT_EQ(fulls_of(items, r), std::vector<std::string>{"/clips/weather.mxf"});
             free_records(items, r);
             return r;
         }},
        {"list_items2 whole", "VeltroxLib.LibListItems", {str("/clips")}, 2,
         [](sim::server &, char *url) {
             veltrox_lib_item_t **items = nullptr;
             // With -1 for both, only the path is sent and both items come back.
             int r = veltrox_lib_list_items2(url, text("/clips"), &items, -1, -1);
             free_records(items, r);
             return r;
         }},
        {"list_items", "VeltroxLib.LibListItems", {str("/clips")}, 2,
         [](sim::server &, char *url) {
             veltrox_lib_item_t **items = nullptr;
             int r = veltrox_lib_list_items(url, text("/clips"), &items);
             EXPECT_EQ(names_of(items, r), (std::vector<std::string>{"news.mxf", "weather.mxf"}));
             // news.mxf reports its 2 subclips and its 12.5 duration.
             EXPECT_EQ(items[0]->subclips, 2);
             EXPECT_DOUBLE_EQ(items[0]->duration, 12.5);
             free_records(items, r);
             return r;
         }},
        {"meta_item", "VeltroxLib.LibMetaItem", {str(news)}, 0,
         [&](sim::server &, char *url) {
             veltrox_lib_item_t *item = nullptr;
             int r = veltrox_lib_meta_item(url, text(news), &item);
             EXPECT_STREQ(item->full, news);
             EXPECT_EQ(item->width, 1920);
             EXPECT_EQ(item->r_frame_rate_num, 25);
             free(item);
             return r;
         }},
        {"search_item from the start", "VeltroxLib.LibSearchItem",
         {i4(-1), str(""), str("WEATHER")}, 1,
         [](sim::server &, char *url) {
             char dst[260] = "old";
             // A NULL start is sent as an empty string; the match ignores case, and the return
             // value, here 1, is where a further search would start.
             int r = veltrox_lib_search_item(url, -1, nullptr, text("WEATHER"), dst);
             EXPECT_STREQ(dst, "/clips/weather.mxf");
             return r;
         }},
        {"search_item_dur_range", "VeltroxLib.LibSearchItemDurRange",
         {i4(-1), str(news), dbl(12), dbl(13)}, -2,
         [&](sim::server &, char *url) {
             char dst[260] = "old";
             /* The only item of that length is the start item itself. */
             int r = veltrox_lib_search_item_dur_range(url, -1, text(news), 12, 13, dst);
             // No hit returns -2 and clears dst.
             EXPECT_STREQ(dst, "");
             return r;
         }},
        {"thumb_item", "VeltroxLib.LibThumbItem", {str(news), str("c"), i4(32), i4(24)}, 0,
         [&](sim::server &, char *url) {
             void *data = nullptr;
             int size = 0;
             int r = veltrox_lib_thumb_item(url, text(news), text("c"), 32, 24, &data, &size);
             EXPECT_GT(size, 8);
             // The data begins with the PNG signature.
             EXPECT_EQ(memcmp(data, "\x89PNG", 4), 0);
             free(data);
             return r;
         }},
        {"thumb_overlay", "VeltroxLib.LibThumbOverlay", {str("/logos/station.png")}, 0,
         [](sim::server &, char *url) {
             void *data = nullptr;
             int size = 0;
             int r = veltrox_lib_thumb_overlay(url, text("/logos/station.png"), &data, &size);
             EXPECT_GT(size, 8);
             free(data);
             return r;
         }},
        {"list_overlays", "VeltroxLib.LibListOverlays", {}, 1,
         [](sim::server &, char *url) {
             veltrox_lib_overlay_t **tree = nullptr;
             int r = veltrox_lib_list_overlays(url, &tree);
             // tree and each children array end with NULL; the tree is released only through
             // veltrox_lib_list_overlays_free.
             EXPECT_STREQ(tree[0]->path, "/logos");
             EXPECT_EQ(tree[0]->size, 1);
             // The file's folder: the program joins it with the name.
             EXPECT_STREQ(tree[0]->children[0]->path, "/logos");
             EXPECT_STREQ(tree[0]->children[0]->name, "station.png");
             EXPECT_EQ(tree[0]->children[0]->size, 2048);
             EXPECT_EQ(tree[0]->children[1], nullptr);
             EXPECT_EQ(tree[1], nullptr);
             veltrox_lib_list_overlays_free(&tree);
             return r;
         }},
        {"list_subclips", "VeltroxLib.LibListSubclips", {str(news)}, 2,
         [&](sim::server &, char *url) {
             // Each subclip points back to the parent record passed in.
             veltrox_lib_item_t parent = {};
             veltrox_lib_subclip_t **subs = nullptr;
             int r = veltrox_lib_list_subclips(url, text(news), &subs, &parent);
             EXPECT_EQ(subs[1]->idx, 1);
             EXPECT_EQ(subs[1]->mark_in, 100);
             EXPECT_EQ(subs[1]->duration, 25);
             EXPECT_STREQ(subs[1]->title, "outro");
             EXPECT_EQ(subs[1]->parent, &parent);
             EXPECT_EQ(subs[2], nullptr);
             // The free function returns 0 and sets the list pointer to NULL.
             EXPECT_EQ(veltrox_lib_list_subclips_free(&subs), 0);
             EXPECT_EQ(subs, nullptr);
             return r;
         }},
        {"delete_subclip", "VeltroxLib.LibDeleteSubclip", {str(news), i4(0)}, 0,
         [&](sim::server &srv, char *url) {
             // Deleting index 0 removes intro, so outro becomes the first subclip.
             int r = veltrox_lib_delete_subclip(url, text(news), 0);
             EXPECT_EQ(srv.lock()->library.find_item(news)->subclips.front().title, "outro");
             return r;
         }},
        {"register_subclip", "VeltroxLib.LibRegisterSubclip",
         {str(news), i4(10), i4(20), str("middle")}, 0,
         [&](sim::server &srv, char *url) {
             int r = veltrox_lib_register_subclip(url, text(news), 10, 20, text("middle"));
             EXPECT_EQ(srv.lock()->library.find_item(news)->subclips.back().title, "middle");
             return r;
         }},
        {"state", "VeltroxLib.LibState", {i4(128)}, 1,
         [](sim::server &srv, char *url) {
             // An amend entry added on the server before the call; it is listed as its character
             // followed by the path.
             srv.lock()->library.push_amend('&', "/clips/new");
             veltrox_lib_state_t *state = nullptr;
             // 128 is the most entries wanted, and the result 1 is the number returned.
             int r = veltrox_lib_state(url, 128, &state);
             auto w = srv.lock();
             EXPECT_EQ(state->amend_idx, w->library.amend_idx);
             EXPECT_EQ(state->total_items, 2);
             EXPECT_EQ(state->free_space, w->library.free_space);
             EXPECT_EQ(state->total_space, w->library.total_space);
             // LibState leaves used_space 0; disk_usage below is the call that fills it, with no
             // amend entries.
             EXPECT_EQ(state->used_space, 0);
             EXPECT_STREQ(state->amend_list_data[0], "&/clips/new");
             free(state);
             return r;
         }},
        {"disk_usage", "VeltroxLib.LibDiskUsage", {}, 0,
         [](sim::server &srv, char *url) {
             veltrox_lib_state_t *state = nullptr;
             int r = veltrox_lib_disk_usage(url, &state);
             EXPECT_EQ(state->used_space, srv.lock()->library.used_space);
             EXPECT_EQ(state->amend_list_len, 0);
             free(state);
             return r;
         }},
        {"register_item", "VeltroxLib.LibRegisterItem", {str("/clips/new.mxf")}, 0,
         [](sim::server &srv, char *url) {
             int r = veltrox_lib_register_item(url, text("/clips/new.mxf"));
             EXPECT_NE(srv.lock()->library.find_item("/clips/new.mxf"), nullptr);
             return r;
         }},
        {"delete_item", "VeltroxLib.LibDeleteItem", {str(news)}, 0,
         [&](sim::server &srv, char *url) {
             int r = veltrox_lib_delete_item(url, text(news));
             EXPECT_EQ(srv.lock()->library.find_item(news), nullptr);
             return r;
         }},
        {"delete_dir", "VeltroxLib.LibDeleteDir", {str("/clips/sport")}, 0,
         [](sim::server &srv, char *url) {
             int r = veltrox_lib_delete_dir(url, text("/clips/sport"));
             EXPECT_EQ(srv.lock()->library.folders.count("/clips/sport"), 0u);
             return r;
         }},
        {"create_dir", "VeltroxLib.LibCreateDir", {str("/clips/x")}, 0,
         [](sim::server &srv, char *url) {
             int r = veltrox_lib_create_dir(url, text("/clips/x"));
             EXPECT_EQ(srv.lock()->library.folders.count("/clips/x"), 1u);
             return r;
         }},
        {"rename_item", "VeltroxLib.LibRenameItem", {str(news), str("/clips/old.mxf")}, 0,
         [&](sim::server &srv, char *url) {
             int r = veltrox_lib_rename_item(url, text(news), text("/clips/old.mxf"));
             EXPECT_NE(srv.lock()->library.find_item("/clips/old.mxf"), nullptr);
             return r;
         }},
        {"basename_overlay", "VeltroxLib.LibBasenameOverlay", {str("/logos/station.png")}, 0,
         [](sim::server &, char *url) {
             char file[260] = "";
             int r = veltrox_lib_basename_overlay(url, text("/logos/station.png"), file);
             EXPECT_STREQ(file, "/srv/veltrox/overlays/logos/station.png");
             return r;
         }},
        {"lib_basename_item with ext", "VeltroxLib.LibBasenameItem", {str(news), str(".wav")}, 0,
         [&](sim::server &srv, char *url) {
             char abs[260] = "", local[260] = "";
             int shm = 0;
             int r = veltrox_lib_basename_item(url, text(news), text(".wav"), abs, local, &shm);
             EXPECT_STREQ(abs, "/srv/veltrox/media/clips/news.mxf.wav");
             EXPECT_STREQ(local, "/clips/news.mxf.wav");
             // The shared memory number is 1000 plus the item's seq in the simulator.
             EXPECT_EQ(shm, 1000 + srv.lock()->library.find_item(news)->seq);
             return r;
         }},
        {"lib_basename_item, empty ext", "VeltroxLib.LibBasenameItem", {str(news)}, 0,
         [&](sim::server &, char *url) {
             char abs[260] = "";
             // An empty ext is not sent, and local and shm may be NULL.
             int r = veltrox_lib_basename_item(url, text(news), text(""), abs, nullptr, nullptr);
             EXPECT_STREQ(abs, "/srv/veltrox/media/clips/news.mxf");
             return r;
         }},
        {"io_basename_item of an object not made yet", "VeltroxIO.LibBasenameItem",
         {str("/none")}, -2,
         [](sim::server &, char *url) {
             char abs[260] = "x", local[260] = "x";
             int shm = 0;
             // An id with no object returns -2 yet still fills local with the id and sets shm to
             // -1.
             int r = veltrox_io_basename_item(url, text("/none"), abs, local, &shm);
             EXPECT_STREQ(local, "/none");
             EXPECT_EQ(shm, -1);
             return r;
         }},
        {"io_basename_item of a refused id", "VeltroxIO.LibBasenameItem", {str("a/../b")}, -22,
         [](sim::server &, char *url) {
             char abs[260] = "x", local[260] = "x";
             int shm = 0;
             // A refused id returns -22 with both paths cleared and shm set to -1.
             int r = veltrox_io_basename_item(url, text("a/../b"), abs, local, &shm);
             EXPECT_STREQ(abs, "");
             EXPECT_STREQ(local, "");
             EXPECT_EQ(shm, -1);
             return r;
         }},
        {"io_basename_item of an object to record", "VeltroxIO.LibBasenameItem",
         {str("/clips/take")}, -2,
         [](sim::server &, char *url) {
             char abs[260] = "", local[260] = "";
             // Returns -2 with both paths filled; shm may be NULL.
             int r = veltrox_io_basename_item(url, text("/clips/take"), abs, local, NULL);
             EXPECT_STREQ(abs, "/srv/veltrox/media/clips/take");
             EXPECT_STREQ(local, "/clips/take");
             return r;
         }},
        {"register_cue", "VeltroxLib.LibRegisterCue", {str(news), i4(0)}, 0,
         [&](sim::server &srv, char *url) {
             int64_t cnt = 0, date = 0;
             // The first cue registered gives a count of 1 and the item's cue_date.
             int r = veltrox_lib_register_cue(url, text(news), 0, &cnt, &date);
             auto w = srv.lock();
             EXPECT_EQ(cnt, 1);
             EXPECT_EQ(date, w->library.find_item(news)->cue_date);
             return r;
         }},
    };

    for (const function_case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh server per row, so deletes and renames in one row leave the other rows' library
        // unchanged.
        sim::server srv;
        ASSERT_TRUE(srv.start());
        fill(srv.lock()->library);
        std::string url = srv.url();
        stderr_capture err;

        EXPECT_EQ(c.act(srv, url.data()), c.result);
        // Every row must run without logging, including those whose result is -2.
        EXPECT_EQ(err.take(), "");
        std::vector<sim::call> calls = srv.calls(c.method);
        // Exactly one call of the row's method, with these exact params.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].params, c.params);
    }
}

class Lib : public SimTest {};

struct order_case {
    std::vector<const char *> created; /* in this order */
    std::vector<std::string> dirs;     /* as listed */
    std::vector<std::string> items;
};

TEST_F(Lib, ListingsSortFoldersDescendingAndItemsAscendingWithoutCase)
{
    // Folders sort descending and items ascending, ignoring case: x9 ranks above x10 since 9
    // follows 1, and x10 above X1 as it is longer with the same start. Names equal without case
    // fall back to byte order, ABC before Abc before abc because upper-case bytes are lower, and
    // that order is reversed for folders.
    const order_case cases[] = {
        {{"b", "A", "c"}, {"c", "b", "A"}, {"A", "b", "c"}},
        {{"a", "B"}, {"B", "a"}, {"a", "B"}},
        /* Equal without case: byte order, reversed with the folders. */
        {{"abc", "ABC", "Abc"}, {"abc", "Abc", "ABC"}, {"ABC", "Abc", "abc"}},
        {{"x10", "x9", "X1"}, {"x9", "x10", "X1"}, {"X1", "x10", "x9"}},
    };
    int n = 0;
    for (const order_case &c : cases) {
        // Each case has its own folder, with its items under a separate _items folder, so cases
        // and the two listings never mix.
        std::string folder = "/set" + std::to_string(n++);
        {
            auto w = sim().lock();
            for (const char *name : c.created) {
                w->library.add_folder(folder + "/" + name);
                w->library.add_item(folder + "_items/" + name);
            }
        }
        veltrox_lib_dir_t **dirs = nullptr;
        int nd = veltrox_lib_list_dirs(url(), folder.data(), &dirs);
        EXPECT_EQ(names_of(dirs, nd), c.dirs) << folder;
        free_records(dirs, nd);

        std::string items_path = folder + "_items";
        veltrox_lib_item_t **items = nullptr;
        int ni = veltrox_lib_list_items(url(), items_path.data(), &items);
        EXPECT_EQ(names_of(items, ni), c.items) << folder;
        free_records(items, ni);
    }
}

TEST_F(Lib, FullPathsJoinTheListedPath)
{
    // One item and one folder under /clips serve every case.
    sim().lock()->library.add_item("/clips/x");
    sim().lock()->library.add_folder("/clips/d");
    // The root path "" lists clips with a full path of plain "clips", and a trailing slash after
    // /clips does not double the separator.
    const struct {
        const char *path;
        const char *item;
        const char *dir;
    } cases[] = {
        {"", nullptr, "clips"},
        {"/clips", "/clips/x", "/clips/d"},
        {"/clips/", "/clips/x", "/clips/d"},
    };
    for (const auto &c : cases) {
        veltrox_lib_dir_t **dirs = nullptr;
        int nd = veltrox_lib_list_dirs(url(), text(c.path), &dirs);
        ASSERT_EQ(nd, 1) << c.path;
        EXPECT_STREQ(dirs[0]->full, c.dir) << c.path;
        free_records(dirs, nd);
        // The root case lists only the folder.
        if (!c.item)
            continue;
        veltrox_lib_item_t **items = nullptr;
        int ni = veltrox_lib_list_items(url(), text(c.path), &items);
        ASSERT_EQ(ni, 1) << c.path;
        EXPECT_STREQ(items[0]->full, c.item) << c.path;
        free_records(items, ni);
    }
}

/* A path that does not fit its record is never cut into another name: the
 * record is marked and its path left empty; calls for such a path are not
 * sent at all. */
TEST_F(Lib, PathsTooLongForTheRecordsAreMarkedNeverCut)
{
    const std::string folder = "/" + std::string(240, 'f');
    // folder is 241 bytes and the 18-byte tail brings at_limit to the longest path that fits 260
    // bytes with its terminator; the _DELETE_ME item reaches 269 bytes, and the folder with two
    // trailing underscores 260.
    const std::string at_limit = folder + "/keep_this_clip_ok"; /* 259 bytes */
    {
        auto w = sim().lock();
        w->library.add_item(at_limit);
        w->library.add_item(at_limit + "_DELETE_ME");
        w->library.add_folder(folder + "/dir_at_the_limit_");
        w->library.add_folder(folder + "/dir_at_the_limit__");
    }
    const struct {
        std::string name;
        std::string full; /* "" when too long */
    } items[] = {{"keep_this_clip_ok", at_limit}, {"keep_this_clip_ok_DELETE_ME", ""}},
      dirs[] = {{"dir_at_the_limit__", ""}, {"dir_at_the_limit_", folder + "/dir_at_the_limit_"}};

    veltrox_lib_item_t **listed = nullptr;
    ASSERT_EQ(veltrox_lib_list_items(url(), text(folder.c_str()), &listed), 2);
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(items[k].name);
        EXPECT_EQ(listed[k]->name, items[k].name);
        EXPECT_EQ(listed[k]->full, items[k].full);
        // too_long is set exactly where full was left empty.
        EXPECT_EQ(listed[k]->too_long, items[k].full.empty());
    }
    free_records(listed, 2);
    veltrox_lib_dir_t **folders = nullptr;
    ASSERT_EQ(veltrox_lib_list_dirs(url(), text(folder.c_str()), &folders), 2);
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(dirs[k].name);
        EXPECT_EQ(folders[k]->name, dirs[k].name);
        EXPECT_EQ(folders[k]->full, dirs[k].full);
        EXPECT_EQ(folders[k]->too_long, dirs[k].full.empty());
    }
    free_records(folders, 2);

    /* Asked for by a name that does not fit, nothing is sent. */
    sim().clear_calls();
    veltrox_lib_item_t *meta = nullptr;
    // -36 without sending anything, and meta stays NULL.
    EXPECT_EQ(veltrox_lib_meta_item(url(), text((at_limit + "_DELETE_ME").c_str()), &meta), -36);
    EXPECT_EQ(meta, nullptr);
    EXPECT_TRUE(sim().calls("VeltroxLib.LibMetaItem").empty());
    // The item at the limit still succeeds whole.
    ASSERT_EQ(veltrox_lib_meta_item(url(), text(at_limit.c_str()), &meta), 0);
    EXPECT_EQ(meta->full, at_limit);
    free(meta);

    /* A search hit that does not fit is no hit. */
    char dst[260] = "x";
    // The only hit is the long item, so the search reports -36 and clears dst.
    EXPECT_EQ(veltrox_lib_search_item(url(), -1, nullptr, text("DELETE_ME"), dst), -36);
    EXPECT_STREQ(dst, "");

    /* A basename reply that does not fit fails whole: no output holds a cut
     * name (which here would be the clip at the limit). */
    const std::string id = "take_1";
    const std::string deep = folder + "/keep_this_clip_ok_" + id + ".mxf";
    sim().lock()->library.add_item(deep);
    sim().lock()->library.id_objects[id] = deep;
    const struct {
        const char *what;
        std::function<int(char *abs, char *local, int *shm)> call;
    } basenames[] = {
        {"channel's id of a deep object",
         [&](char *abs, char *local, int *shm) {
             return veltrox_io_basename_item(url(), text(id.c_str()), abs, local, shm);
         }},
        {"library's item with an extension past the limit",
         [&](char *abs, char *local, int *shm) {
             return veltrox_lib_basename_item(url(), text(at_limit.c_str()), text(".wav"), abs,
                                              local, shm);
         }},
    };
    for (const auto &b : basenames) {
        SCOPED_TRACE(b.what);
        char abs[260] = "x", local[260] = "x";
        // Preset values, so the cleared outputs and the -1 prove they were written.
        int shm = 7;
        stderr_capture err;
        EXPECT_EQ(b.call(abs, local, &shm), -36);
        EXPECT_STREQ(abs, "");
        EXPECT_STREQ(local, "");
        EXPECT_EQ(shm, -1);
        // Both routes log through the shared basename helper.
        EXPECT_NE(err.take().find("veltrox_basename_item: object name too long"), std::string::npos);
    }
    /* The item at the limit resolves whole to its object name; its media
     * file name, longer, is refused when asked for and not otherwise. */
    char local[260] = "", abs[260] = "x";
    // Asking for local alone succeeds because the object name fits; asking also for abs, the
    // longer media file path, fails with -36 and clears local too.
    EXPECT_EQ(veltrox_lib_basename_item(url(), text(at_limit.c_str()), nullptr, nullptr, local,
                                        nullptr),
              0);
    EXPECT_EQ(local, at_limit);
    {
        stderr_capture quiet;
        EXPECT_EQ(veltrox_lib_basename_item(url(), text(at_limit.c_str()), nullptr, abs, local,
                                            nullptr),
                  -36);
    }
    EXPECT_STREQ(abs, "");
    EXPECT_STREQ(local, "");
}

/* The metadata decoder over one struct: the complete set of members with
 * some replaced or removed. */
struct decoder_case {
    // set replaces or adds members, drop removes them, and check inspects the decoded record.
    const char *what;
    std::map<std::string, value> set;
    std::vector<std::string> drop;
    int lines; /* decoder lines written */
    std::function<void(const veltrox_lib_item_t &)> check;
};

TEST(LibDecoder, MembersTable)
{
    const std::string long_name = std::string(258, 'n') + "\xc3\xa9"; /* é straddles the cut */
    // 2^32 + 5 does not fit 32 bits, so st_size must be read as a 64-bit number.
    const int64_t big = ((int64_t)1 << 32) + 5;

    // A missing timecode logs one line and falls back to 00:00:00:00; duration_v wins over
    // duration unless it is 0.
    const decoder_case cases[] = {
        {"complete", {}, {}, 0,
         [](const veltrox_lib_item_t &i) {
             EXPECT_STREQ(i.name, "clip");
             EXPECT_STREQ(i.format_name, "mxf");
             EXPECT_EQ(i.dar_num, 16);
             EXPECT_EQ(i.dar_den, 9);
             EXPECT_EQ(i.sar_num, 1);
             EXPECT_EQ(i.r_frame_rate_den, 1);
             EXPECT_EQ(i.sample_rate, 48000);
             EXPECT_EQ(i.channels, 2);
             EXPECT_STREQ(i.timecode, "10:00:00:00");
             EXPECT_STREQ(i.sample_fmt, "s16");
             EXPECT_DOUBLE_EQ(i.duration, 12.5);
         }},
        {"N/A ratio", {{"display_aspect_ratio", str("N/A")}, {"r_frame_rate", str("30000/")}}, {},
         0,
         [](const veltrox_lib_item_t &i) {
             // N/A gives 0/0, and 30000/ keeps the numerator with the denominator left 0.
             EXPECT_EQ(i.dar_num, 0);
             EXPECT_EQ(i.dar_den, 0);
             EXPECT_EQ(i.r_frame_rate_num, 30000);
             EXPECT_EQ(i.r_frame_rate_den, 0);
         }},
        {"video duration 0", {{"duration_v", str("0")}, {"duration", str("12.5")}}, {}, 0,
         [](const veltrox_lib_item_t &i) { EXPECT_DOUBLE_EQ(i.duration, 12.5); }},
        {"video duration wins", {{"duration_v", str("7.25")}, {"duration", str("12.5")}}, {}, 0,
         [](const veltrox_lib_item_t &i) { EXPECT_DOUBLE_EQ(i.duration, 7.25); }},
        {"size above 2^32", {{"st_size", i8(big)}}, {}, 0,
         [&](const veltrox_lib_item_t &i) { EXPECT_EQ(i.stat_size, big); }},
        {"number texts", {{"width", str("abc")}, {"height", str("99999999999")},
                          {"nb_frames", str("-99999999999")}, {"channels", str(" 6ch")}}, {}, 0,
         [](const veltrox_lib_item_t &i) {
             // abc gives 0, out-of-range texts clamp to INT_MAX and INT_MIN, and " 6ch" yields its
             // number after the leading space; none of these logs a line.
             EXPECT_EQ(i.width, 0);
             EXPECT_EQ(i.height, INT_MAX);
             EXPECT_EQ(i.nb_frames, INT_MIN);
             EXPECT_EQ(i.channels, 6);
         }},
        {"mistyped members", {{"width", i4(1920)}, {"st_ino", str("12")}, {"subclips", str("2")}},
         {}, 3,
         [](const veltrox_lib_item_t &i) {
             // A member of the wrong XML-RPC type is left 0 and logged, three lines for the three
             // members.
             EXPECT_EQ(i.width, 0);
             EXPECT_EQ(i.stat_ino, 0);
             EXPECT_EQ(i.subclips, 0);
             EXPECT_EQ(i.height, 1080); /* the members after a bad one are still read */
         }},
        {"missing timecode", {}, {"timecode"}, 1,
         [](const veltrox_lib_item_t &i) { EXPECT_STREQ(i.timecode, "00:00:00:00"); }},
        {"texts cut on a whole character", {{"name", str(long_name)}, {"sample_fmt", str(std::string(40, 'f'))}},
         {}, 0,
         [&](const veltrox_lib_item_t &i) {
             // The 260-byte name is cut to 258 bytes, since keeping 259 would split the two-byte
             // character at its end; sample_fmt keeps 31 of its 40 bytes.
             EXPECT_EQ(std::string(i.name), std::string(258, 'n'));
             EXPECT_EQ(std::string(i.sample_fmt), std::string(31, 'f'));
         }},
    };

    for (const decoder_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The complete member set for a clip named clip lasting 12.5; subclips is added as i4(3)
        // so the mistyped row can replace it.
        std::map<std::string, value> meta = sim::lib_meta("clip", 12.5);
        meta["subclips"] = i4(3);
        for (const auto &m : c.set)
            meta[m.first] = m.second;
        for (const std::string &d : c.drop)
            meta.erase(d);

        // Decodes straight from a built value with no server; the guards release env and value at
        // the end of each iteration.
        xmlrpc_env_guard env;
        xmlrpc_value_guard x(sim::to_xmlrpc(&env, st(meta)));
        ASSERT_FALSE(env.failed());
        veltrox_lib_item_t *item = nullptr;
        stderr_capture err;
        // Returns 0 and leaves env unfailed even when members are bad; the only trace is the
        // logged lines counted below.
        ASSERT_EQ(veltrox_lib_meta_item_decompose(&env, x.get(), &item), 0);
        EXPECT_FALSE(env.failed());
        EXPECT_EQ(count_of(err.take(), "veltrox_lib_meta_item_decompose:"), c.lines);
        c.check(*item);
        free(item);
    }
}

TEST_F(Lib, AnItemWithOnlyANameStillListsWithOneLinePerMissingMember)
{
    sim().reply_with("VeltroxLib.LibListItems",
                     st({{"result", i4(0)}, {"list", arr({st({{"name", str("bare")}})})}}));
    veltrox_lib_item_t **items = nullptr;
    stderr_capture err;
    ASSERT_EQ(veltrox_lib_list_items(url(), text("/x"), &items), 1);
    // One line per missing member, 21 in all.
    EXPECT_EQ(count_of(err.take(), "veltrox_lib_meta_item_decompose:"), 21);

    // The record must match this byte for byte: zero everywhere, padding included, except name,
    // full joined with the listed path, and the default timecode.
    veltrox_lib_item_t want = {};
    strlcpy(want.name, "bare", sizeof(want.name));
    strlcpy(want.full, "/x/bare", sizeof(want.full));
    strlcpy(want.timecode, "00:00:00:00", sizeof(want.timecode));
    EXPECT_EQ(memcmp(items[0], &want, sizeof(want)), 0);
    free_records(items, 1);
}

struct bad_reply_case {
    const char *what;
    const char *method;
    value reply;
    std::function<int(char *url)> act; /* checks that nothing is handed out */
};

TEST_F(Lib, BadRepliesHandNothingOutAndLeakNothing)
{
    const value good = st({{"name", str("a")}});
    // Each output starts as a non-null sentinel so that a NULL after the call proves the function
    // reset it; the thumbnail row instead expects data and size left untouched.
    const bad_reply_case cases[] = {
        {"second folder lacks its name", "VeltroxLib.LibListDirs",
         st({{"result", i4(0)}, {"list", arr({good, st({{"title", str("b")}})})}}),
         [](char *url) {
             veltrox_lib_dir_t **dirs = (veltrox_lib_dir_t **)1;
             int r = veltrox_lib_list_dirs(url, text("/"), &dirs);
             EXPECT_EQ(dirs, nullptr);
             return r;
         }},
        {"an item that is not a struct", "VeltroxLib.LibListItems",
         st({{"result", i4(0)}, {"list", arr({good, i4(3)})}}),
         [](char *url) {
             veltrox_lib_item_t **items = (veltrox_lib_item_t **)1;
             int r = veltrox_lib_list_items(url, text("/"), &items);
             EXPECT_EQ(items, nullptr);
             return r;
         }},
        {"an overlay file without its size", "VeltroxLib.LibListOverlays",
         st({{"result", i4(0)},
             {"list", arr({st({{"path", str("/a")},
                               {"list", arr({st({{"name", str("f")}, {"path", str("/a/f")},
                                                 {"size", i8(1)}}),
                                             st({{"name", str("g")}, {"path", str("/a/g")}})})}})})}}),
         [](char *url) {
             veltrox_lib_overlay_t **tree = (veltrox_lib_overlay_t **)1;
             int r = veltrox_lib_list_overlays(url, &tree);
             EXPECT_EQ(tree, nullptr);
             return r;
         }},
        {"a subclip without its title", "VeltroxLib.LibListSubclips",
         st({{"result", i4(0)},
             {"list", arr({st({{"mark_in", i4(0)}, {"duration", i4(1)}, {"title", str("t")}}),
                           st({{"mark_in", i4(0)}, {"duration", i4(1)}})})}}),
         [](char *url) {
             veltrox_lib_subclip_t **subs = (veltrox_lib_subclip_t **)1;
             int r = veltrox_lib_list_subclips(url, text("/a"), &subs, nullptr);
             EXPECT_EQ(subs, nullptr);
             return r;
         }},
        {"an amend entry that is not a one-text array", "VeltroxLib.LibState",
         st({{"result", i4(0)}, {"amend_idx", i8(5)}, {"total_items", i4(1)},
             {"free_space", i8(1)}, {"total_space", i8(2)},
             {"amend_list", arr({arr({str("&/a")}), i4(7)})}}),
         [](char *url) {
             veltrox_lib_state_t *state = (veltrox_lib_state_t *)1;
             int r = veltrox_lib_state(url, 128, &state);
             EXPECT_EQ(state, nullptr);
             return r;
         }},
        {"a thumbnail that is text", "VeltroxLib.LibThumbItem",
         st({{"result", i4(0)}, {"thumb", str("png")}}),
         [](char *url) {
             void *data = (void *)1;
             int size = 7;
             int r = veltrox_lib_thumb_item(url, text("/a"), text("c"), 1, 1, &data, &size);
             EXPECT_EQ(data, (void *)1);
             EXPECT_EQ(size, 7);
             return r;
         }},
    };
    for (const bad_reply_case &c : cases) {
        SCOPED_TRACE(c.what);
        sim().reply_with(c.method, c.reply);
        stderr_capture err;
        // Every bad reply fails with -14 and logs something.
        EXPECT_EQ(c.act(url()), -14);
        EXPECT_NE(err.take(), "");
    }
}

/* A server may answer any int: the lowest one is handed back and logged
 * without an overflow in the errno text (the sanitizer would stop here). */
TEST_F(Lib, LowestResultIsHandedBackAndLogged)
{
    sim().reply_with("VeltroxLib.LibListDirs", st({{"result", i4(INT_MIN)}}));
    veltrox_lib_dir_t **dirs = (veltrox_lib_dir_t **)1;
    stderr_capture err;
    EXPECT_EQ(veltrox_lib_list_dirs(url(), text("/"), &dirs), INT_MIN);
    EXPECT_EQ(dirs, nullptr);
    // INT_MIN appears in the log as its full decimal text.
    EXPECT_NE(err.take().find("return -2147483648"), std::string::npos);
}

TEST_F(Lib, StateWithAndWithoutEntries)
{
    {
        auto w = sim().lock();
        w->library.amend_idx = 40;
        w->library.total_space = 0;    /* hooks a client must survive */
        w->library.free_space = 1000;
    }
    veltrox_lib_state_t *state = nullptr;
    EXPECT_EQ(veltrox_lib_state(url(), 128, &state), 0);
    ASSERT_NE(state, nullptr);
    // A fresh library has no entries, and the numbers come back as set, even a total_space of 0.
    EXPECT_EQ(state->amend_list_len, 0);
    EXPECT_EQ(state->amend_idx, 40);
    EXPECT_EQ(state->total_space, 0);
    EXPECT_EQ(state->free_space, 1000);
    free(state);

    /* Every change raises the index and is listed newest first. */
    char dir[] = "/new", item[] = "/new/clip", renamed[] = "/new/cut";
    EXPECT_EQ(veltrox_lib_create_dir(url(), dir), 0);
    EXPECT_EQ(veltrox_lib_register_item(url(), item), 0);
    EXPECT_EQ(veltrox_lib_register_subclip(url(), item, 0, 5, text("s")), 0);
    EXPECT_EQ(veltrox_lib_rename_item(url(), item, renamed), 0);
    EXPECT_EQ(veltrox_lib_delete_item(url(), renamed), 0);
    EXPECT_EQ(veltrox_lib_delete_dir(url(), dir), 0);

    // Newest first: delete_dir, delete_item, the rename's two entries (new name, then old),
    // register_subclip, register_item and create_dir, so six calls give seven entries and raise
    // the index from 40 to 47.
    const std::vector<std::string> want = {"-/new", "-/new/cut", "+/new/cut", "^/new/clip",
                                           "*/new/clip", "+/new/clip", "&/new"};
    // With at most 5 wanted, the 5 newest come back and the result is that count.
    EXPECT_EQ(veltrox_lib_state(url(), 5, &state), 5);
    std::vector<std::string> got;
    for (int k = 0; k < state->amend_list_len; k++)
        got.push_back(state->amend_list_data[k]);
    EXPECT_EQ(got, std::vector<std::string>(want.begin(), want.begin() + 5));
    EXPECT_EQ(state->amend_idx, 40 + (int64_t)want.size());
    free(state);

    /* A restarted server may report a lower index. */
    sim().lock()->library.amend_idx = 3;
    // Asking for 128 returns all 7, and the lower index 3 is reported as it is.
    EXPECT_EQ(veltrox_lib_state(url(), 128, &state), (int)want.size());
    EXPECT_EQ(state->amend_idx, 3);
    free(state);
}

TEST_F(Lib, SubclipListOfAnItemWithoutSubclipsIsNull)
{
    sim().lock()->library.add_item("/a");
    veltrox_lib_subclip_t **subs = (veltrox_lib_subclip_t **)1;
    // An item without subclips gives 0 and a NULL list, which the free function accepts; a NULL
    // pointer to a list is refused with -22.
    EXPECT_EQ(veltrox_lib_list_subclips(url(), text("/a"), &subs, nullptr), 0);
    EXPECT_EQ(subs, nullptr);
    EXPECT_EQ(veltrox_lib_list_subclips_free(&subs), 0);
    EXPECT_EQ(veltrox_lib_list_subclips_free(nullptr), -22);
    EXPECT_EQ(veltrox_lib_list_overlays_free(nullptr), -22);

    /* Deleting outside the list fails and changes nothing. */
    EXPECT_EQ(veltrox_lib_delete_subclip(url(), text("/a"), 0), -2);
}

TEST_F(Lib, NotFoundIsSilentOtherFailuresAreLogged)
{
    char dst[260] = "old";
    veltrox_lib_item_t *sentinel = (veltrox_lib_item_t *)0x1234;
    veltrox_lib_item_t *item = sentinel;
    stderr_capture err;

    // Not found returns -2 without logging; meta_item leaves item untouched while search_item
    // clears dst.
    EXPECT_EQ(veltrox_lib_meta_item(url(), text("/none"), &item), -2);
    EXPECT_EQ(item, sentinel);
    EXPECT_EQ(veltrox_lib_search_item(url(), -1, nullptr, text("zzz"), dst), -2);
    EXPECT_STREQ(dst, "");
    EXPECT_EQ(err.take(), "");

    sim().reply_with("VeltroxLib.LibSearchItem", st({{"result", i4(-5)}}));
    EXPECT_EQ(veltrox_lib_search_item(url(), 3, text("/a"), text("a"), dst), -5);
    // Other negative results log the function, the method and the value.
    EXPECT_EQ(err.take(), "veltrox_lib_search_item: VeltroxLib.LibSearchItem return -5\n");
}

TEST_F(Lib, SearchWalksOnFromTheLastHit)
{
    {
        auto w = sim().lock();
        for (const char *p : {"/a/news1", "/a/other", "/b/NEWS2", "/c/news3"})
            w->library.add_item(p);
    }
    std::vector<std::string> hits;
    char dst[260];
    // Each hit's return value is passed back as the start of the next search until a negative
    // return; the case-insensitive match finds NEWS2 and passes over /a/other.
    for (int idx = -1; (idx = veltrox_lib_search_item(url(), idx, nullptr, text("news"), dst)) >= 0;)
        hits.push_back(dst);
    EXPECT_EQ(hits, (std::vector<std::string>{"/a/news1", "/b/NEWS2", "/c/news3"}));
}

TEST_F(Lib, ThumbnailsDecodeAtTheAskedSize)
{
    {
        auto w = sim().lock();
        w->library.add_item("/clip");
        w->library.overlays["/logos"] = {{"a.png", 1}};
    }
    struct {
        std::function<int(void **, int *)> fetch;
        int width, height;
    } cases[] = {
        {[&](void **d, int *n) { return veltrox_lib_thumb_item(url(), text("/clip"), text("c"), 32, 18, d, n); }, 32, 18},
        {[&](void **d, int *n) { return veltrox_lib_thumb_overlay(url(), text("/logos/a.png"), d, n); }, 64, 36},
    };
    // The item thumbnail decodes at the asked 32×18; the overlay, fetched without a size, decodes
    // at 64×36.
    for (auto &c : cases) {
        void *data = nullptr;
        int size = 0;
        ASSERT_EQ(c.fetch(&data, &size), 0);
        // The loader must accept the bytes and close without error before get_pixbuf returns the
        // image.
        GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
        GError *error = nullptr;
        EXPECT_TRUE(gdk_pixbuf_loader_write(loader, (const guchar *)data, (gsize)size, &error));
        EXPECT_TRUE(gdk_pixbuf_loader_close(loader, &error));
        GdkPixbuf *pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        ASSERT_NE(pixbuf, nullptr);
        EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), c.width);
        EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), c.height);
        if (error)
            g_error_free(error);
        g_object_unref(loader);
        free(data);
    }
}

TEST(LibSimProgram, ServesTheLibraryAndLogsEveryCall)
{
    sim_client_init();
    // mkdtemp replaces the XXXXXX in place with the name of a new directory.
    char dir[] = "/tmp/veltrox-sim-log-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string log = std::string(dir) + "/calls.txt";
    std::string hostport = closed_hostport();
    std::string port = hostport.substr(hostport.rfind(':') + 1);

    const std::string deep = "/" + std::string(240, 'f') + "/keep_this_clip_ok_take_1.mxf";
    child_process sim_program;
    // --log writes each call to the file, and --id-object maps take_1 to a path longer than 259
    // bytes.
    ASSERT_TRUE(sim_program.start({VELTROX_SIM_EXE, "--port", port, "--log", log, "--id-object",
                                   "take_1=" + deep},
                                  {"ASAN_OPTIONS=detect_leaks=0"}));
    std::string url = "http://" + hostport + "/RPC2";
    veltrox_lib_dir_t **dirs = nullptr;
    int n = -1;
    // Retries up to 200 times, 50 ms apart, while the program starts.
    for (int tries = 0; tries < 200 && n < 0; tries++) {
        stderr_capture quiet;
        n = veltrox_lib_list_dirs(url.data(), text("/clips"), &dirs);
        if (n < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(n, 0) << sim_program.err();
    free_records(dirs, n);
    veltrox_lib_item_t **items = nullptr;
    // Offset 0 with count 2 returns 2 items, and both numbers appear in the log.
    n = veltrox_lib_list_items2(url.data(), text("/clips"), &items, 0, 2);
    EXPECT_EQ(n, 2);
    free_records(items, n);
    /* The id of an object whose name does not fit the client's field. */
    char local[260] = "x";
    {
        stderr_capture quiet;
        // The deep object name does not fit local, so the call returns -36 and clears local.
        EXPECT_EQ(veltrox_io_basename_item(url.data(), text("take_1"), nullptr, local, nullptr),
                  -36);
    }
    EXPECT_STREQ(local, "");
    sim_program.kill();

    std::ifstream in(log);
    std::stringstream got;
    got << in.rdbuf();
    // Each log line holds the method, then each param as type:value, separated by tabs.
    EXPECT_NE(got.str().find("VeltroxLib.LibListDirs\tstring:\"/clips\"\n"), std::string::npos);
    EXPECT_NE(got.str().find("VeltroxLib.LibListItems\tstring:\"/clips\"\ti4:0\ti4:2\n"),
              std::string::npos);
    // The file goes first so that rmdir finds the directory empty.
    unlink(log.c_str());
    rmdir(dir);
}

} // namespace
