/*
 * Drives the keyframe panel of a template page. It shows the current keyframe of the selected
 * layer in a POS entry and five value entries, writes them back on Save, and adds, deletes and
 * repositions keyframes. Slot 0 holds the start, slot 1 the end, and slots 2 to count+1 the
 * intermediate keyframes, which are appended rather than sorted. ctx->current_keyframe is the
 * shared index, and current_key clamps it whenever a layer is read. Save, Add and Del end by
 * storing through tmpl_op_store and relaying out the timeline; editing an entry only enables Save.
 */
#include "tmpl/tmpl_ui_key.h"

#include <libintl.h>
#include <stdio.h>
#include <limits.h>
#include <stdlib.h>

#include <initializer_list>

#include "common/ui_tools.h"
#include "tmpl/preview_item.h"
#include "tmpl/timeline_ui.h"
#include "tmpl/tmpl_op.h"
#include "tmpl/tmpl_ui_number.h"

#define _(text) gettext(text)

namespace {

const ui_button_desc_t key_buttons[] = {
    {UI_BTN_KEY_SAVE, "Save key", "gtk-save", NULL, "UI_BTN_KEY_SAVE", NULL},
    {UI_BTN_KEY_ADD, "Add key", "gtk-add", NULL, "UI_BTN_KEY_ADD", NULL},
    {UI_BTN_KEY_DEL, "Del key", "gtk-cancel", NULL, "UI_BTN_KEY_DEL", NULL},
    {UI_BTN_KEY_POS_GOTO, "Goto POS point", "gtk-jump-to", NULL, "UI_BTN_KEY_POS_GOTO", NULL},
    {UI_BTN_KEY_POS_END, "Set POS relative from END", "gtk-goto-first", NULL,
     "UI_BTN_KEY_POS_END", NULL},
    {UI_BTN_KEY_POS_BEG, "Set POS relative from BEGIN", "gtk-goto-last", NULL,
     "UI_BTN_KEY_POS_BEG", NULL},
    {0, NULL, NULL, NULL, NULL, NULL},
};

/* The five value entries: the label shown above each, and the field as a
 * refusal names it with the range it takes. */
const struct {
    const char *shown;
    // Only Alpha has a narrower range, 0 to 100; the other four accept any int.
    tmpl_number_field_t field;
} value_entries[] = {
    {"X position", {UI_KEY_ATTR_X_VAL, "X position", INT_MIN, INT_MAX}},
    {"Y position", {UI_KEY_ATTR_Y_VAL, "Y position", INT_MIN, INT_MAX}},
    {"Width (%)", {UI_KEY_ATTR_W_VAL, "Width (%)", INT_MIN, INT_MAX}},
    {"Height (%)", {UI_KEY_ATTR_H_VAL, "Height (%)", INT_MIN, INT_MAX}},
    {"Alpha (0..100)", {UI_KEY_ATTR_A_VAL, "Alpha", 0, 100}},
};

// Registers the button in ctx->ui under id, so tmpl_ui_key_buttons_cb can find the id again from
// the widget.
GtkWidget *button(tmpl_ctx_t *ctx, GtkWidget *top, int id)
{
    GtkWidget *b = ui_create_button(top, ui_button_lookup(key_buttons, id));
    ctx->ui[id] = b;
    g_signal_connect(b, "clicked", G_CALLBACK(tmpl_ui_key_buttons_cb), ctx);
    return b;
}

// The changed signal enables Save even when the code itself sets the text with gtk_entry_set_text,
// so the callers below restore Save afterwards.
GtkWidget *entry(tmpl_ctx_t *ctx, int id, int max)
{
    GtkWidget *e = gtk_entry_new();
    gtk_entry_set_max_length(GTK_ENTRY(e), max);
    ctx->ui[id] = e;
    g_signal_connect(e, "changed", G_CALLBACK(tmpl_ui_key_modified), ctx);
    return e;
}

// Returns NULL when there is no runtime or when the selected row falls outside 0..cnt-1, as
// happens when no row is selected.
veltrox_lib_tmpl_layer_t *selected(tmpl_ctx_t *ctx)
{
    int a = tmpl_op_layer_selected(ctx);
    if (!ctx->runtime || a < 0 || a >= ctx->runtime->cnt)
        return NULL;
    return ctx->runtime->layers[a];
}

/* A keyframe index the selected layer really holds; a stale one (left by a
 * layer with more keyframes) falls back to the start keyframe. */
int current_key(tmpl_ctx_t *ctx, const veltrox_lib_tmpl_layer_t *layer)
{
    // Valid indexes run from 0 to count+1. For count 2, slots 0 to 3 are valid, so an index 4 left
    // over from a layer with more keyframes resets to 0.
    if (ctx->current_keyframe < 0 || ctx->current_keyframe > layer->keys.count + 1)
        ctx->current_keyframe = 0;
    return ctx->current_keyframe;
}

void entry_set_int(tmpl_ctx_t *ctx, int id, int v)
{
    char buf[32];
    snprintf(buf, sizeof(buf), "%d", v);
    gtk_entry_set_text(GTK_ENTRY(ctx->ui[id]), buf);
}

// Called after every change that reaches the in-memory layer, so the timeline redraws even when
// the store fails.
void store_and_relayout(tmpl_ctx_t *ctx)
{
    /* The in-memory keyframes keep the change whatever the store says; one
     * not stored leaves "Save key" to store it again. */
    if (tmpl_op_store(ctx) < 0)
        gtk_widget_set_sensitive(ctx->ui[UI_BTN_KEY_SAVE], TRUE);
    timeline_ui_relayout(ctx->app, 1);
}

/* The two "Set POS" buttons; FALSE when P lies outside the layer. */
gboolean set_pos(tmpl_ctx_t *ctx, int from_end)
{
    // Only intermediate keyframes (k >= 2) can move, and the preview is asked for its position
    // only for them. Example: with in 100, out 400 and P 250, from_end gives pos -150 and pos_real
    // 250; without from_end, pos is 150. A P equal to either bound is refused.
    veltrox_lib_tmpl_layer_t *layer = selected(ctx);
    if (!layer)
        return FALSE;
    int k = current_key(ctx, layer);
    int p = 0;
    if (k >= 2 && preview_item_position(ctx->app, "the position of the preview", &p) < 0)
        return FALSE;
    if (k < 2 || p <= layer->in_frames || p >= layer->out_frames)
        return FALSE;
    veltrox_lib_tmpl_key_t *key = &layer->keys.list[k];
    key->pos_real = p;
    key->pos = p - (from_end ? layer->out_frames : layer->in_frames);

    /* Only the position is taken: the panel's other edits stay pending,
     * and "Save key" stays as it was. */
    gboolean was_pending = gtk_widget_is_sensitive(ctx->ui[UI_BTN_KEY_SAVE]);
    // entry_set_int fires the changed signal, which enables Save. Restoring the earlier state
    // keeps a position-only change from looking like a pending edit.
    entry_set_int(ctx, UI_KEY_POS_VAL, key->pos);
    gtk_widget_set_sensitive(ctx->ui[UI_BTN_KEY_SAVE], was_pending);
    store_and_relayout(ctx);
    return TRUE;
}

} // namespace

