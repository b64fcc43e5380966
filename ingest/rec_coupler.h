#ifndef INGEST_REC_COUPLER_H
#define INGEST_REC_COUPLER_H

/* The record coupler: crash records on every ingest channel at once, named
 * "<path>/ch<letter>-<media id>" and counted up silently, with a common
 * custom start timecode, optionally cut into segments of a fixed length of
 * recorded time.
 *
 *     idle --cue--> cued --start--> recording <--pause/resume--> paused
 *       ^                                  \______ stop ______/   |
 *       +--- stopping <-------------------------------------stop+
 *
 * Only the channels that took the cue are started; only those started and
 * not ended since are paused, resumed and cut. Each press goes to the
 * channels side by side (ingest/rec_coupler_press.h), the window waiting
 * for none; a channel that refused or did not answer is named with the
 * server's answer, and the others go on. Once started, what the coupler
 * shows is what the channels' own statuses say: pause and next while any
 * records, unpause while any is paused; a channel that ends on its own is
 * named. Each channel's answer to a press is applied as it comes, to the
 * channel as it is then: one overtaken by a stop (Stop ALL or the
 * channel's own) or by the channel's own end shows nothing, a cue so
 * overtaken is stopped once more after its first stop (it may have been
 * carried out after it), and a next names its segments whatever came since
 * (ingest/crashrecord.h). Stop ends every ingest channel at once, the ones
 * whose call is still out included, each on a worker of its own:
 * stopping lasts until every channel's stop is confirmed or the channel is
 * named to the operator as not confirming it (its server silent, or
 * refusing), whose stop is sent on regardless. GTK thread, GDK lock
 * held. */

#include "ingest/instance.h"

/* Segment lengths in seconds (0: none) and their titles, by choice index. */
#define REC_COUPLER_SEG_LENGTHS 8
extern const int item_seg_length[REC_COUPLER_SEG_LENGTHS];
extern const char *const item_seg_titles[REC_COUPLER_SEG_LENGTHS];

enum rec_coupler_states {
    REC_COUPLER_IDLE,
    REC_COUPLER_CUED,
    REC_COUPLER_RECORDING,
    REC_COUPLER_PAUSED,
    REC_COUPLER_STOPPING, /* stop alone shown, inputs insensitive */
};

/* How often stopping looks at the channels' stops, and the started
 * coupler at its channels. */
#define REC_COUPLER_STOP_TICK_MS 100

/* The custom timecode "10:00:00:00", the library path dialog and the
 * close's stop step that joins a press's calls; the release removes the
 * timers and the dialog. */
int rec_coupler_init(app_base_t *ctx);
int rec_coupler_release(app_base_t *ctx);

/* The button actions. Cue: 0 once the cues are sent (the coupler shows
 * cued when any channel took its cue); -12 when the capacity warning
 * refused; -1 when the operator declined or no channel could be sent it. */
int rec_coupler_cue(app_base_t *ctx);
void rec_coupler_start(app_base_t *ctx);
void rec_coupler_pause(app_base_t *ctx);
void rec_coupler_resume(app_base_t *ctx);
void rec_coupler_next(app_base_t *ctx);
void rec_coupler_stop(app_base_t *ctx);
void rec_coupler_path_browse(app_base_t *ctx);

/* "<path>/ch<letter>-<id>", the path's trailing slashes left out (so "/"
 * gives "/chA-..."). 0, or -36 when it did not fit (cut). */
int rec_coupler_channel_name(const char *path, char letter, const char *id, char *dst,
                             size_t size);

/* Whether a segment of len seconds (0: none) is over: more than len
 * seconds recorded, spent before the last pause plus now - start since. */
bool rec_coupler_segment_due(double spent, double start, double now, int len);

/* The 1 s segment timer's tick (data: the coupler): cuts every started
 * channel once the chosen length of recorded time is over. TRUE while the
 * program runs. */
gboolean rec_coupler_segment_tick(gpointer data);

/* The started coupler's tick (data: the coupler): applies the answers
 * of a press as they come and ends it once every call is back, tells each start not done and each channel ended on its
 * own, and shows the buttons the channels' states call for; idle (or cued,
 * while channels are still cued) once no started channel is left. TRUE
 * while it goes on. */
gboolean rec_coupler_watch_tick(gpointer data);

/* Stopping's tick (data: the coupler): applies a press's late answers,
 * names the channels whose stop is not confirmed, once each, and shows
 * idle when none is left unsettled, no call out and no cue to stop again.
 * TRUE while it goes on. */
gboolean rec_coupler_stop_tick(gpointer data);

/* The segment clock: monotonic seconds; tests put their own in. */
typedef double (*rec_coupler_clock_t)(void);
void rec_coupler_clock_set(rec_coupler_clock_t clock); /* NULL: the monotonic clock */

#endif
