/*
 * Runs the task list windows of the library browser, one per kind, each described by a
 * library_tasks_kind_t that supplies fetching, row filling, task identity and the button
 * operations. A fetch runs on a std::thread and posts its answer to the GTK thread with
 * gdk_threads_add_idle. answer_idle joins the worker, fills the list and starts one more fetch if
 * a reload was asked meanwhile, so each window runs at most one fetch at a time. Rows remember
 * which task they showed, and the buttons act only on selected tasks that a fresh listing still
 * holds. Release marks the record closed and, while an answer is still due, leaves its freeing to
 * that answer.
 */
#include "common/library/library_tasks.h"

#include "client/strl.h"
#include "common/srv/srv_long_press.h"
#include "common/srv/srv_result.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#define _(text) gettext(text)

struct library_tasks {
    library_t *lib = nullptr;
    const library_tasks_kind_t *kind = nullptr;
    GtkWidget *window = nullptr;
    GtkWidget *view = nullptr;
    GtkWidget *status = nullptr;
    GtkListStore *store = nullptr; /* our own reference: the view lets go while rebuilding */
    guint timer = 0;

    std::thread worker;
    bool busy = false;    /* a fetch is in flight; its answer not applied yet */
    bool again = false;   /* a reload was asked while busy */
    bool closed = false;  /* the browser was released: answers only free */
    struct library_tasks_answer *posted = nullptr; /* set by the worker before it posts */
    int fetches = 0;
    std::string status_text;
    /* The requests of the fetch the rows show, by array position (a row's
     * idx column). */
    std::vector<library_tasks_identity_t> shown;
};

/* One fetch's answer, handed from the worker to the GTK thread. */
struct library_tasks_answer {
    library_tasks *tasks;
    void *recs;
    int count;
};

static void fetch_start(library_tasks *t);

static void set_status(library_tasks *t, const std::string &text)
{
    t->status_text = text;
    if (t->status)
        gtk_label_set_text(GTK_LABEL(t->status), text.c_str());
}

static bool same_task(const library_tasks_identity_t &a, const library_tasks_identity_t &b)
{
    // A task is the same only when both id and creation time agree, so an id reused after a server
    // restart counts as another task.
    return a.id == b.id && a.created == b.created;
}

static bool among(const std::vector<library_tasks_identity_t> &tasks,
                  const library_tasks_identity_t &task)
{
    return std::any_of(tasks.begin(), tasks.end(),
                       [&](const library_tasks_identity_t &t) { return same_task(t, task); });
}

/* The request a row was filled from; false for a row of no known fetch. */
static bool row_task(library_tasks *t, GtkTreeIter *it, library_tasks_identity_t *task)
{
    int idx = -1;
    gtk_tree_model_get(GTK_TREE_MODEL(t->store), it, t->kind->column_idx, &idx, -1);
    // An index past the current shown list belongs to no known fetch.
    if (idx < 0 || (size_t)idx >= t->shown.size())
        return false;
    *task = t->shown[(size_t)idx];
    return true;
}

static std::vector<library_tasks_identity_t> selected_tasks(library_tasks *t)
{
    std::vector<library_tasks_identity_t> tasks;
    GtkTreeModel *model = NULL;
    GList *rows = gtk_tree_selection_get_selected_rows(
        gtk_tree_view_get_selection(GTK_TREE_VIEW(t->view)), &model);
    for (GList *r = rows; r; r = r->next) {
        GtkTreeIter it;
        library_tasks_identity_t task;
        if (gtk_tree_model_get_iter(model, &it, (GtkTreePath *)r->data) && row_task(t, &it, &task))
            tasks.push_back(task);
    }
    g_list_free_full(rows, (GDestroyNotify)gtk_tree_path_free);
    return tasks;
}

static std::vector<library_tasks_identity_t> identities(const library_tasks_kind_t *k,
                                                        const void *recs, int count)
{
    std::vector<library_tasks_identity_t> tasks;
    for (int i = 0; i < count; i++)
        tasks.push_back(k->identity((const unsigned char *)recs + (size_t)i * k->rec_size));
    return tasks;
}

