/*
 * Builds and drives the attribute panel for the selected template layer. The widget builders
 * register each entry, combo, button and frame in ctx->ui under its id and hook a "changed" or
 * "clicked" handler. tmpl_ui_attr_reload fills the panel from the layer that
 * tmpl_op_layer_selected picks, and tmpl_ui_attr_save writes it back. The Save button's
 * sensitivity is the shared "edits pending" state: any change turns it on, while reload and save
 * turn it off. The family and description combos share ctx->font_desc_idx, which maps description
 * rows to font list entries, plus a "chosen" flag that decides whether save takes the font from
 * the lists. tmpl_ui_attr_create must run first, since every other function indexes the ctx->ui
 * slots it fills.
 */
#include "tmpl/tmpl_ui_attr.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <limits.h>

#include <initializer_list>

#include "client/strl.h"
#include "client/veltrox_strerror.h"
#include "common/library/library_ui_select_item_dialog.h"
#include "common/ui_text_keep.h"
#include "common/ui_tools.h"
#include "tmpl/preview_item.h"
#include "tmpl/timeline_ui.h"
#include "tmpl/tmpl_op.h"
#include "tmpl/tmpl_ui_number.h"

// Marks a string for translation and looks it up in the current gettext catalogue at run time.
#define _(text) gettext(text)

namespace {

// The descriptors ui_button_lookup searches by id, ended by the zeroed entry.
// tmpl_ui_attr_buttons_cb treats a slot as one of this panel's buttons only when its id has an
// entry here.
const ui_button_desc_t attr_buttons[] = {
    {UI_BTN_ATTR_SAVE, "Save attributes", "gtk-save", NULL, "UI_BTN_ATTR_SAVE", NULL},
    {UI_ATTR_TXT_OLCOLOUR_BTN, "Select outline colour", "gtk-select-color", NULL,
     "UI_ATTR_TXT_OLCOLOUR_BTN", NULL},
    {UI_ATTR_TXT_FGCOLOUR_BTN, "Select foreground colour", "gtk-select-color", NULL,
     "UI_ATTR_TXT_FGCOLOUR_BTN", NULL},
    {UI_ATTR_TXT_BGCOLOUR_BTN, "Select background colour", "gtk-select-color", NULL,
     "UI_ATTR_TXT_BGCOLOUR_BTN", NULL},
    {UI_BTN_ATTR_IN_GOTO, "Goto IN point", "gtk-jump-to", NULL, "UI_BTN_ATTR_IN_GOTO", NULL},
    {UI_BTN_ATTR_IN_END, "Set IN relative from END", "gtk-goto-first", NULL,
     "UI_BTN_ATTR_IN_END", NULL},
    {UI_BTN_ATTR_IN_BEG, "Set IN relative from BEGIN", "gtk-goto-last", NULL,
     "UI_BTN_ATTR_IN_BEG", NULL},
    {UI_BTN_ATTR_OUT_GOTO, "Goto OUT point", "gtk-jump-to", NULL, "UI_BTN_ATTR_OUT_GOTO", NULL},
    {UI_BTN_ATTR_OUT_END, "Set OUT relative from END", "gtk-goto-first", NULL,
     "UI_BTN_ATTR_OUT_END", NULL},
    {UI_BTN_ATTR_OUT_BEG, "Set OUT relative from BEGIN", "gtk-goto-last", NULL,
     "UI_BTN_ATTR_OUT_BEG", NULL},
    {UI_BTN_ATTR_DUR_END, "Calc DUR as current OUT", "gtk-goto-first", NULL,
     "UI_BTN_ATTR_DUR_END", NULL},
    {UI_BTN_ATTR_DUR_BEG, "Calc DUR as current IN", "gtk-goto-last", NULL,
     "UI_BTN_ATTR_DUR_BEG", NULL},
    {UI_BTN_RES_MATE, "Select matte", "gtk-fullscreen", NULL, "UI_BTN_RES_MATE", NULL},
    {UI_BTN_RES_RESOURCE, "Select resource", "gtk-fullscreen", NULL, "UI_BTN_RES_RESOURCE",
     NULL},
    {0, NULL, NULL, NULL, NULL, NULL},
};

// Combo rows in order: the row index is what reload takes from the layer and save writes back
// (halign 1 shows "centre"). The NULL ends each list for combo().
const char *const h_aligns[] = {"left", "centre", "right", NULL};
const char *const v_aligns[] = {"top", "middle", "bottom", NULL};
const char *const no_yes[] = {"no", "yes", NULL};
const char *const targets[] = {"text", "markup", "file", NULL};
const char *const wrap_types[] = {"word", "char", "word char", NULL};
// Rows 0 to 2 of the Behave combo, stored as res_behave.
const char *const behaves[] = {"Single", "Still", "Loop", NULL};

/* The short text fields and their entries. */
struct short_field {
    // The ctx->ui slot of the field's entry.
    int id;
    // Byte offset of the field's in-place char array within the layer, as short_text uses it.
    size_t offset;
};
// Reload and save both walk this table, so a field listed here is shown and saved with no other
// change. Each field must hold at least TMPL_SHORT_TEXT bytes, since save copies into it with that
// limit.
const short_field short_fields[] = {
    {UI_ATTR_TXT_FGCOLOUR, offsetof(veltrox_lib_tmpl_layer_t, fgcolour)},
    {UI_ATTR_TXT_BGCOLOUR, offsetof(veltrox_lib_tmpl_layer_t, bgcolour)},
    {UI_ATTR_TXT_OLCOLOUR, offsetof(veltrox_lib_tmpl_layer_t, olcolour)},
    {UI_ATTR_TXT_WIDTH_CROP, offsetof(veltrox_lib_tmpl_layer_t, width_crop)},
    {UI_ATTR_TXT_WIDTH_FIT, offsetof(veltrox_lib_tmpl_layer_t, width_fit)},
    {UI_ATTR_TXT_LINE_SPACING, offsetof(veltrox_lib_tmpl_layer_t, line_spacing)},
};

// Points into the layer itself, not at a copy, so writing through the result changes the layer.
char *short_text(veltrox_lib_tmpl_layer_t *layer, const short_field &f)
{
    return reinterpret_cast<char *>(layer) + f.offset;
}

// Yields NULL when there is no runtime or the selected index lies outside 0..cnt-1, e.g. -1 with
// nothing selected. Every handler calls this first and does nothing on NULL.
veltrox_lib_tmpl_layer_t *selected(tmpl_ctx_t *ctx)
{
    int a = tmpl_op_layer_selected(ctx);
    if (!ctx->runtime || a < 0 || a >= ctx->runtime->cnt)
        return NULL;
    return ctx->runtime->layers[a];
}

const char *text_of(tmpl_ctx_t *ctx, int id)
{
    return gtk_entry_get_text(GTK_ENTRY(ctx->ui[id]));
}

/* A field shown from the layer: its stored bytes while untouched. */
const char *kept_text_of(tmpl_ctx_t *ctx, int id)
{
    return ui_text_keep_entry_get(ctx->ui[id]);
}

// NULL shows as an empty entry. Setting the text fires "changed", so every call marks Save pending
// through tmpl_ui_attr_modified.
void set_text(tmpl_ctx_t *ctx, int id, const char *text)
{
    gtk_entry_set_text(GTK_ENTRY(ctx->ui[id]), text ? text : "");
}

void set_int(tmpl_ctx_t *ctx, int id, int value)
{
    // 16 bytes hold any 32-bit int in decimal: at most 11 characters plus the NUL.
    char buf[16];
    set_text(ctx, id, int2str(value, buf));
}

/* A row outside the list leaves it without a selection. */
void select_row(tmpl_ctx_t *ctx, int id, int row)
{
    GtkComboBox *combo = GTK_COMBO_BOX(ctx->ui[id]);
    int rows = gtk_tree_model_iter_n_children(gtk_combo_box_get_model(combo), NULL);
    // With the three h_aligns rows, a stored value of 5 or -1 shows no row. row_of then reads -1,
    // and save writes that -1 back.
    gtk_combo_box_set_active(combo, row >= 0 && row < rows ? row : -1);
}

int row_of(tmpl_ctx_t *ctx, int id)
{
    // -1 when no row is active.
    return gtk_combo_box_get_active(GTK_COMBO_BOX(ctx->ui[id]));
}

void clear_combo(GtkComboBox *combo)
{
    // The model must be a GtkListStore, as gtk_combo_box_new_text makes.
    gtk_list_store_clear(GTK_LIST_STORE(gtk_combo_box_get_model(combo)));
}

void replace(char **field, const char *text, bool empty_is_none)
{
    // The old value is released with free, so the field must hold malloc'd memory or NULL. text
    // must not be NULL. With empty_is_none set, an empty matte is stored as NULL, while an empty
    // resource stays "".
    free(*field);
    *field = empty_is_none && !text[0] ? NULL : strdup(text);
}

/* Widget builders: every one registers its slot and its "changed" handler. */
GtkWidget *entry(tmpl_ctx_t *ctx, int id, int max, int width)
{
    // A max of 0 keeps GTK's default length limit, and a width of 0 keeps the natural width. Every
    // entry marks Save pending on each change.
    GtkWidget *e = gtk_entry_new();
    if (max)
        gtk_entry_set_max_length(GTK_ENTRY(e), max);
    if (width)
        gtk_widget_set_size_request(e, width, -1);
    ctx->ui[id] = e;
    g_signal_connect(e, "changed", G_CALLBACK(tmpl_ui_attr_modified), ctx);
    return e;
}

GtkWidget *combo(tmpl_ctx_t *ctx, int id, const char *const *rows, GCallback changed)
{
    // rows may be NULL for a combo that is filled later, as the family and description lists are.
    // The handler gets ctx as its data.
    GtkWidget *c = gtk_combo_box_new_text();
    for (; rows && *rows; rows++)
        gtk_combo_box_append_text(GTK_COMBO_BOX(c), *rows);
    ctx->ui[id] = c;
    g_signal_connect(c, "changed", changed, ctx);
    return c;
}

GtkWidget *button(tmpl_ctx_t *ctx, GtkWidget *top, int id)
{
    // Stored in slot id so that tmpl_ui_attr_buttons_cb can find the id again by comparing the
    // clicked widget with the slots.
    GtkWidget *b = ui_create_button(top, ui_button_lookup(attr_buttons, id));
    ctx->ui[id] = b;
    g_signal_connect(b, "clicked", G_CALLBACK(tmpl_ui_attr_buttons_cb), ctx);
    return b;
}

/* A label above its widget. */
GtkWidget *labelled(const char *label, GtkWidget *w)
{
    // The label is translated and aligned to the left above the widget.
    GtkWidget *box = gtk_vbox_new(FALSE, 0);
    GtkWidget *l = gtk_label_new(_(label));
    gtk_misc_set_alignment(GTK_MISC(l), 0, 0.5);
    gtk_box_pack_start(GTK_BOX(box), l, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), w, FALSE, FALSE, 0);
    return box;
}

