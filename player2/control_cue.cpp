// One playlist item as one templated insert on a player channel.

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "client/strl.h"
#include "client/veltrox_tmpl.h"
#include "events/veltroxbox_whois_keys.h"
#include "common/timecode.h"
#include "player2/control.h"
#include "player2/instance.h"

namespace {

/* The template names of an event's assets, "+"-separated, empty parts
 * dropped. */
void split_assets(const char *text, char ***list, int *count)
{
    std::string assets = text;
    size_t from = 0;
    // The condition uses <= so the text after the last '+' is read too. For "a++b+": "a" is
    // pushed, the empty part between the pluses is skipped, "b" is pushed, and the trailing empty
    // part ends the loop once from reaches 6.
    while (from <= assets.size()) {
        size_t plus = assets.find('+', from);
        if (plus == std::string::npos)
            plus = assets.size();
        if (plus > from)
            veltroxbox_event_push_simple_list(list, count, assets.substr(from, plus - from).c_str());
        from = plus + 1;
    }
}

/* Template variable names of every asset; a template the library cannot
 * list is passed over. */
void template_keys(instance_t *app, const char *who, veltroxbox_event_t *e, char **assets,
                   int asset_count, char ***keys, int *key_count)
{
    for (int i = 0; i < asset_count; i++) {
        char **vars = NULL;
        // A failing template is only logged; vars then stays NULL, so the loop below adds nothing
        // for that asset.
        int r = veltrox_lib_list_template_vars(app->lib.url, assets[i], &vars);
        if (r < 0)
            fprintf(stderr, "%s: media_id=[%s] veltrox_lib_list_template_vars(%s) failed, r=%d\n",
                    who, e->media_id, assets[i], r);
        for (char **v = vars; v && *v; v++)
            veltroxbox_event_push_simple_list(keys, key_count, *v);
        veltroxbox_event_free_simple_list(&vars);
    }
}

int frames_of(const char *tc)
{
    // An empty timecode counts as frame 0 instead of being parsed.
    return tc[0] ? tc_tc2frames(tc) : 0;
}

} // namespace

void cue_event_in_out(const veltroxbox_event_t *e, int *in, int *out)
{
    *in = frames_of(e->mark_in);
    *out = frames_of(e->mark_out);
    // Without a mark-out, out is the last frame of the duration. For example, mark-in 100 with a
    // duration of 250 frames gives out = 349.
    if (!e->mark_out[0] && e->duration[0])
        *out = frames_of(e->duration) + *in - 1;
}

void cue_pairs_add(cue_pairs_t *p, const char *key, const char *value)
{
    // Once keys and values differ in count, no further pair is added, so index i of both lists
    // stays one pair.
    if (p->key_count != p->value_count)
        return;
    // When the key went in but the value did not, the key is popped and freed so both counts match
    // again.
    if (veltroxbox_event_push_simple_list(&p->keys, &p->key_count, key) &&
        !veltroxbox_event_push_simple_list(&p->values, &p->value_count, value)) {
        free(p->keys[--p->key_count]);
        p->keys[p->key_count] = NULL;
    }
}

int cue_pairs_count(const cue_pairs_t *p)
{
    // A key without a value is never counted, so it is neither logged nor sent.
    return p->key_count < p->value_count ? p->key_count : p->value_count;
}

void cue_pairs_release(cue_pairs_t *p)
{
    veltroxbox_event_release_simple_list(&p->assets, &p->asset_count);
    veltroxbox_event_release_simple_list(&p->keys, &p->key_count);
    veltroxbox_event_release_simple_list(&p->values, &p->value_count);
}

void cue_pairs_build(instance_t *app, const char *who, veltroxbox_event_t *e, int async_idx,
                     int ply_count, veltroxbox_event_t **ply_list, const char *mode_name,
                     cue_pairs_t *p)
{
    *p = cue_pairs_t{};
    split_assets(e->assets, &p->assets, &p->asset_count);
    template_keys(app, who, e, p->assets, p->asset_count, &p->keys, &p->key_count);
    // Values come only for the template keys; if fewer resolve than there are keys, the counts
    // differ and every cue_pairs_add below adds nothing.
    veltroxbox_event_meta_pairs_resolve(e, async_idx, ply_count, ply_list, p->keys, p->key_count,
                                        &p->values, &p->value_count, &app->whois);

    for (int i = 0; i < e->metadata_cnt; i++) {
        // The server takes keys of up to 259 bytes; a cut keeps whole characters.
        std::string whole = std::string("current.meta.") + e->metadata_pairs[i].key;
        char key[260];
        strlcpy_utf8(key, whole.c_str(), sizeof(key));
        cue_pairs_add(p, key, e->metadata_pairs[i].val);
    }
    if (e->ar[0])
        cue_pairs_add(p, "current.clip.ar", e->ar);
    if (e->audio_map[0])
        cue_pairs_add(p, "current.clip.audio_map", e->audio_map);
    if (e->audio_amp[0])
        cue_pairs_add(p, "current.clip.audio_amp", e->audio_amp);
    if (mode_name && mode_name[0])
        cue_pairs_add(p, "VeltroxIO.mode_name", mode_name);

    // Only whole pairs are logged; a NULL value prints as empty.
    int count = cue_pairs_count(p);
    for (int i = 0; i < count; i++)
        fprintf(stderr, "%s: i=[%d] [%s]=>[%s]\n", who, i, p->keys[i],
                p->values[i] ? p->values[i] : "");
}

int cue_func(instance_t *app, player_t *player, veltroxbox_event_t *async_e, int async_idx,
             int ply_count, veltroxbox_event_t **ply_list)
{
    return cue_func_tagged(app, player, async_e, async_idx, ply_count, ply_list, NULL);
}

int cue_func_tagged(instance_t *app, player_t *player, veltroxbox_event_t *async_e,
                    int async_idx, int ply_count, veltroxbox_event_t **ply_list,
                    const char *cookie)
{
    veltroxbox_event_t *e = async_e;
    cue_pairs_t vars;
    // No mode name is passed here, so no "VeltroxIO.mode_name" pair is sent.
    cue_pairs_build(app, "cue_func", e, async_idx, ply_count, ply_list, NULL, &vars);
    int count = cue_pairs_count(&vars);

    int in = 0, out = 0;
    cue_event_in_out(e, &in, &out);

    // Only the first count keys and values are passed, so an unpaired key is left out; the cookie
    // is passed through with its const cast away.
    int r = veltrox_playlist_insert_template(player->srv.url, -1, e->media_id, in, out,
                                             vars.asset_count, vars.assets, count, vars.keys,
                                             vars.values, (char *)cookie);
    if (r < 0) {
        fprintf(stderr, "%s: veltrox_playlist_insert_template(%s)(%s) failed, r=%d\n", "cue_func",
                player->srv.url, e->media_id, r);
        // The flag bits are OR'ed in, so an event cued more than once can carry both bits.
        e->flags |= CONTROL_EVENT_FLAG_CUE_FAILED;
    } else {
        fprintf(stderr, "%s: %s (%s) cued, r=%d (e=%p)\n", "cue_func", e->media_id,
                player->srv.url, r, (void *)e);
        e->flags |= CONTROL_EVENT_FLAG_CUED;
    }

    // The lists are freed on both paths, after the insert has used them.
    cue_pairs_release(&vars);
    return r;
}