static void fill(library_tasks *t, const library_tasks_answer *a)
{
    const library_tasks_kind_t *k = t->kind;
    GtkTreeModel *model = GTK_TREE_MODEL(t->store);
    const unsigned char *recs = (const unsigned char *)a->recs;
    // The count alone decides between refreshing in place and rebuilding: 3 rows and 3 records are
    // refilled through each row's idx, while 3 rows and 4 records rebuild the list.
    if (gtk_tree_model_iter_n_children(model, NULL) == a->count) {
        /* Same count: rows keep their place, but a row may now hold another
         * task, also one under a chosen id (the server restarted); the
         * selection stays on the very tasks the operator chose, so the
         * buttons never act on one they did not. */
        std::vector<library_tasks_identity_t> chosen = selected_tasks(t);
        t->shown = identities(k, a->recs, a->count);
        GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(t->view));
        GtkTreeIter it;
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok;
             ok = gtk_tree_model_iter_next(model, &it)) {
            int idx = -1;
            gtk_tree_model_get(model, &it, k->column_idx, &idx, -1);
            // A row whose idx is out of range keeps its old cells but is still reselected by its
            // task.
            if (idx >= 0 && idx < a->count)
                k->fill_row(t->lib, t->store, &it, recs + (size_t)idx * k->rec_size, idx);
            library_tasks_identity_t task;
            if (row_task(t, &it, &task) && among(chosen, task))
                gtk_tree_selection_select_iter(sel, &it);
            else
                gtk_tree_selection_unselect_iter(sel, &it);
        }
        return;
    }
    t->shown = identities(k, a->recs, a->count);
    // Detaching the model spares the view per-row updates while the store is cleared and refilled.
    g_object_ref(t->store);
    gtk_tree_view_set_model(GTK_TREE_VIEW(t->view), NULL);
    gtk_list_store_clear(t->store);
    for (int i = 0; i < a->count; i++) {
        GtkTreeIter it;
        gtk_list_store_append(t->store, &it);
        k->fill_row(t->lib, t->store, &it, recs + (size_t)i * k->rec_size, i);
    }
    gtk_tree_view_set_model(GTK_TREE_VIEW(t->view), GTK_TREE_MODEL(t->store));
    g_object_unref(t->store);
}

/* Runs on the GTK thread with the GDK lock (gdk_threads_add_idle). */
static gboolean answer_idle(gpointer data)
{
    library_tasks_answer *a = (library_tasks_answer *)data;
    library_tasks *t = a->tasks;
    /* The worker posted this as its last act. */
    if (t->worker.joinable())
        t->worker.join();
    t->busy = false;
    t->posted = nullptr;
    // After release the record exists only for this answer, and this is the last use of t.
    if (t->closed) {
        free(a->recs);
        delete a;
        delete t;
        return FALSE;
    }
    // fetches counts every answer handled, failed ones included.
    t->fetches++;
    if (a->count < 0) {
        /* An empty list would read as "no tasks": the old rows stay. */
        std::string why = _("The task list could not be fetched: the rows shown may be old.");
        set_status(t, why + " (" + std::to_string(a->count) + ")");
    } else {
        set_status(t, "");
        fill(t, a);
    }
    free(a->recs);
    delete a;
    // A reload asked during the fetch runs now, once, however many were asked.
    if (t->again) {
        t->again = false;
        fetch_start(t);
    }
    return FALSE;
}

static void fetch_start(library_tasks *t)
{
    // Calls made while busy collapse into a single later fetch.
    if (t->busy) {
        t->again = true;
        return;
    }
    t->busy = true;
    // The worker gets its own copy of the URL and the kind pointer; besides its answer it writes
    // only t->posted.
    std::string url = t->lib->url;
    const library_tasks_kind_t *k = t->kind;
    t->worker = std::thread([t, url, k] {
        // count starts at -12, so a failed calloc posts a failure without calling fetch.
        auto *a = new library_tasks_answer{t, calloc(LIBRARY_TASKS_MAX, k->rec_size), -12};
        if (a->recs)
            a->count = k->fetch((char *)url.c_str(), LIBRARY_TASKS_MAX, a->recs);
        // A fetch that reports more records than the buffer holds is clamped to LIBRARY_TASKS_MAX.
        if (a->count > LIBRARY_TASKS_MAX)
            a->count = LIBRARY_TASKS_MAX;
        t->posted = a; /* read only after this thread is joined */
        // The answer owns recs; answer_idle frees both, or release does when it takes the answer
        // back.
        gdk_threads_add_idle(answer_idle, a);
    });
}

