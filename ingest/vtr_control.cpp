/*
 * Builds a deck control panel and turns its presses and knob movements into deck commands queued
 * on the VTR service without waiting. Transport buttons and go-to-mark pass through deck_answers:
 * a deck that answers gets the command now, one that missed a reply within VTR_CONTROL_HOLD_US
 * gets it held in ctx->held, and a silent one is refused with a notice. A single repeating timer
 * drives both the still sent after jogging stops and held_tick, which follows the service's reply
 * count and carries out or refuses the held press. Knob events go out directly through send, with
 * no deck check. The context is freed with the frame, whose destroy handler removes the timer.
 */
#include "ingest/vtr_control.h"

#include <libintl.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "client/strl.h"
#include "common/subclip/subclip_images.h"
#include "common/srv/srv_silent.h"
#include "common/timecode.h"
#include "common/typed_tc.h"
#include "ingest/deck_watch.h"
#include "common/ui_dlg.h"
#include "common/ui_tools.h"
#include "common/vtr/vtr_cmd.h"
#include "ingest/jog_shuttle.h"

/* Drawn at build time by vtr_control_images_gen. */
#include "images/vtr_control_images_pixdata.inc"

#define _(s) gettext(s)

namespace {

// Looked up by id in button(). Only ADD carries a tooltip, label and name, and the all-zero entry
// ends the table.
const ui_button_desc_t buttons[] = {
    {VTR_CONTROL_UI_BUTTON_GOTO_MARKIN, NULL, NULL, NULL, NULL, subclip_goto_markin},
    {VTR_CONTROL_UI_BUTTON_GOTO_MARKOUT, NULL, NULL, NULL, NULL, subclip_goto_markout},
    {VTR_CONTROL_UI_BUTTON_MARKIN, NULL, NULL, NULL, NULL, subclip_markin},
    {VTR_CONTROL_UI_BUTTON_MARKOUT, NULL, NULL, NULL, NULL, subclip_markout},
    {VTR_CONTROL_UI_BUTTON_PLAY, NULL, NULL, NULL, NULL, subclip_play},
    {VTR_CONTROL_UI_BUTTON_PAUSE, NULL, NULL, NULL, NULL, subclip_pause},
    {VTR_CONTROL_UI_BUTTON_FREW, NULL, NULL, NULL, NULL, subclip_step_back},
    {VTR_CONTROL_UI_BUTTON_ADD, "add item to ingest list", NULL, "    ADD", "add_ingest_item",
     button_add_ingest_item},
    {0, NULL, NULL, NULL, NULL, NULL},
};

/* Multiples of play speed the shuttle's deflection picks from. */
const double shuttle_speeds[] = {0, 0.03, 0.1, 0.2, 0.5, 1, 3, 5, 10};
// Nine entries, indexed by the shuttle bin i in vtr_control_shuttle.
const int shuttle_speeds_cnt = sizeof(shuttle_speeds) / sizeof(shuttle_speeds[0]);

// A cmd of 0 stands for no command, so the jog and still helpers can return {0, 0} and nothing is
// queued.
void send(vtr_control_t *ctx, vtr_control_cmd_t c)
{
    if (c.cmd)
        vtr_srv_send_cmd_async(ctx->vtr, c.cmd, c.arg);
}

/* How the deck stands for a press. */
enum deck_word { DECK_ANSWERS, DECK_JUST_MISSED, DECK_SILENT };

// The kinds ctx->held carries. HELD_NONE is 0, so a zeroed context holds nothing.
enum held_kind { HELD_NONE, HELD_CMD, HELD_GOTO, HELD_MARK };

/* A deck offline that answered a moment ago has missed one reply (a late
 * one): no word that it is gone. */
int deck_word(vtr_control_t *ctx)
{
    // Starts at 0, so a failed read counts as offline.
    int online = 0;
    // The deck answers only when the online read returns 0 and sets online. A context with no
    // service bound is also reported as answering.
    if (!ctx->vtr || (!vtr_srv_get(ctx->vtr, VTR_SRV_ONLINE, &online) && online))
        return DECK_ANSWERS;
    // heard stays 0 until held_tick first sees the reply count change, so a deck never heard from
    // is silent at once. Otherwise, within VTR_CONTROL_HOLD_US of its last reply, it has just
    // missed one.
    if (ctx->heard && g_get_monotonic_time() - ctx->heard < VTR_CONTROL_HOLD_US)
        return DECK_JUST_MISSED;
    return DECK_SILENT;
}

void tell_silent(vtr_control_t *ctx)
{
    // The notice is parented on the mark-in entry's toplevel window, or shown with no parent
    // before the entries exist.
    GtkWidget *panel = ctx->ui[VTR_CONTROL_UI_ENTRY_MARKIN];
    srv_silent_show(panel ? gtk_widget_get_toplevel(panel) : NULL, "The VTR");
}

void hold(vtr_control_t *ctx, int kind, vtr_control_cmd_t c, int entry)
{
    // Only one press is held at a time: a later held press replaces the earlier one and restarts
    // the wait.
    ctx->held.kind = kind;
    ctx->held.cmd = c;
    ctx->held.entry = entry;
    ctx->held.until = g_get_monotonic_time() + VTR_CONTROL_HOLD_US;
}

/* A transport press reaches only a deck that answers: one queued for a
 * silent deck would be lost on its line unseen, or carried out whenever
 * the deck came back. One that has just missed a reply gets it once it
 * answers again (held); a silent one is refused and told. True when the
 * press may go now. */
bool deck_answers(vtr_control_t *ctx, int kind, vtr_control_cmd_t c, int entry)
{
    // An answering deck lets the caller send. The other two cases return false, so the caller
    // sends nothing now.
    switch (deck_word(ctx)) {
    case DECK_ANSWERS:
        return true;
    case DECK_JUST_MISSED:
        hold(ctx, kind, c, entry);
        return false;
    default:
        tell_silent(ctx);
        return false;
    }
}

void press(vtr_control_t *ctx, vtr_control_cmd_t c)
{
    // Transport buttons pass entry 0, since only marks and go-to-marks use an entry.
    if (deck_answers(ctx, HELD_CMD, c, 0))
        send(ctx, c);
}

/* The deck parks on the time bcd. */
void send_goto(vtr_control_t *ctx, int bcd)
{
    // Queued as three commands in this order: the preroll time preset with 0, the in data preset
    // carrying bcd, then the preroll.
    vtr_srv_send_cmd_async(ctx->vtr, VTR_CMD_PREROLL_TIME_PRESET, 0);
    fprintf(stderr, "%s: VTR_CMD_IN_DATA_PRESET=[%2X]\n", "vtr_control_goto_mark", bcd);
    vtr_srv_send_cmd_async(ctx->vtr, VTR_CMD_IN_DATA_PRESET, bcd);
    vtr_srv_send_cmd_async(ctx->vtr, VTR_CMD_PREROLL);
}

/* The deck's time as it gave it since its last missed reply into the mark
 * entry; false while it has given none. */
bool mark_given(vtr_control_t *ctx, int entry)
{
    // A negative value means the deck watch has no time since the last missed reply.
    const int tc = deck_watch_tc(ctx->vtr);
    if (tc < 0)
        return false;
    fprintf(stderr, "%s: posX=[%8X]\n", "vtr_control_pos2mark", tc);
    char txt[TC_TEXT_MAX + 1];
    tc_bcd2txt(tc, txt);
    gtk_entry_set_text(GTK_ENTRY(ctx->ui[entry]), txt);
    fprintf(stderr, "%s: posS=[%s]\n", "vtr_control_pos2mark", txt);
    return true;
}

void no_time_told(vtr_control_t *ctx, int entry)
{
    // Used when a held mark runs out while the deck is online but has still given no time.
    ui_show_error(gtk_widget_get_toplevel(ctx->ui[entry]), _("VTR control"),
                  _("The VTR has not told its time yet: nothing was marked."));
}

/* The timer's look at the deck: when it last answered, and the held press
 * carried out once it answers again, or refused once its time is up. */
void held_tick(vtr_control_t *ctx)
{
    // With no service bound, deck_word reports answering, so nothing is ever held and there is
    // nothing to watch.
    if (!ctx->vtr)
        return;
    const int64_t now = g_get_monotonic_time();
    unsigned answers = ctx->answers;
    // A reply count different from the last tick means the deck answered since then, so heard
    // takes now. A failed read leaves answers equal and heard unchanged.
    if (!vtr_srv_get(ctx->vtr, VTR_SRV_ANSWERS, &answers) && answers != ctx->answers) {
        ctx->answers = answers;
        ctx->heard = now;
    }
    const int kind = ctx->held.kind;
    if (kind == HELD_NONE)
        return;
    // online stays 0 if the read fails, so a held command or go-to keeps waiting.
    int online = 0;
    vtr_srv_get(ctx->vtr, VTR_SRV_ONLINE, &online);
    bool done = false;
    // A mark is done as soon as the deck watch has a time, whatever the online flag says. A
    // command or go-to goes only when the deck is online, and for HELD_GOTO the bcd sits in
    // cmd.arg.
    if (kind == HELD_MARK) {
        done = mark_given(ctx, ctx->held.entry);
    } else if (online) {
        if (kind == HELD_CMD)
            send(ctx, ctx->held.cmd);
        else
            send_goto(ctx, ctx->held.cmd.arg);
        done = true;
    }
    // Not done and time left: the next timer tick tries again.
    if (!done && now < ctx->held.until)
        return;
    /* Cleared first: a box below runs the main loop, and this timer in it. */
    ctx->held.kind = HELD_NONE;
    if (done)
        return;
    // Suppose a mark was held and the deck is back online but gave no time within the wait: the
    // "not told its time" box is shown. Any held press whose deck is still offline gets the silent
    // notice instead.
    if (kind == HELD_MARK && online)
        no_time_told(ctx, ctx->held.entry);
    else
        tell_silent(ctx);
}

// Knob commands bypass deck_answers and go straight to the queue. A first jog event returns cmd 0,
// so nothing is sent for it.
void on_rot_modified(GtkWidget *widget, gpointer data)
{
    vtr_control_t *ctx = static_cast<vtr_control_t *>(data);
    JogShuttle *js = JOG_SHUTTLE(widget);
    fprintf(stderr, "rot_changed: %f\n", js->rot_ratio);
    if (js->f_shuttle)
        send(ctx, vtr_control_shuttle(ctx, js->shuttle_ratio));
    else
        send(ctx, vtr_control_jog(ctx, js->rot_ratio, g_get_real_time()));
}

void on_shuttle_on(GtkWidget *widget, gpointer data)
{
    vtr_control_t *ctx = static_cast<vtr_control_t *>(data);
    JogShuttle *js = JOG_SHUTTLE(widget);
    fprintf(stderr, "shuttle_on: %f\n", js->rot_ratio);
    // Records the angle at the mode switch so the next jog's delta is measured from here, then
    // sends a shuttle at speed byte 0.
    ctx->rot = js->rot_ratio;
    send(ctx, {VTR_CMD_SHUTTLE_FWD, 0});
}

void on_shuttle_off(GtkWidget *widget, gpointer data)
{
    vtr_control_t *ctx = static_cast<vtr_control_t *>(data);
    JogShuttle *js = JOG_SHUTTLE(widget);
    fprintf(stderr, "shuttle_off: %f\n", js->rot_ratio);
    ctx->rot = js->rot_ratio;
    // The end of shuttle does the same and sends JOG_FWD at speed 0, the same command the still
    // sends.
    send(ctx, {VTR_CMD_JOG_FWD, 0});
}

gboolean on_jog_stop_timer(gpointer data)
{
    vtr_control_t *ctx = static_cast<vtr_control_t *>(data);
    // On each tick, a pending still is sent once the last jog command is more than 200 ms old,
    // then the held press is looked at. Returning TRUE keeps the timer running until the frame's
    // destroy removes it.
    send(ctx, vtr_control_jog_stop(ctx, g_get_real_time()));
    held_tick(ctx);
    return TRUE;
}

void on_frame_destroy(GtkWidget *, gpointer data)
{
    vtr_control_t *ctx = static_cast<vtr_control_t *>(data);
    // Removed here so the timer cannot fire on the context after the frame, which frees it, is
    // gone.
    if (ctx->jog_stop_timer) {
        g_source_remove(ctx->jog_stop_timer);
        ctx->jog_stop_timer = 0;
    }
}

void on_button_rewind(GtkButton *, gpointer data)
{
    printf("%s\n", __func__);
    press(static_cast<vtr_control_t *>(data), {VTR_CMD_REWIND, 0});
}

void on_button_play(GtkButton *, gpointer data)
{
    printf("%s\n", __func__);
    press(static_cast<vtr_control_t *>(data), {VTR_CMD_PLAY, 0});
}

void on_button_still(GtkButton *, gpointer data)
{
    printf("%s\n", __func__);
    press(static_cast<vtr_control_t *>(data), {VTR_CMD_JOG_FWD, 0});
}

void on_button_markin(GtkButton *, gpointer data)
{
    printf("%s\n", __func__);
    vtr_control_pos2mark(static_cast<vtr_control_t *>(data), VTR_CONTROL_UI_ENTRY_MARKIN);
}

void on_button_markout(GtkButton *, gpointer data)
{
    printf("%s\n", __func__);
    vtr_control_pos2mark(static_cast<vtr_control_t *>(data), VTR_CONTROL_UI_ENTRY_MARKOUT);
}

void on_button_goto_markin(GtkButton *, gpointer data)
{
    printf("%s\n", __func__);
    vtr_control_goto_mark(static_cast<vtr_control_t *>(data), VTR_CONTROL_UI_ENTRY_MARKIN);
}

void on_button_goto_markout(GtkButton *, gpointer data)
{
    printf("%s\n", __func__);
    vtr_control_goto_mark(static_cast<vtr_control_t *>(data), VTR_CONTROL_UI_ENTRY_MARKOUT);
}

GtkWidget *entry_new(int max)
{
    GtkWidget *entry = gtk_entry_new();
    gtk_entry_set_max_length(GTK_ENTRY(entry), max);
    gtk_widget_show(entry);
    return entry;
}

GtkWidget *entries_table(GtkWidget *parent, vtr_control_t *ctx)
{
    static const struct {
        const char *label;
        int entry;
    } rows[] = {
        {"TAPE:", VTR_CONTROL_UI_ENTRY_TAPE},
        {"ID:", VTR_CONTROL_UI_ENTRY_ID},
        {"IN:", VTR_CONTROL_UI_ENTRY_MARKIN},
        {"OUT:", VTR_CONTROL_UI_ENTRY_MARKOUT},
    };
    GtkWidget *table = gtk_table_new(4, 2, FALSE);
    gtk_widget_show(table);
    // The rows order gives the top-to-bottom order: tape, id, in, out.
    for (guint r = 0; r < 4; r++) {
        GtkWidget *label = ui_create_label_align(parent, _(rows[r].label), NULL,
                                                 GTK_JUSTIFY_RIGHT, NULL);
        gtk_table_attach(GTK_TABLE(table), label, 0, 1, r, r + 1, GTK_FILL, GTK_FILL, 2, 1);
        // Tape and id take text up to 260 characters through the media id filter. The mark entries
        // take up to 12 characters, with timecode completion.
        bool text = rows[r].entry == VTR_CONTROL_UI_ENTRY_TAPE ||
                    rows[r].entry == VTR_CONTROL_UI_ENTRY_ID;
        GtkWidget *entry = entry_new(text ? 260 : 12);
        if (text)
            ui_attach_entry_filter_media_id(entry);
        else
            ui_attach_tc_completition(entry);
        ctx->ui[rows[r].entry] = entry;
        gtk_table_attach(GTK_TABLE(table), entry, 1, 2, r, r + 1,
                         (GtkAttachOptions)(GTK_FILL | GTK_EXPAND), GTK_FILL, 2, 1);
    }
    return table;
}

GtkWidget *button(GtkWidget *parent, vtr_control_t *ctx, int id, GCallback handler)
{
    // Each button is stored in ctx->ui under its id. With a NULL handler, as for ADD, no click
    // handler is connected here.
    GtkWidget *b = ui_create_button(parent, ui_button_lookup(buttons, id));
    gtk_widget_show(b);
    ctx->ui[id] = b;
    if (handler)
        g_signal_connect(b, "clicked", handler, ctx);
    return b;
}

} // namespace

