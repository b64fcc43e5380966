#ifndef VELTROX_SIM_CHANNEL_H
#define VELTROX_SIM_CHANNEL_H

/* The default channel of the simulator: a server playlist with transport,
 * recording and a frame clock, answering the "VeltroxIO" methods.
 *
 * Choices where the client's contract leaves the server open:
 * - Positions are frames. `pos` counts from the current clip's mark-in, over
 *   all its passes; "VeltroxIO.PlaylistSeek" seeks within the current clip.
 * - A clip plays `repeat` passes (1 when appended); its reported "dur" is one
 *   pass times `repeat`, capped at INT_MAX (a repeat of 99999 means "loop").
 * - A clip's media "length" is taken as its mark-in plus one pass.
 * - "PlaylistMove"(from, to) takes the clip out and puts it back before the
 *   clip that was at `to`; `to` may equal the count (to the end).
 * - "PlaylistResizeClip"(idx, in, out): `out` is the last frame.
 * - "PlaylistInsert" at index -1 appends.
 * - "CuePlayWithData"(tc) cues like "CuePlay" and sets the timecode to tc
 *   (the call log keeps tc as sent, whatever the clock does after).
 * - "PlaylistAppend2" and "PlaylistInsert2" refuse with -2 a clip whose
 *   name a test lists in `refused_clips`, as a server missing the object.
 * - An index outside the playlist gives -2; a bad count or range -22; a
 *   record command in the wrong state -16 (cue record while recording,
 *   record or record next without a cue, record pause outside record mode).
 * - In record mode without a playlist the playlist position and duration
 *   are the recording's: frames recorded and the duration cued.
 * - "Stop" ends playback and recording alike; playback stays on the last
 *   frame at speed 0 at the end of a playlist that does not loop.
 * - A recording is an item of the library: "Record" registers the cued
 *   name (folders made as needed), "RecordNext" ends it and registers the
 *   new name, "Stop" ends it; an ended item's duration is the time
 *   recorded. "RecordPause" keeps the speed and sets "rec_paused"; paused
 *   time is not recorded.
 * - A recording of a cued duration records on past it until stopped, or,
 *   with `rec_ends_at_dur` (a server that honours the duration), ends
 *   itself once its last frame is taken: the position held at duration -
 *   1, speed 0, still in record mode, the object's length written (all the
 *   frames cued); "Record" then refuses until the next cue. An open
 *   duration (0 or less) always records until stopped. A stop keeps the
 *   frames recorded up to it. */

#include "tests/sim/sim_value.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace sim {

class server;
struct world;

struct clip {
    std::string name;
    int in = 0;
    int dur = 0; /* one pass */
    std::string overlay_name;
    std::string overlay_pos;
    std::string cookie;
    std::string amap;
    int length = 0;
    int repeat = 1;
    /* Inserted through templates: their names in order and the variables. */
    std::vector<std::string> assets;
    std::map<std::string, std::string> vars;

    int total_dur() const; /* all passes */
};

struct channel {
    std::vector<clip> playlist;
    int status = 0;      /* 0 idle, 1 playback, -1 record mode */
    double speed = 0;    /* "playlist_speed" */
    int loop = 0;
    int gen = 0;         /* raised by every change of the playlist */
    int idx = 0;         /* current clip */
    double pos = 0;      /* frames into the current clip */
    clip rec;            /* the clip cued for or being recorded */
    double rec_pos = 0;  /* frames recorded; the status's position is the one being taken */
    int rec_paused = 0;
    double tc_frames = 0;
    int tc_src = 0;
    std::set<std::string> refused_clips; /* names the struct appends refuse */
    bool rec_ends_at_dur = false; /* the server ends a recording at its cued duration */
    bool rec_ended = false;       /* ended by the server, held until stopped or cued again */

    int count() const { return (int)playlist.size(); }
    int playlist_dur() const;
    int clip_start(int i) const;
    int playlist_pos() const { return clip_start(idx) + (int)pos; }
    bool recording() const { return status < 0 && speed != 0; }

    /* Inserts before position `at` (0..count), keeping the current clip
     * current and raising the generation; -2 out of range. */
    int insert(int at, clip c);

    /* As a server that was restarted: it plays a playlist of its own,
     * `own`, from its first clip, looping; whatever was cued or recorded
     * before is gone. */
    void restart(std::vector<clip> own);

    /* Moves the clock on by `frames` at the current speed. */
    void advance(double frames);
    /* Puts the play head at playlist frame `p`, clamped to the playlist. */
    void seek_playlist(double p);

    /* The "VeltroxIO.GetStatus" reply: "result" and all nineteen members. */
    value status_reply() const;
    /* The "VeltroxIO.PlaylistItems" reply. */
    value items_reply() const;
};

/* Moves the channel of w on by `frames`; a recording that reaches its cued
 * duration on a channel with `rec_ends_at_dur` ends there. */
void channel_advance(world &w, double frames);

/* The server ends the running recording itself, as at the end of its cued
 * duration: held at its last frame (duration - 1 when one was cued, the
 * object then no longer than the duration) at speed 0, the library
 * object's length written. Nothing when the channel does not record. */
void channel_end_recording(world &w);

/* Registers the "VeltroxIO" transport, playlist, record and status methods. */
void channel_install(server &srv);

} // namespace sim

#endif
