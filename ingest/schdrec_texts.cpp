/*
 * Converts between the service's seconds and the panel's frames, and builds the texts the schedule
 * panel shows. These are times of day wrapped into 24 hours, whole durations, calendar masks as
 * names one per line, local date-times, profile names, and the texts of the state frame. Frame
 * counts all come from the timecode module, so the day length and every wrap follow the current
 * timecode mode.
 */
#include "ingest/schdrec_texts.h"

#include <inttypes.h>
#include <limits.h>
#include <libintl.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "client/strl.h"
#include "common/shown_number.h"
#include "common/timecode.h"

#define _(s) gettext(s)

namespace {

const char *const weekday_names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The number of bits schdrec_mask_text scans for a kind. Any kind other than day or weekday is
// read as a month mask.
int mask_bits(int kind)
{
    switch (kind) {
    case SCHDREC_MASK_DAY:
        return 31;
    case SCHDREC_MASK_WEEKDAY:
        return 7;
    default:
        return 12;
    }
}

} // namespace

int schdrec_sec2frames(int sec)
{
    return sec < 0 ? -1 : tc_sec2frames(sec);
}

int schdrec_frames2sec(int frames)
{
    // Rounds to the nearest second instead of truncating, so a round trip through frames keeps the
    // seconds.
    return frames < 0 ? -1 : (int)lround(tc_frames2sec(frames));
}

int schdrec_start2sec(int frames)
{
    if (frames < 0)
        return -1;
    int sec = schdrec_frames2sec(schdrec_day_wrap(frames));
    // A start in the last half second of the day would round to 86400, so it is held at 86399 to
    // stay a time of the day.
    return sec >= 86400 ? 86399 : sec;
}

int schdrec_day_frames(void)
{
    return tc_sec2frames(86400);
}

int schdrec_day_wrap(int frames)
{
    int day = schdrec_day_frames();
    // C's % keeps the sign of frames, so a negative remainder is moved up by one day: with a day
    // of D frames, -1 gives D-1.
    int r = frames % day;
    return r < 0 ? r + day : r;
}

char *schdrec_tc_text(int frames, char *buf, size_t size)
{
    char tc[TC_TEXT_MAX];
    if (frames < 0)
        tc[0] = 0;
    else
        tc_frames2tc(schdrec_day_wrap(frames), tc);
    strlcpy(buf, tc, size);
    return buf;
}

char *schdrec_whole_tc_text(int frames, char *buf, size_t size)
{
    char tc[TC_TEXT_MAX];
    tc_frames2tc(frames, tc);
    strlcpy(buf, tc, size);
    return buf;
}

int schdrec_stop_of(int start, int dur)
{
    int64_t day = schdrec_day_frames();
    // The sum is taken in 64 bits, so start + dur cannot overflow int. For example, a start one
    // hour before midnight with a two-hour duration gives one hour past midnight.
    int64_t stop = ((int64_t)start + dur) % day;
    return (int)(stop < 0 ? stop + day : stop);
}

int schdrec_dur_from_stop(int start, int stop)
{
    int64_t dur = (int64_t)stop - start;
    // A stop before the start is read as the next day: a start at 22:00 and a stop at 02:00 give
    // four hours. The result is then held within int.
    if (dur < 0)
        dur += schdrec_day_frames();
    return dur > INT_MAX ? INT_MAX : dur < INT_MIN ? INT_MIN : (int)dur;
}

char *schdrec_start_stop_text(int start, int dur, char *buf, size_t size)
{
    char s[TC_TEXT_MAX], d[TC_TEXT_MAX], e[TC_TEXT_MAX];
    schdrec_tc_text(start, s, sizeof(s));
    schdrec_whole_tc_text(dur, d, sizeof(d));
    // The stop is shown empty when the start or the duration is negative, because schdrec_tc_text
    // blanks -1.
    schdrec_tc_text(start >= 0 && dur >= 0 ? schdrec_stop_of(start, dur) : -1, e, sizeof(e));
    snprintf(buf, size, "%s\n[%s]\n%s", s, d, e);
    return buf;
}

