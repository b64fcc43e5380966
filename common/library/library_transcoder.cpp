/*
 * Describes the transcoder queue to the shared task-list window code: its columns, toolbar
 * buttons, state icons and the callbacks that fetch requests, write a row, tell a request's
 * identity and run the server operations. All of it sits in one constant kind, which
 * library_transcoder_list and library_transcoder_list_reload hand to library_tasks_open and
 * library_tasks_reload. The shared code owns the window, the timers and the selection, and calls
 * back into this file for each row.
 */
#include "common/library/library_transcoder.h"

#include "client/veltrox.h"
#include "common/library/library_tasks.h"
#include "common/library/library_tasks_images.h"

#include <stdio.h>
#include <string.h>

using namespace library_tasks_images;

const char library_transcoder_list_hint[] =
    "Look in the transcoder list (\"Show transcoder list window\") before sending it again.";

// Entries follow the TRANSCODER_COLUMN enum, and the -1 entry ends the table. Entries without a
// title get no visible column; IDX and ID_INT are the kind's column_idx and column_id, which the
// task code reads to map a selected row back to its fetched record and request.
static const ui_column_desc_t columns[] = {
    {TRANSCODER_COLUMN_ID, "ID", G_TYPE_STRING},
    {TRANSCODER_COLUMN_STATE, "STATE", G_TYPE_OBJECT},
    {TRANSCODER_COLUMN_SRC, "SRC", G_TYPE_STRING},
    {TRANSCODER_COLUMN_PROFILE, "PROFILE", G_TYPE_STRING},
    {TRANSCODER_COLUMN_IN, "IN", G_TYPE_STRING},
    {TRANSCODER_COLUMN_DUR, "DUR", G_TYPE_STRING},
    {TRANSCODER_COLUMN_TIMECODE, "TIMECODE", G_TYPE_STRING},
    {TRANSCODER_COLUMN_OSD, "OSD", G_TYPE_STRING},
    {TRANSCODER_COLUMN_DST, "DST", G_TYPE_STRING},
    {TRANSCODER_COLUMN_AUDIO_CONF, "A.CONF", G_TYPE_STRING},
    {TRANSCODER_COLUMN_AUDIO_MAP, "A.MAP", G_TYPE_STRING},
    {TRANSCODER_COLUMN_COMMENT, "COMMENT", G_TYPE_STRING},
    {TRANSCODER_COLUMN_TRANSFER_TARGET, "TRANSFER", G_TYPE_STRING},
    {TRANSCODER_COLUMN_UPDATED, "UPDATED", G_TYPE_STRING},
    {TRANSCODER_COLUMN_CREATED, "CREATED", G_TYPE_STRING},
    {TRANSCODER_COLUMN_IDX, NULL, G_TYPE_INT},
    {TRANSCODER_COLUMN_ID_INT, NULL, G_TYPE_INT},
    {TRANSCODER_COLUMN_BG_SET, NULL, G_TYPE_BOOLEAN},
    {TRANSCODER_COLUMN_BG, NULL, G_TYPE_STRING},
    {TRANSCODER_COLUMN_FG_SET, NULL, G_TYPE_BOOLEAN},
    {TRANSCODER_COLUMN_FG, NULL, G_TYPE_STRING},
    {-1, NULL, G_TYPE_NONE},
};

// Shown as Refresh, Restart, Delete, Cancel, while the kind's button_ids {16, 17, 18, 19} are
// indexed by LIBRARY_TASKS_REFRESH, _DELETE, _CANCEL, _RESTART, so each id must match its button
// here.
static const ui_button_desc_t buttons[] = {
    {16, "Refresh list", NULL, NULL, "button_library_transcoder_refresh", library_tasks_refresh},
    {19, "Restart tasks", NULL, NULL, "button_library_transcoder_restart", library_tasks_restart},
    {17, "Delete tasks", NULL, NULL, "button_library_transcoder_delete", library_tasks_delete},
    {18, "Cancel tasks", NULL, NULL, "button_library_transcoder_cancel", library_tasks_cancel},
    {0, NULL, NULL, NULL, NULL, NULL},
};

// Ordered by request state: library_tasks_state_icon takes the first slot plus the state mod 5, so
// state 3 shows the error picture. A negative state shows the pending one.
static const guint8 *const icons[] = {transcoder_state_pending, transcoder_state_started,
                                      transcoder_state_done, transcoder_state_error,
                                      transcoder_state_cancel};

