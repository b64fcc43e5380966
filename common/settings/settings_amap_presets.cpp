/*
 * Keeps the process-wide presets table as a fixed array of 128 entries whose first two are built
 * in, with its count, the file name and what the load left out. setting_amap_add_preset sets the
 * name once and reads the file line by line through read_line, which appends user presets, keeps
 * lines past the table's end aside and notes skipped or changed lines in a load report. Table
 * changes do not save by themselves; setting_amap_save_presets writes the user presets and then
 * the kept lines through file_save, refusing when the file could not be read and asking first when
 * lines were dropped. settings_amap_presets_reset returns all of this state to its start.
 */
#include "common/settings/settings_amap_presets.h"

#include <errno.h>
#include <glib.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "client/strl.h"
#include "common/file_save.h"
#include "common/load_report.h"
#include "common/save_over.h"

// Used both as the table's initialiser and by the reset, so both start from the same entries;
// Custom's empty map matches no matrix.
#define BUILTIN_PRESETS {{"", "Custom"}, {"01234567", "Default"}}

static settings_amap_ui_presets_t presets_list[SETTINGS_AMAP_PRESETS_MAX] = BUILTIN_PRESETS;
static int presets_count = SETTINGS_AMAP_PRESETS_BUILTIN;
static char *presets_file; /* set once, for the process's life */
/* Negated errno of a file that was there but could not be read: it is never
 * saved over. */
static int presets_unread;
/* Presets read past the table's end, as their lines: they stay in the file,
 * after the table's presets, whatever the table goes through. */
static std::vector<std::string> presets_past_table;
// Counts lines per reason, read by the report text and by presets_lines_dropped.
static load_report_t presets_report;
/* Lines of the file were skipped: the first save over it asks first. */
static save_over_t presets_save_over;

static_assert(SETTINGS_AMAP_PRESETS_MAX - SETTINGS_AMAP_PRESETS_BUILTIN == 126,
              "the report names the table's room");

static const char why_past_table[] = "past the table's 126 presets, not loaded but kept in the file";
static const char why_no_slash[] = "skipped, without a \"/\" between map and title";
static const char why_nul[] = "skipped, with a NUL byte";
static const char why_too_long[] = "cut, with a map or title longer than 259 bytes";
static const char why_not_utf8[] = "with a title not valid UTF-8, shown with replacement characters";

/* Lines of the file that no save writes back. */
static int presets_lines_dropped(void)
{
    // Only these two kinds are lost on a save: cut fields are saved cut, lines past the table are
    // written back, and titles that are not UTF-8 are saved as read.
    return load_report_count(&presets_report, why_no_slash) +
           load_report_count(&presets_report, why_nul);
}

int settings_amap_presets_count(void)
{
    return presets_count;
}

const settings_amap_ui_presets_t *settings_amap_presets_get(int idx)
{
    return idx >= 0 && idx < presets_count ? &presets_list[idx] : NULL;
}

static bool is_user_preset(int idx)
{
    // Indices 0 and 1 are the built-in entries, which the setters and remove never touch.
    return idx >= SETTINGS_AMAP_PRESETS_BUILTIN && idx < presets_count;
}

int settings_amap_presets_append(const char *map, const char *title)
{
    if (presets_count >= SETTINGS_AMAP_PRESETS_MAX)
        return -28;
    settings_amap_ui_presets_t *p = &presets_list[presets_count];
    strlcpy(p->map, map, sizeof(p->map));
    strlcpy(p->title, title, sizeof(p->title));
    // Returns the index it filled, then counts it.
    return presets_count++;
}

int settings_amap_presets_set_map(int idx, const char *map)
{
    if (!is_user_preset(idx))
        return -22;
    strlcpy(presets_list[idx].map, map, sizeof(presets_list[idx].map));
    return 0;
}

int settings_amap_presets_set_title(int idx, const char *title)
{
    if (!is_user_preset(idx))
        return -22;
    strlcpy(presets_list[idx].title, title, sizeof(presets_list[idx].title));
    return 0;
}

int settings_amap_presets_remove(int idx)
{
    if (!is_user_preset(idx))
        return -22;
    // Moves the presets_count-idx-1 entries after idx down one; e.g. with 5 entries and idx 2,
    // entries 3 and 4 become 2 and 3.
    memmove(&presets_list[idx], &presets_list[idx + 1],
            sizeof(presets_list[0]) * (size_t)(presets_count - idx - 1));
    presets_count--;
    return 0;
}

/* Cut to a field on a whole character; true when it had to be cut. */
static bool fit(char *dst, size_t size, const char *src)
{
    // A non-NUL byte of src at the returned offset marks that the rest of src was left out.
    return src[strlcpy_utf8(dst, src, size)] != '\0';
}

/* "MAP/TITLE": the map ends at the first "/", the title at a CR, LF or TAB.
 * raw is the line without its LF, len its length. */
