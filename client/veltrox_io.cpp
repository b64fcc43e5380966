/*
 * Wraps the channel server's "VeltroxIO" XML-RPC methods, one C function per method, taking the
 * channel URL first. Simple commands go through veltrox_method_no_arg or veltrox_method_status.
 * Status and the playlist listing are split into a function that makes the call and a _decode
 * function that reads a reply already received, so the decoding works apart from the call. The "2"
 * playlist methods first build and check a clip struct with clip_struct, and send nothing if that
 * fails. Failed calls or replies give -14 and a NULL required argument gives -22, always before
 * any request is made.
 */
#include "client/veltrox_private.h"
#include "client/veltrox_text.h"

#include <stdlib.h>

#include <memory>

namespace {

/* Strings taken out of a reply belong to us only after a decompose that
 * succeeded; from then on this frees them on every path. */
using heap_text = std::unique_ptr<char, decltype(&free)>;

// Maps NULL to "", so an optional text goes out as an empty string rather than NULL through an "s"
// format.
const char *or_empty(const char *s) { return s ? s : ""; }

} // namespace

// Decodes one GetStatus reply into *s in two decompose passes over the same struct and returns the
// server's "result". Both formats end in "*}", so the reply may carry members that are not asked
// for. The texts are copied into s only after both passes succeed.
int veltrox_getstatus_decode(xmlrpc_env *envP, xmlrpc_value *reply, veltrox_status_t *s)
{
    static const char func[] = "veltrox_getstatus";

    // Everything not written below stays zero, including s->result, which this function never
    // sets.
    memset(s, 0, sizeof(*s));
    int result = 0;
    char *name = NULL;
    char *cookie = NULL;
    xmlrpc_decompose_value(envP, reply, "{s:i,s:i,s:s,s:s,s:i,s:i,s:i,s:i,s:i,s:i,s:i,*}",
                           "result", &result, "status", &s->status, "name", &name, "cookie",
                           &cookie, "loop", &s->loop, "clip_length", &s->clip_length, "clip_in",
                           &s->clip_in, "clip_dur", &s->clip_dur, "clip_pos", &s->clip_pos,
                           "clip_start", &s->clip_start, "clip_idx", &s->clip_idx);
    if (envP->fault_occurred) {
        VELTROX_LOG_DECODE_FAILED(func, envP);
        // The first pass failed, so no strings belong to us yet and there is nothing to free.
        return -14;
    }
    // From here on, name and cookie are freed on every return, including the -14 of the second
    // pass.
    heap_text name_owner(name, free);
    heap_text cookie_owner(cookie, free);

    // The env has no fault here, because the first pass succeeded, so it can be reused as it is.
    xmlrpc_decompose_value(envP, reply, "{s:i,s:i,s:i,s:i,s:d,s:i,s:i,s:i,*}",
                           "playlist_gen", &s->playlist_gen, "playlist_dur", &s->playlist_dur,
                           "playlist_pos", &s->playlist_pos, "playlist_count", &s->playlist_count,
                           "playlist_speed", &s->playlist_speed, "rec_paused", &s->rec_paused,
                           "tc_frames", &s->tc_frames, "tc_src", &s->tc_src);
    // On this path s keeps the numbers from pass one and its name and cookie stay empty, because
    // the copies below are skipped.
    if (envP->fault_occurred) {
        VELTROX_LOG_DECODE_FAILED(func, envP);
        return -14;
    }

    // The copies are bounded by the 260-byte fields, so a longer server text does not overrun s.
    strlcpy_utf8(s->name, name, sizeof(s->name));
    strlcpy_utf8(s->cookie, cookie, sizeof(s->cookie));
    return result;
}

int veltrox_getstatus(char *url, veltrox_status_t *s)
{
    static const char method[] = "VeltroxIO.GetStatus";

    /* Compared byte by byte by the status thread: clear every byte. */
    memset(s, 0, sizeof(*s));

    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "()"));
    // The call-failure path returns before any decode, so the clear above is what leaves s all
    // zero here.
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED(__func__, url, method, &env.env);
        return -14;
    }
    // Decoding reuses the same env, which has no fault once the call has succeeded.
    return veltrox_getstatus_decode(&env, reply.get(), s);
}

