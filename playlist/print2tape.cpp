#include "playlist/print2tape.h"

#include "client/strl.h"
#include "client/veltrox_io.h"
#include "common/timecode.h"
#include "common/ui_dlg.h"
#include "common/ui_g_idle_wrap.h"
#include "common/ui_tools.h"
#include "common/vtr/tape_day.h"
#include "common/vtr/vtr_cmd.h"
#include "playlist/print2tape_deck.h"

#include <ctype.h>
#include <errno.h>
#include <libintl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <new>

#define _(text) gettext(text)

const print2tape_durations_t print2tape_durations_default = {
    100, 500, 10, 500 * 11, 2000, 100, 1000, 40, 5000, 2000, 1000, 1000,
};

namespace {

long p2t_now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

/* Sleeps ms in short slices, against the clock so that late wake-ups do not
 * add up; returns non-zero when asked to abort. */
int p2t_wait(print2tape_t *ctx, int ms)
{
    long end = p2t_now_ms() + ms;
    for (long left = ms; left > 0 && !ctx->fsm.f_abort.load(); left = end - p2t_now_ms()) {
        long slice = left < 10 ? left : 10;
        struct timespec ts = {0, slice * 1000000L};
        nanosleep(&ts, NULL);
    }
    return ctx->fsm.f_abort.load();
}

int p2t_bit(print2tape_t *ctx, int b)
{
    int v = 0;
    vtr_srv_get(ctx->vtr.ctx, VTR_SRV_BIT, b, &v);
    return v;
}

/* One command; its reply's id (ACK, NACK) or the negative result of an
 * exchange that got none, logged when it is no ACK. */
int p2t_cmd(print2tape_t *ctx, int cmd, int arg = 0)
{
    int id = vtr_srv_send_cmd_sync(ctx->vtr.ctx, NULL, cmd, arg);
    if (id != VTR_CMD_ACK)
        g_warning("print2tape: %s=%d", vtr_cmd_name(cmd), id);
    return id;
}

/* A reply, and not the ACK: the deck's refusal. */
bool p2t_refused(int id)
{
    return id >= 0 && id != VTR_CMD_ACK;
}

/* A command the print relies on, sent until the deck says it took it or
 * deck_answer_ms have passed: 0 when ACKed, -EPERM when refused, -EIO when
 * never answered. Not cut short by an abort: an abort is when the deck
 * must stop. */
int p2t_deck_cmd(print2tape_t *ctx, int cmd, int arg = 0)
{
    return print2tape_deck_cmd(ctx->vtr.ctx, cmd, arg, ctx->t.deck_answer_ms, ctx->t.poll_ms);
}

int p2t_deck_stop(print2tape_t *ctx)
{
    return p2t_deck_cmd(ctx, VTR_CMD_STOP);
}

/* GTK-thread sides of the worker's hand-offs. */
void p2t_label_apply(GtkWidget *label, const char *text)
{
    gtk_label_set_text(GTK_LABEL(label), text);
}

void p2t_route_apply(print2tape_t *ctx, int button, int *result)
{
    *result = ctx->host.route(ctx->host.app, button);
}

void p2t_worker_done_apply(print2tape_t *ctx)
{
    if (!ctx->finish.f_running.load())
        gtk_widget_set_sensitive(ctx->go_button, TRUE);
}

} // namespace

G_IDLE_WRAP(p2t_label_apply)
G_IDLE_WRAP(p2t_route_apply)
G_IDLE_WRAP(p2t_worker_done_apply)
G_IDLE_WRAP(gtk_widget_set_sensitive)

