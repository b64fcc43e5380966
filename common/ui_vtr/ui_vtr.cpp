/*
 * Builds and updates a deck's status panel: lamp rows for online, tape inserted, remote enabled
 * and alarm, a status text, a timecode display, an eject button and the tape name. The deck's
 * state callbacks, registered by ui_vtr_status_cb_setup, enter at ui_vtr_status_received and reach
 * _ui_vtr_status_received through the G_IDLE_WRAP wrapper. Tape names go the same way from
 * ui_vtr_set_tape to ui_vtr_tape_apply. Each lamp is a pair of images, only one of them visible.
 * When a deck goes offline with a tape in and a name shown, the name is cleared only after
 * ui_vtr_tape_kept_ms, by a timeout kept as data on the name's label.
 */
#include "common/ui_vtr/ui_vtr.h"

#include "client/strl.h"
#include "common/lcd_timer.h"
#include "common/timecode.h"
#include "common/ui_g_idle_wrap.h"
#include "common/ui_lcd_images/ui_lcd_images.h"
#include "common/ui_tools.h"
#include "common/vtr/vtr_cmd.h"

#include <string.h>

/* Longer than a deck that missed one reply takes to answer again, shorter
 * than a tape change (an eject alone takes seconds). */
const int ui_vtr_tape_kept_ms = 3000;

namespace {

/* Drawn at build time by ui_vtr_images_gen. */
#include "ui_vtr/ui_vtr_images_pixdata.inc"

// Eleven characters in the timecode's shape, with blanks where the digits go, shown while no tape
// time is known.
const char led_blank[] = "  :  :  :  ";

// Has no stock image, so the compiled-in eject picture is shown.
const ui_button_desc_t eject_button = {1, "Eject tape", NULL, NULL, "eject_tape_button",
                                       vtr_eject_image};

/* The bits the panel follows: the lamps' bits and a few transport bits. A
 * change of any other bit leaves the status text as it was. */
const int panel_bits[] = {0x020, 0x001, 0x101, 0x280, 0x110, 0x804, 0x802, 0x820, 0x810};

/* A lamp and its text in one row of box. */
void lamp_row(GtkWidget *box, GtkWidget *lamp[2], const char *text, GtkWidget **plabel = NULL)
{
    GtkWidget *row = gtk_hbox_new(FALSE, 4);
    lamp[0] = ui_create_image_inline(vtr_status_0_image);
    lamp[1] = ui_create_image_inline(vtr_status_1_image);
    gtk_box_pack_start(GTK_BOX(row), lamp[0], FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), lamp[1], FALSE, FALSE, 0);
    GtkWidget *label = gtk_label_new(text);
    gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
    gtk_widget_show_all(row);
    // The dark image starts visible. no_show_all keeps a later show_all on an ancestor from making
    // both images visible.
    gtk_widget_hide(lamp[1]);
    gtk_widget_set_no_show_all(lamp[0], TRUE);
    gtk_widget_set_no_show_all(lamp[1], TRUE);
    if (plabel)
        *plabel = label;
}

void lamp_set(GtkWidget *lamp[2], int lit)
{
    // Exactly one image of the pair stays visible; lit is treated as a truth value.
    gtk_widget_set_visible(lamp[lit ? 1 : 0], TRUE);
    gtk_widget_set_visible(lamp[lit ? 0 : 1], FALSE);
}

bool deck_online(vtr_srv_t *vtr)
{
    // v stays 0 when the query gives nothing, which reads as offline.
    int v = 0;
    vtr_srv_get(vtr, VTR_SRV_ONLINE, &v);
    return v != 0;
}

int bit_of(vtr_srv_t *vtr, int b)
{
    int v = 0;
    vtr_srv_get(vtr, VTR_SRV_BIT, b, &v);
    return v;
}

bool lamp_lit(GtkWidget *lamp[2])
{
    // The lit image's visibility is the lamp's only stored state.
    return gtk_widget_get_visible(lamp[1]);
}

/* The pending clearing of a name kept across a moment offline hangs on the
 * name's label, so it goes with the label whoever owns the panel record. */
const char tape_expiry_key[] = "ui-vtr-tape-expiry";

void tape_expiry_cancel(GtkWidget *label)
{
    guint id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(label), tape_expiry_key));
    // An id of 0 means no clearing is pending.
    if (id) {
        g_source_remove(id);
        g_object_set_data(G_OBJECT(label), tape_expiry_key, NULL);
    }
}

gboolean tape_expired(gpointer label)
{
    // The key is cleared first because returning FALSE removes the source, and a later cancel must
    // not remove it again.
    g_object_set_data(G_OBJECT(label), tape_expiry_key, NULL);
    gtk_label_set_text(GTK_LABEL(label), "");
    return FALSE;
}