int veltrox_play(char *url) { return veltrox_method_no_arg(url, "VeltroxIO.Play"); }

int veltrox_play_vari(char *url, double s)
{
    // Same method name as veltrox_play, sent with a single double parameter instead of none.
    return veltrox_method_status(__func__, url, "VeltroxIO.Play", "(d)", s);
}

int veltrox_pause(char *url) { return veltrox_method_no_arg(url, "VeltroxIO.Pause"); }

int veltrox_stop(char *url) { return veltrox_method_no_arg(url, "VeltroxIO.Stop"); }

int veltrox_cue_play(char *url) { return veltrox_method_no_arg(url, "VeltroxIO.CuePlay"); }

int veltrox_cue_play_with_data(char *url, int tc)
{
    return veltrox_method_status(__func__, url, "VeltroxIO.CuePlayWithData", "(i)", tc);
}

int veltrox_playlist_clear(char *url)
{
    return veltrox_method_no_arg(url, "VeltroxIO.PlaylistClear");
}

int veltrox_playlist_append(char *url, char *name, int in, int dur, char *overlay_name,
                            char *overlay_pos, char *cookie)
{
    // The check comes before the call, so a NULL name sends no request at all.
    if (!name)
        return -22;
    return veltrox_method_status(__func__, url, "VeltroxIO.PlaylistAppend", "(siisss)", name, in,
                                 dur, or_empty(overlay_name), or_empty(overlay_pos),
                                 or_empty(cookie));
}

int veltrox_playlist_insert(char *url, int idx, char *name, int in, int dur, char *overlay_name,
                            char *overlay_pos, char *cookie)
{
    if (!name)
        return -22;
    // Here the index comes first in the parameter list, ahead of the same six fields that append
    // sends.
    return veltrox_method_status(__func__, url, "VeltroxIO.PlaylistInsert", "(isiisss)", idx,
                                 name, in, dur, or_empty(overlay_name), or_empty(overlay_pos),
                                 or_empty(cookie));
}

int veltrox_playlist_remove(char *url, int idx)
{
    return veltrox_method_status(__func__, url, "VeltroxIO.PlaylistRemove", "(i)", idx);
}

int veltrox_playlist_repeat_clip(char *url, int idx, int cnt)
{
    return veltrox_method_status(__func__, url, "VeltroxIO.PlaylistRepeatClip", "(ii)", idx, cnt);
}

int veltrox_playlist_resize_clip(char *url, int idx, int in, int out)
{
    return veltrox_method_status(__func__, url, "VeltroxIO.PlaylistResizeClip", "(iii)", idx, in,
                                 out);
}

int veltrox_playlist_move(char *url, int from, int to)
{
    return veltrox_method_status(__func__, url, "VeltroxIO.PlaylistMove", "(ii)", from, to);
}

int veltrox_playlist_loop(char *url, int f_loop)
{
    return veltrox_method_status(__func__, url, "VeltroxIO.PlaylistLoop", "(i)", f_loop);
}

int veltrox_playlist_seek_to(char *url, int idx, int pos)
{
    return veltrox_method_status(__func__, url, "VeltroxIO.PlaylistSeekTo", "(ii)", idx, pos);
}

int veltrox_playlist_seek(char *url, int pos)
{
    return veltrox_method_status(__func__, url, "VeltroxIO.PlaylistSeek", "(i)", pos);
}

int veltrox_playlist_step(char *url, int offs)
{
    return veltrox_method_status(__func__, url, "VeltroxIO.PlaylistStep", "(i)", offs);
}

/* The clip struct of "PlaylistAppend2" and "PlaylistInsert2": all seven
 * members, empty texts included. NULL (with the call-failure line, which
 * names a member that cannot be sent) when it cannot be built, so no
 * request goes out without it. */
