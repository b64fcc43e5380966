/*
 * Reads a channel's settings and its mode list from the service's XML-RPC replies, sends its
 * writes, and keeps the tables that turn a record channel configuration and map into text. Each
 * reading call checks "result", then walks the reply's "list". Settings are stored field by field
 * into the caller's record. Modes are built into a NULL-terminated heap list whose records own
 * their encoder and display name arrays. The _decode functions take a reply already received,
 * while the others make the call and pass its reply on; writes go through veltrox_method_status.
 */
#include "client/veltrox_private.h"

#include <stdlib.h>

/* Settings */

/* Setting name -> text field, or the two numbers read with atol. */
static void store_setting(veltrox_io_settings_t *s, const char *name, const char *value)
{
    // Every listed field is a char[260], so one copy size (that of `mode`) serves them all, the
    // offset being added to the record's base address.
    static const struct {
        const char *name;
        size_t offset;
    } texts[] = {
        {"playback_osd", offsetof(veltrox_io_settings_t, playback_osd)},
        {"playback_timecode_src", offsetof(veltrox_io_settings_t, playback_timecode_src)},
        {"record_timecode_src", offsetof(veltrox_io_settings_t, record_timecode_src)},
        {"record_bitdepth", offsetof(veltrox_io_settings_t, record_bitdepth)},
        {"record_channels_map", offsetof(veltrox_io_settings_t, record_channels_map)},
        {"VeltroxIO", offsetof(veltrox_io_settings_t, ver)},
        {"mode", offsetof(veltrox_io_settings_t, mode)},
        {"enc", offsetof(veltrox_io_settings_t, enc)},
        {"record_producer_buffer", offsetof(veltrox_io_settings_t, record_producer_buffer)},
        {"playback_consumer_preroll", offsetof(veltrox_io_settings_t, playback_consumer_preroll)},
        {"playback_consumer_buffer", offsetof(veltrox_io_settings_t, playback_consumer_buffer)},
        {"playback_consumer_prefill", offsetof(veltrox_io_settings_t, playback_consumer_prefill)},
        {"playback_consumer_noscale", offsetof(veltrox_io_settings_t, playback_consumer_noscale)},
    };
    // A name found neither here nor among the two numbers below is ignored, and its field keeps
    // what it held.
    for (const auto &t : texts)
        if (!strcmp(name, t.name)) {
            strlcpy((char *)s + t.offset, value, sizeof(s->mode));
            return;
        }
    // atol gives 0 for a value that is no number; the long is then cut to int.
    if (!strcmp(name, "record_channels_conf"))
        s->record_channels_conf = (int)atol(value);
    else if (!strcmp(name, "keyer"))
        s->keyer = (int)atol(value);
}

/* The reply's "list" array and its size; -14 with the line written. */
static int take_list(const char *fn, xmlrpc_env *envP, xmlrpc_value *reply, xmlrpc_value_guard &list)
{
    // "A" hands over a reference to the array, which the guard releases; a reply without a "list"
    // array faults here.
    xmlrpc_decompose_value(envP, reply, "{s:A,*}", "list", list.out());
    if (envP->fault_occurred) {
        list.value = NULL; /* a failed decompose hands nothing over */
        fprintf(stderr, "%s: decompose value failed: %s (%d) [%s:%d]\n", fn, envP->fault_string,
                envP->fault_code, __FILE__, __LINE__);
        return -14;
    }
    // The size is returned as the count of elements to walk, 0 for an empty list.
    int cnt = xmlrpc_array_size(envP, list.get());
    if (envP->fault_occurred) {
        VELTROX_LOG_ARRAY_SIZE_FAILED(fn, envP);
        return -14;
    }
    return cnt;
}

/* The reply of a reading method, or NULL with the call's line written. */
static xmlrpc_value *call_read(const char *fn, xmlrpc_env *envP, char *url, const char *method)
{
    xmlrpc_value *reply = xmlrpc_client_callX(envP, url, method, "()");
    if (envP->fault_occurred) {
        VELTROX_LOG_CALL_FAILED(fn, url, method, envP);
        return NULL;
    }
    return reply;
}

/* A reading reply's "result": -14 or a negative one with its line. */
static int read_result(const char *fn, const char *method, xmlrpc_env *envP, xmlrpc_value *reply)
{
    int result = 0;
    // A reply with no integer "result" gives -14; a negative result is only logged here, and each
    // caller decides what to do with it.
    xmlrpc_decompose_value(envP, reply, "{s:i,*}", "result", &result);
    if (envP->fault_occurred) {
        VELTROX_LOG_STATUS_DECODE_FAILED(fn, method, envP);
        return -14;
    }
    if (result < 0)
        VELTROX_LOG_RETURN(fn, method, result);
    return result;
}

