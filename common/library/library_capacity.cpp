/*
 * Asks the library server for its state and, when a used-space limit is set and reached, asks the
 * operator whether to continue. Returns 1 to go on, the dialog's answer, or a negative code when
 * the state could not be fetched.
 */
#include "common/library/library_ops.h"

#include "common/ui_dlg.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>

int library_capacity_lim_warning(library_t *lib)
{
    // Copied while the GDK lock is held, since the server call below runs without it.
    char url[sizeof(lib->url)];
    strlcpy(url, lib->url, sizeof(url));
    veltrox_lib_state_t *state = NULL;
    gdk_threads_leave();
    int r = veltrox_lib_state(url, 128, &state);
    gdk_threads_enter();
    if (r < 0 || !state) {
        free(state);
        return r < 0 ? r : -14;
    }

    int answer = 1;
    if (lib->cap_limit && state->total_space == 0) {
        /* Nothing to measure against: a recording must not be stopped by it. */
        fprintf(stderr, "library_capacity_lim_warning: total space is 0, capacity not checked\n");
    } else if (lib->cap_limit) {
        // Integer percentage used: with free 150 and total 1000, 15000/1000 gives 15, so cap is
        // 85, which prompts when the limit is 80.
        int cap = (int)(100 - state->free_space * 100 / state->total_space);
        if (cap >= lib->cap_limit) {
            char msg[260];
            snprintf(msg, sizeof(msg), "%s(%d%%)%s%d%%. %s", gettext("Library capacity"), cap,
                     gettext(" is over "), lib->cap_limit, gettext("Continue?"));
            answer = ui_dialog_ok_cancel(msg);
        }
    }
    free(state);
    return answer;
}
