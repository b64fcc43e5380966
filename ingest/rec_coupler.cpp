#include "ingest/rec_coupler.h"

#include <errno.h>
#include <libintl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>

#include "client/strl.h"
#include "client/veltrox_mark.h"
#include "common/library/library_ops.h"
#include "common/library/library_ui_select_item_dialog.h"
#include "common/timecode.h"
#include "common/typed_tc.h"
#include "common/ui_dlg.h"
#include "ingest/crashrecord.h"
#include "ingest/ingest_stop.h"
#include "ingest/ui_crashrecord.h"
#include "ingest/ui_rec_coupler.h"

#define _(s) gettext(s)

const int item_seg_length[REC_COUPLER_SEG_LENGTHS] = {0, 30, 60, 300, 600, 1200, 1800, 3600};
const char *const item_seg_titles[REC_COUPLER_SEG_LENGTHS] = {
    "NONE", "30 secs", "1 mins", "5 mins", "10 mins", "20 mins", "30 mins", "1 hour",
};

namespace {

double monotonic_now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

rec_coupler_clock_t segment_clock = monotonic_now;

auto &coupler_of(app_base_t *ctx)
{
    return reinterpret_cast<app_ctx_t *>(ctx)->coupler;
}

/* The ingest sub-applications in index order; with cued_only, those that
 * took the last cue. */
template <class F>
void each_channel(app_base_t *ctx, bool cued_only, F f)
{
    instance_t *app = ctx->app;
    const unsigned cued = coupler_of(ctx).cued_mask;
    for (int i = 0; i < app->apps_count; i++) {
        app_base_t *ch = &app->apps_ctx[i].base;
        if (ch->type == APP_TYPE_INGEST && (!cued_only || (cued & (1u << i))))
            f(ch);
    }
}

void timer_remove(guint *timer)
{
    if (*timer) {
        g_source_remove(*timer);
        *timer = 0;
    }
}

void segment_timer_remove(app_base_t *ctx)
{
    timer_remove(&coupler_of(ctx).segment_timer);
}

/* A timer of the coupler ends with the program: true (timer cleared)
 * once it closes. */
bool timer_ends(app_base_t *ctx, guint *timer)
{
    if (ctx->app->f_exit == 0)
        return false;
    *timer = 0;
    return true;
}

} // namespace

gboolean rec_coupler_segment_tick(gpointer data)
{
    app_base_t *ctx = static_cast<app_base_t *>(data);
    auto &c = coupler_of(ctx);
    if (timer_ends(ctx, &c.segment_timer))
        return FALSE;
    const int len = item_seg_length[c.item_seg_len_idx];
    const double now = segment_clock();
    if (rec_coupler_segment_due(c.segment_timer_spent, c.segment_timer_start, now, len)) {
        g_warning("%s: ROTATION SEG %d\n", __func__, len);
        rec_coupler_next(ctx);
        c.segment_timer_spent = 0;
        c.segment_timer_start = now;
    }
    return TRUE;
}

namespace {

void segment_timer_start(app_base_t *ctx)
{
    auto &c = coupler_of(ctx);
    segment_timer_remove(ctx);
    c.segment_timer_start = segment_clock();
    c.segment_timer = gdk_threads_add_timeout(1000, rec_coupler_segment_tick, ctx);
}

void on_cue(GtkButton *, gpointer data) { rec_coupler_cue(static_cast<app_base_t *>(data)); }
void on_start(GtkButton *, gpointer data) { rec_coupler_start(static_cast<app_base_t *>(data)); }
void on_pause(GtkButton *, gpointer data) { rec_coupler_pause(static_cast<app_base_t *>(data)); }
void on_resume(GtkButton *, gpointer data) { rec_coupler_resume(static_cast<app_base_t *>(data)); }
void on_next(GtkButton *, gpointer data) { rec_coupler_next(static_cast<app_base_t *>(data)); }
void on_stop(GtkButton *, gpointer data) { rec_coupler_stop(static_cast<app_base_t *>(data)); }
void on_browse(GtkButton *, gpointer data)
{
    rec_coupler_path_browse(static_cast<app_base_t *>(data));
}

/* Asks for the common start timecode when any channel records with a
 * custom one, and hands it to every channel's own record button. False
 * when the typed time cannot be held whole (told): no channel records
 * from another time. */
bool custom_tc_question(app_base_t *ctx)
{
    auto &c = coupler_of(ctx);
    bool custom = false;
    each_channel(ctx, false, [&](app_base_t *ch) { custom |= ui_crashrecord_custom_tc_src(ch) != 0; });
    if (!custom)
        return true;
    char text[260];
    strlcpy(text, c.custom_tc, sizeof(text));
    if (ui_dialog_input_ex(_(UI_CRASHRECORD_TC_QUESTION), 260, text, sizeof(text), 1)) {
        char normalised[TC_TEXT_MAX], msg[256];
        int frames;
        if (typed_tc("CUSTOM TC", text, INT_MAX, &frames, msg, sizeof(msg))) {
            ui_show_error(ctx->app->window, _(UI_CRASHRECORD_TC_QUESTION), msg);
            return false;
        }
        strlcpy(c.custom_tc, tc_frames2tc(frames, normalised), sizeof(c.custom_tc));
    }
    each_channel(ctx, false, [&](app_base_t *ch) {
        strlcpy(ch->custom_tc_override, c.custom_tc, sizeof(ch->custom_tc_override));
    });
    return true;
}

} // namespace

