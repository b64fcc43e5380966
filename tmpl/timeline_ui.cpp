/*
 * Builds and drives the preview panel: five position read-outs, a timeline with the selected
 * layer's in, out and keyframes, and a row of transport and mark buttons. Positions arrive on the
 * channel's status thread in timeline_ui_srv_status_received, which stores them in current_pos and
 * redraws the read-outs under the GDK lock. Presses run on the GTK thread and ask
 * preview_item_position whether the preview item is on air before they seek or play.
 * timeline_ui_reinsert sends all open pages' templates as one preview item, and lay_out draws the
 * current or a given page's selected layer.
 */
#include "tmpl/timeline_ui.h"

#include <libintl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "client/veltrox_io.h"
#include "client/veltrox_tmpl.h"
#include "common/srv/srv_silent.h"
#include "common/subclip/subclip_dialog.h"
#include "common/support.h"
#include "common/timecode.h"
#include "common/timeline_subclip.h"
#include "common/ui_tools.h"
#include "tmpl/preview_item.h"
#include "tmpl/tmpl_op.h"
#include "tmpl/tmpl_op_metas.h"
#include "tmpl/tmpl_ui_attr.h"
#include "tmpl/tmpl_ui_body.h"
#include "tmpl/tmpl_ui_key.h"
#include "tmpl/ui_images.h"

#define _(text) gettext(text)