// Finds the keyframe nearest to p by pos_real across slots 0 to count+1; on a tie the lower slot
// wins, because only a strictly closer one replaces it. The copy keeps that keyframe's anchor:
// start anchors to in_frames, end to out_frames, and an intermediate one keeps pos_real minus pos.
// Example: with in 100 and out 400, a nearest keyframe with pos -50 at 350 and p 320 give pos 320
// - 400 = -80 and pos_real 320.
int tmpl_ui_key_add_at(veltrox_lib_tmpl_layer_t *layer, int p)
{
    g_log(NULL, G_LOG_LEVEL_WARNING, "%s: layer->in_frames=%d, layer->out_frames=%d", __func__,
          layer->in_frames, layer->out_frames);
    if (p <= layer->in_frames || p >= layer->out_frames)
        return -34;
    if (layer->keys.count >= TMPL_KEYS_MAX)
        return -28;

    int j = 0;
    for (int i = 1; i < layer->keys.count + 2; i++)
        if (abs(layer->keys.list[i].pos_real - p) < abs(layer->keys.list[j].pos_real - p))
            j = i;
    const veltrox_lib_tmpl_key_t *near = &layer->keys.list[j];
    g_log(NULL, G_LOG_LEVEL_WARNING, "%s: j=%d, j.pos=%d, j.pos_real=%d", __func__, j, near->pos,
          near->pos_real);

    // The new keyframe goes after the last one, not in position order.
    int k = layer->keys.count + 2;
    veltrox_lib_tmpl_key_t *key = &layer->keys.list[k];
    *key = *near;
    if (j == 0)
        key->pos = p - layer->in_frames;
    else if (j == 1)
        key->pos = p - layer->out_frames;
    else
        key->pos = p - (near->pos_real - near->pos);
    key->pos_real = p;
    layer->keys.count++;
    g_log(NULL, G_LOG_LEVEL_WARNING, "%s: key.pos=%d, key.pos_real=%d", __func__, key->pos,
          key->pos_real);
    return k;
}

