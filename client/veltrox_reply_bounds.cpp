/*
 * Chooses what a reply may cost from the name of the method it answers. Two fixed name tables,
 * listings and images, are searched by exact string comparison; a match gives that kind's bounds,
 * and any other name, NULL included, gives the small kind. All three kinds share the same depth
 * and member limits and differ only in body bytes and units.
 */
#include "client/veltrox_reply_bounds.h"

#include <string.h>

namespace {

/* Status, settings, single items, status-only answers: a status reply is
 * about 2 KB and 130 units, a library state with 128 changes about 45 KB. */
const veltrox_reply_bounds_t small_kind = {256u * 1024, 16384, VELTROX_REPLY_DEPTH_MAX,
                                           VELTROX_REPLY_MEMBERS_MAX};

/* A library folder of 10,000 items is about 18 MB and 1,350,000 units. */
const veltrox_reply_bounds_t listing_kind = {32u * 1024 * 1024, 2000000,
                                             VELTROX_REPLY_DEPTH_MAX, VELTROX_REPLY_MEMBERS_MAX};

/* One base64 picture in a few elements. */
const veltrox_reply_bounds_t image_kind = {16u * 1024 * 1024, 16384, VELTROX_REPLY_DEPTH_MAX,
                                           VELTROX_REPLY_MEMBERS_MAX};

// Names are compared exactly and case-sensitively. A listing method missing here gets the small
// kind's 256 KB and 16384 units, so a large reply to it is refused as too long.
const char *const listings[] = {
    "VeltroxBox.ErrorFlagList",
    "VeltroxBox.GetEvents2",
    "VeltroxBox.LibList",
    "VeltroxBox.ListPlaylists",
    "VeltroxFileTranscoder.RequestsList",
    "VeltroxFileTransfer.ListRemote",
    "VeltroxFileTransfer.RequestsList",
    "VeltroxFileTransfer.TargetsList",
    "VeltroxIO.PlaylistItems",
    "VeltroxIO.SettingsGetModes",
    "VeltroxLib.LibListDirs",
    "VeltroxLib.LibListItems",
    "VeltroxLib.LibListOverlays",
    "VeltroxLib.LibListSubclips",
    "VeltroxLib.LibListTemplateVars",
    "VeltroxLib.LibListTemplates",
    "VeltroxLib.LibTemplateFonts",
    "VeltroxLib.LibTemplateFonts2",
    "VeltroxLib.LibTemplateGet",
    "VeltroxSched.SchedListItems",
    "VeltroxSched.SchedListLogs",
};

const char *const images[] = {
    "VeltroxLib.LibThumbItem",
    "VeltroxLib.LibThumbOverlay",
};

// A linear scan with strcmp. N is deduced from the array, so adding a name to a table needs no
// count kept anywhere else.
template <size_t N> bool named(const char *const (&names)[N], const char *method)
{
    for (const char *name : names)
        if (strcmp(name, method) == 0)
            return true;
    return false;
}

} // namespace

const veltrox_reply_bounds_t *veltrox_reply_bounds(const char *method)
{
    // The NULL test keeps strcmp away from a missing name. Listings are checked first, so a name
    // in both tables would get the listing bounds.
    if (method && named(listings, method))
        return &listing_kind;
    if (method && named(images, method))
        return &image_kind;
    return &small_kind;
}

// The listing kind has the most bytes (32 MB against 16 MB) and the most units of the three, so it
// bounds every kind.
const veltrox_reply_bounds_t *veltrox_reply_bounds_max(void)
{
    return &listing_kind;
}