namespace {

/* Names sent with one insertion; more open pages send their first ones. */
const int reinsert_names_max = 260;
/* The transport's second is 25 frames in every timecode mode. */
const int one_second = 25;

// The button descriptions, looked up by id in button_row; the all-zero entry closes the table.
const ui_button_desc_t buttons[] = {
    {UI_BTN_TIMELINE_GOTO_MARKIN, "Goto MARK-IN", NULL, NULL, "subclip_goto_markin",
     tmpl_image_subclip_goto_markin},
    {UI_BTN_TIMELINE_GOTO_MARKOUT, "Goto MARK-OUT", NULL, NULL, "subclip_goto_markout",
     tmpl_image_subclip_goto_markout},
    {UI_BTN_TIMELINE_MARKIN, "Set MARK-IN", NULL, NULL, "subclip_markin",
     tmpl_image_subclip_markin},
    {UI_BTN_TIMELINE_MARKOUT, "Set MARK-OUT", NULL, NULL, "subclip_markout",
     tmpl_image_subclip_markout},
    {UI_BTN_TIMELINE_ONE_SEC_MINUS, "Step ONE second backward", NULL, NULL,
     "subclip_one_sec_minus", tmpl_image_subclip_one_sec_minus},
    {UI_BTN_TIMELINE_ONE_SEC_PLUS, "Step ONE second forward", NULL, NULL, "subclip_one_sec_plus",
     tmpl_image_subclip_one_sec_plus},
    {UI_BTN_TIMELINE_PLAY, "PLAY", NULL, NULL, "subclip_play", tmpl_image_subclip_play},
    {UI_BTN_TIMELINE_PAUSE, "PAUSE", NULL, NULL, "subclip_pause", tmpl_image_subclip_pause},
    {UI_BTN_TIMELINE_STEP_BACK, "Step ONE FRAME BACK", NULL, NULL, "subclip_step_back",
     tmpl_image_subclip_step_back},
    {UI_BTN_TIMELINE_STEP_FORWARD, "Step ONE FRAME FORWARD", NULL, NULL, "subclip_step_forward",
     tmpl_image_subclip_step_forward},
    {0, NULL, NULL, NULL, NULL, NULL},
};

// The row's left-to-right order. timeline_ui_buttons_cb finds a press's id by scanning ui[] from
// UI_BTN_TIMELINE_GOTO_MARKIN to UI_BTN_TIMELINE_STEP_FORWARD, so each id here must lie in that
// range.
const int buttons_order[] = {
    UI_BTN_TIMELINE_ONE_SEC_MINUS, UI_BTN_TIMELINE_MARKIN,       UI_BTN_TIMELINE_GOTO_MARKIN,
    UI_BTN_TIMELINE_STEP_BACK,     UI_BTN_TIMELINE_PAUSE,        UI_BTN_TIMELINE_PLAY,
    UI_BTN_TIMELINE_STEP_FORWARD,  UI_BTN_TIMELINE_GOTO_MARKOUT, UI_BTN_TIMELINE_MARKOUT,
    UI_BTN_TIMELINE_ONE_SEC_PLUS,
};

// Kept in step with readout_titles: column i of readout_rows gets title i and is stored under
// readouts[i].
const int readouts[] = {UI_TIMELINE_POS_BEG, UI_TIMELINE_POS_IN, UI_TIMELINE_POS_CURR,
                        UI_TIMELINE_POS_OUT, UI_TIMELINE_POS_END};
const char *const readout_titles[] = {"Relative to Begin", "Relative to IN", "Current",
                                      "Relative to OUT", "Relative to End"};

tmpl_ctx_t *page_ctx(GtkWidget *page)
{
    return page ? tmpl_ui_body_ctx(page) : NULL;
}

tmpl_ctx_t *current_ctx(instance_t *app)
{
    GtkNotebook *notebook = GTK_NOTEBOOK(app->ui[UI_NOTEBOOK]);
    // -1 when the notebook has no page, which gives NULL here; page_ctx also turns a NULL page
    // into NULL.
    int n = gtk_notebook_get_current_page(notebook);
    return n < 0 ? NULL : page_ctx(gtk_notebook_get_nth_page(notebook, n));
}

veltrox_lib_tmpl_layer_t *selected_layer(tmpl_ctx_t *ctx)
{
    if (!ctx || !ctx->runtime)
        return NULL;
    int a = tmpl_op_layer_selected(ctx);
    // The index is checked against runtime->cnt, so no selection (negative) or an out-of-range
    // index gives NULL instead of reading past the layers.
    return a >= 0 && a < ctx->runtime->cnt ? ctx->runtime->layers[a] : NULL;
}

/* Seconds on the timeline; a clip without a duration has none. */
float frames2sec(int frames)
{
    // Both 0 and the -1 that timeline_ui_media_dur gives without --media-dur map to 0 seconds.
    return frames > 0 ? (float)tc_frames2sec(frames) : 0.0f;
}

void free_list(char **list)
{
    // Stops at the first NULL, so the lists must be NULL-terminated; a NULL list frees nothing.
    for (int i = 0; list && list[i]; i++)
        free(list[i]);
    free(list);
}

/* "current.clip.ar" first, then the metadata pane's pairs; NULL-terminated. */
int variables(instance_t *app, char ***keys, char ***values)
{
    *keys = static_cast<char **>(calloc(2, sizeof(char *)));
    *values = static_cast<char **>(calloc(2, sizeof(char *)));
    // Each calloc gives two zeroed slots: the first pair and the terminating NULL.
    int count = 0;
    if (*keys && *values) {
        (*keys)[0] = strdup("current.clip.ar");
        (*values)[0] = strdup("*");
        // If either strdup failed, count stays 0 and no metadata pairs are added; free_list still
        // frees whatever was allocated.
        count = (*keys)[0] && (*values)[0] ? 1 : 0;
    }
    if (count)
        tmpl_op_metas_fill(app, &count, keys, values);
    return count;
}

void set_entry(instance_t *app, int id, const char *text)
{
    if (app->ui[id])
        gtk_entry_set_text(GTK_ENTRY(app->ui[id]), text);
}

void set_entry_int(instance_t *app, int id, int value)
{
    // Room for any int in decimal, which needs at most 12 bytes with the sign and the terminator.
    char buf[16];
    set_entry(app, id, int2str(value, buf));
}

/* a - b held within int: the position comes from the server, any number. */
int difference(long long a, long long b)
{
    long long d = a - b;
    // Computed in long long, then clamped: a = 2000000000 and b = -1000000000 give 3000000000,
    // shown as 2147483647.
    return d < INT_MIN ? INT_MIN : d > INT_MAX ? INT_MAX : (int)d;
}

/* The read-outs and the position pointer for clip position p; GDK lock. */
void show_position(instance_t *app, int p)
{
    if (app->ui[UI_TIMELINE])
        timeline_subclip_set_pos(TIMELINE_SUBCLIP(app->ui[UI_TIMELINE]), frames2sec(p));
    char tc[TC_TEXT_MAX];
    set_entry(app, UI_TIMELINE_POS_CURR, tc_frames2tc(p, tc));
    set_entry_int(app, UI_TIMELINE_POS_BEG, p);
    // With media_dur 250 and p 100 this shows -150; without --media-dur the duration is -1, so it
    // shows 101.
    set_entry_int(app, UI_TIMELINE_POS_END, difference(p, timeline_ui_media_dur(app)));

    veltrox_lib_tmpl_layer_t *layer = selected_layer(current_ctx(app));
    // The bounds are strict: with in 50 and out 150, p 75 shows IN 25 and OUT -75, while p 50 or
    // 150 blanks both.
    if (layer && layer->in_frames < p && p < layer->out_frames) {
        set_entry_int(app, UI_TIMELINE_POS_IN, difference(p, layer->in_frames));
        set_entry_int(app, UI_TIMELINE_POS_OUT, difference(p, layer->out_frames));
    } else {
        set_entry(app, UI_TIMELINE_POS_IN, "");
        set_entry(app, UI_TIMELINE_POS_OUT, "");
    }
}

void lay_out(instance_t *app, tmpl_ctx_t *ctx)
{
    /* Once closed, the window's widgets may be going. */
    if (!app->ui[UI_TIMELINE] || app->f_exit == 2)
        return;
    TimelineSubclip *ts = TIMELINE_SUBCLIP(app->ui[UI_TIMELINE]);
    veltrox_lib_tmpl_layer_t *layer = selected_layer(ctx);
    if (!layer) {
        // With no selected layer the timeline is cleared: no in or out marks and no keyframes.
        timeline_subclip_set_layout(ts, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL);
        return;
    }
    // Recomputes the layer's frame positions first, so a change of the media duration or of the
    // layer's timing shows up in this layout.
    timeline_ui_layer_timing(layer, timeline_ui_media_dur(app));

    // keys.list holds the in and out entries at 0 and 1 ahead of keys.count keyframes, hence the +
    // 2.
    int n = layer->keys.count + 2;
    std::vector<gfloat> pos(n);
    std::vector<gint> flag(n);
    std::vector<void *> data(n);
    for (int k = 0; k < n; k++) {
        pos[k] = (gfloat)tc_frames2sec(layer->keys.list[k].pos_real);
        flag[k] = k == ctx->current_keyframe;
        // Each point carries its own list index k. The key-selected signals hand it back,
        // select_key stores it as current_keyframe, and flag then marks that point.
        data[k] = GINT_TO_POINTER(k);
    }
    timeline_subclip_set_layout(ts, 0, 0, 1, (gfloat)tc_frames2sec(layer->in_frames),
                                (gfloat)tc_frames2sec(layer->out_frames), n, pos.data(),
                                flag.data(), data.data());
}

/* Tells the operator when the channel gave no answer to the call that
 * returned r; non-zero then. */
int silent_at(instance_t *app, int r)
{
    return srv_silent_check_channel(app->ui[UI_WINDOW], app->srv.host, r);
}

/* A press on a channel that gives no answer is told; the read-outs follow
 * what the channel reports of the preview item. */
void seek(instance_t *app, int frames)
{
    silent_at(app, veltrox_playlist_seek(app->srv.url, frames));
}

/* The preview's mark buttons act as the current page's own buttons. */
void page_button(instance_t *app, int id)
{
    tmpl_ctx_t *ctx = current_ctx(app);
    // Does nothing without a current page, or when the page has no widget for that id.
    if (!ctx || !ctx->ui[id])
        return;
    // Ids from UI_KEY_BOX to UI_KEY_ATTR_A_VAL belong to the keyframe pane and go to its callback;
    // all others go to the attribute pane's.
    if (id >= UI_KEY_BOX && id <= UI_KEY_ATTR_A_VAL)
        tmpl_ui_key_buttons_cb(ctx->ui[id], ctx);
    else
        tmpl_ui_attr_buttons_cb(ctx->ui[id], ctx);
}

/* The current page's keyframe `key` becomes the edited one. */
tmpl_ctx_t *select_key(instance_t *app, gpointer key)
{
    tmpl_ctx_t *ctx = current_ctx(app);
    if (!ctx)
        return NULL;
    ctx->current_keyframe = GPOINTER_TO_INT(key);
    // Laid out without a reinsertion: only the flagged keyframe changes on the timeline before the
    // keyframe pane reloads.
    timeline_ui_relayout(app, 0);
    tmpl_ui_key_reload(ctx);
    return ctx;
}

GtkWidget *readout_rows(instance_t *app)
{
    // Two rows of five: the titles on top and the read-only entries below, each stored in ui[]
    // under its readouts id for set_entry.
    GtkWidget *table = gtk_table_new(2, 5, TRUE);
    for (int i = 0; i < 5; i++) {
        gtk_table_attach_defaults(GTK_TABLE(table), gtk_label_new(_(readout_titles[i])), i, i + 1,
                                  0, 1);
        GtkWidget *entry = gtk_entry_new();
        gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);
        gtk_widget_set_size_request(entry, 100, -1);
        gtk_entry_set_alignment(GTK_ENTRY(entry), 0.5);
        app->ui[readouts[i]] = entry;
        // An xscale of 0 keeps the 100-pixel entry from stretching across the cell.
        GtkWidget *centre = gtk_alignment_new(0.5, 0.5, 0, 1);
        gtk_container_add(GTK_CONTAINER(centre), entry);
        gtk_table_attach_defaults(GTK_TABLE(table), centre, i, i + 1, 1, 2);
    }
    return table;
}

