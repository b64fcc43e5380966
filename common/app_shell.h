#ifndef COMMON_APP_SHELL_H
#define COMMON_APP_SHELL_H

/* The start-up steps every program takes before building its window, in
 * this order:
 *
 *     if (app_shell_tc_mode_from_env()) return 1;
 *     app_shell_bind_catalogue();
 *     app_shell_gtk_init(&argc, &argv);
 *     app_shell_add_pixmaps("VeltroxTmplUI");
 *
 * and, once the record is built, app_shell_run for the window's life.
 */

#include <gtk/gtk.h>

/* The timecode mode named by TC_MODE (PAL when unset). An invalid name says
 * "Failed to set timecode mode" and returns 1, the program's exit status. */
int app_shell_tc_mode_from_env(void);

/* Binds and selects the "VeltroxUI" catalogue in <exe folder>/../share/locale/. */
void app_shell_bind_catalogue(void);

/* GLib threads, GDK threads, GTK, and the record of which thread is GTK's. */
void app_shell_gtk_init(int *argc, char ***argv);

/* Registers <exe folder>/../share/<program>/pixmaps/ for the program's pictures. */
void app_shell_add_pixmaps(const char *program);

/* The steps above, then the program's name and version on stdout: returns
 * 1 (the exit status) when TC_MODE is invalid, else 0. */
int app_shell_start(int *argc, char ***argv, const char *program, const char *version);

/* The main window's life: shows it, then under the GDK lock runs init(app),
 * gtk_main until the window is destroyed, and release(app). */
void app_shell_run(GtkWidget *window, int (*init)(void *app), int (*release)(void *app),
                   void *app);

#endif