static xmlrpc_value *clip_struct(const char *caller, const char *url, const char *method,
                                 const veltrox_io_clip_t *clip)
{
    xmlrpc_env_guard env;
    // Only the five text members are checked; "in" and "dur" go out as whatever ints the caller
    // set.
    const struct {
        const char *member, *text;
    } texts[] = {{"name", clip->name},
                 {"overlay_name", clip->overlay_name},
                 {"overlay_pos", clip->overlay_pos},
                 {"cookie", clip->cookie},
                 {"amap", clip->amap}};
    // Stops at the first text that veltrox_text_sendable rejects. The fault names that member, for
    // example "clip overlay_pos", and the following texts are not checked.
    for (const auto &t : texts)
        if (!veltrox_text_sendable(t.text)) {
            veltrox_text_fault(&env.env, "clip %s", t.member);
            VELTROX_LOG_CALL_FAILED(caller, url, method, &env.env);
            return NULL;
        }
    // Every member is sent, even empty texts, so the server always receives all seven keys.
    xmlrpc_value *xclip = xmlrpc_build_value(
        &env, "{s:s,s:i,s:i,s:s,s:s,s:s,s:s}", "name", clip->name, "in", clip->in, "dur",
        clip->dur, "overlay_name", clip->overlay_name, "overlay_pos", clip->overlay_pos, "cookie",
        clip->cookie, "amap", clip->amap);
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED(caller, url, method, &env.env);
        return NULL;
    }
    // The caller owns the returned value; both callers hold it in an xmlrpc_value_guard.
    return xclip;
}

int veltrox_playlist_append2(char *url, veltrox_io_clip_t *clip)
{
    static const char method[] = "VeltroxIO.PlaylistAppend2";

    if (!clip)
        return -22;
    xmlrpc_value_guard xclip(clip_struct(__func__, url, method, clip));
    // NULL means clip_struct has already logged the failure, so this returns -14 without calling
    // the server.
    if (!xclip)
        return -14;
    // "S" passes the prebuilt struct as the method's one parameter.
    return veltrox_method_status(__func__, url, method, "(S)", xclip.get());
}

int veltrox_playlist_insert2(char *url, int idx, veltrox_io_clip_t *clip)
{
    static const char method[] = "VeltroxIO.PlaylistInsert2";

    if (!clip)
        return -22;
    xmlrpc_value_guard xclip(clip_struct(__func__, url, method, clip));
    if (!xclip)
        return -14;
    return veltrox_method_status(__func__, url, method, "(iS)", idx, xclip.get());
}

namespace {

// Shared with each iterator call through the cookie pointer: where the record block goes, and
// whether allocating it failed. The flag lets the decoder return -12 instead of a count.
struct items_walk {
    veltrox_io_clip_t **p_items;
    bool out_of_memory;
};

} // namespace

/* Fills record i from one list element. The element is decoded into a
 * temporary and copied only when whole, so a bad element leaves its record
 * all zero. */
static int veltrox_playlist_items_iters(xmlrpc_env *envP, xmlrpc_value *xitem, void *cookie,
                                        int i, int cnt)
{
    items_walk *walk = (items_walk *)cookie;

    // The block is allocated on the first element, sized for cnt records. calloc zeroes it, so a
    // record whose element fails to decode stays all zero.
    if (!*walk->p_items) {
        *walk->p_items = (veltrox_io_clip_t *)calloc((size_t)cnt, sizeof(veltrox_io_clip_t));
        if (!*walk->p_items) {
            walk->out_of_memory = true;
            xmlrpc_faultf(envP, "no memory for %d clips", cnt);
            return -12;
        }
    }

    // Zeroed so that the members this reply does not carry (overlay_name, overlay_pos, amap) read
    // as empty texts.
    veltrox_io_clip_t item;
    memset(&item, 0, sizeof(item));
    char *name = NULL;
    char *clip_cookie = NULL;
    xmlrpc_decompose_value(envP, xitem, "{s:s,s:s,s:i,s:i,s:i,s:i,s:i,s:i,s:i,*}", "name", &name,
                           "cookie", &clip_cookie, "length", &item.length, "in", &item.in, "dur",
                           &item.dur, "pos", &item.pos, "start", &item.start, "idx", &item.idx,
                           "repeat", &item.repeat);
    // The element is rejected before anything is copied, so record i keeps its zeroes.
    if (envP->fault_occurred) {
        VELTROX_LOG_READ_ITEM_FAILED(__func__, envP);
        return -14;
    }
    strlcpy_utf8(item.name, name, sizeof(item.name));
    strlcpy_utf8(item.cookie, clip_cookie, sizeof(item.cookie));
    // The strings decompose allocated are freed once they have been copied into the fixed fields.
    free(name);
    free(clip_cookie);

    // An index outside 0..cnt-1 is dropped, not written, so the block of cnt records is never
    // overrun.
    if (i >= 0 && i < cnt)
        (*walk->p_items)[i] = item;
    return 0;
}

