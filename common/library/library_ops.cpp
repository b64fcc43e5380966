#include "common/library/library_ops.h"

#include "common/library/library_seen.h"
#include "common/srv/srv_result.h"
#include "common/srv/srv_long_press.h"
#include "common/srv/srv_silent.h"
#include "common/ui_dlg.h"
#include "common/ui_g_idle_wrap.h"

#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

/* What the tree does for a press: on the window's thread. */
G_IDLE_WRAP(library_drop_item)
G_IDLE_WRAP(library_subclip_recollapse)

namespace {

/* The selection copies, freed however the handler ends. */
struct selection {
    veltrox_lib_item_t *items = nullptr;
    int items_cnt = 0;
    veltrox_lib_dir_t *dirs = nullptr;
    int dirs_cnt = 0;

    explicit selection(library_t *lib)
    {
        items = library_get_selected_items(lib, &items_cnt);
        dirs = library_get_selected_dirs(lib, &dirs_cnt);
    }
    ~selection()
    {
        free(items);
        free(dirs);
    }
    selection(const selection &) = delete;
    selection &operator=(const selection &) = delete;

    /* The one item or the one folder the question is about, else NULL. */
    const char *one_full(const char **name) const
    {
        if (items_cnt == 1 && dirs_cnt == 0) {
            *name = items[0].name;
            return items[0].full;
        }
        if (items_cnt == 0 && dirs_cnt == 1) {
            *name = dirs[0].name;
            return dirs[0].full;
        }
        return nullptr;
    }
};

/* Asks for a name and cleans it; false when the operator cancelled or the
 * name would be taken as a path step (told with an error box). */
bool ask_name(library_t *lib, const char *question, char *name, size_t size)
{
    if (!ui_dialog_input(gettext(question), (int)size - 1, name, size))
        return false;
    _fix_chars_paths(name);
    if (library_name_usable(name))
        return true;
    fprintf(stderr, "library: name [%s] refused\n", name);
    ui_show_error(library_window(lib), gettext("Library"), gettext("This name cannot be used."));
    return false;
}

/* A destination that did not fit is refused whole, with the reason shown. */
bool destination_ok(library_t *lib, int r, const char *base, const char *name)
{
    if (r == 0)
        return true;
    fprintf(stderr, "library: no destination for [%s] with [%s], r=%d\n", base, name, r);
    ui_show_error(library_window(lib), gettext("Library"),
                  gettext(r == -36 ? "The path would be too long." : "This object cannot be renamed."));
    return false;
}

char *parent_full(const veltrox_lib_subclip_t &sub)
{
    static char none[] = "";
    return sub.parent ? sub.parent->full : none;
}

/* A request's words for the operator: the format's "%s" filled in order. */
std::string what_of(const char *format, const char *a, const char *b = "")
{
    char text[800];
    snprintf(text, sizeof(text), gettext(format), a, b);
    return text;
}

std::string silent_name(library_t *lib)
{
    return std::string("Library ") + lib->host;
}

} // namespace

bool library_press_skip(library_press_t *press, const char *what)
{
    if (!srv_result_skip_silent(&press->told, what))
        return false;
    press->skipped++;
    return true;
}

bool library_press_seen(library_press_t *press, int r, const char *what)
{
    const int unanswered = press->told.unanswered;
    if (library_seen_note(&press->told, r, what))
        return true;
    /* A library silent at the look-up: its own box tells, not a line. */
    if (press->told.unanswered > unanswered)
        press->skipped++;
    return false;
}

void library_tell(library_t *lib, const library_press_t *press)
{
    const srv_result_batch_t *told = &press->told;
    if (told->refused > press->skipped)
        srv_result_batch_tell(library_window(lib), gettext("Library"), told,
                              gettext("The library shows what the server did once it answers "
                                      "again."));
    else if (told->unanswered)
        srv_silent_show(lib->ui[LIBRARY_UI_SEARCH], silent_name(lib).c_str());
}

void library_tell_one(library_t *lib, int r, const char *what)
{
    library_press_t press;
    srv_result_note(&press.told, r, what);
    library_tell(lib, &press);
}

