#ifndef COMMON_LOAD_REPORT_H
#define COMMON_LOAD_REPORT_H

/* What the reader of an operator's list file did not take as it stood, by
 * reason and line, so that the load can tell the operator which records
 * they were instead of leaving them out unseen. */

#include <string>
#include <vector>

/* Line numbers shown for each reason; the rest are counted. */
#define LOAD_REPORT_LINES_SHOWN 8

typedef struct load_report_reason_desc {
    std::string why;
    std::vector<int> lines;          /* from 1 */
    std::vector<std::string> names;  /* one per line, may be empty */
} load_report_reason_t;

typedef struct load_report_desc {
    std::vector<load_report_reason_t> reasons; /* in the order first met */
} load_report_t;

/* Notes line `line` under `why` (a constant text), with the record's name
 * when it has one worth showing. */
void load_report_add(load_report_t *r, const char *why, int line, const std::string &name = "");

/* Lines noted under why (every reason when why is NULL). */
int load_report_count(const load_report_t *r, const char *why = nullptr);

/* One line of text per reason: "<count> <why>: line 3, line 7 (name), ...";
 * empty when nothing was noted. Names are shown valid UTF-8. */
std::string load_report_text(const load_report_t *r);

#endif