void pack(GtkWidget *box, GtkWidget *w, gboolean stretch = FALSE)
{
    // stretch sets both expand and fill.
    gtk_box_pack_start(GTK_BOX(box), w, stretch, stretch, 0);
}

GtkWidget *inout_row(tmpl_ctx_t *ctx, GtkWidget *top, const char *label,
                     std::initializer_list<int> before, int entry_id, int after)
{
    // The empty stretching label pushes the buttons and the entry to the right. The IN row
    // becomes: label, IN_GOTO, IN_BEG, a centred 8-character entry 50 pixels wide, IN_END.
    GtkWidget *row = gtk_hbox_new(FALSE, 0);
    pack(row, gtk_label_new(_(label)));
    pack(row, gtk_label_new(NULL), TRUE);
    for (int id : before)
        pack(row, button(ctx, top, id));
    GtkWidget *e = entry(ctx, entry_id, 8, 50);
    gtk_entry_set_alignment(GTK_ENTRY(e), 0.5);
    pack(row, e);
    pack(row, button(ctx, top, after));
    return row;
}

GtkWidget *colour(tmpl_ctx_t *ctx, GtkWidget *top, const char *label, int id, int btn)
{
    // An entry of up to 260 characters and 80 pixels wide, followed by its picker button, all
    // under the label.
    GtkWidget *row = gtk_hbox_new(FALSE, 0);
    pack(row, entry(ctx, id, 260, 80));
    pack(row, button(ctx, top, btn));
    return labelled(label, row);
}

GtkWidget *frame(tmpl_ctx_t *ctx, int id, const char *title, GtkWidget *body)
{
    GtkWidget *f = gtk_frame_new(_(title));
    gtk_container_add(GTK_CONTAINER(f), body);
    // The frame gets its own slot so that reload can show or hide the whole group.
    ctx->ui[id] = f;
    return f;
}

/* The line under the text entry that tells why it is read-only. */
GtkWidget *text_note(tmpl_ctx_t *ctx)
{
    // text_frame hangs the note label on the text entry under "note", so this is valid only after
    // text_frame has run.
    return GTK_WIDGET(g_object_get_data(G_OBJECT(ctx->ui[UI_ATTR_TXT_TEXT]), "note"));
}

