#include "ingest/ingest_process.h"

#include <errno.h>
#include <libintl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <map>
#include <string>

#include "client/strl.h"
#include "client/veltrox.h"
#include "common/library/library_ops.h"
#include "common/settings/settings.h"
#include "common/timecode.h"
#include "common/ui_dlg.h"
#include "common/ui_g_idle_wrap.h"
#include "common/vtr/vtr_cmd.h"
#include "ingest/app_worker.h"
#include "ingest/channel_stop.h"
#include "ingest/deck_watch.h"
#include "ingest/ingest_cleanup.h"
#include "common/vtr/tape_day.h"
#include "ingest/ingest_list.h"
#include "ingest/ingest_skip.h"
#include "ingest/ui_grid.h"
#include "ingest/ui_ingest_list.h"
#include "platform/platform_mutex.h"
#include "platform/platform_thread.h"

#define _(s) gettext(s)

ingest_process_timing_t ingest_process_timing = {
    500000,  /* preroll_poll */
    1000000, /* after_record */
    100000,  /* monitor_poll */
    1000000, /* end_deck_stop */
    2000000, /* end_srv_stop */
    100,     /* sense_poll */
    1000,    /* timed_poll */
    2000000, /* record_confirm */
    /* A deck may shuttle from one end of a long tape to the other first. */
    180000000, /* preroll_limit */
    1000000,   /* deck_still */
};

namespace {

const char *const state_names[IPS_LAST] = {
    "TurnOnVTR", "RemoteCtl", "TapeCheck", "SetupVTR",   "PREROLL",   "PREROLLING", "RUN VTR",
    "CleanupItem", "STABILIZE", "CUE_RECORD", "RECORDING", NULL,        NULL,
};

/* Deck time readings that must agree before a preroll counts as parked. */
const int TC_HISTORY = 10;

void sleep_us(long us)
{
    struct timespec ts = {us / 1000000, (us % 1000000) * 1000L};
    while (nanosleep(&ts, &ts) && errno == EINTR) {
    }
}

/* The GTK-thread sides of the hand-offs. */
void rem_apply(app_base_t *ctx, int idx, const char *text)
{
    ui_ingest_item_rem(ctx, idx, text);
}

void row_apply(app_base_t *ctx, int idx)
{
    ui_grid_redraw_item(ctx, idx, 0);
}

void tape_copy(ui_vtr_t *ui, char *buf)
{
    strlcpy(buf, ui->tape ? ui_vtr_get_tape(ui) : "", 260);
}

void settings_apply(srv_settings_t *settings)
{
    if (settings)
        settings_update(settings);
}

} // namespace

G_IDLE_WRAP(rem_apply)
G_IDLE_WRAP(row_apply)
G_IDLE_WRAP(tape_copy)
G_IDLE_WRAP(settings_apply)
G_IDLE_WRAP(ui_srv_show_ctl_btn)

namespace {

/* One item's run: the thread-local state of the machine. */
struct item_run {
    app_base_t *ctx;
    app_ctx_t *slot;
    int idx;
    reclist_item_t item; /* a copy: the list stays the GTK thread's */
    int state = IPS_TURN_ON_VTR;
    int prev = -1;
    int history[TC_HISTORY] = {};
    int retries = 0;
    int misses = 0; /* record points missed */
    gint64 preroll_time = 0; /* when the PREROLL was answered */
    gint64 play_time = 0;
    gint64 record_time = 0; /* when the record start went out */
    unsigned play_answers = 0; /* the deck's replies read when PLAY was answered */
    unsigned tc_read = 0; /* the service's time replies at the last preroll reading */
    bool cued = false; /* the channel may hold a recording of the item */
    deck_watch_t watch = {};
    bool deck_stop_given_up = false; /* the operator let a deck that would not stop be */
    std::map<int, int> unanswered; /* per command: tries without a reply since its last ACK */
};

vtr_srv_t *deck(item_run &r)
{
    return r.slot->vtr.ctx;
}

/* A deck command, waited for: the reply's id (VTR_CMD_ACK when done), or a
 * negative one when the deck gave no reply, so the command is not done.
 * Anything but an ACK is logged. */
int deck_send(item_run &r, int cmd, int arg = 0)
{
    unsigned char buf[VTR_CMD_BUF_LEN];
    int id = vtr_srv_send_cmd_sync(deck(r), buf, cmd, arg);
    if (id != VTR_CMD_ACK)
        fprintf(stderr, "ingest_proc: %s=%d\n", vtr_cmd_name(cmd), id);
    else
        r.unanswered.erase(cmd);
    return id;
}

int deck_get(item_run &r, int param)
{
    int v = 0;
    vtr_srv_get(deck(r), param, &v);
    return v;
}

/* The deck's timecode, or -1 while it has given none since its last missed
 * reply. */
int deck_tc(item_run &r)
{
    return deck_watch_tc(deck(r));
}

/* The moment a deck may be silent and still count as on: the one for which
 * its VTR panel keeps the tape's name, so a deck back within it finds its
 * tape named and is asked nothing. */
long deck_moment_us(void)
{
    return (long)ui_vtr_tape_kept_ms * 1000L;
}

/* Whether the deck answers, waiting for it up to the moment. */
bool deck_back(item_run &r)
{
    const gint64 until = g_get_monotonic_time() + deck_moment_us();
    for (;;) {
        if (deck_get(r, VTR_SRV_ONLINE))
            return true;
        if (g_get_monotonic_time() >= until)
            return false;
        sleep_us(deck_moment_us() / 20);
    }
}

void tc_only(item_run &r, int on)
{
    vtr_srv_set(deck(r), VTR_SRV_TC_ONLY, on);
}

/* An OK/Cancel question of the worker dialogs: true for OK. The format is
 * translated, then filled in. */
bool ask(const char *fmt, ...) G_GNUC_PRINTF(1, 2);
bool ask(const char *fmt, ...)
{
    char msg[260];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, sizeof(msg), _(fmt), ap);
    va_end(ap);
    return ui_dialog_ok_cancel_async(msg, NULL) != 0;
}