GtkWidget *vtr_control_create(GtkWidget *parent, vtr_control_t **pctx)
{
    // g_new0 zeroes the record: held.kind is HELD_NONE, t, t2 and heard are 0, and there is no
    // service until vtr_control_setup.
    vtr_control_t *ctx = g_new0(vtr_control_t, 1);
    *pctx = ctx;

    GtkWidget *frame = gtk_frame_new(_("VTR control"));
    gtk_frame_set_label_align(GTK_FRAME(frame), 1.0, 0.5);
    gtk_widget_show(frame);
    // The frame owns the context, and g_free releases it when the frame's data is dropped.
    g_object_set_data_full(G_OBJECT(frame), "vtr_control_t", ctx, g_free);
    g_signal_connect(frame, "destroy", G_CALLBACK(on_frame_destroy), ctx);

    GtkWidget *vbox = gtk_vbox_new(FALSE, 0);
    gtk_widget_show(vbox);
    gtk_container_add(GTK_CONTAINER(frame), vbox);

    GtkWidget *top = gtk_hbox_new(FALSE, 0);
    gtk_widget_show(top);
    gtk_box_pack_start(GTK_BOX(vbox), top, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(top), entries_table(parent, ctx), TRUE, TRUE, 0);
    GtkWidget *knob = jog_shuttle_new(jog);
    gtk_widget_show(knob);
    ctx->ui[VTR_CONTROL_UI_JOG] = knob;
    gtk_box_pack_start(GTK_BOX(top), knob, FALSE, FALSE, 10);
    g_signal_connect(knob, "jog_shuttle_signal_rot_modified", G_CALLBACK(on_rot_modified), ctx);
    g_signal_connect(knob, "jog_shuttle_signal_shuttle_on", G_CALLBACK(on_shuttle_on), ctx);
    g_signal_connect(knob, "jog_shuttle_signal_shuttle_off", G_CALLBACK(on_shuttle_off), ctx);

    // A homogeneous row gives each transport button an equal width; the 10-pixel width request
    // only sets a minimum.
    GtkWidget *row = gtk_hbox_new(TRUE, 0);
    gtk_widget_show(row);
    gtk_box_pack_start(GTK_BOX(vbox), row, FALSE, FALSE, 0);
    const struct {
        int id;
        GCallback handler;
    } transport[] = {
        {VTR_CONTROL_UI_BUTTON_FREW, G_CALLBACK(on_button_rewind)},
        {VTR_CONTROL_UI_BUTTON_MARKIN, G_CALLBACK(on_button_markin)},
        {VTR_CONTROL_UI_BUTTON_GOTO_MARKIN, G_CALLBACK(on_button_goto_markin)},
        {VTR_CONTROL_UI_BUTTON_PAUSE, G_CALLBACK(on_button_still)},
        {VTR_CONTROL_UI_BUTTON_PLAY, G_CALLBACK(on_button_play)},
        {VTR_CONTROL_UI_BUTTON_GOTO_MARKOUT, G_CALLBACK(on_button_goto_markout)},
        {VTR_CONTROL_UI_BUTTON_MARKOUT, G_CALLBACK(on_button_markout)},
    };
    // The array order is the left-to-right order of the buttons. PAUSE is wired to
    // on_button_still, which sends JOG_FWD at speed 0.
    for (const auto &t : transport) {
        GtkWidget *b = button(parent, ctx, t.id, t.handler);
        gtk_widget_set_size_request(b, 10, 30);
        gtk_box_pack_start(GTK_BOX(row), b, TRUE, TRUE, 0);
    }

    GtkWidget *add_row = gtk_hbox_new(FALSE, 0);
    gtk_widget_show(add_row);
    gtk_box_pack_start(GTK_BOX(vbox), add_row, FALSE, FALSE, 0);
    // Two expanding empty labels take up the spare width, so the non-expanding ADD button sits at
    // the row's right end.
    for (int i = 0; i < 2; i++) {
        GtkWidget *empty = gtk_label_new("");
        gtk_widget_show(empty);
        gtk_box_pack_start(GTK_BOX(add_row), empty, TRUE, TRUE, 0);
    }
    gtk_box_pack_start(GTK_BOX(add_row), button(parent, ctx, VTR_CONTROL_UI_BUTTON_ADD, NULL),
                       FALSE, FALSE, 0);

    // Started last, once every widget in ctx->ui exists. It repeats every
    // VTR_CONTROL_JOG_STOP_TIMER_MS.
    ctx->jog_stop_timer =
        gdk_threads_add_timeout(VTR_CONTROL_JOG_STOP_TIMER_MS, on_jog_stop_timer, ctx);
    return frame;
}