GtkWidget *button_row(instance_t *app)
{
    GtkWidget *row = gtk_hbox_new(FALSE, 0);
    // Expanding empty labels at both ends centre the buttons.
    gtk_box_pack_start(GTK_BOX(row), gtk_label_new(NULL), TRUE, TRUE, 0);
    for (int id : buttons_order) {
        GtkWidget *button = ui_create_button(app->ui[UI_WINDOW], ui_button_lookup(buttons, id));
        gtk_widget_set_size_request(button, 50, 30);
        app->ui[id] = button;
        // Every button shares this handler, which tells the buttons apart by comparing the widget
        // with ui[].
        g_signal_connect(button, "clicked", G_CALLBACK(timeline_ui_buttons_cb), app);
        gtk_box_pack_start(GTK_BOX(row), button, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(row), gtk_label_new(NULL), TRUE, TRUE, 0);
    return row;
}

} // namespace

int timeline_ui_media_dur(const instance_t *app)
{
    // -1 without --media-dur; otherwise its text is converted to frames.
    return app->media_dur[0] ? tc_txt2frames2(app->media_dur) : -1;
}

void timeline_ui_layer_timing(veltrox_lib_tmpl_layer_t *layer, int dur)
{
    int in = 0, out = dur;
    if (layer->flags & TMPL_LAYER_IN)
        in = layer->in >= 0 ? layer->in : dur + layer->in;
    if (layer->flags & TMPL_LAYER_OUT)
        out = layer->out >= 0 ? layer->out : dur + layer->out;
    if (layer->flags & TMPL_LAYER_DUR) {
        // A duration alone moves out from in; with out set and in not set, it moves in back from
        // out: out 200 and dur 100 give in 100.
        if ((layer->flags & TMPL_LAYER_OUT) && !(layer->flags & TMPL_LAYER_IN))
            in = out - layer->dur;
        else
            out = in + layer->dur;
    }
    layer->in_frames = in;
    layer->out_frames = out;

    // Entries 0 and 1 are the layer's in and out. Each keyframe after them is offset from in, or
    // from out when its pos is negative: in 25 and pos 10 give 35; out 200 and pos -20 give 180.
    layer->keys.list[0].pos_real = in;
    layer->keys.list[1].pos_real = out;
    for (int k = 2; k < layer->keys.count + 2; k++) {
        veltrox_lib_tmpl_key_t *key = &layer->keys.list[k];
        key->pos_real = key->pos + (key->pos < 0 ? out : in);
    }
}