/* Whether the deck answers again after a command of ours got no reply,
 * waited for up to the moment: the service's own polls have read replies
 * since (its online flag may not have seen the silence yet). Two of them:
 * the first may be a poll's that was read before our command went out. */
bool deck_answers_again(item_run &r)
{
    unsigned seen = 0, now = 0;
    vtr_srv_get(deck(r), VTR_SRV_ANSWERS, &seen);
    const gint64 until = g_get_monotonic_time() + deck_moment_us();
    for (;;) {
        vtr_srv_get(deck(r), VTR_SRV_ANSWERS, &now);
        if (now - seen >= 2)
            return true;
        if (g_get_monotonic_time() >= until)
            return false;
        sleep_us(deck_moment_us() / 100);
    }
}

/* Silent STOPs the deck is sent again, once it answers, before the
 * operator is asked. */
const int DECK_STOP_RESENDS = 3;

/* The deck's STOP, done only on its ACK: a STOP without a reply is sent
 * again once the deck answers; a deck silent past the moment, or one that
 * refuses, is told to the operator, whose Cancel lets it be (and is not
 * asked again for the item). True once the deck acknowledged (or with no
 * deck). */
bool deck_stop(item_run &r)
{
    int resends = 0;
    for (;;) {
        unsigned char buf[VTR_CMD_BUF_LEN];
        const int id = vtr_srv_send_cmd_sync(deck(r), buf, VTR_CMD_STOP);
        if (id == VTR_CMD_ACK || id == -ENOENT) /* -2: no deck to stop */
            return true;
        fprintf(stderr, "ingest_proc: %s=%d\n", vtr_cmd_name(VTR_CMD_STOP), id);
        if (id < 0 && !r.deck_stop_given_up && resends++ < DECK_STOP_RESENDS &&
            deck_answers_again(r))
            continue;
        if (r.deck_stop_given_up || r.ctx->app->f_exit != 0) {
            fprintf(stderr, "ingest_proc: VTR [%s] not confirmed stopped\n", r.slot->vtr.title);
            return false;
        }
        const bool retry = id < 0 ? ask("VTR [%s] does not answer its STOP: it may still be "
                                        "playing. Retry?",
                                        r.slot->vtr.title)
                                  : ask("VTR [%s] refused its STOP: it may still be playing. "
                                        "Retry?",
                                        r.slot->vtr.title);
        if (!retry) {
            r.deck_stop_given_up = true;
            return false;
        }
        resends = 0;
    }
}

char *url(item_run &r)
{
    return r.ctx->srv.ctx.url;
}

/* The channel stopped until a status confirms it; false only when the
 * program closes first. */
bool channel_stop(item_run &r)
{
    return channel_stop_confirmed(r.ctx, "ingest_proc");
}

/* The item is given up: it stays in the list, marked failed, which its
 * row shows from now on. */
void mark_failed(item_run &r, int error)
{
    {
        platform_lock_guard guard(&r.ctx->lock);
        if (r.idx < r.ctx->reclist.count)
            r.ctx->reclist.items[r.idx].error = error;
    }
    G_IDLE_WRAP_RUN_rem_apply(r.ctx, r.idx, _("FAILED"));
}

/* What a refusal of the deck's says: the command, and the reason its
 * status bits show, if any. */
std::string refused_text(item_run &r, int cmd)
{
    char text[120];
    snprintf(text, sizeof(text), _("refused %s"), vtr_cmd_name(cmd));
    std::string said = text;
    const int why = deck_watch_refusal(deck(r));
    if (why != DECK_NO_WORD)
        said += std::string(": ") + _("it") + " " + deck_watch_text(&r.watch, why);
    return said;
}

/* A set-up command the deck refused: a deck whose bits show why (its tape
 * out, its own panel in control) is checked from the start, which asks for
 * what it lacks; a refusal with no reason shown is told, and OK checks the
 * deck again. */
int setup_refused(item_run &r, int cmd)
{
    if (deck_watch_refusal(deck(r)) != DECK_NO_WORD)
        return IPS_TURN_ON_VTR;
    return ask("VTR [%s] %s. Retry?", r.slot->vtr.title, refused_text(r, cmd).c_str())
               ? IPS_TURN_ON_VTR
               : IPS_EXIT;
}

/* Tries of one command without a reply before the operator is asked. */
const int DECK_UNANSWERED_TRIES = 3;

/* A command the deck gave no reply to is not done; a deck that went silent
 * is found so by the check from the start, which asks for it. One that
 * goes on answering its status but not this command would be set up
 * again for ever: a few tries go without a word (a reply lost on the
 * line), then the operator is asked, as for a refusal. */
