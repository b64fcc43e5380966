#ifndef VELTROX_COMMON_SETTINGS_AMAP_MAP_H
#define VELTROX_COMMON_SETTINGS_AMAP_MAP_H

/* The audio-map string: character d names, as one base-32 digit ("0" to
 * "9", "A" to "V"), the source channel (0 to 31) that feeds destination
 * channel d (0 to 7). A missing or invalid character means d feeds d, so
 * "" and NULL read as the identity "01234567".
 *
 * Kept apart from the record channel map, whose digits are base 36. */

#define SETTINGS_AMAP_DSTS 8
#define SETTINGS_AMAP_SRCS 32
#define SETTINGS_AMAP_IDENTITY "01234567"

/* The source that feeds destination dst (0 to 7) in map. */
int settings_amap_map_src(const char *map, int dst);

/* The digit of source src (0 to 31); '\0' outside. */
char settings_amap_map_digit(int src);

/* map as read by the rules above, all 8 digits, into out. */
void settings_amap_map_normalise(const char *map, char out[SETTINGS_AMAP_DSTS + 1]);

#endif