int library_tasks_reload(library_t *lib, const library_tasks_kind_t *kind)
{
    library_tasks *t = lib->tasks[kind->kind];
    // A closed record only waits for its answer and is never fetched for again.
    if (t && !t->closed)
        fetch_start(t);
    return 0;
}

static gboolean reload_timer(gpointer data)
{
    library_tasks *t = (library_tasks *)data;
    fetch_start(t);
    // TRUE keeps the timer for the window's life; a tick during a fetch only sets again.
    return TRUE;
}

/* What an operation on one task is called in the operator's messages. */
static const char *const op_words[] = {NULL, "the deletion of task ", "the cancellation of task ",
                                       "the restart of task "};

/* The selected requests that the server still holds under their ids,
 * each one checked against the queue as listed now; the others noted as
 * not sent. */
static std::vector<int> still_there(library_tasks *t, const std::vector<library_tasks_identity_t> &chosen,
                                    const char *word, srv_result_batch_t *told)
{
    std::vector<int> ids;
    // With nothing selected no listing is made.
    if (chosen.empty())
        return ids;
    const library_tasks_kind_t *k = t->kind;
    void *recs = calloc(LIBRARY_TASKS_MAX, k->rec_size);
    // The same fetch the list uses, made synchronously here on the press's thread.
    int count = recs ? k->fetch(t->lib->url, LIBRARY_TASKS_MAX, recs) : -12;
    if (count > LIBRARY_TASKS_MAX)
        count = LIBRARY_TASKS_MAX;
    // A failed listing is noted once for the press, and each chosen task is then noted as not
    // sent.
    if (count < 0)
        srv_result_note(told, count, _("the listing of the tasks before the press"));
    std::vector<library_tasks_identity_t> now = identities(k, recs, count < 0 ? 0 : count);
    free(recs);
    for (const library_tasks_identity_t &task : chosen) {
        // The words are translated where they are used: for task 42 the note reads as the
        // translated "the deletion of task " followed by 42.
        std::string what = gettext(word) + std::to_string(task.id);
        if (count < 0)
            srv_result_note_unsent(told, what.c_str(), _("the tasks could not be listed"));
        else if (!among(now, task))
            srv_result_note_unsent(told, what.c_str(),
                                   _("the server no longer holds the task shown under this id"));
        else
            ids.push_back(task.id);
    }
    return ids;
}

void library_tasks_button(library_t *lib, const library_tasks_kind_t *kind, int which)
{
    library_tasks *t = lib->tasks[kind->kind];
    if (!t)
        return;
    srv_result_batch_t told;
    const ui_button_desc_t *button = ui_button_lookup(kind->buttons, kind->button_ids[which]);
    // Refresh, and any button whose kind has no operation, only reload.
    if (which != LIBRARY_TASKS_REFRESH && kind->op[which]) {
        /* The listing and one call a task, made off the window's thread. */
        std::vector<library_tasks_identity_t> chosen = selected_tasks(t);
        srv_long_press_run(t->window, button ? _(button->tooltip) : "", (int)chosen.size(),
                           [&](srv_long_press_t *progress) {
            std::vector<int> ids = still_there(t, chosen, op_words[which], &told);
            // Tasks the check dropped count as steps already done: with 5 chosen and 3 still
            // there, the progress starts at 2.
            int step = (int)(chosen.size() - ids.size());
            for (int id : ids) {
                srv_long_press_step(progress, step++);
                std::string what = gettext(op_words[which]) + std::to_string(id);
                if (!srv_result_skip_silent(&told, what.c_str()))
                    srv_result_note(&told, kind->op[which](lib->url, id), what.c_str());
            }
            srv_long_press_step(progress, step);
        });
    }
    // The list reloads whatever the press's outcome, so it shows what the server did.
    library_tasks_reload(lib, kind);
    srv_result_batch_tell(t->window, button ? _(button->tooltip) : "", &told,
                          _("The list shows what the server did once it answers again."));
}

