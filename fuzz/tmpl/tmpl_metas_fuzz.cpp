/* The template builder's metadata list file: any file loads safely into the
 * pane's list, and a saved list loads back as the same pairs. The list needs
 * no display. */

#include "fuzz/fuzz_file.h"
#include "tmpl/tmpl_op_metas.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

namespace {

/* An application record with only the metadata pane's list. */
struct metas_only {
    std::unique_ptr<instance_t> app{new instance_t()};
    GtkListStore *store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);

    explicit metas_only(const char *file)
    {
        GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
        app->ui[UI_TMPL_METALIST] = GTK_WIDGET(g_object_ref_sink(view));
        strncpy(app->metalist_filename, file, sizeof(app->metalist_filename) - 1);
    }
    ~metas_only()
    {
        gtk_widget_destroy(app->ui[UI_TMPL_METALIST]);
        g_object_unref(app->ui[UI_TMPL_METALIST]);
        g_object_unref(store);
    }

    std::string pairs()
    {
        std::string out;
        GtkTreeIter iter;
        GtkTreeModel *model = GTK_TREE_MODEL(store);
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
             ok = gtk_tree_model_iter_next(model, &iter)) {
            gchar *name = NULL, *value = NULL;
            gtk_tree_model_get(model, &iter, 0, &name, 1, &value, -1);
            out += std::string(name ? name : "(null)") + "\t" + (value ? value : "(null)") + "\n";
            g_free(name);
            g_free(value);
        }
        return out;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool gtk = [] {
        gtk_init_check(NULL, NULL); /* without a display the list still works */
        return true;
    }();
    (void)gtk;

    metas_only first(fuzz_file_write(0, data, size));
    if (tmpl_op_metas_reload(first.app.get()) != 0)
        abort();
    strncpy(first.app->metalist_filename, fuzz_file_path(1),
            sizeof(first.app->metalist_filename) - 1);
    if (tmpl_op_metas_save(first.app.get()) != 0)
        abort();

    metas_only second(fuzz_file_path(1));
    if (tmpl_op_metas_reload(second.app.get()) != 0 || first.pairs() != second.pairs())
        abort();
    return 0;
}
