/*
 * Keeps one flag per file, set by a load that skipped records and cleared by a save to another
 * file or by an OK to the question save_over_ask puts before a save over it.
 */
#include "common/save_over.h"

#include <libintl.h>
#include <stdio.h>

#include <string>

#include "common/ui_dlg.h"

void save_over_loaded(save_over_t *s, int skipped)
{
    s->f_skipped = skipped > 0;
}

void save_over_saved_as(save_over_t *s)
{
    s->f_skipped = false;
}

int save_over_ask(save_over_t *s, const char *filename)
{
    if (!s->f_skipped)
        return 1;
    std::string question =
        std::string(gettext("Records of this file were skipped when it was loaded: saving over "
                            "it drops them from the file for good. Save over it?\n")) +
        (filename ? filename : "");
    if (!ui_dialog_ok_cancel(question.c_str())) {
        fprintf(stderr, "save_over_ask: not saving over [%s], the operator cancelled\n",
                filename ? filename : "");
        return 0;
    }
    // Cleared so later saves over the same file write without asking again.
    s->f_skipped = false;
    return 1;
}