gboolean library_create_dir_srv(GtkWidget *widget, gpointer data)
{
    library_t *lib = (library_t *)data;
    if (library_selection_refused(lib))
        return TRUE;
    selection sel(lib);
    bool beside = sel.items_cnt == 1 && sel.dirs_cnt == 0;
    bool inside = sel.items_cnt == 0 && sel.dirs_cnt == 1;
    if (!beside && !inside)
        return TRUE;

    char name[260] = "New Folder", path[260];
    if (!ask_name(lib, "Enter new directory name:", name, sizeof(name)))
        return TRUE;
    const char *base = beside ? sel.items[0].full : sel.dirs[0].full;
    int r = beside ? library_path_replace_name(base, name, path, sizeof(path))
                   : library_path_join(base, name, path, sizeof(path));
    if (!destination_ok(lib, r, base, name))
        return TRUE;
    r = veltrox_lib_create_dir(lib->url, path);
    fprintf(stderr, "creating: %s, r=%d\n", path, r);
    library_tell_one(lib, r, what_of("the creation of the folder %s", path).c_str());
    return TRUE;
}

gboolean library_rename_item_srv(GtkWidget *widget, gpointer data)
{
    library_t *lib = (library_t *)data;
    if (library_selection_refused(lib))
        return TRUE;
    selection sel(lib);
    const char *old_name = NULL;
    const char *full = sel.one_full(&old_name);
    if (!full || !strcmp(full, "/"))
        return TRUE; /* the root has no name of its own to change */

    char name[260], dst[260];
    strlcpy(name, old_name, sizeof(name));
    const char *question = sel.items_cnt ? "Enter new item name:" : "Enter new dir name:";
    if (!ask_name(lib, question, name, sizeof(name)))
        return TRUE;
    if (!destination_ok(lib, library_path_replace_name(full, name, dst, sizeof(dst)), full, name))
        return TRUE;
    std::string what = what_of("the renaming of %s to %s", full, dst);
    /* Another client may have renamed or replaced the clip while the
     * question was open: only the clip the operator saw is renamed. */
    library_press_t press;
    if (sel.items_cnt && !library_press_seen(&press, library_seen_item(lib, &sel.items[0]),
                                             what.c_str())) {
        library_tell(lib, &press);
        return TRUE;
    }
    /* What the server did comes back through the amend list. */
    int r = veltrox_lib_rename_item(lib->url, (char *)full, dst);
    fprintf(stderr, "renaming: %s -> %s, r=%d\n", full, dst, r);
    library_tell_one(lib, r, what.c_str());
    return TRUE;
}

void library_move_items_into(library_t *lib, const char *folder, const veltrox_lib_dir_t *dirs,
                             int dirs_cnt, const veltrox_lib_item_t *items, int items_cnt)
{
    library_press_t press;
    auto move_one = [&](const char *full, const char *name, const veltrox_lib_item_t *seen) {
        std::string what = what_of("the move of %s into %s", full, folder);
        if (library_press_skip(&press, what.c_str()))
            return;
        if (seen && !library_press_seen(&press, library_seen_item(lib, seen), what.c_str()))
            return;
        char dst[260];
        int r = library_path_join(folder, name, dst, sizeof(dst));
        if (r < 0) {
            fprintf(stderr, "moving: %s into %s: the path would be too long, r=%d\n", full, folder, r);
            srv_result_note_unsent(&press.told, what.c_str(), gettext("the path would be too long"));
            return;
        }
        r = veltrox_lib_rename_item(lib->url, (char *)full, dst);
        fprintf(stderr, "moving: %s -> %s, r=%d\n", full, dst, r);
        srv_result_note(&press.told, r, what.c_str());
    };
    srv_long_press_run(library_window(lib), gettext("Moving library items"), dirs_cnt + items_cnt,
                       [&](srv_long_press_t *progress) {
                           int step = 0;
                           for (int k = 0; k < dirs_cnt; k++) {
                               srv_long_press_step(progress, step++);
                               move_one(dirs[k].full, dirs[k].name, NULL);
                           }
                           for (int k = 0; k < items_cnt; k++) {
                               srv_long_press_step(progress, step++);
                               move_one(items[k].full, items[k].name, &items[k]);
                           }
                           srv_long_press_step(progress, step);
                       });
    library_tell(lib, &press);
}