int veltrox_io_settings_get_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                   veltrox_io_settings_t *s)
{
    static const char fn[] = "veltrox_io_settings_get";
    // Only a negative result stops here. A positive one is kept in r and returned only if an item
    // fails to decode below; a full walk gives 0.
    int r = read_result(fn, "VeltroxIO.SettingsGet", envP, reply);
    if (r < 0)
        return r;

    xmlrpc_value_guard list;
    int cnt = take_list(fn, envP, reply, list);
    if (cnt < 0)
        return cnt;

    // Each item is a struct with "name" and "value" strings; both come back as new heap texts that
    // are freed once copied.
    for (int k = 0; k < cnt; k++) {
        xmlrpc_value_guard item;
        // On a failed read the guard is cleared, as it holds nothing to release, and the call
        // gives -14 rather than r.
        xmlrpc_array_read_item(envP, list.get(), k, item.out());
        if (envP->fault_occurred) {
            item.value = NULL;
            VELTROX_LOG_READ_ITEM_FAILED(fn, envP);
            return -14;
        }
        const char *name = NULL, *value = NULL;
        xmlrpc_decompose_value(envP, item.get(), "{s:s,s:s,*}", "name", &name, "value", &value);
        if (envP->fault_occurred) {
            /* The walk ends; what was read stays, the server's result too. */
            VELTROX_LOG_ITEM_DECODE_FAILED(fn, envP);
            return r;
        }
        store_setting(s, name, value);
        free((void *)name);
        free((void *)value);
    }
    return 0;
}

int veltrox_io_settings_get(char *url, veltrox_io_settings_t *s)
{
    xmlrpc_env_guard env;
    // The reply is held by its guard, so it is released on every return, the decode's included.
    xmlrpc_value_guard reply(call_read(__func__, &env.env, url, "VeltroxIO.SettingsGet"));
    if (!reply)
        return -14;
    return veltrox_io_settings_get_decode(&env.env, reply.get(), s);
}

/* Modes */

static void free_mode(veltrox_io_mode_t *m)
{
    // Fit for a record filled in part: each array is freed through its count, which counts only
    // stored elements, and an array never allocated is still NULL from calloc.
    if (!m)
        return;
    if (m->osd) {
        for (int i = 0; i < m->osd_cnt; i++)
            free(m->osd[i]);
        free(m->osd);
    }
    if (m->enc) {
        for (int i = 0; i < m->enc_cnt; i++)
            free(m->enc[i]);
        free(m->enc);
    }
    free(m);
}

int veltrox_io_settings_free_modes(veltrox_io_mode_t ***pitems)
{
    // -22 for no list. *pitems is cleared before the walk, which stops at the first NULL slot that
    // calloc's extra slot supplies.
    if (!pitems || !*pitems)
        return -22;
    veltrox_io_mode_t **list = *pitems;
    *pitems = NULL;
    for (int i = 0; list[i]; i++)
        free_mode(list[i]);
    free(list);
    return 0;
}

/* The size of array `a`, or -1 with the line written. */
static int array_size(const char *fn, xmlrpc_env *envP, xmlrpc_value *a)
{
    int n = xmlrpc_array_size(envP, a);
    if (envP->fault_occurred) {
        VELTROX_LOG_ARRAY_SIZE_FAILED(fn, envP);
        return -1;
    }
    return n;
}

static xmlrpc_value *read_item(const char *fn, xmlrpc_env *envP, xmlrpc_value *a, int k)
{
    xmlrpc_value *item = NULL;
    xmlrpc_array_read_item(envP, a, k, &item);
    if (envP->fault_occurred) {
        VELTROX_LOG_READ_ITEM_FAILED(fn, envP);
        return NULL;
    }
    return item;
}

