/*
 * Simulates a single playout channel: a playlist of clips with repeat counts plus a cued
 * recording, driven by the "VeltroxIO" handlers that channel_install registers on the world's one
 * channel. The play position is kept as a clip index and a frame offset. advance and PlaylistStep
 * turn it into frames from the playlist start via clip_start, move it, and map it back with
 * seek_playlist, while other handlers set idx and pos directly and then call clamp_pos. Handlers
 * that change the playlist's contents raise gen. A negative status means record mode: a cue enters
 * it, Record starts counting frames, and the library object registered at Record gets its length
 * when Stop, RecordNext or channel_end_recording finishes it.
 */
#include "tests/sim/sim_channel.h"
#include "tests/sim/sim_server.h"
#include "tests/sim/sim_world.h"

#include <climits>
#include <cmath>

namespace sim {

int clip::total_dur() const
{
    // repeat below 1 counts as one pass; the product is taken in long long and capped at INT_MAX.
    // dur 100 with repeat 3 gives 300.
    long long total = (long long)dur * (repeat < 1 ? 1 : repeat);
    return total > INT_MAX ? INT_MAX : (int)total;
}

// The start of the slot one past the last clip is the sum of all clip durations.
int channel::playlist_dur() const { return clip_start(count()); }

// A non-empty playlist starts playing at speed 1 with looping on, an empty one is stopped. Either
// way the position rewinds and all recording state is cleared.
void channel::restart(std::vector<clip> own)
{
    playlist = std::move(own);
    status = playlist.empty() ? 0 : 1;
    speed = playlist.empty() ? 0 : 1;
    loop = 1;
    gen++;
    idx = 0;
    pos = 0;
    rec = clip();
    rec_pos = 0;
    rec_paused = 0;
    rec_ended = false;
}

// Sums total_dur of the clips before i, with i clipped to count(). With durations 100 and 50,
// clip_start(2) is 150.
int channel::clip_start(int i) const
{
    long long start = 0;
    for (int k = 0; k < i && k < count(); k++)
        start += playlist[k].total_dur();
    return start > INT_MAX ? INT_MAX : (int)start;
}

// Maps a frame count from the playlist start to idx and pos. With durations 100 and 50, p=120
// passes clip 0 (end 100) and lands in clip 1 at pos 20. Zero-length clips are never chosen, since
// p < end fails when end equals start.
void channel::seek_playlist(double p)
{
    if (playlist.empty()) {
        idx = 0;
        pos = 0;
        return;
    }
    if (p < 0)
        p = 0;
    double start = 0;
    for (int k = 0; k < count(); k++) {
        double end = start + playlist[k].total_dur();
        if (p < end) {
            idx = k;
            pos = p - start;
            return;
        }
        start = end;
    }
    /* Past the end: the last frame of the last clip. */
    idx = count() - 1;
    // With the same clips, p=200 lands at idx 1, pos 49.
    pos = playlist.back().total_dur() > 0 ? playlist.back().total_dur() - 1 : 0;
}

void channel::advance(double frames)
{
    // The timecode advances even while the playlist is stopped.
    tc_frames += frames;

    if (recording() && !rec_paused)
        rec_pos += frames * speed;

    // Only a playing channel (status above 0) with a non-zero speed moves through the playlist.
    if (status <= 0 || speed == 0 || playlist.empty())
        return;
    double total = playlist_dur();
    if (total <= 0)
        return;
    double p = clip_start(idx) + pos + frames * speed;
    if (p >= total || p < 0) {
        if (loop) {
            // fmod keeps the sign of p, so a backward wrap needs total added: with total 150,
            // p=160 gives 10 and p=-5 gives 145.
            p = std::fmod(p, total);
            if (p < 0)
                p += total;
        } else {
            // seek_playlist then clamps p to frame 0 or to the last frame.
            speed = 0; /* holds on the first or last frame */
        }
    }
    seek_playlist(p);
}

value channel::status_reply() const
{
    const bool rec_mode = status < 0;
    const bool rec_only = rec_mode && count() == 0;
    // Record mode reports the cued clip. Otherwise it reports the current clip, or a default-built
    // clip when idx is past the playlist, as with an empty one.
    const clip *c = rec_mode ? &rec : idx < count() ? &playlist[idx] : nullptr;
    const clip none;
    if (!c)
        c = &none;
    /* The recording's place: the frame it takes now, or, once it ended
     * with all its cued frames, the last of them. */
    const int rec_at = rec_ended && rec.dur > 0 && rec_pos > rec.dur - 1 ? rec.dur - 1
                                                                        : (int)rec_pos;

    // In record mode clip_length holds the frames recorded so far, while clip_dur keeps the cued
    // length. playlist_dur and playlist_pos report the recording only when no playlist is loaded.
    return st({
        {"result", i4(0)},
        {"status", i4(status)},
        {"name", str(c->name)},
        {"cookie", str(c->cookie)},
        {"loop", i4(loop)},
        {"clip_length", i4(rec_mode ? (int)rec_pos : c->length)},
        {"clip_in", i4(c->in)},
        {"clip_dur", i4(rec_mode ? c->dur : c->total_dur())},
        {"clip_pos", i4(rec_mode ? rec_at : (int)pos)},
        {"clip_start", i4(rec_mode ? 0 : clip_start(idx))},
        {"clip_idx", i4(rec_mode ? 0 : idx)},
        {"playlist_gen", i4(gen)},
        {"playlist_dur", i4(rec_only ? rec.dur : playlist_dur())},
        {"playlist_pos", i4(rec_only ? rec_at : playlist_pos())},
        {"playlist_count", i4(count())},
        {"playlist_speed", dbl(speed)},
        {"rec_paused", i4(rec_paused)},
        {"tc_frames", i4((int)tc_frames)},
        {"tc_src", i4(tc_src)},
    });
}

value channel::items_reply() const
{
    std::vector<value> list;
    for (int k = 0; k < count(); k++) {
        const clip &c = playlist[k];
        list.push_back(st({
            {"name", str(c.name)},
            {"cookie", str(c.cookie)},
            {"length", i4(c.length)},
            {"in", i4(c.in)},
            {"dur", i4(c.total_dur())},
            {"pos", i4(k == idx ? (int)pos : 0)},
            {"start", i4(clip_start(k))},
            {"idx", i4(k)},
            {"repeat", i4(c.repeat)},
        }));
    }
    return st({
        {"result", i4(0)},
        {"gen", i4(gen)},
        {"pos", i4(playlist_pos())},
        {"idx", i4(idx)},
        {"list", arr(std::move(list))},
    });
}

// at equal to count() appends; anything outside 0..count() gives -2 and changes nothing.
int channel::insert(int at, clip c)
{
    if (at < 0 || at > count())
        return -2;
    // Inserting at or before the current clip shifts idx so the same clip stays current: idx 1 and
    // an insert at 1 give idx 2. On an empty playlist idx stays 0, so the new clip becomes
    // current.
    bool shifts = !playlist.empty() && at <= idx;
    playlist.insert(playlist.begin() + at, std::move(c));
    if (shifts)
        idx++;
    gen++;
    return 0;
}

namespace {

using params = std::vector<value>;

bool in_range(const channel &ch, int i) { return i >= 0 && i < ch.count(); }

clip make_clip(const std::string &name, int in, int dur, const std::string &overlay_name,
               const std::string &overlay_pos, const std::string &cookie)
{
    clip c;
    c.name = name;
    c.in = in;
    c.dur = dur;
    c.overlay_name = overlay_name;
    c.overlay_pos = overlay_pos;
    c.cookie = cookie;
    // The source length is taken to end where the clip does: in 10 and dur 90 give length 100.
    c.length = in + dur;
    return c;
}

/* The clip struct of "PlaylistAppend2" and "PlaylistInsert2". */
bool clip_of_struct(const value &v, clip *out)
{
    // All five text members and both i4 members must be present with exactly those kinds; other
    // members are ignored, and out is untouched on failure.
    static const char *const texts[] = {"name", "overlay_name", "overlay_pos", "cookie", "amap"};
    for (const char *m : texts)
        if (!v.member(m) || v.member(m)->kind != kind::string)
            return false;
    for (const char *m : {"in", "dur"})
        if (!v.member(m) || v.member(m)->kind != kind::i4)
            return false;
    *out = make_clip(v.member("name")->s, (int)v.member("in")->i, (int)v.member("dur")->i,
                     v.member("overlay_name")->s, v.member("overlay_pos")->s,
                     v.member("cookie")->s);
    // make_clip takes no amap, so it is set afterwards.
    out->amap = v.member("amap")->s;
    return true;
}

void clamp_pos(channel &ch)
{
    if (ch.playlist.empty()) {
        ch.idx = 0;
        ch.pos = 0;
        return;
    }
    // A current clip past the end falls back to the last clip, at its first frame.
    if (ch.idx >= ch.count()) {
        ch.idx = ch.count() - 1;
        ch.pos = 0;
    }
    int last = ch.playlist[ch.idx].total_dur() - 1;
    // pos past the clip's last frame moves to that frame: with total_dur 50, pos 70 becomes 49. A
    // zero-length clip gives 0.
    if (ch.pos > last)
        ch.pos = last < 0 ? 0 : last;
    if (ch.pos < 0)
        ch.pos = 0;
}

int cue_record(channel &ch, const std::string &name, int in, int dur, const std::string &cookie)
{
    // -16 while a recording runs. Cueing is allowed while playing; it switches the channel to
    // record mode and replaces any earlier cue.
    if (ch.recording())
        return -16;
    ch.status = -1;
    // Speed 0 keeps rec_pos still until Record sets it to 1.
    ch.speed = 0;
    ch.rec = make_clip(name, in, dur, "", "", cookie);
    ch.rec_pos = 0;
    ch.rec_paused = 0;
    ch.rec_ended = false;
    return 0;
}

// Refused in record mode. Pause uses this path with speed 0, so it also sets status 1.
int play(channel &ch, double speed)
{
    if (ch.status < 0)
        return -16;
    ch.status = 1;
    ch.speed = speed;
    return 0;
}

// Rewinds to the first clip's first frame, paused.
int cue_play(channel &ch)
{
    if (ch.status < 0)
        return -16;
    ch.status = 1;
    ch.speed = 0;
    ch.idx = 0;
    ch.pos = 0;
    return 0;
}

/* The recording's object in the library: registered (with any missing
 * folders) when the recording starts, its length written when it ends. */
void rec_object_start(world &w)
{
    // Root, an existing item or a folder of the same normalized path is skipped; otherwise the
    // item is added with 0 and a '+' amend is pushed.
    std::string path = library::norm(w.channel.rec.name);
    if (path == "/" || w.library.find_item(path) || w.library.folders.count(path))
        return;
    w.library.add_item(path, 0);
    w.library.push_amend('+', path);
}

void rec_object_finish(world &w)
{
    const channel &ch = w.channel;
    // Outside record mode there is no recording to finish.
    if (ch.status >= 0)
        return;
    if (lib_item *item = w.library.find_item(ch.rec.name))
        item->meta = lib_meta(library::name_of(ch.rec.name), ch.rec_pos / w.fps);
}

/* A handler that takes parameters of one signature and answers a status. */
template <class F>
void status_method(server &srv, const char *method, const char *sig, F body)
{
    // The signature is checked before the body runs; the body's int becomes the reply status.
    srv.handle(method, [method, sig, body](world &w, const params &p) {
        if (!params_match(p, sig))
            return reply::bad_params(method);
        return reply::status(body(w.channel, p));
    });
}

} // namespace

void channel_end_recording(world &w)
{
    channel &ch = w.channel;
    if (!ch.recording())
        return;
    // Recorded frames are capped at a positive cued length.
    if (ch.rec.dur > 0 && ch.rec_pos > ch.rec.dur)
        ch.rec_pos = ch.rec.dur;
    ch.speed = 0;
    ch.rec_paused = 0;
    // status stays negative and rec_ended stays set, so Record is refused until a new cue clears
    // it, and status_reply reports the last cued frame.
    ch.rec_ended = true;
    rec_object_finish(w);
}

void channel_advance(world &w, double frames)
{
    channel &ch = w.channel;
    ch.advance(frames);
    // Ends automatically only when rec_ends_at_dur is set and the cue had a positive length: with
    // dur 100, it ends once rec_pos reaches 100.
    if (ch.rec_ends_at_dur && ch.recording() && ch.rec.dur > 0 && ch.rec_pos >= ch.rec.dur)
        channel_end_recording(w);
}

void channel_install(server &srv)
{
    srv.handle("VeltroxIO.GetStatus", [](world &w, const params &p) {
        return p.empty() ? reply::ok(w.channel.status_reply()) : reply::bad_params("VeltroxIO.GetStatus");
    });
    srv.handle("VeltroxIO.PlaylistItems", [](world &w, const params &p) {
        return p.empty() ? reply::ok(w.channel.items_reply()) : reply::bad_params("VeltroxIO.PlaylistItems");
    });

    /* Transport. */
    srv.handle("VeltroxIO.Play", [](world &w, const params &p) {
        // Without a parameter the channel plays at speed 1; otherwise it plays at the given double
        // speed.
        if (params_match(p, ""))
            return reply::status(play(w.channel, 1));
        if (params_match(p, "d"))
            return reply::status(play(w.channel, p[0].d));
        return reply::bad_params("VeltroxIO.Play");
    });
    status_method(srv, "VeltroxIO.Pause", "", [](channel &ch, const params &) {
        return play(ch, 0);
    });
    srv.handle("VeltroxIO.Stop", [](world &w, const params &p) {
        if (!params_match(p, ""))
            return reply::bad_params("VeltroxIO.Stop");
        // Called before status is reset because rec_object_finish acts only while status is
        // negative.
        rec_object_finish(w);
        channel &ch = w.channel;
        // Status 0 afterwards also makes Record refuse until a new cue.
        ch.status = 0;
        ch.speed = 0;
        ch.rec_paused = 0;
        ch.rec_ended = false;
        return reply::status(0);
    });
    status_method(srv, "VeltroxIO.CuePlay", "", [](channel &ch, const params &) {
        return cue_play(ch);
    });
    status_method(srv, "VeltroxIO.CuePlayWithData", "i", [](channel &ch, const params &p) {
        int r = cue_play(ch);
        // The timecode is set only when the cue succeeded.
        if (r == 0)
            ch.tc_frames = (double)p[0].i;
        return r;
    });

    /* The playlist. */
    status_method(srv, "VeltroxIO.PlaylistClear", "", [](channel &ch, const params &) {
        ch.playlist.clear();
        // With an empty playlist, clamp_pos resets idx and pos to 0.
        clamp_pos(ch);
        ch.gen++;
        return 0;
    });
    status_method(srv, "VeltroxIO.PlaylistAppend", "siisss", [](channel &ch, const params &p) {
        return ch.insert(ch.count(),
                           make_clip(p[0].s, (int)p[1].i, (int)p[2].i, p[3].s, p[4].s, p[5].s));
    });
    status_method(srv, "VeltroxIO.PlaylistInsert", "isiisss", [](channel &ch, const params &p) {
        int at = (int)p[0].i;
        // -1 appends; any other index is checked by insert, which answers -2 when it is outside.
        return ch.insert(at == -1 ? ch.count() : at,
                           make_clip(p[1].s, (int)p[2].i, (int)p[3].i, p[4].s, p[5].s, p[6].s));
    });
    srv.handle("VeltroxIO.PlaylistAppend2", [](world &w, const params &p) {
        clip c;
        if (!params_match(p, "S") || !clip_of_struct(p[0], &c))
            return reply::bad_params("VeltroxIO.PlaylistAppend2");
        // Names listed in refused_clips give -2 before anything is inserted.
        if (w.channel.refused_clips.count(c.name))
            return reply::status(-2);
        return reply::status(w.channel.insert(w.channel.count(), c));
    });
    srv.handle("VeltroxIO.PlaylistInsert2", [](world &w, const params &p) {
        clip c;
        if (!params_match(p, "iS") || !clip_of_struct(p[1], &c))
            return reply::bad_params("VeltroxIO.PlaylistInsert2");
        if (w.channel.refused_clips.count(c.name))
            return reply::status(-2);
        return reply::status(w.channel.insert((int)p[0].i, c));
    });
    status_method(srv, "VeltroxIO.PlaylistRemove", "i", [](channel &ch, const params &p) {
        int at = (int)p[0].i;
        if (!in_range(ch, at))
            return -2;
        ch.playlist.erase(ch.playlist.begin() + at);
        // Removing a clip before the current one shifts idx down. Removing the current one leaves
        // idx on its successor from frame 0, and clamp_pos handles the case where the removed clip
        // was last.
        if (at < ch.idx)
            ch.idx--;
        else if (at == ch.idx)
            ch.pos = 0;
        clamp_pos(ch);
        ch.gen++;
        return 0;
    });
    status_method(srv, "VeltroxIO.PlaylistRepeatClip", "ii", [](channel &ch, const params &p) {
        int at = (int)p[0].i;
        if (!in_range(ch, at))
            return -2;
        // A repeat below 1 gives -22.
        if (p[1].i < 1)
            return -22;
        ch.playlist[at].repeat = (int)p[1].i;
        // Fewer repeats shrink total_dur, so the position is clamped again.
        clamp_pos(ch);
        ch.gen++;
        return 0;
    });
    status_method(srv, "VeltroxIO.PlaylistResizeClip", "iii", [](channel &ch, const params &p) {
        int at = (int)p[0].i, in = (int)p[1].i, out = (int)p[2].i;
        if (!in_range(ch, at))
            return -2;
        if (in < 0 || out < in)
            return -22;
        clip &c = ch.playlist[at];
        c.in = in;
        // out is inclusive: in 10 and out 19 give dur 10, and length grows to 20 if it was
        // shorter.
        c.dur = out - in + 1;
        if (c.length < out + 1)
            c.length = out + 1;
        clamp_pos(ch);
        ch.gen++;
        return 0;
    });
    status_method(srv, "VeltroxIO.PlaylistMove", "ii", [](channel &ch, const params &p) {
        int from = (int)p[0].i, to = (int)p[1].i;
        if (!in_range(ch, from) || to < 0 || to > ch.count())
            return -2;
        clip moved = ch.playlist[from];
        bool moving_current = from == ch.idx;
        ch.playlist.erase(ch.playlist.begin() + from);
        // to counts positions before the removal, so a forward move lands one lower. With four
        // clips, from 0 to 4 puts the clip at 3, the end.
        int at = to > from ? to - 1 : to;
        ch.playlist.insert(ch.playlist.begin() + at, moved);
        /* The current clip stays current wherever it now stands. */
        if (moving_current)
            ch.idx = at;
        else if (from < ch.idx && at >= ch.idx)
            ch.idx--;
        else if (from > ch.idx && at <= ch.idx)
            ch.idx++;
        ch.gen++;
        return 0;
    });
    status_method(srv, "VeltroxIO.PlaylistLoop", "i", [](channel &ch, const params &p) {
        // Any non-zero value turns looping on.
        ch.loop = p[0].i != 0;
        return 0;
    });
    status_method(srv, "VeltroxIO.PlaylistSeekTo", "ii", [](channel &ch, const params &p) {
        int at = (int)p[0].i;
        if (!in_range(ch, at))
            return -2;
        ch.idx = at;
        // pos is clamped within the chosen clip.
        ch.pos = (double)p[1].i;
        clamp_pos(ch);
        return 0;
    });
    status_method(srv, "VeltroxIO.PlaylistSeek", "i", [](channel &ch, const params &p) {
        if (ch.playlist.empty())
            return -2;
        // The offset applies within the current clip; it does not move to another clip.
        ch.pos = (double)p[0].i;
        clamp_pos(ch);
        return 0;
    });
    status_method(srv, "VeltroxIO.PlaylistStep", "i", [](channel &ch, const params &p) {
        if (ch.playlist.empty())
            return -2;
        ch.speed = 0;
        // The step pauses the channel and moves along the whole playlist; seek_playlist clamps at
        // either end instead of wrapping.
        ch.seek_playlist(ch.playlist_pos() + (double)p[0].i);
        return 0;
    });

    /* Recording. */
    srv.handle("VeltroxIO.Record", [](world &w, const params &p) {
        if (!params_match(p, ""))
            return reply::bad_params("VeltroxIO.Record");
        channel &ch = w.channel;
        // Record needs a cue first (negative status), no recording running, and no ended recording
        // left uncued.
        if (ch.status >= 0 || ch.recording() || ch.rec_ended)
            return reply::status(-16);
        // Speed 1 is what makes advance grow rec_pos.
        ch.speed = 1;
        rec_object_start(w);
        return reply::status(0);
    });
    srv.handle("VeltroxIO.CueRecordWithData", [](world &w, const params &p) {
        if (!params_match(p, "siis") && !params_match(p, "sii"))
            return reply::bad_params("VeltroxIO.CueRecordWithData");
        // The cookie is optional and defaults to "".
        return reply::status(cue_record(w.channel, p[0].s, (int)p[1].i, (int)p[2].i,
                                        p.size() > 3 ? p[3].s : ""));
    });
    srv.handle("VeltroxIO.CueRecord", [](world &w, const params &p) {
        if (!params_match(p, "ss") && !params_match(p, "s"))
            return reply::bad_params("VeltroxIO.CueRecord");
        // The cue has in and dur of 0, so channel_advance never ends it on its own.
        return reply::status(cue_record(w.channel, p[0].s, 0, 0, p.size() > 1 ? p[1].s : ""));
    });
    srv.handle("VeltroxIO.RecordNext", [](world &w, const params &p) {
        if (!params_match(p, "ss") && !params_match(p, "s"))
            return reply::bad_params("VeltroxIO.RecordNext");
        channel &ch = w.channel;
        if (!ch.recording())
            return reply::status(-16);
        // The finished object gets its length before rec_pos is reset for the next one.
        rec_object_finish(w);
        ch.rec = make_clip(p[0].s, 0, 0, "", "", p.size() > 1 ? p[1].s : "");
        ch.rec_pos = 0;
        rec_object_start(w);
        // Status and speed stay as they were, so the recording carries on into the new object.
        return reply::status(0);
    });
    status_method(srv, "VeltroxIO.RecordPause", "i", [](channel &ch, const params &p) {
        if (ch.status >= 0)
            return -16;
        // Pausing stops rec_pos in advance, while tc_frames keeps counting.
        ch.rec_paused = p[0].i != 0;
        return 0;
    });
}

} // namespace sim