int unanswered(item_run &r, int cmd)
{
    if (++r.unanswered[cmd] < DECK_UNANSWERED_TRIES)
        return IPS_TURN_ON_VTR;
    r.unanswered.erase(cmd);
    return ask("VTR [%s] does not answer %s. Retry?", r.slot->vtr.title, vtr_cmd_name(cmd))
               ? IPS_TURN_ON_VTR
               : IPS_EXIT;
}

/* A set-up command, done only on its ACK: IPS_LAST then, else the state to
 * go to. */
int setup_cmd(item_run &r, int cmd, int arg = 0)
{
    const int id = deck_send(r, cmd, arg);
    if (id == VTR_CMD_ACK)
        return IPS_LAST;
    return id < 0 ? unanswered(r, cmd) : setup_refused(r, cmd);
}

/* The item's tape did not play through its recording, or would not start:
 * the deck (unless it says it stands) and the channel stop, the recording
 * is deleted as an abort does, the item fails and the operator is told what
 * the deck said. Cancel ends the run after it; both stops are done by then,
 * so the end stops nothing again. */
int tape_failed(item_run &r, const std::string &said)
{
    fprintf(stderr, "ingest_proc: [%s] VTR %s, item failed\n", r.item.id, said.c_str());
    tc_only(r, 0);
    const int transport = deck_watch_transport(deck(r));
    if (transport != DECK_TAPE_OUT && transport != DECK_STOPPED)
        (void)deck_stop(r); // one that will not stop is told by deck_stop itself
    if (!channel_stop(r))
        return IPS_EXIT;
    if (r.cued) {
        int e = veltrox_lib_delete_item(url(r), r.item.origin);
        if (e)
            fprintf(stderr, "ingest_proc: veltrox_lib_delete_item(%s)=%d\n", r.item.origin, e);
    }
    mark_failed(r, -EIO);
    if (!ask("Item [%s] failed: VTR [%s] %s. Continue?", r.item.id, r.slot->vtr.title,
             said.c_str()))
        r.ctx->runtime.f_abort = 1;
    return IPS_END;
}

/* The channel failed us around the record start or while recording. A stop
 * pressed meanwhile (the failure may be its server's hang) is no question:
 * the state stays, so the abort sees where the item was. A retry records
 * the item again from the start on a channel confirmed stopped (a record
 * start or a recording whose answer was lost may be running). */
int sense_failed(item_run &r)
{
    if (r.ctx->runtime.f_abort)
        return r.state;
    if (!ask("Failed to sense server. Retry?")) {
        mark_failed(r, -EIO);
        return IPS_EXIT;
    }
    return channel_stop(r) ? IPS_TURN_ON_VTR : IPS_EXIT;
}

int turn_on_asked(item_run &r)
{
    if (ask("Please turn on VTR [%s]", r.slot->vtr.title))
        return IPS_TURN_ON_VTR;
    /* The operator has the deck off: its STOP is not asked about again. */
    r.deck_stop_given_up = true;
    return IPS_EXIT;
}

int st_turn_on_vtr(item_run &r)
{
    /* One reply lost on the line, or a moment of a busy deck, reads as
     * offline: a deck that answers again within the moment is on. */
    return deck_back(r) ? IPS_ENABLE_REMOTE_CONTROL : turn_on_asked(r);
}

/* Bit b as the deck gave it since its last missed reply, waited for up to
 * the moment: 1 or 0, -1 when it gave none (a deck just back from a late
 * reply reads every bit clear until it answers its status again). */
int deck_bit_given(item_run &r, int b)
{
    const gint64 until = g_get_monotonic_time() + deck_moment_us();
    for (;;) {
        const int v = deck_watch_bit(deck(r), b);
        if (v >= 0)
            return v;
        if (g_get_monotonic_time() >= until)
            return -1;
        sleep_us(deck_moment_us() / 20);
    }
}

int st_enable_remote_control(item_run &r)
{
    /* A deck that gives no status within the moment is asked for. */
    const int local = deck_bit_given(r, VTR_BIT_LOCAL);
    if (local < 0)
        return turn_on_asked(r);
    if (!local)
        return IPS_INSERT_TAPE;
    return ask("Please enable remote control on VTR [%s]", r.slot->vtr.title) ? IPS_TURN_ON_VTR
                                                                               : IPS_EXIT;
}

/* The deck's own word on its cassette, 1 for a tape in, -1 when it has not
 * given one within a moment: a deck just back from a moment offline is
 * waited for until it has answered its status again. */
int deck_cassette(item_run &r)
{
    const int out = deck_bit_given(r, VTR_BIT_TAPE_OUT);
    return out < 0 ? -1 : !out;
}

