#include "common/settings/settings_amap_presets.h"

#include <errno.h>
#include <glib.h>
#include <stdlib.h>
#include <string.h>

#include "client/strl.h"
#include "common/file_save.h"

#define BUILTIN_PRESETS {{"", "Custom"}, {"01234567", "Default"}}

static settings_amap_ui_presets_t presets_list[SETTINGS_AMAP_PRESETS_MAX] = BUILTIN_PRESETS;
static int presets_count = SETTINGS_AMAP_PRESETS_BUILTIN;
static char *presets_file; /* set once, for the process's life */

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
    return idx >= SETTINGS_AMAP_PRESETS_BUILTIN && idx < presets_count;
}

int settings_amap_presets_append(const char *map, const char *title)
{
    if (presets_count >= SETTINGS_AMAP_PRESETS_MAX)
        return -28;
    settings_amap_ui_presets_t *p = &presets_list[presets_count];
    strlcpy(p->map, map, sizeof(p->map));
    strlcpy(p->title, title, sizeof(p->title));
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
    memmove(&presets_list[idx], &presets_list[idx + 1],
            sizeof(presets_list[0]) * (size_t)(presets_count - idx - 1));
    presets_count--;
    return 0;
}

/* "MAP/TITLE": the map ends at the first "/", the title at a CR, LF or TAB.
 * Texts longer than their field are cut. */
static void read_line(char *line)
{
    char *slash = strchr(line, '/');
    if (!slash)
        return;
    *slash = '\0';
    char *title = slash + 1;
    title[strcspn(title, "\r\n\t")] = '\0';
    settings_amap_presets_append(line, title);
}

int settings_amap_presets_read(FILE *f)
{
    char *line = NULL;
    size_t size = 0;
    /* Whole lines, however long: a cut line must not become a second preset. */
    while (getline(&line, &size, f) >= 0)
        read_line(line);
    int err = ferror(f) ? errno : 0;
    free(line);
    return err ? -err : presets_count;
}

int setting_amap_add_preset(const char *name)
{
    if (presets_file)
        return -17;
    presets_file = strdup(name);
    if (!presets_file)
        return -12;

    FILE *f = fopen(name, "rt");
    if (!f)
        return -errno;
    int r = settings_amap_presets_read(f);
    fclose(f);
    return r;
}

int settings_amap_presets_write(FILE *f)
{
    for (int i = SETTINGS_AMAP_PRESETS_BUILTIN; i < presets_count; i++)
        if (fprintf(f, "%s/%s\n", presets_list[i].map, presets_list[i].title) < 0)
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
    g_warning("%s: will save to file [%s]", fn, presets_file);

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
    memset(presets_list, 0, sizeof(presets_list));
    memcpy(presets_list, builtin, sizeof(builtin));
    presets_count = SETTINGS_AMAP_PRESETS_BUILTIN;
    free(presets_file);
    presets_file = NULL;
}