namespace {

void p2t_status(print2tape_t *ctx, const char *text)
{
    g_warning("%s", text);
    G_IDLE_WRAP_RUN_p2t_label_apply(ctx->msg, text);
}

/* A status that ends the print on an error: it stays on screen, and the
 * worker's end says nothing over it. */
void p2t_fail(print2tape_t *ctx, const char *text)
{
    ctx->fsm.f_failed = 1;
    p2t_status(ctx, text);
}

/* The print ends on the deck's refusal (-EPERM) or silence (-EIO) of cmd. */
void p2t_deck_fail(print2tape_t *ctx, int result, int cmd)
{
    char text[160];
    print2tape_deck_text(result, cmd, text, sizeof(text));
    p2t_fail(ctx, text);
}

/* A command whose outcome decides where the tape records: anything but
 * its ACK ends the print, with the deck's word, before RECORD. Non-zero
 * then. */
int p2t_must(print2tape_t *ctx, int cmd, int arg = 0)
{
    const int r = p2t_deck_cmd(ctx, cmd, arg);
    if (r)
        p2t_deck_fail(ctx, r, cmd);
    return r;
}

/* The control operation's result: negative when it was not carried out
 * (for STOP: the channel did not confirm its stop). */
int p2t_route(print2tape_t *ctx, int button)
{
    int result = -1;
    G_IDLE_WRAP_RUN_p2t_route_apply(ctx, button, &result);
    return result;
}

/* PLAY on the block's channel, which the supervision then follows from
 * the block's first frame. */
void p2t_play(print2tape_t *ctx)
{
    long at = p2t_now_ms();
    p2t_route(ctx, ctx->host.button_play);
    veltrox_status_t st;
    int r = veltrox_getstatus(ctx->fsm.player_url, &st);
    print2tape_watch_start(&ctx->fsm.watch, r == 0 ? &st : NULL, at);
}

/* The last word of a print: the deck and the block stopped, each only on
 * its own confirmation; what was not confirmed is told and stays on screen,
 * as either may still be running. */
void p2t_stop_all(print2tape_t *ctx)
{
    int deck = p2t_deck_stop(ctx);
    int block = p2t_route(ctx, ctx->host.button_stop);
    if (deck == -EPERM)
        p2t_fail(ctx, _("ERROR: VTR refused STOP: it may still be running"));
    else if (deck < 0)
        p2t_fail(ctx, _("ERROR: VTR did not answer STOP: it may still be running"));
    else if (block < 0)
        p2t_fail(ctx, _("ERROR: SRV did not confirm STOP: the block may still be playing"));
}

/* What GO refuses a deck for, in order: a status bit set, with the box's
 * title and message (translated where shown). */
struct p2t_unready {
    int b;
    const char *title;
    const char *message;
};

const p2t_unready p2t_unready_bits[] = {
    {VTR_BIT_LOCAL, "VTR is in LOCAL", "Please enable remote control on VTR and try again"},
    {VTR_BIT_TAPE_OUT, "NO TAPE IN VTR", "Please insert tape in VTR and try again"},
    {VTR_BIT_RECORD_INHIBIT, "RECORD INHIBITED",
     "Check if tape has switch /record enabled/ and try again"},
};

/* The deck's answers so far, the mark from which a bit must be read again
 * to tell of what came after. */
unsigned p2t_answers(print2tape_t *ctx)
{
    unsigned answers = 0;
    vtr_srv_get(ctx->vtr.ctx, VTR_SRV_ANSWERS, &answers);
    return answers;
}

/* Bit b as the deck's own status tells it from now on: 1, 0, -EIO when the
 * deck has not answered its status for deck_answer_ms, -ECANCELED on an
 * abort. A deck that missed one reply reads offline with every bit clear
 * until it answers again, which is no word on the bit. */
int p2t_deck_bit(print2tape_t *ctx, int b)
{
    return print2tape_deck_bit(ctx->vtr.ctx, b, p2t_answers(ctx), ctx->t.deck_answer_ms,
                               &ctx->fsm.f_abort);
}

int p2t_recording(print2tape_t *ctx)
{
    return p2t_deck_bit(ctx, VTR_BIT_RECORD);
}

/* The deck's time in frames as it gave it after the block started (in a
 * reply past `before`, the time replies read when PLAY went out), waited
 * for up to deck_answer_ms: -1 when it gave none. */
int p2t_time_after(print2tape_t *ctx, unsigned before)
{
    const long end = p2t_now_ms() + ctx->t.deck_answer_ms;
    for (;;) {
        unsigned reads = before;
        int at = print2tape_deck_time(ctx->vtr.ctx, &reads);
        if (at >= 0 && reads != before)
            return at;
        if (p2t_now_ms() >= end)
            return -1;
        if (p2t_wait(ctx, 10))
            return -1;
    }
}

/* Until the VTR stops recording or answering, the channel stops playing or
 * an abort. */
void p2t_supervise(print2tape_t *ctx, int first_wait_ms)
{
    if (!p2t_wait(ctx, first_wait_ms)) {
        while (!p2t_wait(ctx, ctx->t.supervise_every_ms)) {
            int recording = p2t_recording(ctx);
            if (recording == -ECANCELED)
                break;
            if (recording < 0) {
                p2t_fail(ctx, _("ERROR: VTR does not answer"));
                break;
            }
            if (!recording) {
                p2t_fail(ctx, _("ERROR: VTR not in record state"));
                break;
            }
            veltrox_status_t st;
            int r = veltrox_getstatus(ctx->fsm.player_url, &st);
            print2tape_watch_verdict_t v =
                print2tape_watch_check(&ctx->fsm.watch, r, &st, p2t_now_ms());
            if (v == P2T_WATCH_PLAYING)
                continue;
            if (v == P2T_WATCH_PLAYED_OUT) {
                /* The block's last frame: the way a print ends. */
                p2t_status(ctx, _("ERROR: SRV not in playing state"));
            } else {
                /* Stopped, jumped or replaced: the tape does not hold the
                 * block, and the operator is told what it holds. */
                p2t_fail(ctx, v == P2T_WATCH_SILENT ? _("ERROR: SRV not in playing state")
                                                    : _("ERROR: SRV did not play the block out"));
                print2tape_watch_text(&ctx->fsm.watch, v, ctx->fsm.tape_note,
                                      sizeof(ctx->fsm.tape_note));
            }
            g_warning("SRV not in playing state: v=%d, s=%lf", r, r != 0 ? 0.0 : st.playlist_speed);
            break;
        }
    }
    /* The worker's end stops both again and waits for their word. */
    p2t_route(ctx, ctx->host.button_stop);
    p2t_cmd(ctx, VTR_CMD_STOP);
}

void print2tape_fsm_edit(print2tape_t *ctx)
{
    int in = print2tape_start_frames(ctx->fsm.start_tc);
    p2t_status(ctx, "Sending into edit mode...");
    /* A deck left at its old edit mode or IN point would edit there. */
    if (p2t_must(ctx, VTR_CMD_EDIT_PRESET, 0x20) ||
        p2t_must(ctx, VTR_CMD_IN_DATA_PRESET, tc_frames2bcd(in)))
        return;
    /* Sent once: a second one would start the preroll over. Unanswered,
     * the deck's own status below tells whether it runs the edit. */
    if (p2t_refused(p2t_cmd(ctx, VTR_CMD_AUTO_EDIT))) {
        p2t_deck_fail(ctx, -EPERM, VTR_CMD_AUTO_EDIT);
        return;
    }
    p2t_status(ctx, _("Wait for player start condition..."));

    for (int i = 0; i < ctx->t.edit_polls; i++) {
        if (ctx->fsm.f_abort.load())
            return;
        /* Only a time and a PLAY bit the deck gave since its last missed
         * reply: one that missed a reply reads 00:00:00:00 and not
         * playing until it answers again, no place on its tape. The
         * deck's time is a time of day: a preroll that parks before
         * midnight for an IN just after it is still before IN. */
        unsigned reads = 0;
        int at = print2tape_deck_time(ctx->vtr.ctx, &reads);
        int playing = -1;
        vtr_srv_get(ctx->vtr.ctx, VTR_SRV_BIT_KNOWN, VTR_BIT_PLAY, &playing);
        if (at >= 0 && playing == 1 && tape_frames_ahead(at, in) <= ctx->host.delay) {
            p2t_status(ctx, _("Sending play..."));
            p2t_play(ctx);
            p2t_status(ctx, _("Sended play..."));
            /* The deck's own time once the block runs: still short of the
             * start point, the block began before the deck reached IN and
             * the tape misses its head, whatever follows. */
            int after = p2t_time_after(ctx, reads);
            if (ctx->fsm.f_abort.load())
                return;
            if (after < 0) {
                p2t_fail(ctx, _("ERROR: VTR does not answer"));
                return;
            }
            if (tape_frames_ahead(after, in) > ctx->host.delay) {
                char at_txt[TC_TEXT_MAX], in_txt[TC_TEXT_MAX];
                tc_frames2tc(after, at_txt);
                tc_frames2tc(in, in_txt);
                p2t_fail(ctx, _("ERROR: the block started before the VTR reached IN"));
                snprintf(ctx->fsm.tape_note, sizeof(ctx->fsm.tape_note),
                         _("The block started with the VTR at %s, before IN %s: the tape misses "
                           "the block's head."),
                         at_txt, in_txt);
                return;
            }
            p2t_status(ctx, _("Recording..."));
            p2t_supervise(ctx, ctx->t.supervise_edit_ms);
            return;
        }
        p2t_wait(ctx, ctx->t.edit_poll_ms);
    }
    p2t_fail(ctx, _("preroll error"));
    ui_show_error_async(ctx->dlg, _("PREROLL ERROR"), _("VTR failed to enter edit at expected point"),
                        NULL);
}

void print2tape_fsm_simple(print2tape_t *ctx)
{
    p2t_status(ctx, _("VTR_CMD_REWIND"));
    /* Where the tape stands is where it records: a tape not rewound is
     * never recorded over. */
    if (p2t_must(ctx, VTR_CMD_REWIND))
        return;
    const unsigned answers = p2t_answers(ctx);
    if (p2t_wait(ctx, ctx->t.rewind_start_ms))
        return;
    p2t_status(ctx, _("Waiting for rewind finished"));
    int rewound = print2tape_deck_rewound(ctx->vtr.ctx, answers, ctx->t.deck_answer_ms,
                                          ctx->t.poll_ms, &ctx->fsm.f_abort);
    if (rewound == -EIO)
        p2t_fail(ctx, _("ERROR: VTR does not answer"));
    if (rewound)
        return;

    /* Ten equal readings in a row: the tape stands still. */
    p2t_status(ctx, _("Waiting for TC stabilize"));
    const int need = 10;
    ctx->fsm.tc_hist_len = 0;
    long known_ms = p2t_now_ms();
    unsigned last_read = 0;
    for (;;) {
        if (p2t_wait(ctx, ctx->t.poll_ms))
            return;
        unsigned read = 0;
        const int at = print2tape_deck_time(ctx->vtr.ctx, &read);
        /* Ten readings are ten of the deck's replies: one read again while
         * the deck keeps the service waiting says nothing new. A deck that
         * missed a reply reads 00:00:00:00: no word that the tape stands. */
        const bool again = at >= 0 && ctx->fsm.tc_hist_len > 0 && read == last_read;
        if (at < 0 || again) {
            if (at < 0)
                ctx->fsm.tc_hist_len = 0;
            if (p2t_now_ms() - known_ms >= ctx->t.deck_answer_ms) {
                p2t_fail(ctx, _("ERROR: VTR does not answer"));
                return;
            }
            continue;
        }
        known_ms = p2t_now_ms();
        last_read = read;
        memmove(ctx->fsm.tc_hist_data + 1, ctx->fsm.tc_hist_data, (need - 1) * sizeof(int));
        ctx->fsm.tc_hist_data[0] = at;
        if (ctx->fsm.tc_hist_len < need)
            ctx->fsm.tc_hist_len++;
        int equal = ctx->fsm.tc_hist_len == need;
        for (int i = 1; equal && i < need; i++)
            equal = ctx->fsm.tc_hist_data[i] == ctx->fsm.tc_hist_data[0];
        if (equal)
            break;
    }
    p2t_status(ctx, _("TC stabilized"));
    if (p2t_wait(ctx, ctx->t.tc_settle_ms))
        return;
    p2t_status(ctx, _("Timecode preset"));
    if (p2t_must(ctx, VTR_CMD_TIME_CODE_PRESET, 0))
        return;
    p2t_status(ctx, _("Play block"));
    p2t_play(ctx);
    if (p2t_wait(ctx, ctx->host.delay * ctx->t.frame_ms))
        return;
    p2t_status(ctx, _("Recording..."));
    /* Sent once, at its frame. Unanswered, the deck's own RECORD bit,
     * which the supervision reads, tells whether it records. */
    if (p2t_refused(p2t_cmd(ctx, VTR_CMD_RECORD))) {
        p2t_deck_fail(ctx, -EPERM, VTR_CMD_RECORD);
        return;
    }
    p2t_supervise(ctx, ctx->t.supervise_simple_ms);
}

/* GO's refusals, made by the worker once the deck has given its bits again
 * (GO found it just missed a reply): true when it is ready. A refusal is
 * GO's: its box, no command to the deck, the block left cued. */
bool p2t_ready(print2tape_t *ctx)
{
    for (const p2t_unready &c : p2t_unready_bits) {
        const int v = p2t_deck_bit(ctx, c.b);
        if (v == -ECANCELED)
            return false;
        if (v == -EIO) {
            ui_show_error_async(ctx->dlg, _("VTR is OFFLINE"), _("Turn ON VTR and try again"), NULL);
            return false;
        }
        if (v) {
            ui_show_error_async(ctx->dlg, _(c.title), _(c.message), NULL);
            return false;
        }
    }
    return true;
}

void *print2tape_fsm_proc(void *arg)
{
    print2tape_t *ctx = static_cast<print2tape_t *>(arg);
    if (ctx->fsm.f_unjudged && !p2t_ready(ctx)) {
        ctx->fsm.f_running = -1;
        G_IDLE_WRAP_RUN_p2t_worker_done_apply(ctx);
        return NULL;
    }
    print2tape_control_enable(ctx, 1, 0);
    /* A deck that does not confirm its STOP is in no known state to start
     * from. */
    int stopped = p2t_deck_stop(ctx);
    if (stopped < 0)
        p2t_fail(ctx, stopped == -EPERM ? _("ERROR: VTR refused STOP")
                                        : _("ERROR: VTR does not answer"));
    p2t_wait(ctx, ctx->t.after_stop_ms);

    if (stopped == 0 && !ctx->fsm.f_abort.load()) {
        if (print2tape_start_frames(ctx->fsm.start_tc) >= 0) {
            p2t_status(ctx, _("Checking edit mode support"));
            /* A refusal is the deck's word that it cannot edit; silence is
             * none, and ends the print as such. */
            int cleared = p2t_deck_cmd(ctx, VTR_CMD_EDIT_PRESET, 0x00);
            int set = cleared == -EIO ? -EIO : p2t_deck_cmd(ctx, VTR_CMD_EDIT_PRESET, 0x20);
            if (cleared == -EIO || set == -EIO) {
                p2t_deck_fail(ctx, -EIO, VTR_CMD_EDIT_PRESET);
            } else if (!p2t_wait(ctx, ctx->t.edit_test_ms)) {
                /* The edit-ready bit as the deck gives it from now on: a
                 * late reply clears every bit until the deck answers its
                 * status again, which is no refusal. */
                int ready = cleared == 0 && set == 0 ? p2t_deck_bit(ctx, VTR_BIT_EDIT_READY) : 0;
                if (ready < 0) {
                    if (ready == -EIO)
                        p2t_fail(ctx, _("ERROR: VTR does not answer"));
                } else if (ready) {
                    print2tape_fsm_edit(ctx);
                } else {
                    p2t_fail(ctx, _("ERROR: VTR does not support edit mode"));
                    ui_show_error_async(ctx->dlg, _("VTR DO NOT SUPPORT EDIT"),
                                        _("cleanup timecode and rebuild playlist with bars and tone"),
                                        NULL);
                }
            }
        } else {
            print2tape_fsm_simple(ctx);
        }
    }

    print2tape_control_enable(ctx, 1, 1);
    p2t_stop_all(ctx);
    /* After the stops: the deck does not run on while the box waits. */
    if (ctx->fsm.tape_note[0])
        ui_show_error_async(ctx->dlg, _("PRINT FAILED"), ctx->fsm.tape_note, NULL);
    ctx->fsm.f_running = -1;
    if (!ctx->fsm.f_failed.load())
        p2t_status(ctx, _("finished"));
    G_IDLE_WRAP_RUN_p2t_worker_done_apply(ctx);
    return NULL;
}

/* Waits for a worker that was started, so a new one may start. */
void p2t_worker_join(print2tape_t *ctx)
{
    if (!ctx->fsm.f_running.load())
        return;
    ctx->fsm.f_abort = 1;
    pthread_join(ctx->fsm.th, NULL);
    ctx->fsm.f_running = 0;
    ctx->fsm.f_abort = 0;
}

gboolean p2t_destroy_dialog_idle(gpointer data)
{
    gtk_widget_destroy(static_cast<print2tape_t *>(data)->dlg);
    return FALSE;
}

void *print2tape_finish_proc(void *arg)
{
    print2tape_t *ctx = static_cast<print2tape_t *>(arg);
    const char *name = "print2tape_finish_proc";
    g_warning("%s", name);
    if (ctx->fsm.f_running.load()) {
        g_warning("%s: waiting for record thread finish", name);
        ctx->fsm.f_abort = 1;
        pthread_join(ctx->fsm.th, NULL);
        ctx->fsm.f_running = 0;
        g_warning("%s: record thread finished", name);
    }
    g_warning("%s: vtr_srv_stop....", name);
    vtr_srv_stop(ctx->vtr.ctx);
    g_warning("%s: vtr_srv_destroy....", name);
    vtr_srv_destroy(ctx->vtr.ctx);
    ctx->vtr.ctx = NULL;
    ctx->finish.f_done = 1;
    /* Not waited for: the dialog's "destroy" joins this thread. */
    g_idle_add(p2t_destroy_dialog_idle, ctx);
    return NULL;
}

gboolean dlg_delete_event(GtkWidget *widget, GdkEvent *event, gpointer data)
{
    print2tape_t *ctx = static_cast<print2tape_t *>(data);
    g_warning("%s: ", "dlg_delete_event");
    if (!ctx->finish.f_running.load() && !ctx->finish.f_done.load()) {
        gtk_widget_set_sensitive(ctx->go_button, FALSE);
        if (pthread_create(&ctx->finish.th, NULL, print2tape_finish_proc, ctx) == 0)
            ctx->finish.f_running = 1;
    }
    return TRUE; /* the finishing thread closes the dialog */
}

void on_dlg_destroy(GtkWidget *widget, gpointer data)
{
    print2tape_t *ctx = static_cast<print2tape_t *>(data);
    if (ctx->finish.f_running.load()) {
        g_warning("%s: waiting finisher...", "on_dlg_destroy");
        pthread_join(ctx->finish.th, NULL);
        g_warning("%s: finished", "on_dlg_destroy");
    }
    delete ctx;
}

void on_go_clicked(GtkWidget *button, gpointer data)
{
    print2tape_go(static_cast<print2tape_t *>(data));
}

void p2t_refuse(print2tape_t *ctx, const char *title, const char *message)
{
    ui_show_error(ctx->dlg, title, message);
}

} // namespace

