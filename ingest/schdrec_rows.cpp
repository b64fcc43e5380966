#include "ingest/schdrec_rows.h"

#include <string.h>

#include <algorithm>
#include <unordered_map>

#include "ingest/schdrec.h"

bool schdrec_row_same_item(const reclist_item_t *a, const reclist_item_t *b)
{
    for (int k : {SCHDREC_SCHD_MIN, SCHDREC_SCHD_HOUR, SCHDREC_SCHD_WEEKDAY, SCHDREC_SCHD_DAY,
                  SCHDREC_SCHD_MONTH, SCHDREC_SCHD_YEAR})
        if (a->schd[k] != b->schd[k])
            return false;
    return a->in == b->in && a->dur == b->dur && a->tc == b->tc &&
           a->start_time == b->start_time && !strcmp(a->title, b->title) &&
           !strcmp(a->path, b->path) && !strcmp(a->prefix, b->prefix) &&
           !strcmp(a->transfer, b->transfer) && !strcmp(a->profile_mode, b->profile_mode) &&
           !strcmp(a->profile_enc, b->profile_enc);
}

bool schdrec_row_same_text(const reclist_item_t *a, const reclist_item_t *b)
{
    return schdrec_row_same_item(a, b) && a->sel == b->sel &&
           a->schd[SCHDREC_SCHD_CALC] == b->schd[SCHDREC_SCHD_CALC];
}

void schdrec_rows_follow(const reclist_item_t *shown, int shown_n, const reclist_item_t *listed,
                         int n, schdrec_rows_t *out)
{
    shown_n = std::max(shown_n, 0);
    n = std::max(n, 0);
    out->from.assign(n, -1);
    out->stays.assign(shown_n, 0);
    out->same.assign(n, 0);
    out->changed = 0;

    /* Ids are the service's: the first shown row of an id is its item (a
     * service that lists one id twice gets the later ones as new rows). */
    std::unordered_map<int, int> row_of_id;
    row_of_id.reserve(shown_n);
    for (int i = 0; i < shown_n; i++)
        row_of_id.emplace(shown[i].in, i);
    std::vector<char> taken(shown_n, 0);
    for (int j = 0; j < n; j++) {
        auto it = row_of_id.find(listed[j].in);
        if (it == row_of_id.end() || taken[it->second] ||
            !schdrec_row_same_item(&shown[it->second], &listed[j]))
            continue;
        out->from[j] = it->second;
        taken[it->second] = 1;
    }

    /* The longest run of matched rows whose shown rows rise (patience
     * sorting): those stay, every other matched row moves. */
    std::vector<int> tails;              /* listed row ending each run length */
    std::vector<int> before(n, -1);      /* the previous listed row of its run */
    for (int j = 0; j < n; j++) {
        if (out->from[j] < 0)
            continue;
        auto pos = std::lower_bound(tails.begin(), tails.end(), out->from[j],
                                    [&](int t, int v) { return out->from[t] < v; });
        if (pos != tails.begin())
            before[j] = *(pos - 1);
        if (pos == tails.end())
            tails.push_back(j);
        else
            *pos = j;
    }
    for (int j = tails.empty() ? -1 : tails.back(); j >= 0; j = before[j])
        out->stays[out->from[j]] = 1;

    for (int j = 0; j < n; j++) {
        const int i = out->from[j];
        out->same[j] = i >= 0 && out->stays[i] && schdrec_row_same_text(&shown[i], &listed[j]);
        out->changed += !out->same[j];
    }
    for (int i = 0; i < shown_n; i++)
        out->changed += !out->stays[i];
}
