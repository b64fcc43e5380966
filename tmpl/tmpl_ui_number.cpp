/*
 * Reads a page's number entries in one pass, converting each non-empty text with typed_number_int
 * against its field's range. The messages of every refused field are gathered into one error box,
 * and the first refused entry supplies the result code and takes the focus.
 */
#include "tmpl/tmpl_ui_number.h"

#include <libintl.h>

#include <string>

#include "common/typed_number.h"
#include "common/ui_dlg.h"

#define _(text) gettext(text)

int tmpl_ui_numbers_read(tmpl_ctx_t *ctx, const tmpl_number_field_t *fields, int n, int *values,
                         int *empty, const char *title)
{
    int first = 0;
    GtkWidget *focus = NULL;
    std::string told;
    for (int i = 0; i < n; i++) {
        const char *text = gtk_entry_get_text(GTK_ENTRY(ctx->ui[fields[i].id]));
        values[i] = 0;
        empty[i] = !text[0];
        if (empty[i])
            continue;
        char msg[512];
        int r = typed_number_int(_(fields[i].label), text, fields[i].min, fields[i].max,
                                 &values[i], msg, sizeof(msg));
        if (r == 0)
            continue;
        // Later refusals only add their message; they change neither the result nor the focus.
        if (!first) {
            first = r;
            focus = ctx->ui[fields[i].id];
        }
        told += msg;
        told += "\n";
    }
    if (!first)
        return 0;
    told += _("Nothing was saved: correct the text and save again.");
    ui_show_error(NULL, title, told.c_str());
    gtk_widget_grab_focus(focus);
    return first;
}
