/* The template builder's metadata list file: any file loads safely into the
 * pane's list as UTF-8 pairs, and what is saved from it loads back as the
 * same pairs and saves again to the very same text. The list needs no display. */

#include "fuzz/fuzz_file.h"
#include "tmpl/tmpl_op_metas.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

namespace {

/* An application record with only the metadata pane's list, made once
 * (a list and its view cost more to make than an input to read); each
 * input starts it empty. */
struct metas_only {
    std::unique_ptr<instance_t> app{new instance_t()};
    GtkListStore *store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);

    metas_only()
    {
        GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
        app->ui[UI_TMPL_METALIST] = GTK_WIDGET(g_object_ref_sink(view));
    }
    ~metas_only()
    {
        gtk_widget_destroy(app->ui[UI_TMPL_METALIST]);
        g_object_unref(app->ui[UI_TMPL_METALIST]);
        g_object_unref(store);
    }

    void clear() { gtk_list_store_clear(store); }

    int load(const void *data, size_t size)
    {
        FILE *f = fuzz_file_read(data, size);
        int r = tmpl_op_metas_read(app.get(), f);
        fclose(f);
        return r;
    }

    std::string saved()
    {
        return fuzz_file_written([this](FILE *f) { return tmpl_op_metas_write(app.get(), f); });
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
            /* What the pane holds goes into server calls: UTF-8 only. */
            if (!name || !value || !g_utf8_validate(name, -1, NULL) ||
                !g_utf8_validate(value, -1, NULL))
                abort();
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

    static metas_only first, second;
    first.clear();
    if (first.load(data, size) != 0)
        abort();
    std::string saved = first.saved();

    second.clear();
    if (second.load(saved.data(), saved.size()) != 0 || first.pairs() != second.pairs())
        abort();
    if (second.saved() != saved)
        abort();
    return 0;
}