const char *schdrec_mask_name(int kind, int bit)
{
    if (kind == SCHDREC_MASK_WEEKDAY && bit >= 0 && bit < 7)
        return weekday_names[bit];
    if (kind == SCHDREC_MASK_MONTH && bit >= 0 && bit < 12)
        return month_names[bit];
    return "";
}

char *schdrec_mask_text(int64_t mask, int kind, char *buf, size_t size)
{
    if (size)
        buf[0] = 0;
    for (int bit = 0; bit < mask_bits(kind); bit++) {
        // The mask is shifted as unsigned, so a negative mask is still read bit by bit.
        if (!((uint64_t)mask >> bit & 1))
            continue;
        char name[32];
        if (kind == SCHDREC_MASK_DAY)
            snprintf(name, sizeof(name), "%d", bit + 1);
        else
            strlcpy(name, _(schdrec_mask_name(kind, bit)), sizeof(name));
        // A line break goes in only before the second and later names, so the text never ends with
        // one.
        if (buf[0])
            strlcat(buf, "\n", size);
        strlcat(buf, name, size);
    }
    return buf;
}

char *schdrec_local_time_text(int64_t t, char *buf, size_t size)
{
    if (size)
        buf[0] = 0;
    if (t < 0)
        return buf;
    time_t tt = (time_t)t;
    struct tm tm;
    // If localtime_r fails, the text stays empty.
    if (localtime_r(&tt, &tm) && size)
        strftime(buf, size, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

int schdrec_profile_find(const instance_t *app, const char *mode, const char *enc)
{
    // The count is also bounded by INSTANCE_PROFILES_MAX, so a larger profiles_cnt is not followed
    // past the array. Profiles with an empty name are skipped.
    for (int i = 0; i < app->profiles_cnt && i < INSTANCE_PROFILES_MAX; i++) {
        const instance_profile_t *p = &app->profiles_data[i];
        if (p->name[0] && !strcmp(p->mode, mode) && !strcmp(p->enc, enc))
            return i;
    }
    return -1;
}

char *ui_schdrec_item_get_profile(const instance_t *app, const char *mode, const char *enc,
                                  char *buf, size_t size)
{
    int i = schdrec_profile_find(app, mode, enc);
    if (i >= 0)
        strlcpy(buf, app->profiles_data[i].name, size);
    else
        snprintf(buf, size, "%s / %s", mode, enc);
    return buf;
}

int64_t schdrec_seconds_between(int64_t from, int64_t to)
{
    int64_t d;
    // On overflow the result is held at whichever end lies on the side of the true difference.
    if (__builtin_sub_overflow(to, from, &d))
        return to > from ? INT64_MAX : INT64_MIN;
    return d;
}

char *schdrec_seconds_text(int64_t sec, char *buf, size_t size)
{
    char tc[TC_TEXT_MAX];
    tc_frames2tc(shown_number(tc_sec2frames((double)sec)), tc);
    strlcpy(buf, tc, size);
    return buf;
}

void schdrec_state_texts(const veltrox_sched_state_t *s, schdrec_state_texts_t *t)
{
    // Zeroing first leaves empty every text a path does not write. In the idle state, finish and
    // dur stay empty, and so does remain when nothing is planned.
    memset(t, 0, sizeof(*t));
    strlcpy(t->now, s->s_now, sizeof(t->now));
    t->f_recording = s->r != 0;
    if (t->f_recording) {
        t->state = "RECORDING";
        strlcpy(t->start, s->rec.s_start, sizeof(t->start));
        schdrec_seconds_text(schdrec_seconds_between(s->t_now, s->rec.t_end), t->remain,
                             sizeof(t->remain));
        strlcpy(t->finish, s->rec.s_end, sizeof(t->finish));
        schdrec_seconds_text(s->rec.duration, t->dur, sizeof(t->dur));
    } else {
        t->state = "IDLE";
        strlcpy(t->start, s->idle.s_next, sizeof(t->start));
        if (s->idle.t_next >= 0) /* -1: nothing planned */
            schdrec_seconds_text(schdrec_seconds_between(s->t_now, s->idle.t_next), t->remain,
                                 sizeof(t->remain));
    }
}

const char *schdrec_log_bg(int status)
{
    // Any negative status is red; every status except 1, including 0, is green.
    if (status == 1)
        return NULL;
    return status < 0 ? "red" : "green";
}
