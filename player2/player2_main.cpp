#include "player2/player2_main.h"

#include <gtk/gtk.h>
#include <libintl.h>
#include <stdio.h>

#include "common/single_instance_check.h"
#include "common/support.h"
#include "common/timecode.h"
#include "common/ui_gtk_thread.h"
#include "player2/instance.h"

#define PLAYER2_TEXT_DOMAIN "VeltroxUI"

namespace {

/* Catalogue and pixmaps live in the share folder beside the program's bin. */
void player2_share_folders(void)
{
    char exe_dir[4096];
    this_executable_module_path(exe_dir, sizeof(exe_dir));

    char folder[4200];
    snprintf(folder, sizeof(folder), "%s/../share/locale/", exe_dir);
    bindtextdomain(PLAYER2_TEXT_DOMAIN, folder);
    bind_textdomain_codeset(PLAYER2_TEXT_DOMAIN, "UTF-8");
    textdomain(PLAYER2_TEXT_DOMAIN);
    fprintf(stderr, "bindtextdomain(%s)\n", folder);
}

void player2_pixmaps_folder(void)
{
    char exe_dir[4096];
    this_executable_module_path(exe_dir, sizeof(exe_dir));

    char folder[4200];
    snprintf(folder, sizeof(folder), "%s/../share/" INSTANCE_APP_NAME "/pixmaps/", exe_dir);
    add_pixmap_directory(folder);
    fprintf(stderr, "add_pixmap_directory(%s)\n", folder);
}

} // namespace

int player2_main(int argc, char **argv)
{
    if (tc_setmode(TC_ENV) == -22) {
        fprintf(stderr, "Failed to set timecode mode\n");
        return 1;
    }

    player2_share_folders();

#if !GLIB_CHECK_VERSION(2, 32, 0)
    g_thread_init(NULL);
#endif
    gdk_threads_init();
    gtk_set_locale();
    gtk_init(&argc, &argv);
    ui_gtk_thread_init();

    player2_pixmaps_folder();

    g_print("%s-%s\n", INSTANCE_APP_NAME, INSTANCE_APP_VERSION);

    instance_t *app = instance_create(argc, argv);
    veltroxbox_whois_init(&app->whois);
    if (app->f_single_instance)
        single_instance_check(INSTANCE_APP_NAME, app->window_title);

    if (app->window) {
        gtk_widget_show(app->window);
        gdk_threads_enter();
        instance_init(app);
        gtk_main();
        instance_release(app);
        gdk_threads_leave();
    }

    veltroxbox_whois_release(&app->whois);
    instance_destroy(&app);
    return 0;
}
