#include "common/library/library_ops.h"

#include "common/timecode.h"

#include <libintl.h>
#include <stdio.h>
#include <string.h>

/* Pairs of digits as hours, minutes, seconds and frames; a digit raised to
 * 10 carries into its pair's value (19 + 1 gives 20). */
static void bound_text(const int digits[8], char *out)
{
    int pair[4];
    for (int k = 0; k < 4; k++)
        pair[k] = digits[2 * k] * 10 + digits[2 * k + 1];
    snprintf(out, LIBRARY_SEARCH_TC_MAX, "%.2d:%.2d:%.2d:%.2d", pair[0], pair[1], pair[2],
             pair[3]);
}

int library_search_key(const char *key, char *lower, char *upper)
{
    int digits[8] = {0};
    int n = 0;
    for (int pos = 0; pos < 11; pos++) {
        char c = key[pos];
        if (c == '#' || c == '*')
            break; /* the digits so far ("00:01#" as well as "01:0#") */
        if (pos == 2 || pos == 5 || pos == 8) {
            if (c != ':')
                return 0;
        } else if (c >= '0' && c <= '9') {
            digits[n++] = c - '0';
        } else {
            return 0; /* another character, or the key ended too soon */
        }
    }
    bound_text(digits, lower);
    if (n > 0)
        digits[n - 1]++;
    bound_text(digits, upper);
    return 1;
}

static double seconds_of(const char *tc) { return tc_frames2sec(tc_tc2frames(tc)); }

int library_search(library_t *lib, int idx, const char *key)
{
    char url[sizeof(lib->url)], keyword[260], lower[LIBRARY_SEARCH_TC_MAX],
        upper[LIBRARY_SEARCH_TC_MAX], found[260];
    strlcpy(url, lib->url, sizeof(url));
    strlcpy_utf8(keyword, key ? key : "", sizeof(keyword));
    bool by_duration = library_search_key(keyword, lower, upper);

    /* The server may take its time; the window stays live meanwhile. */
    gdk_threads_leave();
    int r = by_duration ? veltrox_lib_search_item_dur_range(url, idx, NULL, seconds_of(lower),
                                                            seconds_of(upper), found)
                        : veltrox_lib_search_item(url, idx, NULL, keyword, found);
    gdk_threads_enter();

    /* An answered -2 is the server's "no hit": the selection stays. */
    if (r != -2 || srv_result_kind(r) != SRV_RESULT_REFUSED) {
        char what[300];
        snprintf(what, sizeof(what), gettext("the search for \"%s\""), keyword);
        library_tell_one(lib, r, what);
    }
    if (r < 0)
        return r;
    lib->last_search = r;
    library_select_item(lib, found);
    return r;
}

static const char *search_text(library_t *lib)
{
    GtkWidget *entry = lib->ui[LIBRARY_UI_SEARCH];
    return entry ? gtk_entry_get_text(GTK_ENTRY(entry)) : NULL;
}

gboolean library_search_cb(GtkWidget *widget, gpointer data)
{
    library_t *lib = (library_t *)data;
    const char *key = search_text(lib);
    if (key) {
        lib->last_search = -1;
        // A silent library is told in there; a miss leaves the selection.
        (void)library_search(lib, -1, key);
    }
    return TRUE;
}

gboolean library_search_next_cb(GtkWidget *widget, gpointer data)
{
    library_t *lib = (library_t *)data;
    const char *key = search_text(lib);
    if (key)
        (void)library_search(lib, lib->last_search, key); // told in there, as above
    return TRUE;
}