int st_insert_tape(item_run &r)
{
    /* Asked only on the deck's word: another tape or none in. */
    const int in = deck_cassette(r);
    if (in < 0)
        return IPS_TURN_ON_VTR;
    const bool cassette = in != 0;
    char shown[260];
    G_IDLE_WRAP_RUN_tape_copy(&r.slot->vtr.ui, shown);
    if (cassette && !strcmp(shown, r.item.tape))
        return IPS_SETUP_VTR;
    bool refused = false;
    if (cassette && shown[0]) {
        const int id = deck_send(r, VTR_CMD_EJECT);
        if (id < 0)
            return unanswered(r, VTR_CMD_EJECT);
        refused = id != VTR_CMD_ACK;
    }
    /* Cancel gives up this item and ends the run after it: asking again
     * under a modal box would leave the operator no way out. A refused
     * eject is told first: the tape is still in. */
    const bool ok = refused ? ask("VTR [%s] refused to eject tape [%s]. Please insert tape [%s] "
                                  "into VTR [%s]",
                                  r.slot->vtr.title, shown, r.item.tape, r.slot->vtr.title)
                            : ask("Please insert tape [%s] into VTR [%s]", r.item.tape,
                                  r.slot->vtr.title);
    if (!ok)
        return IPS_EXIT;
    if (refused) {
        /* The panel forgets the tape's name once the deck says it is out:
         * a name still there is the cassette that never left. */
        char now[260];
        G_IDLE_WRAP_RUN_tape_copy(&r.slot->vtr.ui, now);
        if (!strcmp(now, shown))
            return IPS_TURN_ON_VTR;
    }
    ui_vtr_set_tape(&r.slot->vtr.ui, r.item.tape);
    return IPS_TURN_ON_VTR;
}

/* A set-up the deck did not answer is not done: the deck is waited for and
 * set up again from the start; one it refused is looked into. The times
 * sent are those the deck holds: an item past them is never run. */
int st_setup_vtr(item_run &r)
{
    int next = setup_cmd(r, VTR_CMD_STOP);
    if (next != IPS_LAST)
        return next;
    int preroll = tc_frames2bcd(r.slot->vtr.preroll);
    fprintf(stderr, "VTR_CMD_PREROLL_TIME_PRESET to %X\n", preroll);
    next = setup_cmd(r, VTR_CMD_PREROLL_TIME_PRESET, preroll);
    if (next != IPS_LAST)
        return next;
    int in = tc_frames2bcd(r.item.in);
    fprintf(stderr, "VTR_CMD_IN_DATA_PRESET %X\n", in);
    next = setup_cmd(r, VTR_CMD_IN_DATA_PRESET, in);
    return next != IPS_LAST ? next : IPS_PREROLL;
}

void history_restart(item_run &r)
{
    for (int i = 0; i < TC_HISTORY; i++)
        r.history[i] = i; /* all different: ten new readings must agree */
}

int st_preroll(item_run &r)
{
    const int next = setup_cmd(r, VTR_CMD_PREROLL);
    if (next != IPS_LAST)
        return next;
    r.preroll_time = g_get_monotonic_time();
    history_restart(r);
    return IPS_WAIT_FOR_PREROLL_FINISHED;
}

int st_wait_for_preroll(item_run &r)
{
    sleep_us(ingest_process_timing.preroll_poll);
    /* No preroll parks without a tape: the check from the start asks for
     * one. */
    if (deck_watch_transport(deck(r)) == DECK_TAPE_OUT)
        return IPS_TURN_ON_VTR;
    unsigned read = 0;
    const int tc = deck_watch_tc(deck(r), &read);
    if (tc < 0) {
        /* No reading: the readings that must agree start again once the
         * deck answers; one silent past the moment is asked for. */
        if (!deck_back(r))
            return turn_on_asked(r);
        history_restart(r);
        return IPS_WAIT_FOR_PREROLL_FINISHED;
    }
    /* Ten readings are ten of the deck's replies: the same one read again
     * (a deck keeping the service waiting for its next) says nothing new. */
    if (read != r.tc_read) {
        r.tc_read = read;
        memmove(r.history + 1, r.history, sizeof(r.history[0]) * (TC_HISTORY - 1));
        r.history[0] = tc;
    }
    bool parked = true;
    for (int i = 1; i < TC_HISTORY; i++)
        parked = parked && r.history[i] == r.history[0];
    /* A deck that never settles (its tape still running) has failed its
     * preroll once the limit has passed, as one parked elsewhere. */
    const bool over =
        g_get_monotonic_time() - r.preroll_time > ingest_process_timing.preroll_limit;
    if (!parked && !over)
        return IPS_WAIT_FOR_PREROLL_FINISHED;

    const int current = r.history[0];
    if (parked && tape_frames_ahead(tc_bcd2frames(current), r.item.in) == r.slot->vtr.preroll) {
        r.retries = 0;
        return IPS_CLEANUP_ITEM;
    }
    if (!parked)
        fprintf(stderr, "ingest_proc: preroll not parked after %ld ms, current=%.8X\n",
                ingest_process_timing.preroll_limit / 1000, current);
    if (++r.retries <= r.slot->vtr.preroll_fails)
        return IPS_TURN_ON_VTR;
    return ask("Failed to preroll, current=%.8X, preroll=%.8X, in=%.8X. Retry?", current,
               tc_frames2bcd(r.slot->vtr.preroll), tc_frames2bcd(r.item.in))
               ? IPS_TURN_ON_VTR
               : IPS_EXIT;
}