static void on_button(GtkWidget *button, gpointer data)
{
    library_tasks *t = (library_tasks *)data;
    // Buttons are found by their slot in lib->ui: the four slots from button_slot are indexed by
    // which.
    for (int which = 0; which < 4; which++)
        if (t->lib->ui[t->kind->button_slot + which] == button)
            library_tasks_button(t->lib, t->kind, which);
}

static gboolean on_key(GtkWidget *, GdkEventKey *event, gpointer data)
{
    library_tasks *t = (library_tasks *)data;
    // Other keys go on to the view's own handling.
    if (event->keyval != GDK_Delete && event->keyval != GDK_KP_Delete)
        return FALSE;
    library_tasks_button(t->lib, t->kind, LIBRARY_TASKS_DELETE);
    return TRUE;
}

static gboolean hide_on_delete(GtkWidget *window, GdkEvent *, gpointer)
{
    // Closing only hides the window; the record, its timer and its fetches live on until
    // library_tasks_release.
    gtk_widget_hide(window);
    return TRUE;
}

static void build(library_tasks *t)
{
    library_t *lib = t->lib;
    const library_tasks_kind_t *k = t->kind;
    t->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(t->window), k->f_translate_title ? _(k->title) : k->title);
    gtk_window_set_default_size(GTK_WINDOW(t->window), 800, 600);
    g_signal_connect(t->window, "delete_event", G_CALLBACK(hide_on_delete), NULL);
    lib->ui[k->slot_window] = t->window;

    GtkWidget *vbox = gtk_vbox_new(FALSE, 2);
    gtk_container_add(GTK_CONTAINER(t->window), vbox);

    GtkWidget *toolbar = gtk_hbox_new(FALSE, 0);
    for (int which : {LIBRARY_TASKS_REFRESH, LIBRARY_TASKS_RESTART, LIBRARY_TASKS_DELETE,
                      LIBRARY_TASKS_CANCEL}) {
        const ui_button_desc_t *info = ui_button_lookup(k->buttons, k->button_ids[which]);
        GtkWidget *button = ui_create_button_image(info);
        if (info && info->hookup)
            g_object_set_data(G_OBJECT(t->window), info->hookup, button);
        lib->ui[k->button_slot + which] = button;
        g_signal_connect(button, "clicked", G_CALLBACK(on_button), t);
        gtk_box_pack_start(GTK_BOX(toolbar), button, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(vbox), toolbar, FALSE, FALSE, 0);

    GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    t->view = ui_create_treeview_list(NULL, NULL, k->columns);
    char name[64];
    // view_name is a printf format that receives 1.
    snprintf(name, sizeof(name), k->view_name, 1);
    gtk_widget_set_name(t->view, name);
    t->store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(t->view)));
    g_object_ref(t->store);
    g_signal_connect(t->view, "key-press-event", G_CALLBACK(on_key), t);
    lib->ui[k->slot_list] = t->view;
    gtk_container_add(GTK_CONTAINER(scroll), t->view);
    gtk_box_pack_start(GTK_BOX(vbox), scroll, TRUE, TRUE, 0);

    t->status = gtk_label_new("");
    gtk_misc_set_alignment(GTK_MISC(t->status), 0, 0.5);
    gtk_box_pack_start(GTK_BOX(vbox), t->status, FALSE, FALSE, 2);
    gtk_widget_show_all(vbox);

    /* For the program's life, hidden or not; the fetch leaves this thread
     * free however long the server takes. */
    t->timer = gdk_threads_add_timeout(LIBRARY_TASKS_RELOAD_MS, reload_timer, t);
}