/* Shows the layer's text (bytes that are not UTF-8 read as Latin-1); one
 * the entry cannot hold whole (GTK keeps at most 64 KiB) is shown read-only
 * with a line saying so. Untouched, its bytes go back as they came. */
void show_layer_text(tmpl_ctx_t *ctx, const char *text)
{
    GtkWidget *entry = ctx->ui[UI_ATTR_TXT_TEXT];
    GtkWidget *note = text_note(ctx);
    ui_text_keep_entry_set(entry, text);
    char *shown = ui_text_keep_shown(text, NULL);
    // The entry holds the whole text only if its content equals the full shown form. A longer text
    // is cut by the entry, the comparison fails, and the entry becomes read-only.
    bool whole = !strcmp(gtk_entry_get_text(GTK_ENTRY(entry)), shown);
    g_free(shown);
    gtk_editable_set_editable(GTK_EDITABLE(entry), whole);
    if (whole) {
        gtk_widget_hide(note);
        return;
    }
    // snprintf cuts a translation longer than 259 bytes rather than overflowing the line.
    char line[260];
    snprintf(line, sizeof(line),
             _("This text (%lu bytes) is too long to edit here: it is shown read-only and "
               "stored back whole."),
             (unsigned long)strlen(text));
    gtk_label_set_text(GTK_LABEL(note), line);
    gtk_widget_show(note);
}

/* The panel's line telling that texts which are not UTF-8 are shown read as
 * Latin-1: shown while a field of the layer's frames shows one. */
void show_latin1_note(tmpl_ctx_t *ctx, const veltrox_lib_tmpl_layer_t *layer)
{
    GtkWidget *note =
        GTK_WIDGET(g_object_get_data(G_OBJECT(ctx->ui[UI_ATTR_BOX]), "latin1-note"));
    int count = 0;
    // Only the frames this layer uses are counted, so fields left in a hidden frame by an earlier
    // layer do not raise the note.
    if (layer && (layer->flags & TMPL_LAYER_TEXT))
        count += ui_text_keep_count(ctx->ui[UI_ATTR_TXT]);
    if (layer && (layer->flags & TMPL_LAYER_RESOURCE))
        count += ui_text_keep_count(ctx->ui[UI_ATTR_RES]);
    if (count)
        gtk_widget_show(note);
    else
        gtk_widget_hide(note);
}

/* Whether the operator chose a family or a description since the layer was
 * shown: only then are the layer's font fields taken from the lists, so a
 * family the lists cannot show (none read, or not named) is kept. */
void font_chosen_set(tmpl_ctx_t *ctx, bool chosen)
{
    // Stored as a pointer of 1 or NULL on the family combo, so font_chosen only tests for
    // non-NULL.
    g_object_set_data(G_OBJECT(ctx->ui[UI_ATTR_TXT_FAMILY_LIST]), "chosen",
                      GINT_TO_POINTER(chosen ? 1 : 0));
}

bool font_chosen(tmpl_ctx_t *ctx)
{
    return g_object_get_data(G_OBJECT(ctx->ui[UI_ATTR_TXT_FAMILY_LIST]), "chosen") != NULL;
}

/* The line under the font row that tells when the layer's family is kept
 * because the font list could not be read or does not name it. */
void show_font_note(tmpl_ctx_t *ctx, const veltrox_lib_tmpl_layer_t *layer, bool named)
{
    GtkWidget *note =
        GTK_WIDGET(g_object_get_data(G_OBJECT(ctx->ui[UI_ATTR_TXT_FAMILY_LIST]), "note"));
    const fonts_t *fonts = &ctx->app->fonts;
    // A layer without a family shows "" in the lines below.
    const char *family = layer->family ? layer->family : "";
    char line[600];
    // Four cases in order. An empty list with a negative unread gives the read-failure line with
    // its code. An empty list otherwise gives "lists no fonts". A nonempty list that lacks a
    // non-empty family gives the "does not name" line. Anything else hides the note.
    if (fonts->count == 0 && fonts->unread < 0)
        snprintf(line, sizeof(line),
                 _("The font list could not be read (%d: %s): the family \"%s\" and its style "
                   "are kept."),
                 fonts->unread, veltrox_strerror(fonts->unread), family);
    else if (fonts->count == 0)
        snprintf(line, sizeof(line),
                 _("The library lists no fonts: the family \"%s\" and its style are kept."),
                 family);
    else if (!named && family[0])
        snprintf(line, sizeof(line),
                 _("The font list does not name the family \"%s\": it is kept unless another "
                   "is chosen."),
                 family);
    else {
        gtk_widget_hide(note);
        return;
    }
    gtk_label_set_text(GTK_LABEL(note), line);
    gtk_widget_show(note);
}