// Builds the panel and registers each widget in ctx->ui. The panel, Add, Del and Save start
// insensitive, and the first tmpl_ui_key_reload decides what is enabled.
GtkWidget *tmpl_ui_key_create(tmpl_ctx_t *ctx)
{
    GtkWidget *panel = gtk_vbox_new(FALSE, 0);
    ctx->ui[UI_KEY_BOX] = panel;

    GtkWidget *head = gtk_hbox_new(FALSE, 0);
    GtkWidget *title = gtk_label_new(_("KEYS"));
    ui_set_font_weight(title, PANGO_WEIGHT_BOLD);
    gtk_box_pack_start(GTK_BOX(head), title, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(head), gtk_label_new(NULL), TRUE, TRUE, 0);
    for (int id : {UI_BTN_KEY_ADD, UI_BTN_KEY_DEL, UI_BTN_KEY_SAVE})
        gtk_box_pack_start(GTK_BOX(head), button(ctx, panel, id), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(panel), head, FALSE, FALSE, 0);

    GtkWidget *frame = gtk_frame_new(_("Keyframe attributes"));
    ctx->ui[UI_KEY_ATTR] = frame;
    GtkWidget *body = gtk_vbox_new(FALSE, 0);
    GtkWidget *pos_row = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(pos_row), gtk_label_new(_("POS")), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(pos_row), gtk_label_new(NULL), TRUE, TRUE, 0);
    for (int id : {UI_BTN_KEY_POS_GOTO, UI_BTN_KEY_POS_BEG})
        gtk_box_pack_start(GTK_BOX(pos_row), button(ctx, panel, id), FALSE, FALSE, 0);
    GtkWidget *pos = entry(ctx, UI_KEY_POS_VAL, 8);
    gtk_widget_set_size_request(pos, 50, -1);
    gtk_entry_set_alignment(GTK_ENTRY(pos), 0.5);
    gtk_box_pack_start(GTK_BOX(pos_row), pos, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(pos_row), button(ctx, panel, UI_BTN_KEY_POS_END), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(body), pos_row, FALSE, FALSE, 0);
    for (const auto &v : value_entries) {
        GtkWidget *label = gtk_label_new(_(v.shown));
        gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
        gtk_box_pack_start(GTK_BOX(body), label, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(body), entry(ctx, v.field.id, 260), FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(frame), body);
    gtk_box_pack_start(GTK_BOX(panel), frame, FALSE, FALSE, 0);

    gtk_widget_show_all(panel);
    for (int id : {UI_BTN_KEY_SAVE, UI_BTN_KEY_ADD, UI_BTN_KEY_DEL, UI_KEY_BOX})
        gtk_widget_set_sensitive(ctx->ui[id], FALSE);
    return panel;
}