void library_tasks_open(library_t *lib, const library_tasks_kind_t *kind)
{
    // A reference to the slot, so a newly built record lands in lib->tasks.
    library_tasks *&t = lib->tasks[kind->kind];
    for (int i = 0; i < kind->icon_count; i++) {
        GtkWidget *&slot = lib->ui[kind->icon_slot + i];
        // Each open loads the state icons again and drops the previous pixbufs; the slots hold
        // pixbufs cast to widgets, which library_tasks_state_icon casts back.
        if (slot)
            g_object_unref(slot);
        slot = (GtkWidget *)gdk_pixbuf_new_from_inline(-1, kind->icons[i], FALSE, NULL);
    }
    if (!t) {
        t = new library_tasks;
        t->lib = lib;
        t->kind = kind;
        build(t);
    }
    gtk_widget_show(t->window);
    gtk_window_present(GTK_WINDOW(t->window));
    // Each open also fetches at once instead of waiting for the timer.
    library_tasks_reload(lib, kind);
}

GtkWidget *library_tasks_window(library_t *lib, int kind)
{
    return lib->tasks[kind] ? lib->tasks[kind]->window : NULL;
}

int library_tasks_fetches(library_t *lib, int kind)
{
    return lib->tasks[kind] ? lib->tasks[kind]->fetches : 0;
}

const char *library_tasks_status(library_t *lib, int kind)
{
    return lib->tasks[kind] ? lib->tasks[kind]->status_text.c_str() : "";
}

GdkPixbuf *library_tasks_state_icon(library_t *lib, int first_slot, int state)
{
    // Icons are indexed by state modulo 5, with negative states taking the first: state 7 gives
    // first_slot+2.
    return (GdkPixbuf *)lib->ui[first_slot + (state < 0 ? 0 : state % 5)];
}

void library_tasks_comment(int state, int progress, const char *error, char *out, size_t size)
{
    // State 0 gives an empty comment, state 1 a percentage such as 42%, and any other state the
    // error text.
    if (state == 0)
        out[0] = 0;
    else if (state == 1)
        snprintf(out, size, "%d%%", progress);
    else
        strlcpy(out, error, size);
}

void library_tasks_time(int64_t t, char *out, size_t size)
{
    time_t tt = (time_t)t;
    struct tm tm;
    // out needs 20 bytes, 19 characters and the terminator; with less, or when the time cannot be
    // converted, it is left empty.
    if (!localtime_r(&tt, &tm) || !strftime(out, size, "%Y-%m-%d %H:%M:%S", &tm))
        out[0] = 0;
}

void library_tasks_release(library_t *lib)
{
    for (library_tasks *&t : lib->tasks) {
        if (!t)
            continue;
        // The timer goes first, so no tick starts a fetch after closed is set.
        if (t->timer)
            g_source_remove(t->timer);
        t->closed = true;
        /* The worker only fetches and posts; its answer finds the record
         * closed and frees it. */
        if (t->worker.joinable())
            t->worker.join();
        const library_tasks_kind_t *k = t->kind;
        gtk_widget_destroy(t->window);
        // Drops the reference taken in build.
        g_object_unref(t->store);
        for (int slot : {k->slot_list, k->slot_window})
            lib->ui[slot] = NULL;
        for (int which = 0; which < 4; which++)
            lib->ui[k->button_slot + which] = NULL;
        for (int i = 0; i < k->icon_count; i++) {
            GtkWidget *&slot = lib->ui[k->icon_slot + i];
            if (slot)
                g_object_unref(slot);
            slot = NULL;
        }
        /* An answer posted but not run (the main loop may be over) is
         * taken back, so nothing is left behind. */
        if (t->busy && t->posted && g_source_remove_by_user_data(t->posted)) {
            free(t->posted->recs);
            delete t->posted;
            t->busy = false;
        }
        // If the answer is still queued the record stays, and answer_idle frees it; otherwise it
        // goes now.
        if (!t->busy)
            delete t;
        // The slot is cleared either way, so the browser never reaches a record left for its
        // answer to free.
        t = NULL;
    }
}
