/*
 * Decides whether a playlist file name passes a loading rule. The checks run in order: the ".ply"
 * ending, then the keyword, then the date; the first check to fail gives -105. The date test
 * formats each chosen day in local time in two forms and searches the name for either one.
 */
#include "events/veltroxbox_name_rule.h"

#include <string.h>

#include <initializer_list>

static const int rule_failed = -105;

static bool holds_date(const char *filename, time_t day)
{
    struct tm local;
    if (!localtime_r(&day, &local))
        return false;

    char text[64];
    for (const char *form : {"%Y-%m-%d", "%d%m%y"})
        if (strftime(text, sizeof(text), form, &local) && strstr(filename, text))
            return true;
    return false;
}

int veltroxbox_playlist_name_rule1_at(const char *filename, int f_ply, const char *keyword,
                                      int f_day_range, time_t now)
{
    if (!filename)
        return rule_failed;

    if (f_ply) {
        const char *ply = strstr(filename, ".ply");
        // Only the first ".ply" counts, so "a.ply.ply" fails because text follows it.
        if (!ply || ply[4])
            return rule_failed;
    }

    if (keyword && *keyword && !strstr(filename, keyword))
        return rule_failed;

    if (f_day_range) {
        /* Bit order: today, yesterday, then one to three days ahead. */
        static const int day_offsets[] = {0, -1, 1, 2, 3};
        bool found = false;
        for (int bit = 0; bit < 5 && !found; bit++)
            if (f_day_range & (1 << bit))
                found = holds_date(filename, now + (time_t)day_offsets[bit] * 86400);
        if (!found)
            return rule_failed;
    }
    return 0;
}

int veltroxbox_playlist_name_rule1(const char *filename, int f_ply, const char *keyword,
                                   int f_day_range)
{
    return veltroxbox_playlist_name_rule1_at(filename, f_ply, keyword, f_day_range, time(NULL));
}