// The attribute frame is hidden first and shown again only when a layer is selected. Start and end
// show the words start and end in POS, and POS and its two Set buttons are disabled for them.
void tmpl_ui_key_reload(tmpl_ctx_t *ctx)
{
    gtk_widget_hide(ctx->ui[UI_KEY_ATTR]);
    veltrox_lib_tmpl_layer_t *layer = selected(ctx);
    if (!layer) {
        for (int id : {UI_KEY_BOX, UI_BTN_KEY_ADD, UI_BTN_KEY_DEL})
            gtk_widget_set_sensitive(ctx->ui[id], FALSE);
    } else {
        int k = current_key(ctx, layer);
        const veltrox_lib_tmpl_key_t *key = &layer->keys.list[k];
        if (k < 2)
            gtk_entry_set_text(GTK_ENTRY(ctx->ui[UI_KEY_POS_VAL]), k ? "end" : "start");
        else
            entry_set_int(ctx, UI_KEY_POS_VAL, key->pos);
        const int values[] = {key->x, key->y, key->w, key->h, key->a};
        for (size_t i = 0; i < G_N_ELEMENTS(value_entries); i++)
            entry_set_int(ctx, value_entries[i].field.id, values[i]);
        for (int id : {UI_KEY_BOX, UI_BTN_KEY_ADD, UI_BTN_KEY_DEL})
            gtk_widget_set_sensitive(ctx->ui[id], TRUE);
        for (int id : {UI_KEY_POS_VAL, UI_BTN_KEY_POS_END, UI_BTN_KEY_POS_BEG})
            gtk_widget_set_sensitive(ctx->ui[id], k >= 2);
        gtk_widget_show(ctx->ui[UI_KEY_ATTR]);
    }
    // This comes last because each gtk_entry_set_text above fired changed and enabled Save, yet
    // what was just loaded is not a pending edit.
    gtk_widget_set_sensitive(ctx->ui[UI_BTN_KEY_SAVE], FALSE);
}

// Every entry is read and checked before any field is written. A refusal therefore leaves the
// keyframe as it was, and Save is not turned off.
int tmpl_ui_key_save(tmpl_ctx_t *ctx)
{
    veltrox_lib_tmpl_layer_t *layer = selected(ctx);
    if (!layer)
        return 0;
    int k = current_key(ctx, layer);
    veltrox_lib_tmpl_key_t *key = &layer->keys.list[k];

    /* Start and end show "start" and "end" for POS: their pos stays 0. */
    tmpl_number_field_t fields[1 + G_N_ELEMENTS(value_entries)];
    int *into[G_N_ELEMENTS(fields)];
    int n = 0;
    if (k >= 2) {
        // POS is read only for intermediate keyframes, so fields and into hold 5 or 6 entries,
        // paired by index.
        fields[n] = {UI_KEY_POS_VAL, "POS", INT_MIN, INT_MAX};
        into[n++] = &key->pos;
    }
    int *const values_of[] = {&key->x, &key->y, &key->w, &key->h, &key->a};
    for (size_t i = 0; i < G_N_ELEMENTS(value_entries); i++) {
        fields[n] = value_entries[i].field;
        into[n++] = values_of[i];
    }
    int values[G_N_ELEMENTS(fields)], empty[G_N_ELEMENTS(fields)];
    int r = tmpl_ui_numbers_read(ctx, fields, n, values, empty, _("Keyframe not saved"));
    if (r < 0)
        return r;
    for (int i = 0; i < n; i++)
        *into[i] = values[i]; /* an empty entry reads 0 */
    gtk_widget_set_sensitive(ctx->ui[UI_BTN_KEY_SAVE], FALSE);
    return 0;
}