/* The mode's encoders; 0, or -14 with a fault held. */
static int read_encoders(const char *fn, xmlrpc_env *envP, xmlrpc_value *encs, veltrox_io_mode_t *m)
{
    int n = array_size(fn, envP, encs);
    if (n < 0)
        return -14;
    // n + 1 zeroed slots, and enc_cnt grows only with a stored record, so on any early return
    // free_mode frees exactly the records made.
    m->enc = (veltrox_io_enc_t **)calloc((size_t)n + 1, sizeof(*m->enc));
    if (!m->enc)
        return -14;
    for (int k = 0; k < n; k++) {
        xmlrpc_value_guard item(read_item(fn, envP, encs, k));
        if (!item)
            return -14;
        int idx = 0;
        const char *desc = NULL, *name = NULL;
        xmlrpc_decompose_value(envP, item.get(), "{s:i,s:s,s:s,*}", "idx", &idx, "desc", &desc,
                               "name", &name);
        if (envP->fault_occurred) {
            VELTROX_LOG_ITEM_DECODE_FAILED(fn, envP);
            return -14;
        }
        // name and desc are freed whether or not the record could be made; strlcpy cuts longer
        // texts to 259 characters.
        veltrox_io_enc_t *e = (veltrox_io_enc_t *)calloc(1, sizeof(*e));
        if (e) {
            e->idx = idx;
            strlcpy(e->name, name, sizeof(e->name));
            strlcpy(e->desc, desc, sizeof(e->desc));
            m->enc[m->enc_cnt++] = e;
        }
        free((void *)desc);
        free((void *)name);
        if (!e)
            return -14;
    }
    return 0;
}

/* The mode's display names, each element a one-string array. */
static int read_osds(const char *fn, xmlrpc_env *envP, xmlrpc_value *osds, veltrox_io_mode_t *m)
{
    int n = array_size(fn, envP, osds);
    if (n < 0)
        return -14;
    // n + 1 zeroed slots keep the list NULL-terminated even when a read fails midway.
    m->osd = (char **)calloc((size_t)n + 1, sizeof(char *));
    if (!m->osd)
        return -14;
    for (int k = 0; k < n; k++) {
        xmlrpc_value_guard item(read_item(fn, envP, osds, k));
        if (!item)
            return -14;
        const char *name = NULL;
        xmlrpc_decompose_value(envP, item.get(), "(s)", &name);
        if (envP->fault_occurred) {
            VELTROX_LOG_ITEM_DECODE_FAILED(fn, envP);
            return -14;
        }
        // The decoded string is not copied: its heap text moves into osd, and free_mode frees it.
        m->osd[m->osd_cnt++] = (char *)name;
    }
    return 0;
}

/* One mode element into a new record; NULL with a fault held or no memory. */
static veltrox_io_mode_t *read_mode(const char *fn, xmlrpc_env *envP, xmlrpc_value *item)
{
    veltrox_io_mode_t *m = (veltrox_io_mode_t *)calloc(1, sizeof(*m));
    if (!m)
        return NULL;
    const char *desc = NULL, *name = NULL;
    xmlrpc_value_guard encs, osds;
    // The two "A" arrays are references that their guards release once the mode is built; a failed
    // decompose hands none over, so the guards are cleared first.
    xmlrpc_decompose_value(envP, item, "{s:i,s:s,s:s,s:A,s:A,*}", "idx", &m->idx, "desc", &desc,
                           "name", &name, "list", encs.out(), "osds", osds.out());
    if (envP->fault_occurred) {
        encs.value = osds.value = NULL;
        VELTROX_LOG_ITEM_DECODE_FAILED(fn, envP);
        free(m);
        return NULL;
    }
    strlcpy(m->name, name, sizeof(m->name));
    strlcpy(m->desc, desc, sizeof(m->desc));
    free((void *)desc);
    free((void *)name);

    // Encoders are read before display names; a failure in either frees the mode with whatever
    // both arrays hold by then.
    if (read_encoders(fn, envP, encs.get(), m) < 0 || read_osds(fn, envP, osds.get(), m) < 0) {
        free_mode(m);
        return NULL;
    }
    return m;
}

int veltrox_io_settings_get_modes_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                         veltrox_io_mode_t ***pitems)
{
    static const char fn[] = "veltrox_io_settings_get_modes";
    *pitems = NULL;
    int r = read_result(fn, "VeltroxIO.SettingsGetModes", envP, reply);
    if (r < 0)
        return r;

    xmlrpc_value_guard list;
    int cnt = take_list(fn, envP, reply, list);
    if (cnt < 0)
        return cnt;

    // cnt + 1 zeroed slots: the last stays NULL as terminator, and after a failure at k every slot
    // from k on is still NULL, so only modes[0..k-1] are freed. Example: cnt 3, failure at k 1
    // frees modes[0] alone. Running out of memory here also gives -14.
    veltrox_io_mode_t **modes = (veltrox_io_mode_t **)calloc((size_t)cnt + 1, sizeof(*modes));
    if (!modes)
        return -14;
    for (int k = 0; k < cnt; k++) {
        xmlrpc_value_guard item(read_item(fn, envP, list.get(), k));
        modes[k] = item ? read_mode(fn, envP, item.get()) : NULL;
        if (!modes[k]) {
            /* The first fault ends the walk and drops every mode taken. */
            veltrox_io_settings_free_modes(&modes);
            return -14;
        }
    }
    *pitems = modes;
    // On success the count equals the number of non-NULL slots before the terminator.
    return cnt;
}