GtkWidget *text_frame(tmpl_ctx_t *ctx, GtkWidget *top)
{
    // Both font combos start empty: reload fills the families, and the family handler fills the
    // descriptions.
    GCallback modified = G_CALLBACK(tmpl_ui_attr_modified);
    GtkWidget *body = gtk_vbox_new(FALSE, 10);

    GtkWidget *row = gtk_hbox_new(FALSE, 0);
    pack(row, combo(ctx, UI_ATTR_TXT_TARGET_LIST, targets, modified));
    /* Stored text is kept whole, however long or in whatever bytes: an
     * entry holds less than the layer may, so only a text the operator
     * changed is taken from it. */
    GtkWidget *text = entry(ctx, UI_ATTR_TXT_TEXT, 0, 0);
    pack(row, text, TRUE);
    pack(body, row);
    GtkWidget *note = gtk_label_new(NULL);
    gtk_misc_set_alignment(GTK_MISC(note), 0, 0.5);
    // no_show_all keeps gtk_widget_show_all in tmpl_ui_attr_create from showing the note; only
    // show_layer_text shows it.
    gtk_widget_set_no_show_all(note, TRUE);
    g_object_set_data(G_OBJECT(text), "note", note);
    pack(body, note);

    row = gtk_hbox_new(FALSE, 0);
    // The family combo has its own handler, which refills the descriptions. The description combo
    // uses tmpl_ui_attr_combo_changed, which marks the font chosen.
    pack(row, labelled("Family", combo(ctx, UI_ATTR_TXT_FAMILY_LIST, NULL,
                                       G_CALLBACK(tmpl_ui_attr_family_combo_changed))), TRUE);
    GtkWidget *desc = combo(ctx, UI_ATTR_TXT_FONTDESC_LIST, NULL,
                            G_CALLBACK(tmpl_ui_attr_combo_changed));
    gtk_widget_set_size_request(desc, 200, -1);
    pack(row, labelled("Style/Desc", desc));
    pack(row, labelled("Size", entry(ctx, UI_ATTR_TXT_SIZE, 260, 60)));
    pack(body, row);
    GtkWidget *font_note = gtk_label_new(NULL);
    gtk_misc_set_alignment(GTK_MISC(font_note), 0, 0.5);
    gtk_widget_set_no_show_all(font_note, TRUE);
    // show_font_note finds this label on the family combo under "note".
    g_object_set_data(G_OBJECT(ctx->ui[UI_ATTR_TXT_FAMILY_LIST]), "note", font_note);
    pack(body, font_note);

    row = gtk_hbox_new(FALSE, 0);
    pack(row, colour(ctx, top, "FGColour", UI_ATTR_TXT_FGCOLOUR, UI_ATTR_TXT_FGCOLOUR_BTN));
    pack(row, colour(ctx, top, "BGColour", UI_ATTR_TXT_BGCOLOUR, UI_ATTR_TXT_BGCOLOUR_BTN));
    pack(row, colour(ctx, top, "OLColour", UI_ATTR_TXT_OLCOLOUR, UI_ATTR_TXT_OLCOLOUR_BTN));
    pack(row, labelled("Outline", entry(ctx, UI_ATTR_TXT_OUTLINE, 260, 60)));
    pack(body, row);

    row = gtk_hbox_new(FALSE, 0);
    pack(row, labelled("Pad", entry(ctx, UI_ATTR_TXT_PAD, 260, 60)));
    pack(row, labelled("Rotation", entry(ctx, UI_ATTR_TXT_ROTATE, 260, 60)));
    pack(row, labelled("Width Crop", entry(ctx, UI_ATTR_TXT_WIDTH_CROP, 260, 60)));
    pack(row, labelled("Width Fit", entry(ctx, UI_ATTR_TXT_WIDTH_FIT, 260, 60)));
    pack(body, row);

    row = gtk_hbox_new(FALSE, 0);
    pack(row, labelled("Wrap Width", entry(ctx, UI_ATTR_TXT_WRAP_WIDTH, 260, 60)));
    GtkWidget *wrap = combo(ctx, UI_ATTR_TXT_WRAP_TYPE, wrap_types, modified);
    gtk_widget_set_size_request(wrap, 60, -1);
    pack(row, labelled("Wrap Type", wrap));
    GtkWidget *align = combo(ctx, UI_ATTR_TXT_ALIGN_LIST, h_aligns, modified);
    gtk_widget_set_size_request(align, 60, -1);
    pack(row, labelled("Align", align));
    pack(row, labelled("Spacing", entry(ctx, UI_ATTR_TXT_LINE_SPACING, 260, 60)));
    pack(body, row);
    return frame(ctx, UI_ATTR_TXT, "Text attributes", body);
}

GtkWidget *resource_frame(tmpl_ctx_t *ctx, GtkWidget *top)
{
    GtkWidget *body = gtk_vbox_new(FALSE, 10);
    const struct {
        const char *label;
        int id, btn;
    } pickers[] = {{"Resource", UI_ATTR_RES_RESOURCE, UI_BTN_RES_RESOURCE},
                   {"Matte", UI_ATTR_RES_MATTE, UI_BTN_RES_MATE}};
    // buttons_cb routes each picker button to library_pick for the entry registered next to it.
    for (const auto &p : pickers) {
        GtkWidget *row = gtk_hbox_new(FALSE, 0);
        pack(row, entry(ctx, p.id, 0, 0), TRUE);
        pack(row, button(ctx, top, p.btn));
        pack(body, labelled(p.label, row));
    }
    GtkWidget *row = gtk_hbox_new(FALSE, 0);
    // Row 0, 1 or 2 here becomes res_behave on save.
    GtkWidget *behave = combo(ctx, UI_ATTR_RES_BEHAVE_LIST, behaves,
                              G_CALLBACK(tmpl_ui_attr_modified));
    gtk_widget_set_size_request(behave, 60, -1);
    pack(row, labelled("Behave", behave));
    pack(row, labelled("IN", entry(ctx, UI_ATTR_RES_IN, 260, 60)));
    pack(row, labelled("OUT", entry(ctx, UI_ATTR_RES_OUT, 260, 60)));
    pack(body, row);
    return frame(ctx, UI_ATTR_RES, "Resource attributes", body);
}

void colour_pick(tmpl_ctx_t *ctx, int id, const char *title)
{
    GdkColor c;
    // An entry text that does not parse as a colour opens the dialog at white.
    if (!gdk_color_parse(text_of(ctx, id), &c))
        gdk_color_parse("#FFFFFF", &c);
    GtkWidget *dlg = gtk_color_selection_dialog_new(_(title));
    GtkWidget *sel = gtk_color_selection_dialog_get_color_selection(GTK_COLOR_SELECTION_DIALOG(dlg));
    gtk_color_selection_set_current_color(GTK_COLOR_SELECTION(sel), &c);
    gtk_window_set_modal(GTK_WINDOW(dlg), TRUE);
    // gtk_dialog_run blocks in a nested main loop until the dialog closes. Any other response
    // leaves the entry unchanged.
    if (gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_OK) {
        gtk_color_selection_get_current_color(GTK_COLOR_SELECTION(sel), &c);
        char buf[8];
        // Keeps the top 8 bits of each 16-bit channel (red 0xFFFF becomes FF). The 8 bytes hold
        // '#', six hex digits and the NUL. The new text marks Save pending.
        snprintf(buf, sizeof(buf), "#%.2X%.2X%.2X", c.red >> 8, c.green >> 8, c.blue >> 8);
        set_text(ctx, id, buf);
    }
    gtk_widget_destroy(dlg);
}

/* The entry takes the first item chosen in the program's library dialog;
 * folders are not asked for, so only items can be chosen. */
void library_pick(tmpl_ctx_t *ctx, int id)
{
    // Without a library dialog context the button does nothing.
    if (!ctx->app->lib_dialog_ctx)
        return;
    gchar *current = g_strdup(text_of(ctx, id));
    int items_cnt = 0;
    char **items = NULL;
    if (library_ui_select_item_dialog_run(ctx->app->lib_dialog_ctx, current, NULL, NULL,
                                          &items_cnt, &items) &&
        items_cnt > 0 && items && items[0])
        set_text(ctx, id, items[0]);
    // Runs on every path, including when the dialog fails and items is still NULL.
    library_ui_select_item_dialog_list_destroy(&items);
    g_free(current);
}

