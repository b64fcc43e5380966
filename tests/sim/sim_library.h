#ifndef VELTROX_SIM_LIBRARY_H
#define VELTROX_SIM_LIBRARY_H

/* The library server of the simulator: folders of media items with their
 * metadata, subclips, overlays, thumbnails, search and the change counter
 * with its amend list, answering the "VeltroxLib" library methods and
 * "VeltroxIO.LibBasenameItem".
 *
 * Choices where the client's contract leaves the server open:
 * - Paths are full paths from "/" (the root folder, also reached as "");
 *   a trailing "/" is ignored and repeated slashes count as one. Listings come in creation order, as a file
 *   system would give them: the client sorts.
 * - Metadata is served as the real server does: texts for the media figures,
 *   i8 for the five st_* members, i4 "subclips" (the item's subclip count).
 * - Every method that changes folders, items or subclips raises `amend_idx`
 *   by one and pushes an entry, newest first: '&' folder created, '-' folder
 *   or item deleted, '^' the old name of a renamed object followed by '&'
 *   (folder) or '+' (item) for its new name, '+' item registered, '*' the
 *   item whose subclips changed. A registered cue changes no listing and
 *   pushes nothing.
 * - Unknown paths give -2, a name that is taken -17, a folder that is not
 *   empty -39, a bad range or size -22. A channel's
 *   "VeltroxIO.LibBasenameItem" resolves an id of no object yet with -2 and
 *   the object it would be (recordings are named so); it refuses with -22
 *   (empty texts) an empty id, one holding a control character or a ".."
 *   part, and the ids a test lists in `refused_ids`; the ids a test lists in
 *   `id_objects` resolve into the object named there.
 * - Search walks every item in full-path byte order, from the one after
 *   `start_item` when that names an item, else from index start_idx + 1; a
 *   name hit contains the keyword (ASCII letters without case), a duration
 *   hit lies in [dur_a, dur_b) seconds. The result is the hit's index in
 *   that walk, "item" its full path; -2 when nothing is found.
 * - Thumbnails are PNG files of the asked size (1 to 1024 each, else -22) in
 *   a colour drawn from the name; overlay thumbnails are 64x36.
 * - Subclips are addressed by their position; deleting one outside the list
 *   gives -2. "LibState"(limit) answers the newest `limit` entries (-22 for a
 *   negative limit).
 * - The space figures are plain fields, so a test may set any of them (a
 *   total of 0, free above total); the index may be set lower (a restart).
 * - Basenames: the media file is "/srv/veltrox/media" + path + ext, the
 *   local object path + ext, the cache id 1000 + the item's creation number;
 *   overlays live under "/srv/veltrox/overlays". A listed overlay file's
 *   "path" is its folder's, which the programs join with its "name". */

#include "tests/sim/sim_value.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sim {

class server;

struct lib_subclip {
    int mark_in = 0;
    int duration = 0;
    std::string title;
};

struct lib_item {
    int64_t seq = 0;                      /* creation number: listing order */
    std::map<std::string, value> meta;    /* as served, without "subclips" */
    std::vector<lib_subclip> subclips;
    int64_t cue_cnt = 0;
    int64_t cue_date = 0;
};

struct lib_folder {
    int64_t seq = 0;
    std::map<std::string, lib_item> items; /* by name */
};

struct lib_overlay {
    std::string name;
    int64_t size = 0;
};

/* A complete metadata struct of an item of `seconds` length. */
std::map<std::string, value> lib_meta(const std::string &name, double seconds, int width = 1920,
                                      int height = 1080);

struct library {
    std::map<std::string, lib_folder> folders;                /* by full path; "/" always there */
    std::map<std::string, std::vector<lib_overlay>> overlays; /* folder path -> files */
    int64_t amend_idx = 1;
    std::deque<std::string> amend; /* newest first */
    int64_t total_space = 2000000000000LL;
    int64_t free_space = 1500000000000LL;
    int64_t used_space = 500000000000LL;
    int64_t next_seq = 1;
    std::set<std::string> refused_ids; /* "VeltroxIO.LibBasenameItem" gives -22 */
    /* Ids "VeltroxIO.LibBasenameItem" resolves into an object of another
     * path (0 when it is an item, else -2), however long. */
    std::map<std::string, std::string> id_objects;

    library();

    /* "" and a trailing "/" as the root and the folder itself. */
    static std::string norm(const std::string &path);
    /* The folder part of a full path ("/" for "/x") and the name after it. */
    static std::string parent_of(const std::string &full);
    static std::string name_of(const std::string &full);

    /* Test set-up: folders with their parents, items into existing or new
     * folders. Neither amends. */
    lib_folder &add_folder(const std::string &full);
    lib_item &add_item(const std::string &full, double seconds = 10);
    lib_item *find_item(const std::string &full);

    /* One change: raises the index and pushes op + path. */
    void push_amend(char op, const std::string &path);
    int total_items() const;
};

/* Registers the library methods. */
void library_install(server &srv);

} // namespace sim

#endif