/* A stop or pause is done on the channel's word: one it gave no answer to
 * is told as above, one it refused with its answer. Non-zero then. */
static int undone_at(instance_t *app, int r, const char *what)
{
    if (silent_at(app, r))
        return 1;
    return subclip_preview_told(app->ui[UI_WINDOW], r, what);
}

GtkWidget *timeline_ui_create(GtkWidget *parent, instance_t *app)
{
    (void)parent;
    GtkWidget *panel = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(panel), readout_rows(app), FALSE, FALSE, 0);

    GtkWidget *timeline =
        timeline_subclip_new(800, frames2sec(timeline_ui_media_dur(app)), 0, 0, 0, 0, 100, 1);
    app->ui[UI_TIMELINE] = timeline;
    gtk_box_pack_start(GTK_BOX(panel), timeline, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(panel), button_row(app), FALSE, FALSE, 0);

    g_signal_connect(timeline, "timeline_subclip_signal_pos_modified",
                     G_CALLBACK(timeline_ui_pos_modified), app);
    g_signal_connect(timeline, "timeline_subclip_signal_key_selected1",
                     G_CALLBACK(timeline_ui_key_selected1), app);
    g_signal_connect(timeline, "timeline_subclip_signal_key_selected2",
                     G_CALLBACK(timeline_ui_key_selected2), app);

    // From here on, each status polled from the channel reaches timeline_ui_srv_status_received on
    // the status thread.
    srv_status_cb_add(&app->srv, timeline_ui_srv_status_received, app);

    /* Nothing is cued over a channel that did not confirm its stop. */
    if (undone_at(app, veltrox_stop(app->srv.url), "the stop of the preview channel"))
        return panel;
    /* A channel that gives no answer is told once and left unprepared. */
    if (silent_at(app, veltrox_cue_play(app->srv.url)))
        return panel;
    if (undone_at(app, veltrox_pause(app->srv.url), "the pause of the preview channel"))
        return panel;
    // Reached only when the stop, cue and pause have all been answered without refusal: the first
    // preview item goes on.
    timeline_ui_reinsert(app);
    return panel;
}

