#include "common/library/library_stat.h"

#include "common/library/library_ui.h"
#include "common/ui_g_idle_wrap.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>
#include <limits>
#include <type_traits>
#include <string>
#include <vector>

static void _library_ui_set_capacity_p(library_t *lib, int *cap) { library_ui_set_capacity(lib, *cap); }

G_IDLE_WRAP(_library_ui_set_capacity_p)
G_IDLE_WRAP(library_amend_add_dir)
G_IDLE_WRAP(library_drop_item)
G_IDLE_WRAP(library_reload_dir_items)
G_IDLE_WRAP(library_reload_open_dirs)

namespace {

struct lock_guard {
    GRecMutex *m;
    bool held = true;
    explicit lock_guard(GRecMutex *mutex) : m(mutex) { g_rec_mutex_lock(m); }
    ~lock_guard()
    {
        if (held)
            g_rec_mutex_unlock(m);
    }
    void unlock()
    {
        g_rec_mutex_unlock(m);
        held = false;
    }
    void relock()
    {
        g_rec_mutex_lock(m);
        held = true;
    }
};

/* The folder whose items an entry's path touched: the path up to its last
 * "/", the root for "/x". False for a path without "/". */
bool parent_folder(const char *path, std::string *parent)
{
    const char *slash = strrchr(path, '/');
    if (!slash)
        return false;
    *parent = slash == path ? std::string("/") : std::string(path, slash - path);
    return true;
}

/* One entry on the tree: directly on the GTK thread, else handed to it with
 * the lock released, so the GTK thread never waits for it behind us. */
bool apply_entry(library_t *lib, const char *entry, int f_gtk_thread, lock_guard &guard)
{
    const char *path = entry + 1;
    std::string target = path;
    int (*gtk_call)(library_t *, const char *) = nullptr;
    switch (entry[0]) {
    case '&':
        gtk_call = library_amend_add_dir;
        break;
    case '-':
    case '^':
        gtk_call = library_drop_item;
        break;
    default:
        if (!parent_folder(path, &target))
            return false;
        gtk_call = library_reload_dir_items;
        break;
    }
    if (f_gtk_thread) {
        gtk_call(lib, target.c_str());
        return true;
    }
    guard.unlock();
    if (gtk_call == library_amend_add_dir)
        G_IDLE_WRAP_RUN_library_amend_add_dir(lib, target.c_str());
    else if (gtk_call == library_drop_item)
        G_IDLE_WRAP_RUN_library_drop_item(lib, target.c_str());
    else
        G_IDLE_WRAP_RUN_library_reload_dir_items(lib, target.c_str());
    guard.relock();
    return true;
}

/* Two failure lines alike but for their figures (a time-out's milliseconds,
 * say) tell of the same failure. */
bool same_failure(const char *a, const char *b)
{
    for (;;) {
        while (g_ascii_isdigit(*a))
            a++;
        while (g_ascii_isdigit(*b))
            b++;
        if (*a != *b)
            return false;
        if (!*a)
            return true;
        a++;
        b++;
    }
}

/* One line when the polls start failing or fail another way, one when the
 * server answers again; the polls between only count. */
void note_poll(library_t *lib, int r, const char *why)
{
    lock_guard guard(&lib->lock);
    if (r >= 0) {
        if (lib->poll_failure.failed)
            fprintf(stderr, "%s: %s answers again after %d failed polls\n", "library_stat_notify",
                    lib->url, lib->poll_failure.failed);
        lib->poll_failure.failed = 0;
        lib->poll_failure.why[0] = 0;
        return;
    }
    lib->poll_failure.failed++;
    /* A reply that could not be read wrote its own line. */
    if (!why[0] || (lib->poll_failure.failed > 1 && same_failure(why, lib->poll_failure.why)))
        return;
    fprintf(stderr, "%s\n", why);
    strlcpy(lib->poll_failure.why, why, sizeof(lib->poll_failure.why));
}

} // namespace

