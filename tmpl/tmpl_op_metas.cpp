#include "tmpl/tmpl_op_metas.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "client/veltrox_strerror.h"
#include "common/file_save.h"

static GtkListStore *metas_store(instance_t *app)
{
    GtkWidget *view = app->ui[UI_TMPL_METALIST];
    return view ? GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view))) : NULL;
}

static void append_pair(GtkListStore *store, const char *name, const char *value)
{
    GtkTreeIter iter;
    gtk_list_store_append(store, &iter);
    gtk_list_store_set(store, &iter, TMPL_METAS_COLUMN_NAME, name, TMPL_METAS_COLUMN_VALUE, value,
                       -1);
}

int tmpl_op_metas_reload(instance_t *app)
{
    GtkListStore *store = metas_store(app);
    if (!app->metalist_filename[0] || !store)
        return -2;
    FILE *f = fopen(app->metalist_filename, "r");
    if (!f)
        return -2;
    int r = tmpl_op_metas_read(app, f);
    fclose(f);
    return r;
}

int tmpl_op_metas_read(instance_t *app, FILE *f)
{
    GtkListStore *store = metas_store(app);
    if (!store)
        return -2;
    /* Whole lines, however long. */
    char *line = NULL;
    size_t cap = 0;
    while (getline(&line, &cap, f) != -1) {
        line[strcspn(line, "\n")] = 0;
        line[strcspn(line, "\r")] = 0;
        char *tab = strchr(line, '\t');
        if (!line[0] || line[0] == '#' || !tab)
            continue;
        *tab = 0;
        append_pair(store, line, tab + 1);
    }
    free(line);
    return 0;
}

static int write_pairs(FILE *f, void *ctx)
{
    GtkTreeModel *model = GTK_TREE_MODEL(ctx);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        gchar *name = NULL, *value = NULL;
        gtk_tree_model_get(model, &iter, TMPL_METAS_COLUMN_NAME, &name, TMPL_METAS_COLUMN_VALUE,
                           &value, -1);
        int r = 0;
        if (name && value && fprintf(f, "%s\t%s\n", name, value) < 0)
            r = errno ? -errno : -5;
        g_free(name);
        g_free(value);
        if (r)
            return r;
    }
    return 0;
}

int tmpl_op_metas_save(instance_t *app)
{
    GtkListStore *store = metas_store(app);
    if (!app->metalist_filename[0] || !store)
        return -2;
    int r = file_save(app->metalist_filename, write_pairs, store);
    if (r)
        fprintf(stderr, "%s: failed to save [%s]: %s\n", __func__, app->metalist_filename,
                veltrox_strerror(r));
    return r;
}

int tmpl_op_metas_write(instance_t *app, FILE *f)
{
    GtkListStore *store = metas_store(app);
    return store ? write_pairs(f, store) : -2;
}

int tmpl_op_metas_new(instance_t *app)
{
    GtkListStore *store = metas_store(app);
    if (!store)
        return -2;
    append_pair(store, "Foo", "Bar");
    tmpl_op_metas_save(app);
    return 0;
}

int tmpl_op_metas_drop(instance_t *app)
{
    GtkListStore *store = metas_store(app);
    if (!store)
        return -2;
    GtkTreeSelection *selection =
        gtk_tree_view_get_selection(GTK_TREE_VIEW(app->ui[UI_TMPL_METALIST]));
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, NULL, &iter))
        return -2;
    gtk_list_store_remove(store, &iter);
    tmpl_op_metas_save(app);
    return 0;
}

static char **grow(char **list, int count, char *text)
{
    char **bigger = (char **)realloc(list, sizeof(char *) * (count + 2));
    if (!bigger)
        return NULL;
    bigger[count] = text;
    bigger[count + 1] = NULL;
    return bigger;
}

int tmpl_op_metas_fill(instance_t *app, int *count, char ***keys, char ***values)
{
    GtkListStore *store = metas_store(app);
    if (!store)
        return -2;
    GtkTreeModel *model = GTK_TREE_MODEL(store);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        gchar *name = NULL, *value = NULL;
        gtk_tree_model_get(model, &iter, TMPL_METAS_COLUMN_NAME, &name, TMPL_METAS_COLUMN_VALUE,
                           &value, -1);
        if (name && value) {
            char *k = strdup(name), *v = strdup(value);
            char **nk = k && v ? grow(*keys, *count, k) : NULL;
            if (nk)
                *keys = nk;
            char **nv = nk ? grow(*values, *count, v) : NULL;
            if (nv) {
                *values = nv;
                (*count)++;
            } else {
                /* Out of memory: keep both arrays at the same, terminated length. */
                if (nk)
                    (*keys)[*count] = NULL;
                free(k);
                free(v);
            }
        }
        g_free(name);
        g_free(value);
    }
    return 0;
}

int tmpl_op_metas_edited(instance_t *app, const char *path, int column, const char *text)
{
    GtkListStore *store = metas_store(app);
    GtkTreeIter iter;
    if (!store || !gtk_tree_model_get_iter_from_string(GTK_TREE_MODEL(store), &iter, path))
        return -2;
    std::string one_line = text ? text : "";
    for (char &c : one_line)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    gtk_list_store_set(store, &iter, column, one_line.c_str(), -1);
    tmpl_op_metas_save(app);
    return 0;
}