int st_cleanup_item(item_run &r)
{
    reclist_item_t shown;
    if (!ingest_cleanup_shown(r.ctx, r.idx, r.item.id, &shown))
        shown = r.item;
    ingest_item_probe(r.ctx, &r.item);
    if (r.item.flags & RECLIST_FLAG_TOO_LONG) {
        /* No name to delete or cue under: a cut one would be another object. */
        fprintf(stderr, "ingest_proc: [%s] object name too long, item not recorded\n", r.item.id);
        std::string question = ingest_item_too_long_text(r.item.id) + " " + _("Continue?");
        return ui_dialog_ok_cancel_async(question.c_str(), NULL) ? IPS_END : IPS_EXIT;
    }
    /* Only a clip the row showed is deleted to be recorded over. */
    const ingest_cleanup_t what = ingest_cleanup_decide(&shown, &r.item);
    if (what == INGEST_CLEANUP_DELETE) {
        int e = veltrox_lib_delete_item(url(r), r.item.origin);
        if (e)
            fprintf(stderr, "ingest_proc: veltrox_lib_delete_item(%s)=%d\n", r.item.origin, e);
    } else if (what != INGEST_CLEANUP_RECORD) {
        fprintf(stderr, "ingest_proc: [%s] cleanup of [%s] refused (%d), flags %d shown, %d now\n",
                r.item.id, r.item.origin, (int)what, shown.flags, r.item.flags);
        /* The row shows the clip that is left; a failed lookup leaves the
         * row as the operator saw it, which a retry is held to. */
        if (what == INGEST_CLEANUP_UNSHOWN) {
            ingest_cleanup_show(r.ctx, r.idx, &r.item);
            G_IDLE_WRAP_RUN_row_apply(r.ctx, r.idx);
        }
        std::string question = ingest_cleanup_text(what, &r.item);
        const bool ok = ui_dialog_ok_cancel_async(question.c_str(), NULL) != 0;
        if (what == INGEST_CLEANUP_UNKNOWN && ok)
            return IPS_CLEANUP_ITEM;
        mark_failed(r, what == INGEST_CLEANUP_UNKNOWN ? -EIO : -EEXIST);
        return what == INGEST_CLEANUP_UNSHOWN && ok ? IPS_END : IPS_EXIT;
    }
    return IPS_RUN_VTR;
}

/* A PLAY without a reply is not done: the deck is waited for and set up
 * again. A refused one fails the item: its tape will not play. */
int st_run_vtr(item_run &r)
{
    const int id = deck_send(r, VTR_CMD_PLAY);
    if (id < 0)
        return unanswered(r, VTR_CMD_PLAY);
    if (id != VTR_CMD_ACK)
        return tape_failed(r, refused_text(r, VTR_CMD_PLAY));
    r.play_time = g_get_real_time();
    vtr_srv_get(deck(r), VTR_SRV_ANSWERS, &r.play_answers);
    return IPS_SETUP_SRV;
}

int st_setup_srv(item_run &r)
{
    if (r.slot->vtr.vitc) {
        char in[16];
        snprintf(in, sizeof(in), "%.8X", tc_frames2bcd(r.item.in));
        int e = veltrox_io_settings_set_value(url(r), "vitc_in", in);
        if (e) {
            fprintf(stderr, "ingest_proc: veltrox_io_settings_set_value(vitc_in, %s)=%d\n", in, e);
            return sense_failed(r);
        }
    }
    int start = r.item.tc >= 0 ? r.item.tc : r.item.in;
    r.cued = true; /* an unanswered cue may have been carried out */
    int e = veltrox_cue_record_with_data(url(r), r.item.origin, start, r.item.dur, NULL);
    if (e) {
        fprintf(stderr, "ingest_proc: veltrox_cue_record_with_data(%s)=%d\n", r.item.origin, e);
        return sense_failed(r);
    }
    if (!r.slot->vtr.sense_preroll)
        return IPS_SLEEP_BEFORE_RECORD;
    /* The record point is watched from here: its REM text now, and the
     * state entered as its own previous one. */
    const char *name = state_names[IPS_SLEEP_BEFORE_RECORD];
    fprintf(stderr, "ingest_proc: %s\n", _(name));
    G_IDLE_WRAP_RUN_rem_apply(r.ctx, r.idx, _(name));
    tc_only(r, 1);
    r.prev = IPS_SLEEP_BEFORE_RECORD;
    return IPS_SLEEP_BEFORE_RECORD;
}

int recording_started(item_run &r)
{
    r.record_time = g_get_real_time();
    deck_watch_begin(&r.watch, deck(r));
    sleep_us(ingest_process_timing.after_record);
    return IPS_SRV_RECORD_MONITOR;
}

/* The record point went by unrecorded: deck and channel stop and the deck
 * is set up again, once; a second miss of the item (a channel that answers
 * its cue late every time) gives the item up rather than retry without end. */
int missed(item_run &r, int current)
{
    if (current < 0)
        fprintf(stderr, "ingest_proc: ingest point missed! current=unknown, delay=%d, in=%.8X\n",
                r.slot->vtr.delay, tc_frames2bcd(r.item.in));
    else
        fprintf(stderr, "ingest_proc: ingest point missed! current=%.8X, delay=%d, in=%.8X\n",
                current, r.slot->vtr.delay, tc_frames2bcd(r.item.in));
    deck_stop(r);
    if (!channel_stop(r))
        return IPS_EXIT;
    if (++r.misses < 2)
        return IPS_SETUP_VTR;
    fprintf(stderr, "ingest_proc: [%s] record point missed twice, item failed\n", r.item.id);
    mark_failed(r, -ETIMEDOUT);
    return ask("Item [%s] failed: its record point was missed twice. Continue?", r.item.id)
               ? IPS_END
               : IPS_EXIT;
}