int veltrox_playlist_items_decode(xmlrpc_env *envP, xmlrpc_value *reply, int *p_gen, int *p_pos,
                                  int *p_idx, veltrox_io_clip_t **p_items)
{
    static const char func[] = "veltrox_playlist_items";

    *p_items = NULL;
    /* "result" is taken to check the reply's shape; the count below is the result. */
    int result = 0;
    // Only "result" is read here; a reply without it fails as a malformed status reply.
    xmlrpc_decompose_value(envP, reply, "{s:i,*}", "result", &result);
    if (envP->fault_occurred) {
        VELTROX_LOG_STATUS_DECODE_FAILED(func, "VeltroxIO.PlaylistItems", envP);
        return -14;
    }

    // gen, pos and idx are written straight into the caller's ints.
    xmlrpc_decompose_value(envP, reply, "{s:i,s:i,s:i,*}", "gen", p_gen, "pos", p_pos, "idx",
                           p_idx);
    if (envP->fault_occurred) {
        fprintf(stderr, "%s: decompose value failed: %s (%d)\n", func, envP->fault_string,
                envP->fault_code);
        return -14;
    }

    items_walk walk = {p_items, false};
    int taken =
        parse_custom_list(func, envP, reply, "list", veltrox_playlist_items_iters, &walk);
    // An allocation failure overrides the count with -12; *p_items is still NULL then, since
    // calloc failed.
    return walk.out_of_memory ? -12 : taken;
}

int veltrox_playlist_items(char *url, int *p_gen, int *p_pos, int *p_idx,
                           veltrox_io_clip_t **p_items)
{
    static const char method[] = "VeltroxIO.PlaylistItems";

    *p_items = NULL;
    xmlrpc_env_guard env;
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, "()"));
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED(__func__, url, method, &env.env);
        return -14;
    }
    return veltrox_playlist_items_decode(&env, reply.get(), p_gen, p_pos, p_idx, p_items);
}

int veltrox_record(char *url) { return veltrox_method_no_arg(url, "VeltroxIO.Record"); }

int veltrox_cue_record_with_data(char *url, char *name, int in, int dur, char *cookie)
{
    static const char method[] = "VeltroxIO.CueRecordWithData";

    if (!name)
        return -22;
    // Unlike the playlist methods, a NULL cookie shortens the parameter list to "(sii)" rather
    // than sending "".
    if (!cookie)
        return veltrox_method_status(__func__, url, method, "(sii)", name, in, dur);
    return veltrox_method_status(__func__, url, method, "(siis)", name, in, dur, cookie);
}

int veltrox_cue_record(char *url, char *name, char *cookie)
{
    static const char method[] = "VeltroxIO.CueRecord";

    if (!name)
        return -22;
    // Same rule: without a cookie only the name is sent.
    if (!cookie)
        return veltrox_method_status(__func__, url, method, "(s)", name);
    return veltrox_method_status(__func__, url, method, "(ss)", name, cookie);
}

int veltrox_record_next(char *url, char *name, char *cookie)
{
    static const char method[] = "VeltroxIO.RecordNext";

    if (!name)
        return -22;
    // Same shape as CueRecord: the cookie parameter is present only when it is non-NULL.
    if (!cookie)
        return veltrox_method_status(__func__, url, method, "(s)", name);
    return veltrox_method_status(__func__, url, method, "(ss)", name, cookie);
}

int veltrox_record_pause(char *url, int flag)
{
    return veltrox_method_status(__func__, url, "VeltroxIO.RecordPause", "(i)", flag);
}
