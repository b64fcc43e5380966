#ifndef PLAYLIST_INPUT_H
#define PLAYLIST_INPUT_H

/* Keys and mouse clicks on the playlist views, run from the program's own
 * table (playout_view_t.input). Connected to every view's "key-press-event"
 * and "button-press-event" with the playout record as data; each returns
 * TRUE when it handled the event, so the view does not see it. */

#include <gtk/gtk.h>

struct playout_desc;

typedef struct playlist_key_desc {
    guint keyval;
    bool ctrl; /* needs the control modifier; otherwise modifiers are not looked at */
    void (*action)(struct playout_desc *app);
} playlist_key_t;

typedef struct playlist_input_desc {
    const playlist_key_t *keys; /* ended by a row with keyval 0 */
    /* Double clicks of button 1 and button 3; NULL passes the click on. */
    void (*double_click_1)(struct playout_desc *app);
    void (*double_click_3)(struct playout_desc *app);
    /* Looked at after keys: playlist_editing_keys, or NULL. */
    const playlist_key_t *more_keys;
} playlist_input_t;

/* The editing keys both programs give alike: Delete, Ctrl+C/X/V (copy,
 * cut, paste), Ctrl+O/S (load, save) and Ctrl+arrows (move up, down). */
extern const playlist_key_t playlist_editing_keys[];

/* The editing operations both programs' keys and buttons name. */
void playlist_action_cut(struct playout_desc *app);
void playlist_action_copy(struct playout_desc *app);
void playlist_action_delete(struct playout_desc *app);
void playlist_action_paste(struct playout_desc *app);
void playlist_action_load(struct playout_desc *app);
void playlist_action_save(struct playout_desc *app);
void playlist_action_move_up(struct playout_desc *app);
void playlist_action_move_down(struct playout_desc *app);

gboolean playlist_grid_key(GtkWidget *view, GdkEventKey *event, gpointer app);
gboolean playlist_grid_button(GtkWidget *view, GdkEventButton *event, gpointer app);

#endif