int print2tape_start_frames(const char *text)
{
    /* Groups of digits between ":", "." or ";": one group of up to eight
     * digits read in pairs from the right, or up to four groups of one or
     * two; blanks only around the whole. */
    int groups[8], lens[8], n = 0;
    bool any_digit = strpbrk(text, "0123456789") != NULL;
    bool in_group = false, ended = false;
    for (const char *p = text; *p; p++) {
        if (isdigit((unsigned char)*p)) {
            if (ended)
                return -22;
            if (!in_group) {
                if (n == 8)
                    return -22;
                groups[n] = lens[n] = 0;
                n++;
                in_group = true;
            }
            if (++lens[n - 1] > 8)
                return -22;
            groups[n - 1] = groups[n - 1] * 10 + (*p - '0');
        } else if (strchr(":.;", *p)) {
            if (!in_group || ended)
                return any_digit ? -22 : -1;
            in_group = false;
        } else if (isspace((unsigned char)*p)) {
            if (n)
                ended = true;
        } else {
            return any_digit ? -22 : -1;
        }
    }
    if (!n)
        return -1;
    if (!in_group)
        return -22; /* a trailing separator */

    int parts[4] = {0, 0, 0, 0}; /* ff, ss, mm, hh */
    if (n == 1) {
        for (int k = 0, v = groups[0]; k < 4; k++, v /= 100)
            parts[k] = v % 100;
    } else {
        if (n > 4)
            return -22;
        for (int k = 0; k < n; k++) {
            if (lens[n - 1 - k] > 2)
                return -22;
            parts[k] = groups[n - 1 - k];
        }
    }
    if (parts[3] > 23 || parts[2] > 59 || parts[1] > 59 || parts[0] >= tc_sec2frames(1.0))
        return -22;
    return tc_hmsf2frames(parts[3], parts[2], parts[1], parts[0]);
}

