/*
 * Keeps the metadata pane's GtkListStore and a local "name<TAB>value" file in step. Reload opens
 * the file and hands it to tmpl_op_metas_read, which appends each usable line as a row and notes
 * skipped lines in a load report. A failed read is kept in app->metalist_unread, and every later
 * save then refuses to write. Each pane change (new row, dropped row, edited cell) first changes
 * the store and then calls tmpl_op_metas_save, which asks through save_over before the first
 * rewrite and gives write_pairs to file_save. Fill copies the rows into two parallel
 * NULL-terminated arrays.
 */
#include "tmpl/tmpl_op_metas.h"

#include <errno.h>
#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "client/veltrox_strerror.h"
#include "common/file_save.h"
#include "common/load_report.h"
#include "common/save_over.h"
#include "common/ui_text_keep.h"
#include "common/ui_dlg.h"

#define _(text) gettext(text)

// The model of the metadata tree view, or NULL before that view is built; every operation below
// returns -2 on NULL.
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

/* The metadata list's boxes, over the main window: an error box for a
 * failure, a warning for what a load left out. */
static void tell(instance_t *app, bool error, const char *title, const std::string &text)
{
    // Invalid UTF-8 in a file name or error text is replaced before it goes to stderr and to a GTK
    // dialog label.
    gchar *valid = g_utf8_make_valid(text.c_str(), -1);
    fprintf(stderr, "%s: %s\n", title, valid);
    (error ? ui_show_error : ui_show_warning)(app->ui[UI_WINDOW], title, valid);
    g_free(valid);
}

static std::string shown_name(const char *filename)
{
    // Converts the file name from the file system's encoding into UTF-8 text fit for display.
    gchar *name = g_filename_display_name(filename);
    std::string out = name;
    g_free(name);
    return out;
}

int tmpl_op_metas_reload(instance_t *app)
{
    GtkListStore *store = metas_store(app);
    if (!app->metalist_filename[0] || !store)
        return -2;
    FILE *f = fopen(app->metalist_filename, "r");
    // errno is taken right after fopen, before another call can change it.
    int r = f ? 0 : -errno;
    load_report_t report;
    int loaded = 0;
    if (f) {
        r = tmpl_op_metas_read(app, f, &report, &loaded);
        fclose(f);
    }
    // A missing file is no error: no box, and metalist_unread stays unset, so saves are not
    // blocked.
    if (r == -ENOENT)
        return -2; /* none yet: the first change makes it */

    std::string name = shown_name(app->metalist_filename);
    if (r < 0) {
        /* Rows read before a failed read stay, but a save would drop the rest. */
        app->metalist_unread = r;
        tell(app, true, _("Metadata List Error"),
             std::string(_("Cannot read the metadata list [")) + name + "]: " +
                 veltrox_strerror(r) + "\n" +
                 _("Changes to the metadata pane are not saved, so the file stays as it is."));
        return r;
    }
    // The warning appears only when lines were skipped; loaded is the number of rows actually
    // appended.
    if (load_report_count(&report))
        tell(app, false, _("Metadata List"),
             std::string(_("The metadata list [")) + name + "]: " + std::to_string(loaded) +
                 _(" pairs loaded.\n") + load_report_text(&report) +
                 _("The next change of the pane asks before it writes the file without the "
                   "skipped lines."));
    // Records how many lines were skipped; save_over_ask later uses this before it writes over
    // them.
    save_over_loaded(&app->metalist_save_over, load_report_count(&report));
    return 0;
}

static const char why_no_tab[] = "skipped, without a TAB between name and value";
static const char why_nul[] = "skipped, with a NUL byte";
static const char why_not_utf8[] = "skipped, not valid UTF-8 (a character cut short?)";