int veltrox_io_settings_get_modes(char *url, veltrox_io_mode_t ***pitems)
{
    *pitems = NULL;
    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(call_read(__func__, &env.env, url, "VeltroxIO.SettingsGetModes"));
    if (!reply)
        return -14;
    return veltrox_io_settings_get_modes_decode(&env.env, reply.get(), pitems);
}

/* Writes */

int veltrox_io_settings_save(char *url)
{
    return veltrox_method_status("veltrox_io_settings_save", url, "VeltroxIO.SettingsSave", "()");
}

int veltrox_io_settings_set_mode(char *url, int mode_idx, int enc_idx)
{
    return veltrox_method_status("veltrox_io_settings_set_mode", url, "VeltroxIO.SettingsSetMode",
                                 "(ii)", mode_idx, enc_idx);
}

int veltrox_io_settings_set_mode2(char *url, char *mode, char *enc)
{
    return veltrox_method_status("veltrox_io_settings_set_mode2", url,
                                 "VeltroxIO.SettingsSetMode", "(ss)", mode, enc);
}

int veltrox_io_settings_set_value(char *url, const char *name, const char *value)
{
    return veltrox_method_status("veltrox_io_settings_set_value", url,
                                 "VeltroxIO.SettingsSetValue", "(ss)", name, value);
}

/* Record channel tables */

#define RECORD_CHANNELS_CONFS 8

// Row k names configuration k; the same row of record_maps_templates has one "%d" per recorded
// channel, that is 1, 2, 2, 4, 4, 8, 8 and 8.
static const char *const record_channels_confs[RECORD_CHANNELS_CONFS] = {
    "Mono (1)",
    "Stereo (2)",
    "Dual mono (1 + 1)",
    "Dual stereo (2 + 2)",
    "Quad mono (1 + 1 + 1 + 1)",
    "Quad stereo (2 + 2 + 2 + 2)",
    "Octa mono (1 + .. + 1 = 8)",
    "Octa (8)",
};

static const char *const record_maps_templates[RECORD_CHANNELS_CONFS] = {
    "[%d]",
    "[%d,%d]",
    "[%d][%d]",
    "[%d,%d][%d,%d]",
    "[%d][%d][%d][%d]",
    "[%d,%d][%d,%d][%d,%d][%d,%d]",
    "[%d][%d][%d][%d][%d][%d][%d][%d]",
    "[%d,%d,%d,%d,%d,%d,%d,%d]",
};

// Returned by both lookups outside 0..7; it holds no "%d", so a build with such a configuration
// writes "<unknown>".
static const char unknown[] = "<unknown>";

const char *veltrox_settings_get_record_channels_conf(int idx)
{
    return idx >= 0 && idx < RECORD_CHANNELS_CONFS ? record_channels_confs[idx] : unknown;
}

const char *veltrox_settings_get_record_maps_template(int idx)
{
    return idx >= 0 && idx < RECORD_CHANNELS_CONFS ? record_maps_templates[idx] : unknown;
}

int veltrox_settings_get_record_channels_conf_cnt(void)
{
    return RECORD_CHANNELS_CONFS;
}

int veltrox_settings_get_record_map_idx(int idx, char *map)
{
    // strnlen reads at most idx + 1 bytes, so a map shorter than that is detected without reading
    // past its end. Example: map "01", idx 2: strnlen gives 2, not above 2, so 0.
    if (!map || idx < 0 || strnlen(map, (size_t)idx + 1) <= (size_t)idx)
        return 0;
    char c = map[idx];
    // Example: '7' gives 7 and 'C' gives 12; lowercase letters fall through to 0.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 0;
}

char *veltrox_settings_record_map_build(char *buf, int lim, int record_channels_conf,
                                        char *record_channels_map)
{
    if (lim <= 0)
        return buf;
    // All eight positions are read whatever the configuration, a missing or invalid digit counting
    // as channel 1. Example: configuration 1 ("[%d,%d]") with map "23" gives ch 3, 4, 1, ... and
    // the text "[3,4]".
    int ch[8];
    for (int p = 0; p < 8; p++)
        ch[p] = 1 + veltrox_settings_get_record_map_idx(p, record_channels_map);
    /* The template takes as many channels as it has placeholders. */
    snprintf(buf, (size_t)lim, veltrox_settings_get_record_maps_template(record_channels_conf),
             ch[0], ch[1], ch[2], ch[3], ch[4], ch[5], ch[6], ch[7]);
    return buf;
}