int timeline_ui_reinsert(instance_t *app)
{
    /* A closing program puts nothing new on the channel: its stop thread
     * is taking its preview items off. */
    if (app->f_exit != 0)
        return 0;
    // At most reinsert_names_max names, in page order, one for each page that has a template
    // loaded; pages past the limit are left out.
    char *names[reinsert_names_max];
    int n = 0;
    GtkNotebook *notebook = GTK_NOTEBOOK(app->ui[UI_NOTEBOOK]);
    int pages = notebook ? gtk_notebook_get_n_pages(notebook) : 0;
    for (int i = 0; i < pages && n < reinsert_names_max; i++) {
        tmpl_ctx_t *ctx = page_ctx(gtk_notebook_get_nth_page(notebook, i));
        if (ctx && ctx->runtime)
            names[n++] = ctx->runtime->name;
    }

    char **keys = NULL, **values = NULL;
    int count = variables(app, &keys, &values);
    // names point into the pages' templates and are not freed here; the key and value lists belong
    // to this call and are freed after the insertion.
    int r = preview_item_insert(app, n, names, count, keys, values);
    free_list(keys);
    free_list(values);
    // 0 on success or while closing; otherwise the insertion's negative result, with -14 meaning
    // no answer.
    return r == -14 ? -14 : r < 0 ? r : 0;
}

void timeline_ui_relayout(instance_t *app, int f_reinsert)
{
    g_log(NULL, G_LOG_LEVEL_WARNING, "%s: f_reinsert=%d", __func__, f_reinsert);
    if (f_reinsert)
        timeline_ui_reinsert(app);
    // Lays out the page on show; timeline_ui_relayout_page lays out the given page instead.
    lay_out(app, current_ctx(app));
}

void timeline_ui_relayout_page(instance_t *app, GtkWidget *page, int f_reinsert)
{
    g_log(NULL, G_LOG_LEVEL_WARNING, "%s: f_reinsert=%d", __func__, f_reinsert);
    if (f_reinsert)
        timeline_ui_reinsert(app);
    lay_out(app, page_ctx(page));
}

int timeline_ui_get_current_pos(instance_t *app)
{
    // current_pos is atomic: it is stored on the status thread and read on the GTK thread by
    // presses and by the insertion.
    return app->current_pos.load();
}

void timeline_ui_publish_current_pos(instance_t *app, int pos)
{
    app->current_pos.store(pos);
}

int timeline_ui_set_current_pos(instance_t *app, int frames)
{
    // Refused, with the operator told, unless the preview item is on air; then the seek goes to
    // its index preview_idx.
    return preview_item_seek_to(app, frames, "the seek of the preview item");
}

void timeline_ui_srv_status_received(srv_t *srv, veltrox_status_t *status, void *cookie,
                                     int f_new)
{
    (void)srv;
    (void)f_new;
    instance_t *app = static_cast<instance_t *>(cookie);
    /* A failed poll, or another item on air: nothing of it is the
     * preview's, and the read-outs keep what the preview item last said. */
    if (!preview_item_status(app, status))
        return;
    bool redraw = !app->srv_status_here || status->clip_pos != app->srv_status.clip_pos ||
                  status->playlist_speed != app->srv_status.playlist_speed;
    // Stored whether or not a redraw follows, so a press reads the latest position of the preview
    // item.
    timeline_ui_publish_current_pos(app, status->clip_pos);
    // Once f_exit is 2 the window's widgets may be going, so they are not touched.
    if (redraw && app->f_exit != 2) {
        gdk_threads_enter();
        show_position(app, status->clip_pos);
        gdk_flushE();
        gdk_threads_leave();
    }
    app->srv_status_here = 1;
    // Saved only for statuses of the preview item on air, so the next comparison is against the
    // last one shown.
    app->srv_status = *status;
}