int tmpl_op_metas_read(instance_t *app, FILE *f, load_report_t *report, int *loaded)
{
    GtkListStore *store = metas_store(app);
    if (!store)
        return -2;
    /* Whole lines, however long. */
    char *line = NULL;
    size_t cap = 0;
    ssize_t len;
    int n = 0;
    // getline enlarges line to hold a whole line, and len counts every byte read, including NUL
    // bytes.
    while ((len = getline(&line, &cap, f)) != -1) {
        n++;
        // strlen stops at the first NUL, so "a\0b\n" gives len 4 but strlen 1, which marks the
        // line.
        bool nul = strlen(line) < (size_t)len;
        // Cutting first at "\n" and then at "\r" makes a CRLF line end the same way as an LF line.
        line[strcspn(line, "\n")] = 0;
        line[strcspn(line, "\r")] = 0;
        // A line holding only a NUL byte has an empty text but nul set, so it is reported instead
        // of passed over.
        if ((!line[0] && !nul) || line[0] == '#')
            continue; /* empty lines and comments are no pairs */
        char *tab = strchr(line, '\t');
        /* Cut at a NUL, a name or value would be another one; texts that
         * are no UTF-8 cannot go into the pane or a server call. */
        const char *why = nul ? why_nul : !tab ? why_no_tab
                          : !g_utf8_validate(line, -1, NULL) ? why_not_utf8 : NULL;
        if (why) {
            if (report)
                load_report_add(report, why, n);
            continue;
        }
        *tab = 0;
        append_pair(store, line, tab + 1);
        if (loaded)
            (*loaded)++;
    }
    // getline returns -1 both at end of file and on error; ferror tells the two apart.
    int r = ferror(f) ? -errno : 0;
    free(line);
    return r;
}

// The file_save callback, with ctx being the pane's model; rows whose name or value is NULL are
// left out of the file.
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
    // Once the read has failed, the pane may lack rows that are still in the file; the stored read
    // error is returned instead.
    if (app->metalist_unread) {
        fprintf(stderr, "%s: not writing over [%s], which could not be read\n", __func__,
                app->metalist_filename);
        return app->metalist_unread;
    }
    /* Cancelled, the change stays in the pane only, as after a failed save. */
    if (!save_over_ask(&app->metalist_save_over, app->metalist_filename))
        return -ECANCELED;
    // write_pairs runs with the store as its ctx.
    int r = file_save(app->metalist_filename, write_pairs, store);
    if (r)
        tell(app, true, _("Metadata List Error"),
             std::string(_("Cannot save the metadata list [")) +
                 shown_name(app->metalist_filename) + "]: " + veltrox_strerror(r) + "\n" +
                 _("The change stays in the pane only."));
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
    // The save's result is not passed on; its failures are reported by the save itself.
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

// Makes room for count+2 slots: the text goes at count and NULL at count+1 (count 0 gives 2
// slots). On failure realloc leaves the old list as it was, and NULL is returned.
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
            // The key array grows only when both copies were made; *keys may start as NULL with
            // *count 0.
            char **nk = k && v ? grow(*keys, *count, k) : NULL;
            if (nk)
                *keys = nk;
            // The value array grows only after the key array has grown. If it fails, keys already
            // holds k at *count, which the branch below clears.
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
    // Returns 0 even when rows were dropped for lack of memory; *count tells how many were copied.
    return 0;
}

int tmpl_op_metas_edited(instance_t *app, const char *path, int column, const char *text)
{
    GtkListStore *store = metas_store(app);
    GtkTreeIter iter;
    if (!store || !gtk_tree_model_get_iter_from_string(GTK_TREE_MODEL(store), &iter, path))
        return -2;
    /* A commit of what the cell showed changes nothing: the stored value
     * keeps its bytes, TABs and all (only a typed TAB would split the pair
     * it is written as). */
    gchar *stored = NULL;
    gtk_tree_model_get(GTK_TREE_MODEL(store), &iter, column, &stored, -1);
    // The cell counts as untouched when ui_text_keep_pick returns the stored pointer itself.
    bool untouched = stored && text && ui_text_keep_pick(stored, text) == stored;
    g_free(stored);
    if (untouched)
        return 0;
    // A NULL text is stored as an empty string.
    std::string one_line = text ? text : "";
    // Every TAB, LF and CR becomes a blank: "a\tb" is stored as "a b".
    for (char &c : one_line)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    // column is the model column that the edited cell's renderer carries.
    gtk_list_store_set(store, &iter, column, one_line.c_str(), -1);
    tmpl_op_metas_save(app);
    return 0;
}