/* The font list entry of description row k; -1 when there is none. */
int font_of_row(tmpl_ctx_t *ctx, int k)
{
    // An out-of-range k, such as -1 when no description is active, falls back to row 0. The first
    // description is then used.
    if (k < 0 || k >= (int)G_N_ELEMENTS(ctx->font_desc_idx))
        k = 0;
    int i = ctx->font_desc_idx[k];
    // Unused rows hold -1, and any index outside the font list also gives -1.
    return i >= 0 && i < ctx->app->fonts.count ? i : -1;
}

} // namespace

char *int2str(int value, char *buf)
{
    // buf needs 12 bytes for a 32-bit int: "-2147483648" plus the NUL.
    sprintf(buf, "%d", value);
    return buf;
}

GtkWidget *tmpl_ui_attr_create(tmpl_ctx_t *ctx)
{
    GtkWidget *box = gtk_vbox_new(FALSE, 0);
    ctx->ui[UI_ATTR_BOX] = box;
    // No description row maps to a font until a family fills the list.
    for (int &i : ctx->font_desc_idx)
        i = -1;

    GtkWidget *head = gtk_hbox_new(FALSE, 0);
    GtkWidget *title = gtk_label_new(_("ATTRS"));
    ui_set_font_weight(title, PANGO_WEIGHT_BOLD);
    pack(head, title);
    pack(head, gtk_label_new(NULL), TRUE);
    // The Save button is built first, so its slot exists before any other field can fire
    // "changed".
    pack(head, button(ctx, box, UI_BTN_ATTR_SAVE));
    pack(box, head);
    GtkWidget *latin1 = gtk_label_new(ui_text_keep_note_text());
    gtk_misc_set_alignment(GTK_MISC(latin1), 0, 0.5);
    gtk_label_set_line_wrap(GTK_LABEL(latin1), TRUE);
    // Kept hidden through gtk_widget_show_all; show_latin1_note alone shows it.
    gtk_widget_set_no_show_all(latin1, TRUE);
    g_object_set_data(G_OBJECT(box), "latin1-note", latin1);
    pack(box, latin1);

    GtkWidget *inout = gtk_vbox_new(FALSE, 0);
    // Each row registers its entry and buttons; tmpl_ui_attr_buttons_cb handles them all.
    pack(inout, inout_row(ctx, box, "IN", {UI_BTN_ATTR_IN_GOTO, UI_BTN_ATTR_IN_BEG},
                          UI_ATTR_IN_VAL, UI_BTN_ATTR_IN_END));
    pack(inout, inout_row(ctx, box, "OUT", {UI_BTN_ATTR_OUT_GOTO, UI_BTN_ATTR_OUT_BEG},
                          UI_ATTR_OUT_VAL, UI_BTN_ATTR_OUT_END));
    pack(inout, inout_row(ctx, box, "DUR", {UI_BTN_ATTR_DUR_BEG}, UI_ATTR_DUR_VAL,
                          UI_BTN_ATTR_DUR_END));
    pack(box, frame(ctx, UI_ATTR_INOUT, "IN/OUT", inout));

    GtkWidget *aligns = gtk_hbox_new(TRUE, 0);
    GCallback modified = G_CALLBACK(tmpl_ui_attr_modified);
    pack(aligns, labelled("H.Align", combo(ctx, UI_ATTR_ALIGN_HALIGN_LIST, h_aligns, modified)), TRUE);
    pack(aligns, labelled("V.Align", combo(ctx, UI_ATTR_ALIGN_VALIGN_LIST, v_aligns, modified)), TRUE);
    pack(aligns, labelled("Distort", combo(ctx, UI_ATTR_ALIGN_DISTORT_LIST, no_yes, modified)), TRUE);
    pack(aligns, labelled("Progressive", combo(ctx, UI_ATTR_ALIGN_PROGRESSIVE_LIST, no_yes, modified)), TRUE);
    GtkWidget *align = frame(ctx, UI_ATTR_ALIGN, "Alignment attributes", aligns);
    gtk_box_pack_start(GTK_BOX(box), align, FALSE, FALSE, 10);

    pack(box, text_frame(ctx, box));
    pack(box, resource_frame(ctx, box));
    pack(box, gtk_label_new(NULL), TRUE);

    // The panel starts greyed out with Save off. Reload makes it sensitive once a layer is
    // selected.
    gtk_widget_show_all(box);
    gtk_widget_set_sensitive(ctx->ui[UI_BTN_ATTR_SAVE], FALSE);
    gtk_widget_set_sensitive(box, FALSE);
    return box;
}

