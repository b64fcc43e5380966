/*
 * Finds a window of another process running this same executable, titled with the program's name
 * or a chosen title, and switches to it. single_instance_find fills a search record with this
 * process's pid and executable path, then walks the windows with single_instance_match. That
 * callback returns 1 on a match and leaves the window in the record's found field.
 * single_instance_check turns a match into activation and exit.
 */
#include "common/single_instance_check.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

struct single_instance_search {
    const char *app_name;
    const char *window_title;
    int pid_curr;
    char exe_curr[4096];
    platform_window_t found;
};

int single_instance_match(const platform_window_info_t *w, void *cookie)
{
    single_instance_search *s = static_cast<single_instance_search *>(cookie);

    // Windows with no known pid, or owned by this process, are skipped.
    if (w->pid <= 0 || w->pid == s->pid_curr)
        return 0;
    char exe[4096];
    // Only windows whose process runs the same executable path go on.
    if (platform_window_process_exe(w->pid, exe, sizeof(exe)) < 0 || strcmp(exe, s->exe_curr))
        return 0;

    if (!w->f_title) {
        fprintf(stderr, "%s:%d window 0x%lx has no title\n", __FILE__, __LINE__, w->id);
        return 0;
    }
    fprintf(stderr, "%s:%d path=[%s], pid=%d, window=0x%lx, aProcessCurr=%d, text=[%s]\n",
            __FILE__, __LINE__, exe, w->pid, w->id, s->pid_curr, w->title);

    // An empty window_title matches nothing, so app_name alone decides.
    if (!strcmp(w->title, s->app_name) || (s->window_title[0] && !strcmp(w->title, s->window_title))) {
        s->found = w->id;
        return 1;
    }
    return 0;
}

} // namespace

int single_instance_find(const char *app_name, const char *window_title,
                         platform_window_t *found)
{
    single_instance_search s = {};
    s.app_name = app_name ? app_name : "";
    s.window_title = window_title ? window_title : "";
    s.pid_curr = (int)getpid();
    // When this process's own path cannot be read, no search is made and 0 is returned.
    if (platform_window_process_exe(s.pid_curr, s.exe_curr, sizeof(s.exe_curr)) < 0)
        return 0;

    int r = platform_window_foreach(single_instance_match, &s);
    if (r < 0)
        return r;
    // A positive walk result means a match was found; a negative one is passed through.
    if (r > 0 && found)
        *found = s.found;
    return r > 0 ? 1 : 0;
}

int single_instance_check(const char *app_name, const char *window_title)
{
    platform_window_t w = 0;
    if (single_instance_find(app_name, window_title, &w) != 1)
        return 0;
    fprintf(stderr, "%s:%d Will switch!\n", __FILE__, __LINE__);
    platform_window_activate(w);
    exit(0);
}