gboolean library_delete_items_srv(GtkWidget *widget, gpointer data)
{
    library_t *lib = (library_t *)data;
    if (library_selection_refused(lib))
        return TRUE;
    selection sel(lib);
    int subs_cnt = 0;
    std::unique_ptr<veltrox_lib_subclip_t, decltype(&free)> subs(
        library_get_selected_subclips(lib, &subs_cnt), &free);
    if (!ui_dialog_ok_cancel(gettext("Delete selected library items?")))
        return TRUE;

    /* The subclips' clips by value: the tree may reload a clip's row, and
     * free its record, while the calls are on their way. */
    std::vector<veltrox_lib_item_t> parents(subs_cnt);
    for (int k = 0; k < subs_cnt; k++)
        if (subs.get()[k].parent) {
            parents[k] = *subs.get()[k].parent;
            subs.get()[k].parent = &parents[k];
        }

    /* A library that gives no answer is asked nothing more. */
    library_press_t press;
    const int steps = sel.items_cnt + sel.dirs_cnt + subs_cnt;
    srv_long_press_run(library_window(lib), gettext("Deleting library items"), steps,
                       [&](srv_long_press_t *progress) {
        int step = 0;
        for (int k = 0; k < sel.items_cnt; k++) {
            srv_long_press_step(progress, step++);
            std::string what = what_of("the deletion of %s", sel.items[k].full);
            if (library_press_skip(&press, what.c_str()))
                continue;
            /* The question was open a while: only the clip the operator saw. */
            if (!library_press_seen(&press, library_seen_item(lib, &sel.items[k]), what.c_str()))
                continue;
            int r = veltrox_lib_delete_item(lib->url, sel.items[k].full);
            fprintf(stderr, "deleting: %s, r=%d\n", sel.items[k].full, r);
            srv_result_note(&press.told, r, what.c_str());
        }
        for (int k = 0; k < sel.dirs_cnt; k++) {
            srv_long_press_step(progress, step++);
            std::string what = what_of("the deletion of the folder %s", sel.dirs[k].full);
            if (library_press_skip(&press, what.c_str()))
                continue;
            int r = veltrox_lib_delete_dir(lib->url, sel.dirs[k].full);
            fprintf(stderr, "deleting: %s, r=%d\n", sel.dirs[k].full, r);
            srv_result_note(&press.told, r, what.c_str());
            if (r == 0)
                G_IDLE_WRAP_RUN_library_drop_item(lib, sel.dirs[k].full);
        }

        /* Each clip's selected subclips are found again, with one listing, by
         * what their rows showed: another client may have deleted or added one
         * while the question was open, and a position read before would name
         * another. Then the highest position first, so no deletion shifts one
         * still to come; each clip's subclip rows are reloaded once, after its
         * last. */
        veltrox_lib_subclip_t *s = subs.get();
        std::stable_sort(s, s + subs_cnt,
                         [](const veltrox_lib_subclip_t &a, const veltrox_lib_subclip_t &b) {
                             return strcmp(parent_full(a), parent_full(b)) > 0;
                         });
        for (int first = 0, last; first < subs_cnt; first = last) {
            for (last = first + 1; last < subs_cnt && !strcmp(parent_full(s[last]), parent_full(s[first]));)
                last++;
            if (first > 0 && !press.told.unanswered)
                G_IDLE_WRAP_RUN_library_subclip_recollapse(lib, parent_full(s[first - 1]));
            const int n = last - first;
            std::vector<std::string> whats;
            for (int k = first; k < last; k++)
                whats.push_back(what_of("the deletion of the subclip \"%s\" of %s", s[k].title,
                                        parent_full(s[k])));
            std::vector<int> idxs(n, -1);
            int r = press.told.unanswered ? 0 : library_seen_subclips(lib, s + first, n, idxs.data());
            std::vector<int> order;
            for (int k = 0; k < n; k++) {
                if (library_press_skip(&press, whats[k].c_str()))
                    continue;
                if (library_press_seen(&press, r ? r : (idxs[k] < 0 ? -2 : 0), whats[k].c_str()))
                    order.push_back(k);
            }
            std::sort(order.begin(), order.end(), [&](int a, int b) { return idxs[a] > idxs[b]; });
            step += n - (int)order.size();
            for (int k : order) {
                srv_long_press_step(progress, step++);
                if (library_press_skip(&press, whats[k].c_str()))
                    continue;
                int d = veltrox_lib_delete_subclip(lib->url, parent_full(s[first + k]), idxs[k]);
                fprintf(stderr, "deleting: %s[%d], r=%d\n", parent_full(s[first + k]), idxs[k], d);
                srv_result_note(&press.told, d, whats[k].c_str());
            }
        }
        srv_long_press_step(progress, steps);
        if (subs_cnt > 0 && !press.told.unanswered)
            G_IDLE_WRAP_RUN_library_subclip_recollapse(lib, parent_full(s[subs_cnt - 1]));
    });
    library_tell(lib, &press);
    return TRUE;
}
