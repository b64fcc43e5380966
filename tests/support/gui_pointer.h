#ifndef VELTROX_TESTS_GUI_POINTER_H
#define VELTROX_TESTS_GUI_POINTER_H

/* The X server's own pointer, moved and pressed through the XTEST extension
 * (the xdotool program), for what made-up events cannot show: GTK's drags
 * grab the pointer and follow it across windows through the X server.
 *
 * The pointer is one per display, and any window mapped over the test's
 * would take its events, so a pointer test runs on a display of its own:
 *
 *     void SetUp() override {
 *         ASSERT_TRUE(gui_pointer_own_display());
 *         gui_harness_init();
 *         ...
 *     gui_pointer_drag(row_a, 10, 10, row_b, 10, 40);
 */

#include <gtk/gtk.h>

/* Starts a private Xvfb (stopped at exit) and points DISPLAY at it. Must
 * come before gui_harness_init; later calls do nothing. False, with the
 * reason written out, when it could not be started or GTK already opened
 * another display. */
bool gui_pointer_own_display(void);

/* Moves the pointer to (x, y) of w's allocation (widget coordinates) and
 * lets the main loop take what follows. */
void gui_pointer_move(GtkWidget *w, int x, int y);

/* Presses or releases a mouse button where the pointer is. */
void gui_pointer_button(int button, bool press);

/* Presses button 1 at (fx, fy) of from, moves in small steps to (tx, ty) of
 * to, lingers there while the drop target answers, and releases. */
void gui_pointer_drag(GtkWidget *from, int fx, int fy, GtkWidget *to, int tx, int ty);

#endif
