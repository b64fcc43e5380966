/*
 * Builds and runs the presets button's popup menu. Each popup destroys the previous menu and
 * builds a new one from the presets table, storing it on the button so that the button's destroy
 * also destroys it. Item callbacks read the preset index stored on the item, change the table
 * through the presets module, then refill the combo from the current matrix and save the file.
 * Copy writes the matrix as text; paste asks for the clipboard asynchronously, holding a reference
 * on the frame, and finds the record through the frame's data, which is set by
 * settings_amap_menu_attach and cleared when the frame is destroyed.
 */
#include "common/settings/settings_amap_menu.h"

#include <libintl.h>
#include <string.h>

#include "common/ui_dlg.h"

#define _(text) gettext(text)

#define CTX_KEY "settings_amap_ui_t"
#define MENU_KEY "settings_amap_menu"
#define IDX_KEY "settings_amap_preset"

// A destination with no active radio ends the string early, so the map may have fewer than 8
// digits.
static void current_map(settings_amap_ui_t *ctx, char map[SETTINGS_AMAP_DSTS + 1])
{
    settings_amap_get(ctx, map, SETTINGS_AMAP_DSTS + 1);
}

// The index add_item stored on the item: a table index for preset items, -1 for every other item.
static int item_preset(GtkMenuItem *item)
{
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), IDX_KEY));
}

/* After a table change: the combo shows it, the file keeps it. */
static void refill_and_save(settings_amap_ui_t *ctx)
{
    char map[SETTINGS_AMAP_DSTS + 1];
    current_map(ctx, map);
    // Refilling with the matrix's own map keeps the entry that matches it active, else Custom,
    // after titles or indices have changed.
    settings_amap_ui_presets_refill(ctx, map);
    setting_amap_save_presets();
}

// Room is checked before asking for a title, so the operator is never asked for a name that cannot
// be stored; a cancelled dialog or an empty title adds nothing.
static void on_new(GtkMenuItem *item, gpointer data)
{
    static const char fn[] = "settings_amap_presets_new";
    settings_amap_ui_t *ctx = static_cast<settings_amap_ui_t *>(data);
    if (settings_amap_presets_count() >= SETTINGS_AMAP_PRESETS_MAX) {
        g_warning("%s: idx=%d\n", fn, -28);
        ui_show_warning(NULL, _("Audio-map presets"),
                        _("The presets table is full: it holds 126 presets of your own. "
                          "Delete one to make room for a new one."));
        return;
    }
    char title[260] = "";
    if (!ui_dialog_input(_("Enter name of new preset:"), sizeof(title) - 1, title, sizeof(title)) || !*title)
        return;

    char map[SETTINGS_AMAP_DSTS + 1];
    current_map(ctx, map);
    // The new preset holds the current matrix and is appended last, so it is the last preset with
    // this map and the refill makes it the active combo entry.
    int idx = settings_amap_presets_append(map, title);
    g_warning("%s: idx=%d\n", fn, idx);
    if (idx < 0)
        return; /* full: checked before asking */
    g_warning("%s: presets_list[%d].map=%s\n", fn, idx, map);
    refill_and_save(ctx);
}

static void on_update(GtkMenuItem *item, gpointer data)
{
    static const char fn[] = "settings_amap_presets_update";
    settings_amap_ui_t *ctx = static_cast<settings_amap_ui_t *>(data);
    int idx = item_preset(item);
    g_warning("%s: idx=%d\n", fn, idx);

    char map[SETTINGS_AMAP_DSTS + 1];
    current_map(ctx, map);
    // set_map refuses the built-in entries and out-of-range indices with a negative result; then
    // nothing is refilled or saved.
    if (settings_amap_presets_set_map(idx, map) < 0)
        return;
    g_warning("%s: presets_list[%d].map=%s\n", fn, idx, map);
    refill_and_save(ctx);
}