int rec_coupler_channel_name(const char *path, char letter, const char *id, char *dst, size_t size)
{
    size_t len = strlen(path);
    while (len && path[len - 1] == '/')
        len--;
    int n = snprintf(dst, size, "%.*s/ch%c-%s", (int)len, path, letter, id);
    return n >= 0 && (size_t)n < size ? 0 : -ENAMETOOLONG;
}

bool rec_coupler_segment_due(double spent, double start, double now, int len)
{
    return len > 0 && spent + (now - start) > len;
}

void rec_coupler_clock_set(rec_coupler_clock_t clock)
{
    segment_clock = clock ? clock : monotonic_now;
}

int rec_coupler_init(app_base_t *ctx)
{
    auto &c = coupler_of(ctx);
    instance_t *app = ctx->app;
    ctx->runtime.idx = -1;
    strlcpy(c.custom_tc, "10:00:00:00", sizeof(c.custom_tc));
    library_ui_select_item_dialog_create(&c.lib_dialog_ctx, app->window, "Select PATH",
                                         app->lib.url);

    const struct {
        GtkWidget *button;
        GCallback handler;
    } clicks[] = {
        {c.button_cue_record, G_CALLBACK(on_cue)},     {c.button_cont_record, G_CALLBACK(on_start)},
        {c.button_pause_record, G_CALLBACK(on_pause)}, {c.button_unpause_record, G_CALLBACK(on_resume)},
        {c.button_next_record, G_CALLBACK(on_next)},   {c.button_stop, G_CALLBACK(on_stop)},
        {c.path_browse, G_CALLBACK(on_browse)},
    };
    for (const auto &b : clicks)
        if (b.button)
            g_signal_connect(b.button, "clicked", b.handler, ctx);
    return 0;
}

int rec_coupler_release(app_base_t *ctx)
{
    auto &c = coupler_of(ctx);
    segment_timer_remove(ctx);
    timer_remove(&c.stop_timer);
    if (c.lib_dialog_ctx)
        library_ui_select_item_dialog_destroy(&c.lib_dialog_ctx);
    return 0;
}

int rec_coupler_cue(app_base_t *ctx)
{
    fprintf(stderr, "%s: ctx=%p\n", __func__, (void *)ctx);
    auto &c = coupler_of(ctx);
    if (library_capacity_lim_warning(&ctx->app->lib) < 1)
        return -12;

    bool busy = false;
    each_channel(ctx, false, [&](app_base_t *ch) { busy |= ch->srv_status_last != 0; });
    if (busy && !ui_dialog_ok_cancel(_("One of server in non-IDLE state, continue?")))
        return -1;

    if (!custom_tc_question(ctx))
        return -1;
    int tc = -1;
    char msg[256];
    /* Normalised when it was typed: read whole, as stored. */
    if (typed_tc("CUSTOM TC", c.custom_tc, INT_MAX, &tc, msg, sizeof(msg)))
        tc = -1;
    const std::string path = gtk_entry_get_text(GTK_ENTRY(c.path_value));
    const std::string id = gtk_entry_get_text(GTK_ENTRY(c.item_value));
    c.cued_mask = 0;
    each_channel(ctx, false, [&](app_base_t *ch) {
        char name[260];
        if (rec_coupler_channel_name(path.c_str(), (char)('A' + ch->idx), id.c_str(), name,
                                     sizeof(name))) {
            fprintf(stderr, "%s: name too long for channel %d\n", __func__, ch->idx);
            return;
        }
        if (crashrecord_cue(ch, tc, name, 1) == 0)
            c.cued_mask |= 1u << ch->idx;
    });
    if (!c.cued_mask)
        return -1;

    c.item_seg_len_idx = gtk_combo_box_get_active(GTK_COMBO_BOX(c.item_seg_len));
    if (c.item_seg_len_idx < 0 || c.item_seg_len_idx >= REC_COUPLER_SEG_LENGTHS)
        c.item_seg_len_idx = 0;
    ui_rec_coupler_show_state(ctx, REC_COUPLER_CUED);
    return 0;
}