void vtr_control_setup(vtr_control_t *ctx, vtr_srv_t *vtr)
{
    ctx->vtr = vtr;
}

int vtr_control_tape_speed(double x)
{
    // The byte rises by 32 per decade above 0.01 times play speed. For example, x=0.5 gives
    // (-0.301+2)*32, about 54.4, so 54. x=0 gives log10 of 0, minus infinity, so u is 0, as it is
    // for any speed at or below 0.01.
    double r = (log10(fabs(x)) + 2) * 32;
    int u = r >= 0 ? (int)r : 0;
    fprintf(stderr, "%s: tape_spee(%lf)=%lf, u=%d (%.2X)\n", __func__, x, r, u, u & 0xFF);
    // The result is masked to one byte.
    return u & 0xFF;
}

vtr_control_cmd_t vtr_control_shuttle(vtr_control_t *ctx, double shuttle_ratio)
{
    // Scaling by 4 means a ratio of a quarter turn reaches the table's last bin, with bins 1/8
    // wide centred on i/8. For example, a shuttle_ratio of 0.125 gives sh 0.5, which falls in bin
    // 4 (0.4375 to 0.5625), giving 0.5 play speed and byte 54.
    double sh = 4 * shuttle_ratio;
    double s = 10;
    // A value exactly on a bin edge takes the lower bin because of the break. Above 1+1/16, which
    // is a ratio over 0.265625, no bin matches and s stays 10.
    for (int i = 0; i < shuttle_speeds_cnt; i++)
        if (i / 8.0 - 1 / 16.0 <= fabs(sh) && fabs(sh) <= i / 8.0 + 1 / 16.0) {
            s = shuttle_speeds[i];
            break;
        }
    // The direction comes from the sign of the deflection; the speed byte comes from its size
    // alone.
    vtr_control_cmd_t c = {sh < 0 ? VTR_CMD_SHUTTLE_FWD : VTR_CMD_SHUTTLE_REV,
                           vtr_control_tape_speed(s)};
    fprintf(stderr, "%s: ts->shuttle_ratio=%lf, sh=%lf, s=%lf, t=[%d, %.2X]\n", __func__,
            shuttle_ratio, sh, s, c.arg, c.arg);
    (void)ctx;
    return c;
}

