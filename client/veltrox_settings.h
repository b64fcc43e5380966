#ifndef VELTROX_SETTINGS_H
#define VELTROX_SETTINGS_H

/* A channel's settings: reading them all into one record, listing the video
 * modes with their encoders and on-screen displays, choosing a mode and
 * encoder by index or by name, setting one value, saving; and the tables
 * that show a record channel configuration and its channel map. */

typedef struct veltrox_io_settings_desc {
    char playback_osd[260];
    char playback_timecode_src[260];
    char record_timecode_src[260];
    char record_bitdepth[260];
    char record_channels_map[260];
    char ver[260]; /* "VeltroxIO": the server's version text */
    char mode[260];
    char enc[260];
    char record_producer_buffer[260];
    char playback_consumer_preroll[260];
    char playback_consumer_buffer[260];
    char playback_consumer_prefill[260];
    char playback_consumer_noscale[260];
    int record_channels_conf; /* row of the record channel tables below */
    int keyer;
} veltrox_io_settings_t;

typedef struct veltrox_io_enc_desc {
    int idx; /* within its mode */
    char name[260];
    char desc[260];
    void *priv; /* the user interface's own */
    int caps;
} veltrox_io_enc_t;

typedef struct veltrox_io_mode_desc {
    int idx;
    char name[260];
    char desc[260];
    veltrox_io_enc_t **enc; /* enc_cnt records, no terminator */
    int enc_cnt;
    char **osd; /* osd_cnt names, then NULL */
    int osd_cnt;
    void *priv; /* the user interface's own */
} veltrox_io_mode_t;

/* Fills the fields whose settings the reply names; the others keep what
 * they held. Returns 0, a negative server result or -14. */
[[nodiscard]] int veltrox_io_settings_get(char *url, veltrox_io_settings_t *s);

/* *pitems: a NULL-terminated list of modes that the caller frees with
 * veltrox_io_settings_free_modes, or NULL on failure. Returns the number of
 * modes, a negative server result or -14. */
[[nodiscard]] int veltrox_io_settings_get_modes(char *url, veltrox_io_mode_t ***pitems);
int veltrox_io_settings_free_modes(veltrox_io_mode_t ***pitems);

[[nodiscard]] int veltrox_io_settings_save(char *url);
/* Both on "VeltroxIO.SettingsSetMode": by index (ints) or by name (strings). */
[[nodiscard]] int veltrox_io_settings_set_mode(char *url, int mode_idx, int enc_idx);
[[nodiscard]] int veltrox_io_settings_set_mode2(char *url, char *mode, char *enc);
[[nodiscard]] int veltrox_io_settings_set_value(char *url, const char *name, const char *value);

/* Record channel configurations 0 to 7: the name and the map template (one
 * "%d" per recorded channel); "<unknown>" outside. */
const char *veltrox_settings_get_record_channels_conf(int idx);
const char *veltrox_settings_get_record_maps_template(int idx);
int veltrox_settings_get_record_channels_conf_cnt(void);

/* The base-36 digit ("0"-"9", "A"-"Z") at position idx of a record channel
 * map; 0 outside the text or for any other character. */
int veltrox_settings_get_record_map_idx(int idx, char *map);

/* The configuration's template filled with the map's channels counted from
 * 1, into buf (lim bytes; nothing written when lim is 0 or less). */
char *veltrox_settings_record_map_build(char *buf, int lim, int record_channels_conf,
                                        char *record_channels_map);

#endif
