/*
 * Wires the crash record buttons of a channel panel to the crashrecord calls, and keeps the
 * channel's latest status from the server's status callbacks. ui_crashrecord_attach must run once
 * the panel exists. It registers keep_status on the channel's status stream, but only when a host
 * is set. It then connects each button and the position display, with the sub-application as user
 * data. The record path reads the kept status to ask before recording over a non-idle server. It
 * then checks the channel's timecode source and, for the custom one, takes a start timecode before
 * cueing.
 */
#include "ingest/ui_crashrecord.h"

#include <libintl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include "client/strl.h"
#include "client/veltrox_settings.h"
#include "common/timecode.h"
#include "common/typed_tc.h"
#include "common/typed_number.h"
#include "common/ui_dlg.h"
#include "ingest/channel_rec_state.h"
#include "ingest/crashrecord.h"
#include "ingest/ingest_stop.h"
#include "ingest/ui_srv.h"

#define _(s) gettext(s)

namespace {

// The record_timecode_src value for which the start timecode comes from the coupler or the
// operator; ui_crashrecord_custom_tc_src compares against it.
#define RECORD_TC_SRC_CUSTOM 3

app_base_t *sub_app(gpointer data)
{
    return static_cast<app_base_t *>(data);
}

// Status callback registered by ui_crashrecord_attach, with the sub-application as cookie. The raw
// status value is stored on every call, failed polls included, and ui_crashrecord_rec reads it for
// its non-idle question.
void keep_status(srv_t *srv, veltrox_status_t *status, void *cookie, int f_new)
{
    sub_app(cookie)->srv_status_last = status->status;
    /* A poll without an answer tells nothing of the recording. */
    if (status->result >= 0)
        sub_app(cookie)->srv_rec_state = channel_rec_state(status);
}

/* The start timecode of a record on a custom-timecode channel: the one the
 * coupler handed in (once), else the operator's; -1 for none. False when
 * the typed time cannot be held whole (told): nothing is recorded from
 * another time. */
bool custom_tc(app_base_t *ctx, int *tc)
{
    // The question proposes this zero timecode when no override is pending.
    char text[260] = "00:00:00:00";
    *tc = -1;
    if (ctx->custom_tc_override[0]) {
        strlcpy(text, ctx->custom_tc_override, sizeof(text));
        // Clearing the override makes it single use, so the next record asks the operator again.
        ctx->custom_tc_override[0] = 0;
    } else if (!ui_dialog_input_ex(_(UI_CRASHRECORD_TC_QUESTION), 128, text, sizeof(text), 1)) {
        // A cancelled question is not a failure: the record goes on with tc still -1, without a
        // custom start.
        return true;
    }
    char msg[256];
    // A zero return is success and fills tc. Otherwise msg says why, and the record is refused
    // rather than started from some other time.
    if (!typed_tc("CUSTOM TC", text, INT_MAX, tc, msg, sizeof(msg)))
        return true;
    ui_show_error(ctx->app->window, _(UI_CRASHRECORD_TC_QUESTION), msg);
    return false;
}

void on_srv_button_rec(GtkButton *button, gpointer data)
{
    ui_crashrecord_rec(sub_app(data));
}

void on_srv_button_rec2(GtkButton *button, gpointer data)
{
    crashrecord_cont(sub_app(data));
}

void on_srv_button_rec_pause(GtkButton *button, gpointer data)
{
    crashrecord_pause(sub_app(data), 1);
}

void on_srv_button_rec_unpause(GtkButton *button, gpointer data)
{
    crashrecord_pause(sub_app(data), 0);
}

void on_srv_button_stop(GtkButton *button, gpointer data)
{
    fprintf(stderr, "%s: ctx=%p\n", __func__, data); /* %p writes the 0x */
    ingest_stop(sub_app(data));
}

gboolean on_srv_button_rec_next_active(GtkWidget *widget, GdkEventButton *event, gpointer data)
{
    g_warning("%s: event->button=%d, event->type=%d\n", __func__, event->button, event->type);
    // Only the right button (3) moves to the next segment; returning FALSE leaves other buttons to
    // the widget's other handlers.
    if (event->button != 3)
        return FALSE;
    // 0 is the named kind; the middle-press handler below passes 1.
    crashrecord_next(sub_app(data), 0);
    return TRUE;
}

gboolean on_srv_button_rec_next_silent(GtkWidget *widget, GdkEventButton *event, gpointer data)
{
    // Middle button (2) on press: the next segment with the silent flag.
    if (event->button != 2)
        return FALSE;
    crashrecord_next(sub_app(data), 1);
    return TRUE;
}

} // namespace

int ui_crashrecord_custom_tc_src(app_base_t *ctx)
{
    // Zeroed so that fields the lookup leaves alone stay defined. A non-zero return from the get
    // means no settings, which counts as not custom.
    veltrox_io_settings_t settings = {};
    if (veltrox_io_settings_get(ctx->srv.ctx.url, &settings))
        return 0;
    /* The whole setting names the source: "3x" or a number past int is none. */
    int src = -1;
    // For a setting of "3", the parse returns 0 with src 3 and the result is 1. "3x" or a value
    // past INT_MAX fails the parse and gives 0, so a malformed setting never asks for a timecode.
    return typed_number_int("record_timecode_src", settings.record_timecode_src, INT_MIN, INT_MAX,
                            &src, NULL, 0) == 0 &&
           src == RECORD_TC_SRC_CUSTOM;
}

int ui_crashrecord_rec(app_base_t *ctx)
{
    // keep_status stores srv_status_last. Any value but 0 asks first, and declining returns 0
    // without cueing.
    if (ctx->srv_status_last != 0 && !ui_dialog_ok_cancel(_("Server in non-IDLE state, continue?")))
        return 0;
    int tc = -1;
    // tc stays -1 unless the channel's source is custom; a refused typed time stops the record
    // with 0.
    if (ui_crashrecord_custom_tc_src(ctx) && !custom_tc(ctx, &tc))
        return 0;
    return crashrecord_cue(ctx, tc, NULL, 0);
}

void ui_crashrecord_attach(app_base_t *ctx)
{
    ui_srv_t *panel = &ctx->srv.ui;
    // A panel without a record button gets no handlers and no status callback at all.
    if (!panel->ctl_bnt[CTL_BTN_REC])
        return;
    // With no host there is no server to poll, so no status callback is registered.
    if (ctx->srv.ctx.host[0])
        srv_status_cb_add(&ctx->srv.ctx, keep_status, ctx);

    const struct {
        int button;
        GCallback handler;
    } clicks[] = {
        {CTL_BTN_REC, G_CALLBACK(on_srv_button_rec)},
        {CTL_BTN_REC2, G_CALLBACK(on_srv_button_rec2)},
        {CTL_BTN_REC_PAUSE, G_CALLBACK(on_srv_button_rec_pause)},
        {CTL_BTN_REC_UNPAUSE, G_CALLBACK(on_srv_button_rec_unpause)},
        {CTL_BTN_STOP, G_CALLBACK(on_srv_button_stop)},
    };
    // Each handler gets ctx as user data, and sub_app casts it back, so ctx must outlive these
    // widgets.
    for (const auto &c : clicks)
        g_signal_connect(panel->ctl_bnt[c.button], "clicked", c.handler, ctx);
    // The position display carries both next-segment gestures: right release and middle press.
    g_signal_connect(panel->led, "button_release_event", G_CALLBACK(on_srv_button_rec_next_active),
                     ctx);
    g_signal_connect(panel->led, "button_press_event", G_CALLBACK(on_srv_button_rec_next_silent),
                     ctx);
}