vtr_control_cmd_t vtr_control_jog(vtr_control_t *ctx, double rot_ratio, int64_t now)
{
    vtr_control_cmd_t c = {0, 0};
    fprintf(stderr, "%s: jog delta=%lf, ts->rot_ratio=%lf\n", __func__, rot_ratio - ctx->rot,
            rot_ratio);
    // The first jog event (t is 0) only records time and angle and returns cmd 0. After that, for
    // example, 0.01 turns in 10000 us gives 1 turn per second, v of 0.1, byte 32 and JOG_FWD.
    if (ctx->t) {
        /* Two events in the same microsecond: no speed to tell. */
        double speed = now > ctx->t ? (rot_ratio - ctx->rot) * 1000000.0 / (double)(now - ctx->t)
                                    : 0;
        fprintf(stderr, "%s: t=%lld[usec] speed=%lf[rot/sec]\n", __func__,
                (long long)(now - ctx->t), speed);
        double v = speed / 10;
        int byte = vtr_control_tape_speed(v);
        // Speeds at or below 0.01 play speed give byte 0, so 32, the byte of 0.1, is sent instead.
        if (!byte)
            byte = 32;
        fprintf(stderr, "%s: tape speed=%lf | %.2X\n", __func__, v, byte);
        c = {v > 0 ? VTR_CMD_JOG_FWD : VTR_CMD_JOG_REV, byte};
        // t2 marks the jog command so the timer's still can follow it.
        ctx->t2 = now;
    }
    ctx->t = now;
    ctx->rot = rot_ratio;
    return c;
}

