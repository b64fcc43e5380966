/*
 * Collects the records a list-file reader set aside, grouped by reason in first-seen order, and
 * renders them as one text line per reason. load_report_add appends line and name in step, so
 * lines[i] and names[i] stay paired; count and text only read.
 */
#include "common/load_report.h"

#include <glib.h>
#include <string.h>

void load_report_add(load_report_t *r, const char *why, int line, const std::string &name)
{
    load_report_reason_t *at = nullptr;
    // Reasons match by text, since std::string compares with the const char* by content, so two
    // pointers to equal text share one group.
    for (load_report_reason_t &reason : r->reasons)
        if (reason.why == why)
            at = &reason;
    if (!at) {
        r->reasons.push_back(load_report_reason_t{why, {}, {}});
        at = &r->reasons.back();
    }
    at->lines.push_back(line);
    at->names.push_back(name);
}

int load_report_count(const load_report_t *r, const char *why)
{
    int n = 0;
    for (const load_report_reason_t &reason : r->reasons)
        if (!why || reason.why == why)
            n += (int)reason.lines.size();
    return n;
}

/* A name as the operator can read it: valid UTF-8 (a NUL ends it). */
static std::string shown(const std::string &name)
{
    // Length -1 makes it read up to the first NUL, so anything after an embedded NUL is dropped.
    gchar *valid = g_utf8_make_valid(name.c_str(), -1);
    std::string out = valid;
    g_free(valid);
    return out;
}

std::string load_report_text(const load_report_t *r)
{
    std::string text;
    for (const load_report_reason_t &reason : r->reasons) {
        text += std::to_string(reason.lines.size()) + " " + reason.why + ":";
        for (size_t i = 0; i < reason.lines.size() && i < LOAD_REPORT_LINES_SHOWN; i++) {
            text += (i ? ", line " : " line ") + std::to_string(reason.lines[i]);
            if (!reason.names[i].empty())
                text += " (" + shown(reason.names[i]) + ")";
        }
        if (reason.lines.size() > LOAD_REPORT_LINES_SHOWN)
            text += ", ...";
        text += "\n";
    }
    return text;
}