void tmpl_ui_attr_reload(tmpl_ctx_t *ctx)
{
    // Both type frames are hidden first and shown again only for the flags this layer has, so the
    // previous layer's frame does not linger.
    gtk_widget_hide(ctx->ui[UI_ATTR_TXT]);
    gtk_widget_hide(ctx->ui[UI_ATTR_RES]);
    veltrox_lib_tmpl_layer_t *layer = selected(ctx);
    if (!layer) {
        // With no layer the panel is greyed and its groups hidden. The entries keep what they last
        // showed.
        gtk_widget_set_sensitive(ctx->ui[UI_ATTR_BOX], FALSE);
        gtk_widget_hide(ctx->ui[UI_ATTR_INOUT]);
        gtk_widget_hide(ctx->ui[UI_ATTR_ALIGN]);
        gtk_widget_set_sensitive(ctx->ui[UI_BTN_ATTR_SAVE], FALSE);
        show_latin1_note(ctx, NULL);
        return;
    }
    gtk_widget_set_sensitive(ctx->ui[UI_ATTR_BOX], TRUE);
    gtk_widget_show(ctx->ui[UI_ATTR_INOUT]);
    gtk_widget_show(ctx->ui[UI_ATTR_ALIGN]);

    // A value is shown only if its flag is set: with TMPL_LAYER_IN set and in 25 the entry shows
    // "25", and without the flag it shows empty whatever in holds. The resource IN and OUT entries
    // are filled even when their frame stays hidden.
    const struct {
        int id, flag, value;
    } inout[] = {{UI_ATTR_IN_VAL, TMPL_LAYER_IN, layer->in},
                 {UI_ATTR_OUT_VAL, TMPL_LAYER_OUT, layer->out},
                 {UI_ATTR_DUR_VAL, TMPL_LAYER_DUR, layer->dur},
                 {UI_ATTR_RES_IN, TMPL_LAYER_RES_IN, layer->res_in},
                 {UI_ATTR_RES_OUT, TMPL_LAYER_RES_OUT, layer->res_out}};
    for (const auto &f : inout) {
        if (layer->flags & f.flag)
            set_int(ctx, f.id, f.value);
        else
            set_text(ctx, f.id, "");
    }

    if (layer->flags & TMPL_LAYER_RESOURCE) {
        gtk_widget_show(ctx->ui[UI_ATTR_RES]);
        // The entry keeps the layer's stored bytes, so save writes them back unchanged unless the
        // operator edits the field.
        ui_text_keep_entry_set(ctx->ui[UI_ATTR_RES_RESOURCE], layer->resource);
        ui_text_keep_entry_set(ctx->ui[UI_ATTR_RES_MATTE], layer->matte);
        select_row(ctx, UI_ATTR_RES_BEHAVE_LIST, layer->res_behave);
    }

    if (layer->flags & TMPL_LAYER_TEXT) {
        gtk_widget_show(ctx->ui[UI_ATTR_TXT]);
        show_layer_text(ctx, layer->text);

        GtkComboBox *families = GTK_COMBO_BOX(ctx->ui[UI_ATTR_TXT_FAMILY_LIST]);
        // Blocked while the list is cleared and refilled, so the family handler does not run on
        // the way.
        g_signal_handlers_block_by_func(families, (gpointer)tmpl_ui_attr_family_combo_changed, ctx);
        clear_combo(families);
        const fonts_t *fonts = &ctx->app->fonts;
        int rows = 0, row = 0;
        bool named = false;
        // Only a family equal to the one just before it is skipped. "Sans", "Sans", "Serif" gives
        // two rows, so each family appears once only if equal names are adjacent in the list.
        for (int i = 0; i < fonts->count; i++) {
            if (i && !strcmp(fonts->families[i], fonts->families[i - 1]))
                continue;
            gtk_combo_box_append_text(families, fonts->families[i]);
            if (layer->family && !strcmp(layer->family, fonts->families[i])) {
                row = rows;
                named = true;
            }
            rows++;
        }
        g_signal_handlers_unblock_by_func(families, (gpointer)tmpl_ui_attr_family_combo_changed, ctx);
        // Activating a row after unblocking runs the family handler, which fills the descriptions
        // and selects the layer's style. With no rows nothing becomes active, so the handler is
        // called directly to clear the descriptions and font_desc_idx.
        gtk_combo_box_set_active(families, rows ? row : -1);
        if (!rows) /* no family: the descriptions of the last layer shown go too */
            tmpl_ui_attr_family_combo_changed(ctx->ui[UI_ATTR_TXT_FAMILY_LIST], ctx);
        show_font_note(ctx, layer, named);

        select_row(ctx, UI_ATTR_TXT_TARGET_LIST, layer->text_target);
        set_int(ctx, UI_ATTR_TXT_SIZE, layer->size);
        set_int(ctx, UI_ATTR_TXT_PAD, layer->pad);
        set_int(ctx, UI_ATTR_TXT_ROTATE, layer->rotate);
        set_int(ctx, UI_ATTR_TXT_WRAP_WIDTH, layer->wrap_width);
        for (const short_field &f : short_fields)
            ui_text_keep_entry_set(ctx->ui[f.id], short_text(layer, f));
        // An outline of 0 shows empty rather than "0". Save reads an empty entry as 0, since
        // outline has no flag.
        if (layer->outline)
            set_int(ctx, UI_ATTR_TXT_OUTLINE, layer->outline);
        else
            set_text(ctx, UI_ATTR_TXT_OUTLINE, "");
        select_row(ctx, UI_ATTR_TXT_ALIGN_LIST, layer->align);
        select_row(ctx, UI_ATTR_TXT_WRAP_TYPE, layer->wrap_type);
    }

    // The alignment rows apply to every layer type.
    select_row(ctx, UI_ATTR_ALIGN_HALIGN_LIST, layer->halign);
    select_row(ctx, UI_ATTR_ALIGN_VALIGN_LIST, layer->valign);
    select_row(ctx, UI_ATTR_ALIGN_DISTORT_LIST, layer->distort);
    select_row(ctx, UI_ATTR_ALIGN_PROGRESSIVE_LIST, layer->progressive);
    // The family handler above set "chosen". It is cleared here, so a reload followed by a save
    // keeps the layer's family and style.
    font_chosen_set(ctx, false);
    show_latin1_note(ctx, layer);
    // This comes last because every set_text and set_active above fired "changed" and made Save
    // sensitive.
    gtk_widget_set_sensitive(ctx->ui[UI_BTN_ATTR_SAVE], FALSE);
}

void tmpl_ui_attr_family_combo_changed(GtkWidget *widget, gpointer data)
{
    tmpl_ctx_t *ctx = static_cast<tmpl_ctx_t *>(data);
    veltrox_lib_tmpl_layer_t *layer = selected(ctx);
    // Without a layer the description list is left as it is.
    if (!layer)
        return;
    g_log(NULL, G_LOG_LEVEL_DEBUG, "%s", __func__);
    // Any family change counts as chosen, including the one reload triggers; reload clears the
    // flag afterwards.
    font_chosen_set(ctx, true);
    GtkComboBox *descs = GTK_COMBO_BOX(ctx->ui[UI_ATTR_TXT_FONTDESC_LIST]);
    clear_combo(descs);
    for (int &i : ctx->font_desc_idx)
        i = -1;
    gchar *family = gtk_combo_box_get_active_text(GTK_COMBO_BOX(widget));
    // No active family leaves the list empty with every index at -1.
    if (!family)
        return;

    const fonts_t *fonts = &ctx->app->fonts;
    int j = 0, row = 0;
    /* The description list has room for 32 rows: the family's first 32. */
    for (int i = 0; i < fonts->count && j < (int)G_N_ELEMENTS(ctx->font_desc_idx); i++) {
        if (strcmp(fonts->families[i], family))
            continue;
        const fonts_desc_t *d = fonts->descs[i];
        char alias[260];
        tmpl_op_fonts_desc(d, alias, sizeof(alias));
        gtk_combo_box_append_text(descs, alias);
        ctx->font_desc_idx[j] = i;
        g_log(NULL, G_LOG_LEVEL_DEBUG, "%s:%d i=%d, j=%d, alias=[%s]", __func__, __LINE__, i, j,
              alias);
        g_log(NULL, G_LOG_LEVEL_DEBUG, "%s:%d style=%d, weight=%d, stretch=%d", __func__,
              __LINE__, d->style, d->weight, d->stretch);
        // The style name is compared without case, and weight and stretch must match exactly. A
        // layer with no font_style never matches and gets row 0.
        if (layer->font_style && !strcasecmp(PANGO_STYLE_NAME(d->style), layer->font_style) &&
            d->weight == layer->font_weight && d->stretch == layer->font_stretch)
            row = j;
        j++;
    }
    g_free(family);
    // No matching description selects the first row; an empty list selects nothing.
    gtk_combo_box_set_active(descs, j ? row : -1);
    // Reload also reaches this point and turns Save off again afterwards.
    gtk_widget_set_sensitive(ctx->ui[UI_BTN_ATTR_SAVE], TRUE);
}