vtr_control_cmd_t vtr_control_jog_stop(vtr_control_t *ctx, int64_t now)
{
    // Nothing is sent when there has been no jog command since the last still, or when the last
    // one is at most 200 ms old.
    if (!ctx->t2 || now - ctx->t2 <= VTR_CONTROL_JOG_STOP_US)
        return {0, 0};
    // Cleared so that the still goes out once per burst of jog commands.
    ctx->t2 = 0;
    fprintf(stderr, "%s:\n", __func__);
    return {VTR_CMD_JOG_FWD, 0};
}

void vtr_control_pos2mark(vtr_control_t *ctx, int entry)
{
    /* A silent deck's time is the service's zero, not where the tape is:
     * marked, it would make an item from the tape's start. */
    if (!ctx->vtr || mark_given(ctx, entry))
        return;
    switch (deck_word(ctx)) {
    case DECK_SILENT:
        tell_silent(ctx);
        break;
    default:
        /* Online with no time told yet, or just missed a reply: marked
         * with the time it gives next. */
        hold(ctx, HELD_MARK, {0, 0}, entry);
        break;
    }
}

void vtr_control_goto_mark(vtr_control_t *ctx, int entry)
{
    char mark[32];
    // The entry's text is cut to 31 characters.
    strlcpy(mark, gtk_entry_get_text(GTK_ENTRY(ctx->ui[entry])), sizeof(mark));
    fprintf(stderr, "%s: mark=[%s]\n", __func__, mark);
    /* Without a digit there is no time to go to. */
    if (!strpbrk(mark, "0123456789"))
        return;
    /* A time the deck's BCD time cannot hold would park it on another. */
    int frames;
    char msg[256];
    const char *label = entry == VTR_CONTROL_UI_ENTRY_MARKIN ? "IN" : "OUT";
    // typed_tc returns nonzero, with msg filled, when the text is not a time within
    // tc_bcd_frames_max. The label names the entry as IN or OUT in the message.
    if (typed_tc(label, mark, tc_bcd_frames_max(), &frames, msg, sizeof(msg))) {
        ui_show_error(gtk_widget_get_toplevel(ctx->ui[entry]), _("VTR control"), msg);
        return;
    }
    int bcd = tc_frames2bcd(frames);
    // The BCD time travels in cmd.arg, so a held go-to sends the time as it was pressed, not the
    // entry's later text.
    if (deck_answers(ctx, HELD_GOTO, {0, bcd}, entry))
        send_goto(ctx, bcd);
}