void tape_expiry_start(GtkWidget *label)
{
    tape_expiry_cancel(label);
    // A one-shot timeout; the cancel above keeps at most one per label.
    guint id = gdk_threads_add_timeout(ui_vtr_tape_kept_ms, tape_expired, label);
    g_object_set_data(G_OBJECT(label), tape_expiry_key, GUINT_TO_POINTER(id));
}

void on_tape_label_destroy(GtkWidget *label, gpointer)
{
    // Cancels the timeout when the label is destroyed, so tape_expired never reaches a freed
    // label.
    tape_expiry_cancel(label);
}

void tape_name_clear(ui_vtr_t *ctx)
{
    tape_expiry_cancel(ctx->tape);
    gtk_label_set_text(GTK_LABEL(ctx->tape), "");
}

/* The lamp and the time of a tape no longer known to be in; its name is
 * the caller's to keep or clear. */
void tape_unseen(ui_vtr_t *ctx)
{
    lamp_set(ctx->tape_inserted, 0);
    lcd_timer_set_text(ctx->led, led_blank);
}

void tape_out(ui_vtr_t *ctx)
{
    tape_unseen(ctx);
    tape_name_clear(ctx);
}

/* The names of the set named bits joined with "/"; nothing when none is set. */
void status_text_update(ui_vtr_t *ctx, vtr_srv_t *vtr)
{
    // Holds up to 259 characters, and strlcat cuts longer joins. For example, two set bits named A
    // and B give "A/B".
    char text[260] = "";
    for (const vtr_state_bit_t &info : vtr_state_bits_info) {
        if (!bit_of(vtr, info.b))
            continue;
        if (text[0])
            strlcat(text, "/", sizeof(text));
        strlcat(text, info.name, sizeof(text));
    }
    // With no named bit set, the label keeps its last text, such as "ONLINE".
    if (text[0])
        gtk_label_set_text(GTK_LABEL(ctx->status), text);
}

void _ui_vtr_status_received(vtr_srv_t *vtr, int state_id, int state_val, void *cookie)
{
    ui_vtr_t *ctx = static_cast<ui_vtr_t *>(cookie);
    switch (state_id) {
    case VTR_SRV_TC: {
        char txt[16];
        // The reported value is turned into timecode text in txt for the display.
        lcd_timer_set_text(ctx->led, tc_bcd2txt(vtr_cmd_tc_digits(state_val), txt));
        break;
    }
    case VTR_SRV_ONLINE:
        if (!state_val) {
            // Read before tape_unseen darkens the tape lamp; a tape being ejected counts as
            // already gone.
            const bool tape_held = lamp_lit(ctx->tape_inserted) && !ctx->f_ejecting;
            lamp_set(ctx->online, 0);
            lamp_set(ctx->remote_enabled, 0);
            lamp_set(ctx->alarm, 0);
            tape_unseen(ctx);
            // The name is kept only when there is one to keep; otherwise it is cleared at once.
            if (tape_held && ui_vtr_get_tape(ctx)[0])
                tape_expiry_start(ctx->tape);
            else
                tape_name_clear(ctx);
            // No eject state carries over the offline period.
            ctx->f_ejecting = 0;
            gtk_label_set_text(GTK_LABEL(ctx->status), "OFFLINE");
        } else {
            // Coming back online in time cancels the clearing, so the kept name stays.
            tape_expiry_cancel(ctx->tape);
            lamp_set(ctx->online, 1);
            gtk_label_set_text(GTK_LABEL(ctx->status), "ONLINE");
            // The lamps take the bits the deck reports now, since bit changes while offline were
            // ignored.
            lamp_set(ctx->tape_inserted, !bit_of(vtr, VTR_BIT_TAPE_OUT));
            lamp_set(ctx->remote_enabled, !bit_of(vtr, VTR_BIT_LOCAL));
            lamp_set(ctx->alarm, bit_of(vtr, VTR_BIT_SERVO_ALARM) || bit_of(vtr, VTR_BIT_SYSTEM_ALARM));
        }
        break;
    case VTR_SRV_BIT:
        /* The bits a deck gone offline drops are no word of its: the
         * online change that follows shows it. */
        if (!deck_online(vtr))
            break;
        // Records whether an eject is under way; the offline case reads it to drop the tape name
        // at once.
        if (state_val == VTR_BIT_EJECT)
            ctx->f_ejecting = bit_of(vtr, VTR_BIT_EJECT);
        if (state_val == VTR_BIT_LOCAL) {
            lamp_set(ctx->remote_enabled, !bit_of(vtr, VTR_BIT_LOCAL));
        } else if (state_val == VTR_BIT_TAPE_OUT) {
            if (bit_of(vtr, VTR_BIT_TAPE_OUT))
                tape_out(ctx);
            else
                lamp_set(ctx->tape_inserted, 1);
        } else if (state_val == VTR_BIT_SERVO_ALARM || state_val == VTR_BIT_SYSTEM_ALARM) {
            lamp_set(ctx->alarm, bit_of(vtr, VTR_BIT_SERVO_ALARM) || bit_of(vtr, VTR_BIT_SYSTEM_ALARM));
        }
        // Every bit change, including bits not matched above, refreshes the status text.
        status_text_update(ctx, vtr);
        break;
    default:
        break;
    }
}