int tmpl_ui_attr_save(tmpl_ctx_t *ctx)
{
    veltrox_lib_tmpl_layer_t *layer = selected(ctx);
    if (!layer)
        return 0;

    /* Every number is read before any field is written. */
    struct number {
        tmpl_number_field_t field;
        int *value;
        int flag; /* an empty entry clears it; 0: an empty entry reads 0 */
    };
    // Ten slots cover the most that can be added: three timings, two resource points and five text
    // numbers.
    number numbers[10];
    int n = 0;
    auto add = [&](int id, const char *label, int *value, int flag) {
        // Every number is accepted over the whole int range.
        numbers[n++] = {{id, label, INT_MIN, INT_MAX}, value, flag};
    };
    add(UI_ATTR_IN_VAL, "IN", &layer->in, TMPL_LAYER_IN);
    add(UI_ATTR_OUT_VAL, "OUT", &layer->out, TMPL_LAYER_OUT);
    add(UI_ATTR_DUR_VAL, "DUR", &layer->dur, TMPL_LAYER_DUR);
    if (layer->flags & TMPL_LAYER_RESOURCE) {
        add(UI_ATTR_RES_IN, "Resource IN", &layer->res_in, TMPL_LAYER_RES_IN);
        add(UI_ATTR_RES_OUT, "Resource OUT", &layer->res_out, TMPL_LAYER_RES_OUT);
    }
    if (layer->flags & TMPL_LAYER_TEXT) {
        add(UI_ATTR_TXT_SIZE, "Size", &layer->size, 0);
        add(UI_ATTR_TXT_PAD, "Pad", &layer->pad, 0);
        add(UI_ATTR_TXT_ROTATE, "Rotation", &layer->rotate, 0);
        add(UI_ATTR_TXT_OUTLINE, "Outline", &layer->outline, 0);
        add(UI_ATTR_TXT_WRAP_WIDTH, "Wrap Width", &layer->wrap_width, 0);
    }
    tmpl_number_field_t fields[G_N_ELEMENTS(numbers)];
    int values[G_N_ELEMENTS(numbers)], empty[G_N_ELEMENTS(numbers)];
    for (int i = 0; i < n; i++)
        fields[i] = numbers[i].field;
    int r = tmpl_ui_numbers_read(ctx, fields, n, values, empty, _("Attributes not saved"));
    // A refused number writes nothing to the layer and passes the negative result up.
    if (r < 0)
        return r;
    for (int i = 0; i < n; i++) {
        const number &f = numbers[i];
        // Emptying the IN entry clears TMPL_LAYER_IN while layer->in keeps its old number. A field
        // with flag 0 always takes values[i].
        if (f.flag && empty[i]) {
            layer->flags &= ~f.flag; /* the field keeps its old value */
            continue;
        }
        *f.value = values[i];
        layer->flags |= f.flag;
    }

    if (layer->flags & TMPL_LAYER_RESOURCE) {
        // An empty resource is stored as "", and an empty matte as NULL.
        replace(&layer->resource, kept_text_of(ctx, UI_ATTR_RES_RESOURCE), false);
        replace(&layer->matte, kept_text_of(ctx, UI_ATTR_RES_MATTE), true);
        int behave = row_of(ctx, UI_ATTR_RES_BEHAVE_LIST);
        // With no row chosen, res_behave becomes 0 and its flag is cleared.
        layer->res_behave = behave < 0 ? 0 : behave;
        if (behave < 0)
            layer->flags &= ~TMPL_LAYER_RES_BEHAVE;
        else
            layer->flags |= TMPL_LAYER_RES_BEHAVE;
    }

    if (layer->flags & TMPL_LAYER_TEXT) {
        // An empty text is stored as NULL.
        replace(&layer->text, kept_text_of(ctx, UI_ATTR_TXT_TEXT), true);
        gchar *family = gtk_combo_box_get_active_text(GTK_COMBO_BOX(ctx->ui[UI_ATTR_TXT_FAMILY_LIST]));
        // The family is replaced only when the operator chose one and the combo shows one.
        // Otherwise layer->family stays, even a family the lists cannot show.
        const bool chosen = font_chosen(ctx) && family;
        if (chosen) {
            free(layer->family);
            layer->family = strdup(family);
        }
        g_free(family);

        int k = row_of(ctx, UI_ATTR_TXT_FONTDESC_LIST);
        int i = chosen ? font_of_row(ctx, k) : -1;
        /* Without a chosen description the style stays. */
        if (i >= 0) {
            const fonts_desc_t *d = ctx->app->fonts.descs[i];
            layer->font_weight = d->weight;
            layer->font_stretch = d->stretch;
            // The Pango style name is lowercased before it is stored; reload compares without
            // case.
            gchar *style = g_ascii_strdown(PANGO_STYLE_NAME(d->style), -1);
            replace(&layer->font_style, style, false);
            g_free(style);
            g_log(NULL, G_LOG_LEVEL_DEBUG, "%s: k=%d, i=%d, style=%d, weight=%d, stretch=%d",
                  __func__, k, i, d->style, d->weight, d->stretch);
        }
        for (const short_field &f : short_fields)
            strlcpy_utf8(short_text(layer, f), kept_text_of(ctx, f.id), TMPL_SHORT_TEXT);
        // These take -1 when their combo has no active row.
        layer->align = row_of(ctx, UI_ATTR_TXT_ALIGN_LIST);
        layer->text_target = row_of(ctx, UI_ATTR_TXT_TARGET_LIST);
        layer->wrap_type = row_of(ctx, UI_ATTR_TXT_WRAP_TYPE);
    }

    layer->valign = row_of(ctx, UI_ATTR_ALIGN_VALIGN_LIST);
    layer->halign = row_of(ctx, UI_ATTR_ALIGN_HALIGN_LIST);
    layer->distort = row_of(ctx, UI_ATTR_ALIGN_DISTORT_LIST);
    layer->progressive = row_of(ctx, UI_ATTR_ALIGN_PROGRESSIVE_LIST);
    // Turned off here even when the caller's store then fails; tmpl_ui_attr_buttons_cb turns it
    // back on in that case.
    gtk_widget_set_sensitive(ctx->ui[UI_BTN_ATTR_SAVE], FALSE);
    return 0;
}

