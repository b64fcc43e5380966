#ifndef PLAYLIST_PLAYOUT_WINDOW_H
#define PLAYLIST_PLAYOUT_WINDOW_H

/* The pieces of the main window that both playout programs build alike: the
 * "System Time" clock, the playlist notebook, the library statistics, the
 * status line and the help window. Each program passes its own pictures.
 * GTK thread unless said otherwise. */

#include <gtk/gtk.h>

#include "common/library/library.h"
#include "common/ui_tools.h"
#include "playlist/playout.h"

/* What a program's main window is made of: its buttons and their order,
 * its pictures, its views and its channel panels. */
typedef struct playout_window_layout_desc {
    const char *app_name;             /* the title when window_title is empty */
    const ui_button_desc_t *buttons;  /* by id, ended by id 0 */
    const int *toolbar;               /* button ids in order, 0 a spacer, ended by -1 */
    const int *transport;             /* the transport row's ids, ended by -1 */
    const guint8 *play_labels[3];     /* nothing playing, playing, paused */
    const guint8 *logo_pal, *logo_ntsc, *logo, *dir_image;
    GtkWidget *(*create_view)(playout_t *app, int page);
    void (*channel_panel)(GtkWidget *column, playout_t *app, int idx);
    void (*set_icons)(GtkWidget *wnd);
} playout_window_layout_t;

/* Builds the main window (not yet shown): a status column (clock, overall
 * state, one panel per channel), the toolbar with the logo of the timecode
 * mode unless f_compact, the notebook, the transport row with the logo and
 * the library statistics, the library pane and the status line. The
 * buttons go into app->buttons by id; the window carries itself as object
 * data under "veltroxui_window". */
GtkWidget *playout_window_create(playout_t *app, const playout_window_layout_t *layout);

/* The clock's frame; the clock widget goes into lcd1_timer. */
GtkWidget *playout_clock_frame(playout_t *app);

/* The notebook of the playlist views: page 0 shows every channel, page i
 * channel i - 1; create_view makes the view of a page. */
GtkWidget *playout_notebook(playout_t *app, GtkWidget *(*create_view)(playout_t *app, int page));

/* The "library stat" frame, its labels in lib_ui; dir_image becomes
 * lib_ui.icon (the folder picture) when there is none yet. */
GtkWidget *playout_library_stat_frame(playout_t *app, const guint8 *dir_image);

/* The statistics labels from a state (all empty without one). */
void playout_library_stat_show(playout_t *app, veltrox_lib_state_t *state);
/* The library's state callback (cookie the record): runs the above on the
 * GTK thread, handing it over and waiting when called from a worker, and
 * only when the figures changed. */
void playout_library_stat_update(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread,
                                 void *cookie, char *item);

/* The status line; with lock set from a worker thread, which waits. */
void playout_set_status(playout_t *app, const char *text, int lock);

/* Asked by a press that would change the playlist or a channel: non-zero
 * while a run of server calls (a cue) is on, whose read-out then says the
 * press waits for its end. */
int playout_busy_refuses(playout_t *app);

/* The help window over the main window: title and a picture that a click
 * closes. */
void playout_help_dialog(playout_t *app, const char *title, const guint8 *picture);

/* A shown image of compiled-in picture data. */
GtkWidget *playout_image(const guint8 *data);

/* Sets a window's icons from the three pictures (16, 32 and 48 pixels),
 * decoded once per program. */
void playout_window_set_icons(GtkWidget *wnd, const guint8 *const sizes[3]);

#endif