int st_sleep_sensing(item_run &r)
{
    const int current = deck_tc(r);
    const int f = current < 0 ? -1 : tc_bcd2frames(current);
    const int point = r.item.in - 1 - r.slot->vtr.delay;
    /* Frames still to go, round midnight too; a deck without a time is
     * waited for. */
    const int to_go = f < 0 ? 1 : tape_frames_ahead(f, point);
    /* A deck that never plays (its PLAY lost or refused) would be waited
     * for without end: past the preroll and a margin it counts as missed. */
    const gint64 late = r.play_time + (gint64)(tc_frames2sec(r.slot->vtr.preroll) * 1000000.0) +
                        ingest_process_timing.record_confirm;
    const bool stuck = to_go > 0 && g_get_real_time() > late;
    if (to_go > 0 && !stuck) {
        sleep_us(ingest_process_timing.sense_poll);
        return IPS_SLEEP_BEFORE_RECORD;
    }
    tc_only(r, 0);
    if (current < 0) {
        /* Silent at the record point: no word on where the tape is, so no
         * miss to count; the channel's cue goes and the deck is waited for
         * and set up again. */
        fprintf(stderr, "ingest_proc: VTR silent at the record point, in=%.8X\n",
                tc_frames2bcd(r.item.in));
        return channel_stop(r) ? IPS_TURN_ON_VTR : IPS_EXIT;
    }
    if (to_go != 0)
        return missed(r, current);
    char host[260];
    strlcpy(host, r.ctx->srv.ctx.host, sizeof(host));
    int sent = veltrox_record_msg(host);
    if (sent <= 0) {
        fprintf(stderr, "ingest_proc: veltrox_record_msg(%s)=%d\n", host, sent);
        return sense_failed(r);
    }
    return recording_started(r);
}

int st_sleep_timed(item_run &r)
{
    /* The preroll in the mode's frames; delay counts milliseconds here. */
    const gint64 point = r.play_time + (gint64)(tc_frames2sec(r.slot->vtr.preroll) * 1000000.0) -
                         (gint64)r.slot->vtr.delay * 1000;
    const gint64 now = g_get_real_time();
    if (now <= point) {
        sleep_us(ingest_process_timing.timed_poll);
        return IPS_SLEEP_BEFORE_RECORD;
    }
    /* Passed by more than a frame (a cue answered late): a start from
     * wherever the tape is would lose the item's head, so it is a missed
     * point, as when sensing. */
    if (now > point + (gint64)(tc_frames2sec(1) * 1000000.0))
        return missed(r, deck_tc(r));
    /* The clock alone is no start: the deck's own status, read since its
     * PLAY (a whole round of its polls), must not say it stands. A deck
     * with no word on it is left to the watch of the recording. */
    unsigned answers = r.play_answers;
    vtr_srv_get(deck(r), VTR_SRV_ANSWERS, &answers);
    const int transport = deck_watch_transport(deck(r));
    if (answers - r.play_answers >= VTR_SRV_STATUS_ROUND && transport != DECK_PLAYS &&
        transport != DECK_NO_WORD)
        return tape_failed(r, deck_watch_text(&r.watch, transport));
    int e = veltrox_record(url(r));
    if (e) {
        fprintf(stderr, "ingest_proc: veltrox_record()=%d\n", e);
        return sense_failed(r);
    }
    return recording_started(r);
}

/* The channel, still recording, stopped as its recording reaches the
 * item's OUT, then the deck: any wait between would record what the tape
 * plays past OUT. */
int stop_at_out(item_run &r)
{
    if (!channel_stop(r))
        return IPS_EXIT;
    deck_stop(r);
    return IPS_END;
}

/* The wait before the next look: the poll, or, near the end, no later than
 * the end is due, and a fraction of a frame in the last one, so the stop
 * comes within the frame after the item's last. frames_left < 0: unknown. */
long monitor_wait_us(int frames_left)
{
    const long poll = ingest_process_timing.monitor_poll;
    if (frames_left < 0)
        return poll;
    const long frame = (long)(tc_frames2sec(1) * 1000000.0);
    const long due = frames_left > 1 ? (long)(frames_left - 1) * frame : frame / 4;
    return due < poll ? due : poll;
}

