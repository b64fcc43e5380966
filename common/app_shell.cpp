/*
 * Gathers each program's common start-up: the timecode mode, the message catalogue, GLib, GDK and
 * GTK thread setup, and the pixmap folder. app_shell_start runs these in order, and app_shell_run
 * carries the window's life under the GDK lock.
 */
#include "common/app_shell.h"

#include <gtk/gtk.h>
#include <libintl.h>
#include <stdio.h>

#include "common/support.h"
#include "common/timecode.h"
#include "common/ui_gtk_thread.h"

#define APP_SHELL_TEXT_DOMAIN "VeltroxUI"

int app_shell_tc_mode_from_env(void)
{
    // Only -22 from tc_setmode counts as failure; any other result lets start-up go on.
    if (tc_setmode(TC_ENV) == -22) {
        fprintf(stderr, "Failed to set timecode mode\n");
        return 1;
    }
    return 0;
}

/* Catalogue and pixmaps live in the share folder beside the program's bin. */
static void share_folder(char *folder, size_t size, const char *below)
{
    char exe_dir[4096];
    this_executable_module_path(exe_dir, sizeof(exe_dir));
    // snprintf cuts a longer path to size, always ending it with a NUL.
    snprintf(folder, size, "%s/../share/%s", exe_dir, below);
}

void app_shell_bind_catalogue(void)
{
    char folder[4200];
    share_folder(folder, sizeof(folder), "locale/");
    bindtextdomain(APP_SHELL_TEXT_DOMAIN, folder);
    bind_textdomain_codeset(APP_SHELL_TEXT_DOMAIN, "UTF-8");
    textdomain(APP_SHELL_TEXT_DOMAIN);
    fprintf(stderr, "bindtextdomain(%s)\n", folder);
}

void app_shell_gtk_init(int *argc, char ***argv)
{
#if !GLIB_CHECK_VERSION(2, 32, 0)
    g_thread_init(NULL);
#endif
    // GDK threads are set up before gtk_init, and the GTK thread is recorded only after gtk_init
    // has run on this thread.
    gdk_threads_init();
    gtk_set_locale();
    gtk_init(argc, argv);
    ui_gtk_thread_init();
}

void app_shell_add_pixmaps(const char *program)
{
    char below[512];
    snprintf(below, sizeof(below), "%s/pixmaps/", program);
    char folder[4200];
    share_folder(folder, sizeof(folder), below);
    add_pixmap_directory(folder);
    fprintf(stderr, "add_pixmap_directory(%s)\n", folder);
}

void app_shell_run(GtkWidget *window, int (*init)(void *app), int (*release)(void *app),
                   void *app)
{
    gtk_widget_show(window);
    gdk_threads_enter();
    // init runs under the lock before gtk_main, and release runs after gtk_main returns once the
    // window is destroyed; neither result is looked at.
    init(app);
    gtk_main();
    release(app);
    gdk_threads_leave();
}

int app_shell_start(int *argc, char ***argv, const char *program, const char *version)
{
    if (app_shell_tc_mode_from_env())
        return 1;
    tc_test();
    app_shell_bind_catalogue();
    app_shell_gtk_init(argc, argv);
    app_shell_add_pixmaps(program);
    g_print("%s-%s\n", program, version);
    return 0;
}