void timeline_ui_pos_modified(GtkWidget *timeline, gfloat pos, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    // A seek follows only when the pause was confirmed and the preview item is on air.
    if (undone_at(app, veltrox_pause(app->srv.url), "the pause of the preview channel"))
        return;
    /* The seek moves whatever clip is on air: only the preview item. */
    if (preview_item_position(app, "the seek of the preview item", NULL) < 0)
        return;
    // The timeline reports seconds; the channel is sent frames.
    seek(app, tc_sec2frames(pos));
}

void timeline_ui_key_selected1(GtkWidget *timeline, gpointer key, gpointer data)
{
    g_log(NULL, G_LOG_LEVEL_WARNING, "%s: key=%p", __func__, key);
    select_key(static_cast<instance_t *>(data), key);
}

void timeline_ui_key_selected2(GtkWidget *timeline, gpointer key, gpointer data)
{
    g_log(NULL, G_LOG_LEVEL_WARNING, "%s: key=%p", __func__, key);
    instance_t *app = static_cast<instance_t *>(data);
    tmpl_ctx_t *ctx = current_ctx(app);
    /* A double click follows its own press, which selected the keyframe. */
    if (ctx && ctx->current_keyframe != GPOINTER_TO_INT(key))
        select_key(app, key);
    // Then presses the page's go-to-keyframe button for the now selected keyframe.
    page_button(app, UI_BTN_KEY_POS_GOTO);
}

gboolean timeline_ui_buttons_cb(GtkWidget *button, gpointer data)
{
    instance_t *app = static_cast<instance_t *>(data);
    int id = 0;
    // An unknown widget leaves id 0, which falls through to the default case of the second switch.
    for (int i = UI_BTN_TIMELINE_GOTO_MARKIN; i <= UI_BTN_TIMELINE_STEP_FORWARD && !id; i++)
        if (app->ui[i] == button)
            id = i;

    /* The steps count from the preview item's position; they and PLAY act
     * on whatever clip is on air, so only on the preview item. */
    int p = 0;
    switch (id) {
    case UI_BTN_TIMELINE_ONE_SEC_MINUS:
    case UI_BTN_TIMELINE_ONE_SEC_PLUS:
    case UI_BTN_TIMELINE_STEP_BACK:
    case UI_BTN_TIMELINE_STEP_FORWARD:
        // Steps need the position p, so unlike PLAY they are also refused while no poll has told
        // the position yet.
        if (preview_item_position(app, "the seek of the preview item", &p) < 0)
            return TRUE;
        break;
    case UI_BTN_TIMELINE_PLAY:
        if (preview_item_position(app, "the play of the preview item", NULL) < 0)
            return TRUE;
        break;
    default:
        break;
    }
    // The mark buttons and PAUSE pass no position check.
    switch (id) {
    case UI_BTN_TIMELINE_GOTO_MARKIN:
        page_button(app, UI_BTN_ATTR_IN_GOTO);
        break;
    case UI_BTN_TIMELINE_GOTO_MARKOUT:
        page_button(app, UI_BTN_ATTR_OUT_GOTO);
        break;
    case UI_BTN_TIMELINE_MARKIN:
        page_button(app, UI_BTN_ATTR_IN_BEG);
        break;
    case UI_BTN_TIMELINE_MARKOUT:
        page_button(app, UI_BTN_ATTR_OUT_END);
        break;
    case UI_BTN_TIMELINE_ONE_SEC_MINUS:
        // One second is 25 frames: at p 100 this seeks to 75, a frame back to 99, a frame forward
        // to 101.
        seek(app, p - one_second);
        break;
    case UI_BTN_TIMELINE_ONE_SEC_PLUS:
        seek(app, p + one_second);
        break;
    case UI_BTN_TIMELINE_PLAY:
        silent_at(app, veltrox_play(app->srv.url));
        break;
    case UI_BTN_TIMELINE_PAUSE:
        undone_at(app, veltrox_pause(app->srv.url), "the pause of the preview channel");
        break;
    case UI_BTN_TIMELINE_STEP_BACK:
        seek(app, p - 1);
        break;
    case UI_BTN_TIMELINE_STEP_FORWARD:
        seek(app, p + 1);
        break;
    default:
        fprintf(stderr, "%s: not known button=%p\n", __func__, (void *)button);
        // FALSE only for a widget not among the timeline buttons; a handled or refused press
        // returns TRUE.
        return FALSE;
    }
    return TRUE;
}