void rec_coupler_start(app_base_t *ctx)
{
    auto &c = coupler_of(ctx);
    each_channel(ctx, true, [](app_base_t *ch) { crashrecord_cont(ch); });
    ui_rec_coupler_show_state(ctx, REC_COUPLER_RECORDING);
    c.segment_timer_spent = 0;
    segment_timer_start(ctx);
}

void rec_coupler_pause(app_base_t *ctx)
{
    auto &c = coupler_of(ctx);
    c.segment_timer_spent += segment_clock() - c.segment_timer_start;
    segment_timer_remove(ctx);
    each_channel(ctx, true, [](app_base_t *ch) { crashrecord_pause(ch, 1); });
    ui_rec_coupler_show_state(ctx, REC_COUPLER_PAUSED);
}

void rec_coupler_resume(app_base_t *ctx)
{
    segment_timer_start(ctx);
    each_channel(ctx, true, [](app_base_t *ch) { crashrecord_pause(ch, 0); });
    ui_rec_coupler_show_state(ctx, REC_COUPLER_RECORDING);
}

void rec_coupler_next(app_base_t *ctx)
{
    each_channel(ctx, true, [](app_base_t *ch) { crashrecord_next(ch, 1); });
}

gboolean rec_coupler_stop_tick(gpointer data)
{
    app_base_t *ctx = static_cast<app_base_t *>(data);
    auto &c = coupler_of(ctx);
    if (timer_ends(ctx, &c.stop_timer))
        return FALSE;
    unsigned unconfirmed = 0;
    std::string names;
    each_channel(ctx, false, [&](app_base_t *ch) {
        const unsigned bit = 1u << ch->idx;
        if (!(c.stop_mask & bit))
            return;
        /* Its worker ends once the stop is confirmed (and a crash record
         * named); confirmed and still naming, it is waited for. */
        if (!ch->runtime.f_running) {
            c.stop_mask &= ~bit;
            return;
        }
        if (!ch->srv.ui.f_stop_asked)
            return;
        if (ch->runtime.f_stop_unconfirmed || !veltrox_server_answering(ch->srv.ctx.url)) {
            unconfirmed |= bit;
            char name[16];
            snprintf(name, sizeof(name), "Channel %c", 'A' + ch->idx);
            names += (names.empty() ? "" : ", ") + std::string(name);
        }
    });
    if (unconfirmed & ~c.named_mask) {
        c.named_mask |= unconfirmed;
        ui_rec_coupler_tell_unconfirmed(ctx, names.c_str());
    }
    if (c.stop_mask & ~c.named_mask)
        return TRUE;
    c.stop_timer = 0;
    ui_rec_coupler_show_state(ctx, REC_COUPLER_IDLE);
    return FALSE;
}

void rec_coupler_stop(app_base_t *ctx)
{
    fprintf(stderr, "%s: ctx=%p\n", __func__, (void *)ctx);
    auto &c = coupler_of(ctx);
    segment_timer_remove(ctx);
    /* Each channel is stopped by a worker of its own, side by side: the
     * window waits for none, and a silent one holds up no other. */
    c.stop_mask = 0;
    c.named_mask = 0;
    each_channel(ctx, false, [&](app_base_t *ch) {
        if (ingest_stop(ch) == 0 || ch->runtime.f_running)
            c.stop_mask |= 1u << ch->idx;
    });
    c.cued_mask = 0;
    ui_rec_coupler_show_state(ctx, REC_COUPLER_STOPPING);
    timer_remove(&c.stop_timer); /* an earlier press's */
    if (rec_coupler_stop_tick(ctx))
        c.stop_timer = gdk_threads_add_timeout(REC_COUPLER_STOP_TICK_MS, rec_coupler_stop_tick, ctx);
}

void rec_coupler_path_browse(app_base_t *ctx)
{
    auto &c = coupler_of(ctx);
    if (!c.lib_dialog_ctx)
        return;
    char select[260];
    strlcpy(select, gtk_entry_get_text(GTK_ENTRY(c.path_value)), sizeof(select));
    int paths_cnt = 0;
    char **paths = NULL;
    library_ui_select_item_dialog_run(c.lib_dialog_ctx, select, &paths_cnt, &paths, NULL, NULL);
    if (paths_cnt > 0 && paths && paths[0])
        gtk_entry_set_text(GTK_ENTRY(c.path_value), paths[0]);
    library_ui_select_item_dialog_list_destroy(&paths);
}