static int fetch(char *url, int limit, void *recs)
{
    return veltrox_filetranscoder_requests_list(url, -1, 0, limit,
                                                (veltrox_filetranscoder_request_t *)recs);
}

void library_transcoder_fill_row(library_t *lib, GtkListStore *store, GtkTreeIter *it,
                                 const void *rec, int idx)
{
    const veltrox_filetranscoder_request_t *r = (const veltrox_filetranscoder_request_t *)rec;
    // The comment and time buffers meet the minimum sizes that library_tasks_comment and
    // library_tasks_time require; 16 bytes hold any int printed with %d.
    char id[16], comment[260], updated[32], created[32], amap[64];
    snprintf(id, sizeof(id), "%d", r->id);
    library_tasks_comment(r->state, r->progress, r->error, comment, sizeof(comment));
    library_tasks_time(r->updated, updated, sizeof(updated));
    library_tasks_time(r->created, created, sizeof(created));
    // The map builder takes a non-const pointer, so the record's const is cast away.
    veltrox_settings_record_map_build(amap, sizeof(amap), r->audio_conf, (char *)r->audio_map);
    /* A block transcode's source is a list of rendered files. */
    const char *src = strcmp(r->factory, "mltp") ? r->src.object : "<playlist...>";
    // Every column except the colour columns is written on each call, so a row rewritten in place
    // for another request keeps nothing of the old one.
    gtk_list_store_set(
        store, it, TRANSCODER_COLUMN_ID, id, TRANSCODER_COLUMN_STATE,
        library_tasks_state_icon(lib, LIBRARY_UI_TRANSCODER_ICON_STATE_PENDING, r->state),
        TRANSCODER_COLUMN_SRC, src, TRANSCODER_COLUMN_PROFILE, r->profile, TRANSCODER_COLUMN_IN,
        r->in, TRANSCODER_COLUMN_DUR, r->dur, TRANSCODER_COLUMN_TIMECODE, r->timecode,
        TRANSCODER_COLUMN_OSD, r->osd, TRANSCODER_COLUMN_DST, r->dst.object,
        TRANSCODER_COLUMN_AUDIO_CONF, veltrox_settings_get_record_channels_conf(r->audio_conf),
        TRANSCODER_COLUMN_AUDIO_MAP, amap, TRANSCODER_COLUMN_COMMENT, comment,
        TRANSCODER_COLUMN_TRANSFER_TARGET, r->transfer_target, TRANSCODER_COLUMN_UPDATED, updated,
        TRANSCODER_COLUMN_CREATED, created, TRANSCODER_COLUMN_IDX, idx, TRANSCODER_COLUMN_ID_INT,
        r->id, -1);
}

// The id alone can be given again after a restart; the creation time tells two requests under one
// id apart.
static library_tasks_identity_t identity(const void *rec)
{
    const veltrox_filetranscoder_request_t *r = (const veltrox_filetranscoder_request_t *)rec;
    return {r->id, r->created};
}

// The op slots are indexed like the button enum: Refresh has no server call (NULL) and only
// reloads, then delete, cancel and restart.
static const library_tasks_kind_t kind = {
    LIBRARY_TASKS_TRANSCODER,
    "TRANSCODER LIST",
    1,
    "transcoder_list_%d",
    columns,
    buttons,
    {16, 17, 18, 19},
    LIBRARY_UI_BUTTON_TRANSCODER_REFRESH,
    LIBRARY_UI_TRANSCODER_LIST,
    LIBRARY_UI_TRANSCODER_WINDOW,
    TRANSCODER_COLUMN_IDX,
    TRANSCODER_COLUMN_ID_INT,
    sizeof(veltrox_filetranscoder_request_t),
    fetch,
    library_transcoder_fill_row,
    {NULL, veltrox_filetranscoder_request_del, veltrox_filetranscoder_request_cancel,
     veltrox_filetranscoder_request_restart},
    icons,
    LIBRARY_UI_TRANSCODER_ICON_STATE_PENDING,
    5,
    identity,
};

// The button is not used; every click opens, or re-shows, the one window.
void library_transcoder_list(GtkWidget *button, library_t *lib)
{
    library_tasks_open(lib, &kind);
}

// The result is always 0, and the fetch runs on a worker thread.
int library_transcoder_list_reload(library_t *lib)
{
    return library_tasks_reload(lib, &kind);
}