void print2tape_control_enable(print2tape_t *ctx, int f_lock, int en)
{
    if (f_lock)
        G_IDLE_WRAP_RUN_gtk_widget_set_sensitive(ctx->tc_entry, en);
    else
        gtk_widget_set_sensitive(ctx->tc_entry, en);
}

void print2tape_go(print2tape_t *ctx)
{
    g_warning("%s", "print2tape_go");
    /* A wrong edit point records over the tape: refused before anything. */
    const char *text = gtk_entry_get_text(GTK_ENTRY(ctx->tc_entry));
    if (print2tape_start_frames(text) == -22) {
        p2t_refuse(ctx, _("BAD TIMECODE"), _("Enter the tape timecode as HH:MM:SS:FF, or nothing"));
        return;
    }

    p2t_worker_join(ctx);

    int cued = ctx->host.route(ctx->host.app, ctx->host.button_cue);
    int block = ctx->host.block_url(ctx->host.app, ctx->fsm.player_url, sizeof(ctx->fsm.player_url));
    if (block < 0)
        ctx->fsm.player_url[0] = '\0';
    if (cued < 0 && block < 0) {
        p2t_refuse(ctx, _("NO BLOCK TO CUE"), _("Prepare playlist block"));
        return;
    }
    /* A recording not to be interrupted, or a stop before the cue that the
     * channel did not confirm (the main window's status line tells it):
     * nothing was cued to print. */
    if (cued < 0) {
        p2t_refuse(ctx, _("BLOCK NOT CUED"), _("The block was not cued on its channel"));
        return;
    }

    /* A deck offline that answered a moment ago has missed one reply (a
     * late one), and one back from it has not given its bits again: no
     * word either way, so the worker judges them once the deck gives them.
     * The GTK thread does not wait for the deck: its panel's callbacks wait
     * for this thread. */
    int online = 0, quiet = -1;
    vtr_srv_get(ctx->vtr.ctx, VTR_SRV_ONLINE, &online);
    vtr_srv_get(ctx->vtr.ctx, VTR_SRV_QUIET_MS, &quiet);
    const bool just_missed = !online && quiet >= 0 && quiet < ctx->t.deck_answer_ms;
    if (!online && !just_missed)
        return p2t_refuse(ctx, _("VTR is OFFLINE"), _("Turn ON VTR and try again"));
    bool unjudged = just_missed;
    for (const p2t_unready &c : p2t_unready_bits) {
        int v = -1;
        vtr_srv_get(ctx->vtr.ctx, VTR_SRV_BIT_KNOWN, c.b, &v);
        unjudged = unjudged || v < 0;
    }
    for (const p2t_unready &c : p2t_unready_bits)
        if (!unjudged && p2t_bit(ctx, c.b))
            return p2t_refuse(ctx, _(c.title), _(c.message));
    ctx->fsm.f_unjudged = unjudged;

    strlcpy(ctx->fsm.start_tc, text, sizeof(ctx->fsm.start_tc));
    ctx->fsm.f_running = 1;
    ctx->fsm.f_failed = 0;
    ctx->fsm.tape_note[0] = '\0';
    /* No second worker while one runs: it would need this thread to end. */
    gtk_widget_set_sensitive(ctx->go_button, FALSE);
    if (pthread_create(&ctx->fsm.th, NULL, print2tape_fsm_proc, ctx)) {
        ctx->fsm.f_running = 0;
        gtk_widget_set_sensitive(ctx->go_button, TRUE);
    }
}