static void on_rename(GtkMenuItem *item, gpointer data)
{
    settings_amap_ui_t *ctx = static_cast<settings_amap_ui_t *>(data);
    int idx = item_preset(item);
    g_warning("%s: idx=%d\n", "settings_amap_presets_rename", idx);

    const settings_amap_ui_presets_t *p = settings_amap_presets_get(idx);
    if (!p)
        return;
    char title[260];
    // The dialog opens with the old title, cut to the buffer; an empty answer keeps the old title.
    g_strlcpy(title, p->title, sizeof(title));
    if (!ui_dialog_input(_("Enter name of new preset:"), sizeof(title) - 1, title, sizeof(title)) || !*title)
        return;
    if (settings_amap_presets_set_title(idx, title) == 0)
        refill_and_save(ctx);
}

static void on_delete(GtkMenuItem *item, gpointer data)
{
    settings_amap_ui_t *ctx = static_cast<settings_amap_ui_t *>(data);
    int idx = item_preset(item);
    g_warning("%s: idx=%d\n", "settings_amap_presets_delete", idx);
    // Removal moves later presets up one index; the indices on the other menu items go stale, but
    // the menu is rebuilt on the next popup.
    if (settings_amap_presets_remove(idx) == 0)
        refill_and_save(ctx);
}

static void on_copy(GtkMenuItem *item, gpointer data)
{
    settings_amap_ui_t *ctx = static_cast<settings_amap_ui_t *>(data);
    g_warning("%s: idx=%d\n", "settings_amap_clipboard_copy", -1);

    char map[SETTINGS_AMAP_DSTS + 1];
    current_map(ctx, map);
    GtkClipboard *clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, map, -1);
    // Asks the clipboard manager to keep the text after this process exits.
    gtk_clipboard_store(clipboard);
}

/* The answer may come after the editor is gone: the request holds the
 * frame, whose record link is cut when it is destroyed. */
static void on_paste_text(GtkClipboard *clipboard, const gchar *text, gpointer data)
{
    GtkWidget *frame = GTK_WIDGET(data);
    g_warning("%s: text=[%s]\n", "settings_amap_clipboard_paste", text ? text : "");
    settings_amap_ui_t *ctx = static_cast<settings_amap_ui_t *>(g_object_get_data(G_OBJECT(frame), CTX_KEY));
    // Empty or missing text leaves the matrix alone; other text is read by the map string's rules,
    // so invalid characters fall back to identity, and the combo is refilled to match without
    // saving, since the table did not change.
    if (ctx && text && *text) {
        settings_amap_ui_set(ctx, text);
        char map[SETTINGS_AMAP_DSTS + 1];
        current_map(ctx, map);
        settings_amap_ui_presets_refill(ctx, map);
    }
    // Drops the reference taken in on_paste, whether or not the record was still linked.
    g_object_unref(frame);
}

static void on_paste(GtkMenuItem *item, gpointer data)
{
    settings_amap_ui_t *ctx = static_cast<settings_amap_ui_t *>(data);
    g_warning("%s: idx=%d\n", "settings_amap_clipboard_paste", -1);
    // The nearest frame ancestor of the button is taken as the frame whose data holds the record,
    // and it is kept alive until the answer arrives.
    GtkWidget *frame = gtk_widget_get_ancestor(ctx->presets_button, GTK_TYPE_FRAME);
    gtk_clipboard_request_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), on_paste_text,
                               g_object_ref(frame));
}

// Every item stores an index, -1 by default; an item without a callback only carries a submenu.
static GtkWidget *add_item(GtkWidget *menu, const char *label, GCallback cb,
                           settings_amap_ui_t *ctx, int idx = -1)
{
    GtkWidget *item = gtk_menu_item_new_with_label(label);
    g_object_set_data(G_OBJECT(item), IDX_KEY, GINT_TO_POINTER(idx));
    if (cb)
        g_signal_connect(item, "activate", cb, ctx);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    return item;
}

static GtkWidget *add_submenu(GtkWidget *menu, const char *label)
{
    GtkWidget *sub = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(add_item(menu, label, NULL, NULL)), sub);
    return sub;
}