gboolean tmpl_ui_attr_buttons_cb(GtkWidget *b, gpointer data)
{
    tmpl_ctx_t *ctx = static_cast<tmpl_ctx_t *>(data);
    // Read before anything changes. A button that stores at once then leaves Save on if edits were
    // already pending.
    gboolean was_pending = gtk_widget_is_sensitive(ctx->ui[UI_BTN_ATTR_SAVE]);
    int id = 0;
    // The clicked widget is matched against the slots, and only slots whose id has an attr_buttons
    // entry count.
    for (int i = 1; i < UI_LAST && !id; i++)
        if (ctx->ui[i] == b && ui_button_lookup(attr_buttons, i))
            id = i;
    veltrox_lib_tmpl_layer_t *layer = selected(ctx);
    // A button no slot holds is only logged.
    if (!id) {
        fprintf(stderr, "%s: not handled button=%p\n", __func__, (void *)b);
        return TRUE;
    }
    if (!layer)
        return TRUE;

    /* A position is taken only from the preview item on air: never from a
     * silent channel's zeroes nor from another item. */
    int p = 0;
    // Only the relative-set buttons need the preview position. If it cannot be read, the click
    // changes nothing.
    switch (id) {
    case UI_BTN_ATTR_IN_BEG:
    case UI_BTN_ATTR_IN_END:
    case UI_BTN_ATTR_OUT_BEG:
    case UI_BTN_ATTR_OUT_END:
    case UI_BTN_ATTR_DUR_BEG:
    case UI_BTN_ATTR_DUR_END:
        if (preview_item_position(ctx->app, "the position of the preview", &p) < 0)
            return TRUE;
        break;
    default:
        break;
    }
    // The media duration serves the END variants: with p 100 and d 250, IN becomes -150.
    int d = timeline_ui_media_dur(ctx->app);
    int entry_id = 0, value = 0;
    switch (id) {
    case UI_BTN_ATTR_SAVE:
        /* A refused number stores nothing; a store not done keeps the
         * button, so the edits can be saved again. */
        if (tmpl_ui_attr_save(ctx) < 0)
            return TRUE;
        if (tmpl_op_store(ctx) < 0)
            gtk_widget_set_sensitive(ctx->ui[UI_BTN_ATTR_SAVE], TRUE);
        break;
    case UI_BTN_ATTR_IN_GOTO:
        // Jumps to in_frames, not to the stored in value.
        timeline_ui_set_current_pos(ctx->app, layer->in_frames);
        break;
    case UI_BTN_ATTR_OUT_GOTO:
        timeline_ui_set_current_pos(ctx->app, layer->out_frames);
        break;
    case UI_BTN_ATTR_IN_BEG:
    case UI_BTN_ATTR_IN_END:
        // These write the layer directly and store it below. Other pending edits stay only in the
        // widgets, which is why was_pending keeps Save on.
        layer->in = value = id == UI_BTN_ATTR_IN_BEG ? p : p - d;
        layer->flags |= TMPL_LAYER_IN;
        entry_id = UI_ATTR_IN_VAL;
        break;
    case UI_BTN_ATTR_OUT_BEG:
    case UI_BTN_ATTR_OUT_END:
        layer->out = value = id == UI_BTN_ATTR_OUT_BEG ? p : p - d;
        layer->flags |= TMPL_LAYER_OUT;
        entry_id = UI_ATTR_OUT_VAL;
        break;
    case UI_BTN_ATTR_DUR_END:
        // DUR replaces OUT: the OUT entry is emptied and its flag cleared. dur is recomputed only
        // when IN is set; with in_frames 50 and p 200 it becomes 150, and otherwise it keeps its
        // old value.
        set_text(ctx, UI_ATTR_OUT_VAL, "");
        layer->flags = (layer->flags & ~TMPL_LAYER_OUT) | TMPL_LAYER_DUR;
        if (layer->flags & TMPL_LAYER_IN)
            layer->dur = p - layer->in_frames;
        value = layer->dur;
        entry_id = UI_ATTR_DUR_VAL;
        break;
    case UI_BTN_ATTR_DUR_BEG:
        // DUR replaces IN. dur is out_frames minus p whatever the OUT flag says: out_frames 300
        // and p 120 give 180.
        set_text(ctx, UI_ATTR_IN_VAL, "");
        layer->flags = (layer->flags & ~TMPL_LAYER_IN) | TMPL_LAYER_DUR;
        layer->dur = value = layer->out_frames - p;
        entry_id = UI_ATTR_DUR_VAL;
        break;
    case UI_ATTR_TXT_FGCOLOUR_BTN:
        colour_pick(ctx, UI_ATTR_TXT_FGCOLOUR, "Foreground colour select");
        break;
    case UI_ATTR_TXT_BGCOLOUR_BTN:
        colour_pick(ctx, UI_ATTR_TXT_BGCOLOUR, "Background colour select");
        break;
    case UI_ATTR_TXT_OLCOLOUR_BTN:
        colour_pick(ctx, UI_ATTR_TXT_OLCOLOUR, "Outline colour select");
        break;
    case UI_BTN_RES_MATE:
        library_pick(ctx, UI_ATTR_RES_MATTE);
        break;
    case UI_BTN_RES_RESOURCE:
        library_pick(ctx, UI_ATTR_RES_RESOURCE);
        break;
    default:
        break;
    }
    // Updating the entry fires "changed" and turns Save on. A successful store turns it off unless
    // edits were pending; a failed store leaves it on.
    if (entry_id) {
        set_int(ctx, entry_id, value);
        if (tmpl_op_store(ctx) >= 0 && !was_pending)
            gtk_widget_set_sensitive(ctx->ui[UI_BTN_ATTR_SAVE], FALSE);
    }
    // Runs after every handled button, the pickers and Save included.
    timeline_ui_relayout(ctx->app, 1);
    return TRUE;
}

void tmpl_ui_attr_modified(GtkWidget *widget, gpointer data)
{
    tmpl_ctx_t *ctx = static_cast<tmpl_ctx_t *>(data);
    // Guards a change fired while the Save slot is still empty.
    if (ctx->ui[UI_BTN_ATTR_SAVE])
        gtk_widget_set_sensitive(ctx->ui[UI_BTN_ATTR_SAVE], TRUE);
}

void tmpl_ui_attr_combo_changed(GtkWidget *widget, gpointer data)
{
    // Picking a description counts as choosing the font, so save takes both the family and the
    // style from the lists.
    font_chosen_set(static_cast<tmpl_ctx_t *>(data), true);
    tmpl_ui_attr_modified(widget, data);
}