print2tape_t *print2tape(const print2tape_host_t *host)
{
    print2tape_t *ctx = new (std::nothrow) print2tape_desc();
    if (!ctx)
        return NULL;
    ctx->host = *host;
    ctx->t = host->durations ? *host->durations : print2tape_durations_default;
    strlcpy(ctx->port, host->port ? host->port : "", sizeof(ctx->port));
    ctx->host.port = ctx->port;

    ctx->dlg = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(ctx->dlg), _("Print to tape"));
    gtk_window_set_modal(GTK_WINDOW(ctx->dlg), TRUE);
    gtk_dialog_set_has_separator(GTK_DIALOG(ctx->dlg), FALSE);
    if (host->window)
        gtk_window_set_transient_for(GTK_WINDOW(ctx->dlg), GTK_WINDOW(host->window));
    g_signal_connect(ctx->dlg, "delete-event", G_CALLBACK(dlg_delete_event), ctx);
    g_signal_connect(ctx->dlg, "destroy", G_CALLBACK(on_dlg_destroy), ctx);
    ctx->box = GTK_DIALOG(ctx->dlg)->vbox;

    GtkWidget *row = gtk_hbox_new(TRUE, 5);
    gtk_container_set_border_width(GTK_CONTAINER(row), 5);
    ctx->vtr.ctx = vtr_srv_create();
    gtk_box_pack_start(GTK_BOX(row), ui_vtr_create(row, ctx->vtr.ctx, ctx->port, &ctx->vtr.ui), TRUE,
                       TRUE, 0);

    GtkWidget *frame = gtk_frame_new(NULL);
    GtkWidget *col = gtk_vbox_new(FALSE, 2);
    gtk_container_set_border_width(GTK_CONTAINER(col), 4);
    gtk_container_add(GTK_CONTAINER(frame), col);
    gtk_box_pack_start(GTK_BOX(col), gtk_label_new(_("Enter tape timecode to start:")), FALSE, FALSE, 0);
    ctx->tc_entry = gtk_entry_new();
    gtk_entry_set_max_length(GTK_ENTRY(ctx->tc_entry), 260);
    ui_attach_tc_completition(ctx->tc_entry);
    gtk_box_pack_start(GTK_BOX(col), ctx->tc_entry, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(col), gtk_label_new(""), TRUE, TRUE, 0);
    ctx->go_row = ui_button_desc_t{1, "GO", NULL, "GO", "p2p_go", host->go_image};
    ctx->go_button = ui_create_button_image(&ctx->go_row);
    g_signal_connect(ctx->go_button, "clicked", G_CALLBACK(on_go_clicked), ctx);
    gtk_box_pack_start(GTK_BOX(col), ctx->go_button, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), frame, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(ctx->box), row, TRUE, TRUE, 0);

    ctx->msg = gtk_label_new(_("please proceed"));
    gtk_box_pack_start(GTK_BOX(ctx->box), ctx->msg, FALSE, FALSE, 2);
    gtk_widget_show_all(ctx->dlg);

    if (ctx->vtr.ctx) {
        if (vtr_srv_set(ctx->vtr.ctx, VTR_SRV_PORT, ctx->port))
            fprintf(stderr, "print2tape: unusable VTR port [%s]\n", ctx->port);
        ui_vtr_status_cb_setup(ctx->vtr.ctx, &ctx->vtr.ui);
        vtr_srv_start(ctx->vtr.ctx);
    }
    return ctx;
}