static void read_line(char *raw, size_t len, int n)
{
    // Copied before the line is split, so a line past the table is written back exactly as read.
    std::string whole(raw, len);
    // The length from getline finds a NUL inside the line, which strchr and the copies would stop
    // at.
    if (memchr(raw, '\0', len)) {
        /* Cut at the NUL, the title would name another preset. */
        load_report_add(&presets_report, why_nul, n);
        return;
    }
    char *slash = strchr(raw, '/');
    if (!slash) {
        // A line of only CRs counts as empty and is ignored silently; e.g. "\r" gives strspn 1 and
        // raw[1] is the NUL. Any other line without a slash is reported.
        if (raw[strspn(raw, "\r")])
            load_report_add(&presets_report, why_no_slash, n);
        return; /* empty lines are no presets */
    }
    *slash = '\0';
    char *title = slash + 1;
    // For "0123/Main\r" the map is "0123" and the title "Main"; a TAB or LF in the title ends it
    // the same way.
    title[strcspn(title, "\r\n\t")] = '\0';

    settings_amap_ui_presets_t p;
    bool cut = fit(p.map, sizeof(p.map), raw);
    // fit runs first, so the title is filled whatever the map's result, and a cut in either field
    // keeps the flag set.
    cut = fit(p.title, sizeof(p.title), title) || cut;
    // The check comes after the split, so the report can name the title of a preset it could not
    // load.
    if (presets_count >= SETTINGS_AMAP_PRESETS_MAX) {
        presets_past_table.push_back(whole);
        load_report_add(&presets_report, why_past_table, n, p.title);
        return;
    }
    if (cut)
        load_report_add(&presets_report, why_too_long, n, p.title);
    // The title is stored as read; only the menu labels are repaired.
    if (!g_utf8_validate(p.title, -1, NULL))
        load_report_add(&presets_report, why_not_utf8, n);
    settings_amap_presets_append(p.map, p.title);
}

int settings_amap_presets_read(FILE *f)
{
    char *line = NULL;
    size_t size = 0;
    ssize_t len;
    int n = 0;
    /* Whole lines, however long: a cut line must not become a second preset. */
    while ((len = getline(&line, &size, f)) >= 0) {
        // Only the LF is removed; a CR before it is cut off with the title, or leaves a bare-CR
        // line that is ignored.
        if (len > 0 && line[len - 1] == '\n')
            line[--len] = '\0';
        read_line(line, (size_t)len, ++n);
    }
    // errno is read before free, which could change it.
    int err = ferror(f) ? errno : 0;
    free(line);
    return err ? -err : presets_count;
}

int setting_amap_add_preset(const char *name)
{
    // A second call keeps the first file and leaves the table unread again.
    if (presets_file)
        return -17;
    presets_file = strdup(name);
    if (!presets_file)
        return -12;

    FILE *f = fopen(name, "rt");
    if (!f) {
        int r = -errno;
        // Only a missing file may later be created by a save; any other open error marks the file
        // as unreadable, so it is never saved over.
        if (r != -ENOENT)
            presets_unread = r;
        return r;
    }
    int r = settings_amap_presets_read(f);
    fclose(f);
    // A read error partway keeps the presets already appended but blocks every save.
    if (r < 0)
        presets_unread = r;
    // Tells the save guard how many lines the load dropped, so that the first save asks when there
    // were any.
    save_over_loaded(&presets_save_over, presets_lines_dropped());
    return r;
}

int settings_amap_presets_write(FILE *f)
{
    for (int i = SETTINGS_AMAP_PRESETS_BUILTIN; i < presets_count; i++)
        if (fprintf(f, "%s/%s\n", presets_list[i].map, presets_list[i].title) < 0)
            return errno ? -errno : -5;
    // The kept lines go after the table's presets, as read, each with its LF put back.
    for (const std::string &line : presets_past_table)
        if (fwrite(line.data(), 1, line.size(), f) != line.size() || fputc('\n', f) == EOF)
            return errno ? -errno : -5;
    return 0;
}

static int write_user_presets(FILE *f, void *)
{
    return settings_amap_presets_write(f);
}

int setting_amap_save_presets(void)
{
    static const char fn[] = "setting_amap_save_presets";

    if (!presets_file) {
        g_warning("%s: please specify file to save", fn);
        return -2;
    }
    // Checked before asking, so the operator is never asked about a file that will not be written.
    if (presets_unread) {
        g_warning("%s: not saving over [%s], which could not be read", fn, presets_file);
        return presets_unread;
    }
    if (!save_over_ask(&presets_save_over, presets_file)) {
        g_warning("%s: not saving over [%s], the operator cancelled", fn, presets_file);
        return -ECANCELED;
    }
    g_warning("%s: will save to file [%s]", fn, presets_file);

    // file_save calls the writer with the file to fill; a negative result leaves the old file in
    // place.
    int r = file_save(presets_file, write_user_presets, NULL);
    if (r < 0) {
        g_warning("%s: failed to save [%s]", fn, presets_file);
        return r;
    }
    return presets_count;
}

void settings_amap_presets_reset(void)
{
    static const settings_amap_ui_presets_t builtin[] = BUILTIN_PRESETS;
    // Zeroing the whole array first clears user presets left by an earlier test, not just the
    // count.
    memset(presets_list, 0, sizeof(presets_list));
    memcpy(presets_list, builtin, sizeof(builtin));
    presets_count = SETTINGS_AMAP_PRESETS_BUILTIN;
    free(presets_file);
    presets_file = NULL;
    presets_unread = 0;
    presets_past_table.clear();
    // Fresh values drop the counts and the asked state of the last load.
    presets_report = load_report_t();
    presets_save_over = save_over_t();
}

int settings_amap_presets_past_table(void)
{
    return (int)presets_past_table.size();
}

std::string settings_amap_presets_load_text(void)
{
    std::string text;
    if (presets_unread)
        text += std::string("It could not be read (") + g_strerror(-presets_unread) +
                "): changes to the presets are not saved to it.\n";
    text += load_report_text(&presets_report);
    // Comes after the report, so the warning about the next save closes the text.
    if (presets_lines_dropped())
        text += "The next change of the presets asks before it writes the file without the "
                "skipped lines.\n";
    if (text.empty())
        return text;
    // File names need not be UTF-8; the display name makes the name showable in the box.
    gchar *name = g_filename_display_name(presets_file ? presets_file : "");
    text = std::string("The audio-map presets file [") + name + "]:\n" + text;
    g_free(name);
    return text;
}
