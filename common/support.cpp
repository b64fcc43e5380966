#include "common/support.h"

#include "platform/platform_exe.h"

#include <glib.h>

/* Set up at start-up, before any other thread runs; lives for the process. */
static GList *pixmaps_directories = NULL;

void add_pixmap_directory(const char *directory)
{
    pixmaps_directories = g_list_prepend(pixmaps_directories, g_strdup(directory));
}

char *this_executable_module_path(char *path, size_t path_limit)
{
    if (!path_limit)
        return path;
    if (platform_exe_path(path, path_limit) < 0) {
        path[0] = '\0';
        return path;
    }
    char *slash = strrchr(path, '/');
    if (slash)
        *slash = '\0';
    return path;
}

void gdk_flushE(void)
{
}