int tmpl_ui_key_new(tmpl_ctx_t *ctx)
{
    veltrox_lib_tmpl_layer_t *layer = selected(ctx);
    if (!layer)
        return 0;
    int p = 0;
    // Only a failure to get the preview position is passed on. A P outside the layer or a full
    // list returns 0, with nothing added and the current keyframe unchanged.
    int r = preview_item_position(ctx->app, "the position of the preview", &p);
    if (r < 0)
        return r;
    g_log(NULL, G_LOG_LEVEL_WARNING, "%s: p=%d", __func__, p);
    int k = tmpl_ui_key_add_at(layer, p);
    if (k < 0)
        return 0;
    // The new keyframe becomes current, so the reload shows the values it copied.
    ctx->current_keyframe = k;
    tmpl_ui_key_reload(ctx);
    return 0;
}

// Start and end cannot be deleted. An intermediate keyframe is removed by shifting the later slots
// down one: with count 3 and k 2, slots 3 and 4 move to 2 and 3. Any other index only resets the
// current keyframe to 0, without a reload.
void tmpl_ui_key_del(tmpl_ctx_t *ctx)
{
    veltrox_lib_tmpl_layer_t *layer = selected(ctx);
    if (!layer)
        return;
    int k = ctx->current_keyframe;
    if (k == 0 || k == 1)
        return;
    if (k >= 2 && k <= layer->keys.count + 1) {
        for (int i = k; i < layer->keys.count + 1; i++)
            layer->keys.list[i] = layer->keys.list[i + 1];
        layer->keys.count--;
        ctx->current_keyframe = 0;
        tmpl_ui_key_reload(ctx);
        return;
    }
    ctx->current_keyframe = 0;
}

// Matches the widget against the ctx->ui slots from UI_KEY_BOX to UI_KEY_ATTR_A_VAL. Save, Add and
// Del fall through to the store. Goto only moves the timeline, and the two Set POS buttons store
// through set_pos.
gboolean tmpl_ui_key_buttons_cb(GtkWidget *b, gpointer data)
{
    tmpl_ctx_t *ctx = static_cast<tmpl_ctx_t *>(data);
    int id = 0;
    for (int i = UI_KEY_BOX; i <= UI_KEY_ATTR_A_VAL && !id; i++)
        if (ctx->ui[i] == b)
            id = i;

    switch (id) {
    case UI_BTN_KEY_SAVE:
        if (tmpl_ui_key_save(ctx) < 0)
            return TRUE; /* refused: nothing changed, nothing to store */
        break;
    case UI_BTN_KEY_ADD:
        if (tmpl_ui_key_new(ctx) < 0)
            return TRUE; /* no position: nothing added, nothing to store */
        break;
    case UI_BTN_KEY_DEL:
        tmpl_ui_key_del(ctx);
        break;
    case UI_BTN_KEY_POS_GOTO: {
        veltrox_lib_tmpl_layer_t *layer = selected(ctx);
        if (layer)
            timeline_ui_set_current_pos(ctx->app,
                                        layer->keys.list[current_key(ctx, layer)].pos_real);
        return TRUE;
    }
    case UI_BTN_KEY_POS_BEG:
        return set_pos(ctx, 0);
    case UI_BTN_KEY_POS_END:
        return set_pos(ctx, 1);
    default:
        return FALSE;
    }
    store_and_relayout(ctx);
    return TRUE;
}

// Runs for every change to an entry, whether typed or set by code. The guard skips it while the
// Save slot is still empty.
void tmpl_ui_key_modified(GtkWidget *entry, gpointer data)
{
    tmpl_ctx_t *ctx = static_cast<tmpl_ctx_t *>(data);
    if (ctx->ui[UI_BTN_KEY_SAVE])
        gtk_widget_set_sensitive(ctx->ui[UI_BTN_KEY_SAVE], TRUE);
}