int library_stat_capacity(const veltrox_lib_state_t *state)
{
    /* A total of 0 would divide by zero: no figure, an empty gauge. */
    if (!state || state->total_space <= 0)
        return 0;
    __int128 used = 100 - (__int128)state->free_space * 100 / state->total_space;
    if (used > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (used < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return (int)used;
}

int library_stat_notify_data(library_t *lib, veltrox_lib_state_t *state, int f_gtk_thread)
{
    int cap = library_stat_capacity(state);
    g_rec_mutex_lock(&lib->lock);
    bool same_gauge = lib->last_state.f_valid && lib->last_state.cap == cap;
    g_rec_mutex_unlock(&lib->lock);
    /* An idle library polled ten times a second wakes the GTK thread only
     * when the gauge moves. */
    if (!same_gauge) {
        if (f_gtk_thread)
            library_ui_set_capacity(lib, cap);
        else
            G_IDLE_WRAP_RUN__library_ui_set_capacity_p(lib, &cap);
    }

    std::vector<const char *> applied;
    lock_guard guard(&lib->lock);
    lib->last_state.f_valid = 1;
    lib->last_state.cap = cap;
    lib->last_state.total_items = state->total_items;
    lib->last_state.total_space = state->total_space;
    lib->last_state.free_space = state->free_space;

    bool overflowed = false, restarted = false;
    if (lib->f_amend_polled && lib->amend_idx < state->amend_idx) {
        int64_t diff = state->amend_idx - lib->amend_idx;
        int count = state->amend_list_len < 0 ? 0 : state->amend_list_len;
        int d = diff < count ? (int)diff : count;
        /* More changes than the list holds: the older ones are lost. */
        if (diff > count) {
            overflowed = true;
            fprintf(stderr,
                    "%s: %lld changes since the last poll, %d listed: reloading the open "
                    "folders\n",
                    "library_stat_notify", (long long)diff, count);
        }
        lib->amend_idx = state->amend_idx;
        for (int k = d - 1; k >= 0; k--) {
            char *entry = state->amend_list_data[k];
            entry[sizeof(veltrox_lib_amend_entry_t) - 1] = 0;
            if (!entry[0])
                continue;
            if (apply_entry(lib, entry, f_gtk_thread, guard))
                applied.push_back(entry);
        }
    } else {
        /* First poll, or a server that restarted: its list starts anew, and
         * what it held before may be gone, so the open folders list again. */
        restarted = lib->f_amend_polled && state->amend_idx < lib->amend_idx;
        if (restarted)
            fprintf(stderr, "%s: the amend index went back from %lld to %lld: reloading the open "
                            "folders\n",
                    "library_stat_notify", (long long)lib->amend_idx, (long long)state->amend_idx);
        lib->amend_idx = state->amend_idx;
        lib->f_amend_polled = 1;
    }
    if (overflowed || restarted) {
        lib->resync_gen++;
        if (f_gtk_thread) {
            library_reload_open_dirs(lib);
        } else {
            guard.unlock();
            G_IDLE_WRAP_RUN_library_reload_open_dirs(lib);
            guard.relock();
        }
    }

    /* The callbacks run without the lock: one may register or leave. */
    std::vector<std::remove_reference_t<decltype(lib->cb[0])>> callbacks(std::begin(lib->cb),
                                                                       std::end(lib->cb));
    guard.unlock();
    for (auto &cb : callbacks) {
        if (!cb.proc)
            continue;
        cb.proc(lib, state, f_gtk_thread, cb.cookie, NULL);
        for (const char *entry : applied)
            cb.proc(lib, state, f_gtk_thread, cb.cookie, const_cast<char *>(entry));
    }
    return 0;
}

int library_stat_notify(library_t *lib, int f_gtk_thread)
{
    veltrox_lib_state_t *state = NULL;
    char why[sizeof(lib->poll_failure.why)] = "";
    int r = veltrox_lib_state_quiet(lib->url, LIBRARY_STAT_AMEND_LIMIT, &state, why, sizeof(why));
    note_poll(lib, r, why);
    if (r < 0) {
        free(state);
        return r;
    }
    library_stat_notify_data(lib, state, f_gtk_thread);
    free(state);
    return 0;
}

int library_stat_resync_gen(library_t *lib)
{
    lock_guard guard(&lib->lock);
    return lib->resync_gen;
}

int library_stat_notify_add(library_t *lib, library_stat_notify_cb proc, void *cookie)
{
    lock_guard guard(&lib->lock);
    for (int k = 0; k < LIBRARY_STAT_CALLBACKS; k++) {
        if (!lib->cb[k].proc) {
            lib->cb[k].proc = proc;
            lib->cb[k].cookie = cookie;
            return k;
        }
    }
    return -16;
}

int library_stat_notify_del(library_t *lib, int idx)
{
    if (idx < 0 || idx >= LIBRARY_STAT_CALLBACKS)
        return -14;
    lock_guard guard(&lib->lock);
    if (!lib->cb[idx].proc)
        return -2;
    lib->cb[idx].proc = NULL;
    lib->cb[idx].cookie = NULL;
    return 0;
}