int st_record_monitor(item_run &r)
{
    veltrox_status_t st;
    int e = veltrox_getstatus(url(r), &st);
    if (e)
        return sense_failed(r);
    /* The tape must have played on up to now, the last frames too: the
     * deck's word is looked at every poll, the end included. */
    const int word = deck_watch_look(&r.watch, deck(r), g_get_monotonic_time(),
                                     ingest_process_timing.deck_still);
    if (word != DECK_PLAYS)
        return tape_failed(r, deck_watch_text(&r.watch, word));
    const bool recording = st.status < 0 && st.playlist_speed != 0;
    /* The status's figures are the recording's when their duration is the
     * one cued, and their count then ends it: the deck's time may run a
     * frame or two ahead of what the channel has taken. A channel that
     * holds a playback list reports that list's figures while it records
     * beside it; the deck's time reaching the item's OUT ends that one. */
    const bool figures_of_recording = st.playlist_dur == r.item.dur;
    int frames_left;
    if (figures_of_recording) {
        /* A channel that ends the recording at its duration itself holds
         * its last frame at speed 0, which is no failed start: its clip is
         * made, and the deck and the channel are stopped at leisure. */
        const bool ended_itself = !recording && st.playlist_pos != 0 &&
                                  (long long)st.playlist_pos + 1 >= st.playlist_dur;
        if (ended_itself) {
            sleep_us(ingest_process_timing.end_deck_stop);
            deck_stop(r);
            sleep_us(ingest_process_timing.end_srv_stop);
            return channel_stop(r) ? IPS_END : IPS_EXIT;
        }
        /* One that records on until stopped has taken the last frame once
         * its count reaches the duration. */
        const long long left = (long long)st.playlist_dur - st.playlist_pos;
        if (recording && left <= 0)
            return stop_at_out(r);
        frames_left = !recording ? -1 : left > INT_MAX ? INT_MAX : (int)left;
    } else {
        frames_left = deck_watch_to_out(&r.watch, r.item.in, r.item.dur);
        if (frames_left == 0)
            return stop_at_out(r);
    }
    /* Before the end, a record start that did not take (a lost datagram):
     * ask, never record blind. */
    if (!recording &&
        g_get_real_time() - r.record_time > ingest_process_timing.record_confirm)
        return sense_failed(r);
    sleep_us(monitor_wait_us(frames_left));
    return IPS_SRV_RECORD_MONITOR;
}

int step(item_run &r)
{
    switch (r.state) {
    case IPS_TURN_ON_VTR:
        return st_turn_on_vtr(r);
    case IPS_ENABLE_REMOTE_CONTROL:
        return st_enable_remote_control(r);
    case IPS_INSERT_TAPE:
        return st_insert_tape(r);
    case IPS_SETUP_VTR:
        return st_setup_vtr(r);
    case IPS_PREROLL:
        return st_preroll(r);
    case IPS_WAIT_FOR_PREROLL_FINISHED:
        return st_wait_for_preroll(r);
    case IPS_CLEANUP_ITEM:
        return st_cleanup_item(r);
    case IPS_RUN_VTR:
        return st_run_vtr(r);
    case IPS_SETUP_SRV:
        return st_setup_srv(r);
    case IPS_SLEEP_BEFORE_RECORD:
        return r.slot->vtr.sense_preroll ? st_sleep_sensing(r) : st_sleep_timed(r);
    case IPS_SRV_RECORD_MONITOR:
        return st_record_monitor(r);
    default:
        return IPS_EXIT;
    }
}

/* Deck and channel stopped, the watch of the deck's time off. True once
 * the channel confirmed its stop. */
bool stop_all(item_run &r)
{
    tc_only(r, 0);
    deck_stop(r);
    return channel_stop(r);
}

void run_item(item_run &r)
{
    app_base_t *ctx = r.ctx;
    for (;;) {
        if (r.state == IPS_END || r.state == IPS_EXIT) {
            /* A recording's end has stopped deck and channel already. */
            if (r.state == IPS_END)
                tc_only(r, 0);
            else
                stop_all(r);
            if (r.state == IPS_EXIT)
                ctx->runtime.f_abort = 1;
            return;
        }
        if (ctx->runtime.f_abort) {
            const bool partial =
                r.state == IPS_SLEEP_BEFORE_RECORD || r.state == IPS_SRV_RECORD_MONITOR;
            /* A partial recording is of no use, and the item is not
             * recorded; one the channel may still record into is left. */
            if (stop_all(r) && partial) {
                int e = veltrox_lib_delete_item(url(r), r.item.origin);
                if (e)
                    fprintf(stderr, "ingest_proc: veltrox_lib_delete_item(%s)=%d\n",
                            r.item.origin, e);
            }
            if (partial)
                mark_failed(r, -ECANCELED);
            return;
        }
        if (r.state != r.prev) {
            const char *name = _(state_names[r.state]);
            fprintf(stderr, "ingest_proc: %s\n", name);
            G_IDLE_WRAP_RUN_rem_apply(ctx, r.idx, name);
        }
        /* A state may set its own previous one (the sensed record start). */
        r.prev = r.state;
        r.state = step(r);
    }
}

/* Once the item's recording is over (ended, failed or cut short), its row
 * shows the clip as the library holds it now: the look-up the row had was
 * made before the recording, and the library need not tell of its end. The
 * next run's cleanup judges the clip by this row. Not while the program
 * closes: the close waits for no look-up. */
void show_as_recorded(item_run &r)
{
    if (!r.cued || r.ctx->app->f_exit != 0)
        return;
    reclist_item_t now = r.item;
    ingest_item_probe(r.ctx, &now);
    ingest_cleanup_show(r.ctx, r.idx, &now);
}

/* The first queued item, copied; -1 when none is left. */
int pick(app_base_t *ctx, reclist_item_t *item)
{
    platform_lock_guard guard(&ctx->lock);
    for (int i = 0; i < ctx->reclist.count; i++) {
        const reclist_item_t *it = &ctx->reclist.items[i];
        if (it->sel) {
            ctx->reclist.items[i].error = 0; /* a new attempt */
            *item = *it;
            return i;
        }
    }
    return -1;
}

/* The item leaves the queue: attempted once per run. A failed one says so. */
void unqueue(app_base_t *ctx, int idx)
{
    bool failed = false;
    {
        platform_lock_guard guard(&ctx->lock);
        if (idx < ctx->reclist.count) {
            ctx->reclist.items[idx].sel = 0;
            failed = ctx->reclist.items[idx].error != 0;
        }
    }
    G_IDLE_WRAP_RUN_rem_apply(ctx, idx, failed ? _("FAILED") : "");
    G_IDLE_WRAP_RUN_row_apply(ctx, idx);
}

