#ifndef VELTROXBOX_NAME_RULE_H
#define VELTROXBOX_NAME_RULE_H

/* Which playlist files of the automation server a bus may load. */

#include <time.h>

/* Day bits of f_day_range. */
enum {
    VELTROXBOX_DAY_TODAY = 1,
    VELTROXBOX_DAY_YESTERDAY = 2,
    VELTROXBOX_DAY_TOMORROW = 4,
    VELTROXBOX_DAY_AFTER_TOMORROW = 8,
    VELTROXBOX_DAY_THREE_AHEAD = 16
};

/* Returns 0 when filename passes, -105 otherwise. With f_ply the first
 * ".ply" in the name must end it; a non-empty keyword must occur in it; with
 * day bits set it must hold the local date of one of those days as
 * "%Y-%m-%d" or "%d%m%y". */
int veltroxbox_playlist_name_rule1(const char *filename, int f_ply, const char *keyword,
                                   int f_day_range);

/* The same at the given time instead of now. */
int veltroxbox_playlist_name_rule1_at(const char *filename, int f_ply, const char *keyword,
                                      int f_day_range, time_t now);

#endif