static GtkWidget *build_menu(settings_amap_ui_t *ctx)
{
    GtkWidget *menu = gtk_menu_new();
    add_item(menu, _("New"), G_CALLBACK(on_new), ctx);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());

    GtkWidget *existing = add_submenu(menu, _("Existing"));
    // Only user presets get Update, Rename and Delete; the built-in entries never appear under
    // Existing.
    for (int i = SETTINGS_AMAP_PRESETS_BUILTIN; i < settings_amap_presets_count(); i++) {
        // Titles read from the file may not be valid UTF-8: the label gets a repaired copy while
        // the table keeps the bytes as read.
        gchar *title = g_utf8_make_valid(settings_amap_presets_get(i)->title, -1);
        GtkWidget *preset = add_submenu(existing, title);
        g_free(title);
        add_item(preset, _("Update"), G_CALLBACK(on_update), ctx, i);
        add_item(preset, _("Rename"), G_CALLBACK(on_rename), ctx, i);
        add_item(preset, _("Delete"), G_CALLBACK(on_delete), ctx, i);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());

    GtkWidget *clipboard = add_submenu(menu, _("Clipboard"));
    add_item(clipboard, _("Copy state"), G_CALLBACK(on_copy), ctx);
    add_item(clipboard, _("Paste state"), G_CALLBACK(on_paste), ctx);
    gtk_widget_show_all(menu);
    return menu;
}

// Puts the menu's top-left at the button's bottom-left, from the window's screen origin plus the
// button's allocation within it; push_in keeps the menu on screen.
static void below_button(GtkMenu *menu, gint *x, gint *y, gboolean *push_in, gpointer data)
{
    GtkWidget *button = GTK_WIDGET(data);
    gdk_window_get_origin(gtk_widget_get_window(button), x, y);
    *x += button->allocation.x;
    *y += button->allocation.y + button->allocation.height;
    *push_in = TRUE;
}

static void destroy_menu(GtkWidget *button)
{
    GtkWidget *menu = GTK_WIDGET(g_object_get_data(G_OBJECT(button), MENU_KEY));
    if (menu) {
        // The key is cleared before the destroy, so a later call finds no menu and does not
        // destroy it a second time.
        g_object_set_data(G_OBJECT(button), MENU_KEY, NULL);
        gtk_widget_destroy(menu);
    }
}

static void on_button_destroy(GtkWidget *button, gpointer)
{
    destroy_menu(button);
}

void settings_amap_menu_popup(settings_amap_ui_t *ctx)
{
    GtkWidget *button = ctx->presets_button;
    /* A fresh menu each time: the user presets may have changed. */
    destroy_menu(button);
    GtkWidget *menu = build_menu(ctx);
    // The key lets the next popup, or the button's destroy, find this menu and destroy it.
    gtk_menu_attach_to_widget(GTK_MENU(menu), button, NULL);
    g_object_set_data(G_OBJECT(button), MENU_KEY, menu);
    // The time of the event that led here lets the popup take its grab for that click.
    gtk_menu_popup(GTK_MENU(menu), NULL, NULL, below_button, button, 0,
                   gtk_get_current_event_time());
}

static void on_frame_destroy(GtkWidget *frame, gpointer)
{
    // With the link cut, a paste answer that arrives later finds NULL and drops the text.
    g_object_set_data(G_OBJECT(frame), CTX_KEY, NULL);
}

// Connect once per editor: the frame's handler cuts the record link, the button's handler destroys
// the last menu popped up.
void settings_amap_menu_attach(settings_amap_ui_t *ctx, GtkWidget *frame)
{
    g_object_set_data(G_OBJECT(frame), CTX_KEY, ctx);
    g_signal_connect(frame, "destroy", G_CALLBACK(on_frame_destroy), NULL);
    g_signal_connect(ctx->presets_button, "destroy", G_CALLBACK(on_button_destroy), NULL);
}