void ui_vtr_tape_apply(ui_vtr_t *ctx, const char *tape)
{
    // A newly given name cancels any pending clearing, which would otherwise blank it.
    tape_expiry_cancel(ctx->tape);
    gtk_label_set_text(GTK_LABEL(ctx->tape), tape ? tape : "");
}

} // namespace

G_IDLE_WRAP(_ui_vtr_status_received)
G_IDLE_WRAP(ui_vtr_tape_apply)

GtkWidget *ui_vtr_create(GtkWidget *parent, vtr_srv_t *vtr, const char *title, ui_vtr_t *ctx)
{
    // Every pointer in ctx starts NULL and is filled below.
    memset(ctx, 0, sizeof(*ctx));
    GtkWidget *frame = gtk_frame_new(title);
    gtk_frame_set_label_align(GTK_FRAME(frame), 1.0, 0.5);
    GtkWidget *box = gtk_vbox_new(FALSE, 2);
    gtk_container_set_border_width(GTK_CONTAINER(box), 4);
    gtk_container_add(GTK_CONTAINER(frame), box);

    lamp_row(box, ctx->online, "OFFLINE", &ctx->status);
    // Lets the status row, which holds the online lamp, take the box's spare height.
    gtk_box_set_child_packing(GTK_BOX(box), gtk_widget_get_parent(ctx->status), TRUE, TRUE, 0,
                              GTK_PACK_START);

    GtkWidget *row = gtk_hbox_new(FALSE, 2);
    ctx->led = lcd_timer_new(0, 0, 0, led1_images);
    // When no timer widget can be made, a plain label showing the blank time takes its place.
    if (ctx->led)
        lcd_timer_set_text(ctx->led, led_blank);
    else
        ctx->led = gtk_label_new(led_blank);
    gtk_box_pack_start(GTK_BOX(row), ctx->led, FALSE, FALSE, 0);
    ctx->eject = ui_create_button_image(&eject_button);
    gtk_box_pack_end(GTK_BOX(row), ctx->eject, FALSE, FALSE, 2);
    gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);

    ctx->tape = gtk_label_new("");
    // Ties the cancelling of the tape-name timeout to the label's own destruction.
    g_signal_connect(ctx->tape, "destroy", G_CALLBACK(on_tape_label_destroy), NULL);
    gtk_box_pack_start(GTK_BOX(box), ctx->tape, FALSE, FALSE, 0);
    // Rows are shown one by one; each lamp row was already shown in lamp_row.
    gtk_widget_show_all(row);
    gtk_widget_show(ctx->tape);

    lamp_row(box, ctx->tape_inserted, "Tape inserted");
    lamp_row(box, ctx->remote_enabled, "Remote enabled");
    lamp_row(box, ctx->alarm, "SVO/SYS Alarm");
    gtk_widget_show(box);
    gtk_widget_show(frame);
    (void)parent;
    (void)vtr;
    return frame;
}

int ui_vtr_status_cb_setup(vtr_srv_t *vtr, ui_vtr_t *ctx)
{
    int r = 0;
    // Stops at the first non-zero result: the remaining registrations are skipped and that result
    // is returned.
    for (int state : {VTR_SRV_MODEL, VTR_SRV_ONLINE, VTR_SRV_TC})
        if (!r)
            r = vtr_srv_reg_state_cb(vtr, state, -1, ui_vtr_status_received, ctx);
    // Each bit the panel follows is registered on its own under VTR_SRV_BIT.
    for (int b : panel_bits)
        if (!r)
            r = vtr_srv_reg_state_cb(vtr, VTR_SRV_BIT, b, ui_vtr_status_received, ctx);
    return r;
}

void ui_vtr_status_received(vtr_srv_t *desc, int state_id, int state_val, void *cookie)
{
    G_IDLE_WRAP_RUN__ui_vtr_status_received(desc, state_id, state_val, cookie);
}

const char *ui_vtr_set_tape(ui_vtr_t *ctx, const char *tape)
{
    G_IDLE_WRAP_RUN_ui_vtr_tape_apply(ctx, tape);
    // Returns the pointer it was given, not the label's text.
    return tape;
}

const char *ui_vtr_get_tape(ui_vtr_t *ctx)
{
    // Reads the label itself, so a name cleared by the timeout reads as "".
    return gtk_label_get_text(GTK_LABEL(ctx->tape));
}
