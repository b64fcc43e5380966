#ifndef VELTROX_COMMON_SETTINGS_AMAP_PRESETS_H
#define VELTROX_COMMON_SETTINGS_AMAP_PRESETS_H

/* The process-wide table of audio-map presets and its file.
 *
 * Two built-in entries, "Custom" (an empty map, matching no matrix) and
 * "Default" ("01234567"), then the operator's presets, read from the file
 * named by "--audio-map-presets" and written back after every change. The
 * file holds one user preset a line, "MAP/TITLE": split at the first "/",
 * the title ends at a CR, LF or TAB; lines without "/" are ignored.
 * Presets past the table's end are not loaded but kept: every save writes
 * them, as they were read, after the table's presets. A file that is there
 * but cannot be read is never saved over, one whose lines were skipped is
 * saved over only after the operator said OK. What the load left out or
 * changed is told by settings_amap_presets_load_text.
 *
 * Used on the GTK thread, and by the option parsers before it runs. */

#include <stdio.h>

#include <string>

#define SETTINGS_AMAP_PRESETS_MAX 128
#define SETTINGS_AMAP_PRESETS_BUILTIN 2

typedef struct settings_amap_ui_presets_desc {
    char map[260];
    char title[260];
} settings_amap_ui_presets_t;

int settings_amap_presets_count(void);
/* NULL outside the table. */
const settings_amap_ui_presets_t *settings_amap_presets_get(int idx);

/* Table changes (no save): the new index, or -28 when the table is full. */
int settings_amap_presets_append(const char *map, const char *title);
/* On user presets only: 0, or -22 for another index. */
int settings_amap_presets_set_map(int idx, const char *map);
int settings_amap_presets_set_title(int idx, const char *title);
/* The presets after idx move up, keeping their order. */
int settings_amap_presets_remove(int idx);

/* Appends the presets of a file's text; those past the table's end are
 * kept aside for the saves, lines with a NUL byte or without "/" are
 * skipped, each noted for the load report. Returns the new count, or a
 * negated errno of the read. */
int settings_amap_presets_read(FILE *f);

/* Sets the presets file, once: -17 when one is set already. The name is
 * kept even when the file cannot be opened (a later save creates it); then
 * minus the error number, else the new count. */
int setting_amap_add_preset(const char *name);

/* Writes the user presets, in table order, in place of the file: the count,
 * -2 without a file, or a negated errno (the old file stays); the errno of
 * the load when the file could not be read, without writing. After a load
 * that skipped lines the first save asks the operator (GTK thread): -125,
 * writing nothing, when cancelled. */
int setting_amap_save_presets(void);

/* Writes the user presets, in table order, then the lines kept past the
 * table, to f: 0 or a negated errno. */
int settings_amap_presets_write(FILE *f);

/* Presets of the file kept aside because the table was full. */
int settings_amap_presets_past_table(void);

/* What the load left out or changed, for the operator, naming the file and
 * the lines; empty when the file was read whole into the table. */
std::string settings_amap_presets_load_text(void);

/* Tests only: back to the built-in entries, no file and no load report. */
void settings_amap_presets_reset(void);

#endif
