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
#include "common/srv/srv_result.h"
#include "ingest/app_worker.h"
#include "ingest/channel_name.h"
#include "ingest/channel_rec_state.h"
#include "ingest/crashrecord.h"
#include "ingest/ingest_stop.h"
#include "ingest/rec_coupler_press.h"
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

void watch_timer_remove(app_base_t *ctx)
{
    timer_remove(&coupler_of(ctx).watch_timer);
}

/* The close's stop step: a press's calls end within a call time-out; the
 * timers that would finish it end with the close. */
void press_join_step(void *cookie)
{
    auto &c = coupler_of(static_cast<app_base_t *>(cookie));
    gdk_threads_enter();
    rec_coupler_press_t *p = c.press;
    c.press = NULL;
    gdk_threads_leave();
    rec_coupler_press_free(p);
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
    /* A cut due while a press is in flight waits for the next tick. */
    if (!c.press &&
        rec_coupler_segment_due(c.segment_timer_spent, c.segment_timer_start, now, len)) {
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
    return instance_stop_step_add(app, press_join_step, ctx);
}

int rec_coupler_release(app_base_t *ctx)
{
    auto &c = coupler_of(ctx);
    segment_timer_remove(ctx);
    timer_remove(&c.stop_timer);
    watch_timer_remove(ctx);
    rec_coupler_press_free(c.press); /* none left after the close's stop step */
    c.press = NULL;
    if (c.lib_dialog_ctx)
        library_ui_select_item_dialog_destroy(&c.lib_dialog_ctx);
    return 0;
}

namespace {

std::string channel_line(app_base_t *ch, const std::string &text)
{
    return ingest_channel_name(ch) + ": " + text + "\n";
}

int pause_call(app_base_t *ch, int flag, std::string *why)
{
    return crashrecord_pause_send(ch, flag, why);
}

int next_call(app_base_t *ch, int, std::string *why)
{
    return crashrecord_next_send(ch, 1, why);
}

int cue_call(app_base_t *ch, int tc, std::string *why)
{
    return crashrecord_cue_send(ch, tc, why);
}

/* The press's answers, each applied as it comes to the channel as it is
 * then: one overtaken by a stop (the coupler's or the channel's own) shows
 * nothing, and a cue overtaken so is stopped once more; a pause or unpause
 * shows only on a channel still recording (crashrecord_pause_shown); a next
 * names its segments itself (crashrecord_next_send). The press ends, and
 * the channels that did not follow are named, once every call is back. */
void press_apply(app_base_t *ctx)
{
    auto &c = coupler_of(ctx);
    rec_coupler_press_t *p = c.press;
    if (!p)
        return;
    for (int i = 0; i < p->count; i++) {
        auto &pc = p->ch[i];
        if (!pc.f_done || pc.applied)
            continue;
        pc.applied = true;
        app_base_t *ch = pc.ch;
        const unsigned bit = 1u << ch->idx;
        const bool overtaken = ch->runtime.stop_seq != pc.stop_seq;
        if (p->call == cue_call && overtaken) {
            c.restop_mask |= bit;
        } else if (p->call == cue_call && !pc.r) {
            crashrecord_cue_shown(ch);
            c.cued_mask |= bit;
        } else if (p->call == pause_call && !pc.r && !overtaken) {
            crashrecord_pause_shown(ch, p->arg);
        }
    }
    if (!rec_coupler_press_done(p))
        return;
    c.press = NULL;
    const std::string lines = rec_coupler_press_lines(p);
    rec_coupler_press_free(p); /* every thread is back: no wait */
    ui_rec_coupler_press_busy(ctx, false);
    if (!lines.empty())
        ui_rec_coupler_tell(ctx, lines.c_str());
}

/* Stops each channel of restop_mask once its earlier stop is done; true
 * while any is left. The stops join Stop ALL's (stop_mask). */
bool restop(app_base_t *ctx)
{
    auto &c = coupler_of(ctx);
    each_channel(ctx, false, [&](app_base_t *ch) {
        const unsigned bit = 1u << ch->idx;
        if (!(c.restop_mask & bit) || ch->runtime.f_running)
            return;
        c.restop_mask &= ~bit;
        fprintf(stderr, "rec_coupler: %s stopped again after its late cue\n",
                ingest_channel_name(ch).c_str());
        if (ingest_stop(ch) == 0)
            c.stop_mask |= bit;
    });
    return c.restop_mask != 0;
}

/* What each tick does first: the answers in, the overtaken cues stopped
 * again. True while either is left. */
bool settle_presses(app_base_t *ctx)
{
    press_apply(ctx);
    const bool restopping = restop(ctx);
    return coupler_of(ctx).press || restopping;
}

/* Sends call to the channels of mask (by default the started ones) side
 * by side; false (nothing sent) while an earlier press is in flight. */
bool press_start(app_base_t *ctx, rec_coupler_call_t call, int arg, unsigned mask = 0)
{
    auto &c = coupler_of(ctx);
    if (c.press)
        return false;
    if (!mask)
        mask = c.started_mask;
    app_base_t *chs[INSTANCE_APPS_SLOTS];
    int n = 0;
    each_channel(ctx, false, [&](app_base_t *ch) {
        if (mask & (1u << ch->idx))
            chs[n++] = ch;
    });
    if (!n)
        return false;
    c.press = rec_coupler_press_start(chs, n, call, arg);
    ui_rec_coupler_press_busy(ctx, true);
    return true;
}

/* The words of a watched channel that has ended: one whose watch never saw
 * its recording begin did not start. Its last status cannot tell: a channel
 * that ended its recording on its own reads cued again. */
std::string ended_text(app_base_t *ch)
{
    return !ch->runtime.f_began
               ? _("did not start recording: the channel stays cued.")
               : _("has stopped recording: its recording is named; the others go on.");
}

} // namespace

gboolean rec_coupler_watch_tick(gpointer data)
{
    app_base_t *ctx = static_cast<app_base_t *>(data);
    auto &c = coupler_of(ctx);
    if (timer_ends(ctx, &c.watch_timer))
        return FALSE;
    const bool settling = settle_presses(ctx);
    std::string lines;
    bool recording = false, paused = false;
    each_channel(ctx, false, [&](app_base_t *ch) {
        const unsigned bit = 1u << ch->idx;
        if (!(c.started_mask & bit))
            return;
        if (ch->runtime.f_start_done == 1) {
            ch->runtime.f_start_done = 2; /* told once */
            char text[512];
            if (ch->runtime.start_kind == SRV_RESULT_REFUSED) {
                snprintf(text, sizeof(text), "%s was refused by the server (%d).",
                         _("The record start"), ch->runtime.start_r.load());
                lines += channel_line(ch, text);
            } else if (ch->runtime.start_kind == SRV_RESULT_UNANSWERED) {
                lines += channel_line(
                    ch, _("The server did not answer the record start: it may have been carried "
                          "out all the same; it is watched and named once it shows recording."));
            }
        }
        if (ch->runtime.f_running) {
            recording |= ch->srv_rec_state == CHANNEL_REC_RECORDING;
            paused |= ch->srv_rec_state == CHANNEL_REC_PAUSED;
            return;
        }
        c.started_mask &= ~bit;
        if (ch->runtime.start_kind != SRV_RESULT_REFUSED || ch->runtime.f_start_done != 2)
            lines += ingest_channel_name(ch) + " " + ended_text(ch) + "\n";
    });
    if (!lines.empty())
        ui_rec_coupler_tell(ctx, lines.c_str());
    if (c.started_mask) {
        ui_rec_coupler_show_channels(ctx, recording, paused);
        return TRUE;
    }
    if (settling)
        return TRUE; /* its calls come back first */
    if (!c.f_started) { /* the cue is back */
        ui_rec_coupler_show_state(ctx, c.cued_mask ? REC_COUPLER_CUED : REC_COUPLER_IDLE);
        c.watch_timer = 0;
        return FALSE;
    }
    /* None is watched any more: those still cued may be started again. */
    bool cued = false;
    each_channel(ctx, true, [&](app_base_t *ch) { cued |= ch->srv_rec_state == CHANNEL_REC_CUED; });
    segment_timer_remove(ctx);
    if (!cued)
        c.cued_mask = 0;
    ui_rec_coupler_show_state(ctx, cued ? REC_COUPLER_CUED : REC_COUPLER_IDLE);
    c.watch_timer = 0;
    return FALSE;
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
    unsigned mask = 0;
    std::string lines;
    each_channel(ctx, false, [&](app_base_t *ch) {
        char name[260];
        if (rec_coupler_channel_name(path.c_str(), (char)('A' + ch->idx), id.c_str(), name,
                                     sizeof(name))) {
            fprintf(stderr, "%s: name too long for channel %d\n", __func__, ch->idx);
            lines += channel_line(ch, _("The record cue was not sent: its name is too long."));
            return;
        }
        if (crashrecord_cue_prepare(ch, name, 1) == 0)
            mask |= 1u << ch->idx;
        else
            lines += channel_line(ch, _("The record cue was not sent: the channel is busy."));
    });
    if (!lines.empty())
        ui_rec_coupler_tell(ctx, lines.c_str());
    /* The names' lookups and the cues go side by side; the coupler shows
     * cued once they are back (rec_coupler_watch_tick). */
    if (!mask || !press_start(ctx, cue_call, tc, mask))
        return -1;

    c.item_seg_len_idx = gtk_combo_box_get_active(GTK_COMBO_BOX(c.item_seg_len));
    if (c.item_seg_len_idx < 0 || c.item_seg_len_idx >= REC_COUPLER_SEG_LENGTHS)
        c.item_seg_len_idx = 0;
    c.f_started = false;
    ui_rec_coupler_show_state(ctx, REC_COUPLER_STOPPING);
    watch_timer_remove(ctx);
    c.watch_timer = gdk_threads_add_timeout(REC_COUPLER_STOP_TICK_MS, rec_coupler_watch_tick, ctx);
    return 0;
}

void rec_coupler_start(app_base_t *ctx)
{
    auto &c = coupler_of(ctx);
    if (c.press)
        return;
    std::string lines;
    /* Each channel's watch thread sends its own start: side by side, and
     * one whose answer is lost is watched all the same. */
    each_channel(ctx, true, [&](app_base_t *ch) {
        int r = crashrecord_start(ch);
        if (r == 0)
            c.started_mask |= 1u << ch->idx;
        else
            lines += channel_line(ch, _("The record start was not sent: the channel is busy."));
    });
    if (!lines.empty())
        ui_rec_coupler_tell(ctx, lines.c_str());
    if (!c.started_mask)
        return;
    c.f_started = true;
    ui_rec_coupler_show_channels(ctx, false, false);
    c.segment_timer_spent = 0;
    segment_timer_start(ctx);
    watch_timer_remove(ctx);
    c.watch_timer = gdk_threads_add_timeout(REC_COUPLER_STOP_TICK_MS, rec_coupler_watch_tick, ctx);
}

void rec_coupler_pause(app_base_t *ctx)
{
    auto &c = coupler_of(ctx);
    if (!press_start(ctx, pause_call, 1))
        return;
    c.segment_timer_spent += segment_clock() - c.segment_timer_start;
    segment_timer_remove(ctx);
}

void rec_coupler_resume(app_base_t *ctx)
{
    if (press_start(ctx, pause_call, 0))
        segment_timer_start(ctx);
}

void rec_coupler_next(app_base_t *ctx)
{
    (void)press_start(ctx, next_call, 0); /* refused while one is in flight: the buttons say so */
}

gboolean rec_coupler_stop_tick(gpointer data)
{
    app_base_t *ctx = static_cast<app_base_t *>(data);
    auto &c = coupler_of(ctx);
    if (timer_ends(ctx, &c.stop_timer))
        return FALSE;
    const bool settling = settle_presses(ctx);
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
            names += (names.empty() ? "" : ", ") + ingest_channel_name(ch);
        }
    });
    if (unconfirmed & ~c.named_mask) {
        c.named_mask |= unconfirmed;
        ui_rec_coupler_tell_unconfirmed(ctx, names.c_str());
    }
    if ((c.stop_mask & ~c.named_mask) || settling)
        return TRUE;
    c.stop_timer = 0;
    ui_rec_coupler_show_state(ctx, REC_COUPLER_IDLE);
    return FALSE;
}

void rec_coupler_stop(app_base_t *ctx)
{
    fprintf(stderr, "%s: ctx=%p\n", __func__, (void *)ctx);
    auto &c = coupler_of(ctx);
    /* The answers already back are the channels' as they are now: the
     * stop reaches those at once, and overtakes only the calls still out. */
    press_apply(ctx);
    segment_timer_remove(ctx);
    watch_timer_remove(ctx);
    c.started_mask = 0;
    c.f_started = false;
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
