/*
 * Shows the presets file's load report, when there is one, both in the log and in a warning box,
 * and tells the caller whether it was shown.
 */
#include "common/settings/settings_amap_load.h"

#include <libintl.h>

#include <string>

#include "common/settings/settings_amap_presets.h"
#include "common/ui_dlg.h"

#define _(text) gettext(text)

int settings_amap_load_tell(GtkWidget *window)
{
    std::string text = settings_amap_presets_load_text();
    if (text.empty())
        return 0;
    g_warning("%s: %s", "settings_amap_load_tell", text.c_str());
    ui_show_warning(window, _("Audio-map presets"), text.c_str());
    return 1;
}