/* The item's profile, when it names one; the operator's Cancel ends the
 * run. */
void adopt_profile(app_base_t *ctx, const reclist_item_t *item)
{
    srv_result_kind_t sent = SRV_RESULT_DONE;
    int e = ingest_item_adopt_mode(ctx, item, &sent);
    if (!e) {
        G_IDLE_WRAP_RUN_settings_apply(ctx->settings);
        return;
    }
    bool go_on;
    if (sent == SRV_RESULT_UNANSWERED) {
        /* The channel may have switched all the same: not told as failed. */
        std::string what = std::string(_("the switch to profile [")) + item->profile + "]";
        char text[600];
        srv_result_text(e, what.c_str(), text, sizeof(text));
        go_on = ui_dialog_ok_cancel_async((std::string(text) + " " + _("Continue?")).c_str(),
                                          NULL) != 0;
    } else {
        /* Only the switch answers a positive result. */
        go_on = sent == SRV_RESULT_REFUSED || e > 0
                    ? ask("Failed to set profile [%s], continue?", item->profile)
                    : ask("Cant find profile [%s] compatibility details, continue?", item->profile);
    }
    if (!go_on)
        ctx->runtime.f_abort = 1;
}

} // namespace

const char *ingest_process_state_name(int state)
{
    return state >= 0 && state < IPS_LAST ? state_names[state] : NULL;
}

void *ingest_proc(void *arg)
{
    app_base_t *ctx = static_cast<app_base_t *>(arg);
    app_ctx_t *slot = reinterpret_cast<app_ctx_t *>(ctx);
    platform_thread_raise_priority();
    ctx->runtime.f_running = 1;
    G_IDLE_WRAP_RUN_ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_RUNNING);

    while (!ctx->runtime.f_abort) {
        item_run r;
        r.ctx = ctx;
        r.slot = slot;
        r.idx = pick(ctx, &r.item);
        if (r.idx < 0)
            break;
        ctx->runtime.idx = r.idx;
        const std::string why = ingest_skip_reason(&r.item, slot->vtr.preroll);
        if (!why.empty()) {
            fprintf(stderr, "ingest_proc: [%s] %s, skipped\n", r.item.id, why.c_str());
            if (!ingest_skip_ask(&r.item, why))
                ctx->runtime.f_abort = 1;
            unqueue(ctx, r.idx);
            continue;
        }
        adopt_profile(ctx, &r.item);
        if (!ctx->runtime.f_abort)
            run_item(r);
        show_as_recorded(r);
        unqueue(ctx, r.idx); /* redraws the row */
    }

    G_IDLE_WRAP_RUN_ui_srv_show_ctl_btn(&ctx->srv.ui, UI_SRV_BTN_IDLE);
    /* Every stop of the run was confirmed, or none was needed; at the close
     * one may be left unconfirmed, and the panel goes with the window. */
    if (ctx->app->f_exit == 0)
        ui_srv_stop_asked(&ctx->srv.ui, 0);
    ctx->runtime.idx = -1;
    ctx->runtime.f_running = 0; /* last: no one sees it idle before */
    return NULL;
}

int ingest_run(app_base_t *ctx)
{
    if (ctx->runtime.idx != -1 || ctx->runtime.f_running)
        return -EBUSY;
    if (library_capacity_lim_warning(&ctx->app->lib) <= 0)
        return -ENOMEM;
    /* A press that came as the last worker ended is not this run's. */
    ui_srv_stop_asked(&ctx->srv.ui, 0);
    /* Marks the worker busy before it exists; a finished one is joined,
     * a running one refuses (never joined here: it may wait for us). */
    return app_worker_start(ctx, ingest_proc, ctx);
}

int ingest_eject_tape(app_base_t *ctx)
{
    return vtr_srv_send_cmd_async(reinterpret_cast<app_ctx_t *>(ctx)->vtr.ctx, VTR_CMD_EJECT);
}

int ingest_item_adopt_mode(app_base_t *ctx, const reclist_item_t *item, srv_result_kind_t *sent)
{
    if (!item->profile[0])
        return 0;
    g_warning("%s: will override current mode to [%s] ", __func__, item->profile);
    const instance_t *app = ctx->app;
    const instance_profile_t *profile = NULL;
    for (int i = 0; i < app->profiles_cnt && !profile; i++)
        if (!strcmp(app->profiles_data[i].name, item->profile))
            profile = &app->profiles_data[i];
    if (!profile)
        return -EINVAL;
    char mode_desc[260], enc_desc[260];
    if (settings_find_mode_desc(ctx->srv.ctx.url, profile->mode, profile->enc, mode_desc,
                                enc_desc))
        return -ENOENT;
    char mode[260], enc[260];
    strlcpy(mode, profile->mode, sizeof(mode));
    strlcpy(enc, profile->enc, sizeof(enc));
    int r = veltrox_io_settings_set_mode2(ctx->srv.ctx.url, mode, enc);
    *sent = srv_result_kind(r);
    g_warning("%s: [%s] has mode name=[%s], enc_name=[%s], r=%d", __func__, item->profile, mode,
              enc, r);
    return r;
}
