#include "common/timecode.h"

#include <time.h>

#include <sys/time.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

tc_modes_t tc_mode = TC_PAL;

const char tc_alphabet[17] = "0123456789??????";

namespace {

/* Drop-frame constants: ten minutes of counted frames, one minute that drops
 * two frame numbers, and the numbers dropped per ten minutes. */
const int64_t df_ten_minutes = 17982;
const int64_t df_minute = 1798;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

int saturate(int64_t v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

/* Truncates toward zero, holding values the int cannot take at its ends. */
int saturate(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= (double)INT_MAX)
        return INT_MAX;
    if (v <= (double)INT_MIN)
        return INT_MIN;
    return (int)v;
}

/* One "%d" conversion: optional blanks and sign, then digits, clamped to
 * the int range instead of overflowing. */
bool scan_int(const char **p, int *out)
{
    char *end;
    long v = strtol(*p, &end, 10);
    if (end == *p)
        return false;
    *out = saturate((int64_t)v);
    *p = end;
    return true;
}

/* The whole "%d:%d:%d:%d" form. */
bool scan_complete(const char *tc, int parts[4])
{
    for (int i = 0; i < 4; i++) {
        if (i > 0 && *tc++ != ':')
            return false;
        if (!scan_int(&tc, &parts[i]))
            return false;
    }
    return true;
}

} // namespace

int tc_findmode(const char *e)
{
    static const char *const names[] = {"pal", "50", "ntsc", "ntsc_df"};
    for (int m = 0; e && m < 4; m++)
        if (strcmp(e, names[m]) == 0)
            return m;
    return -22;
}

int tc_setmode(tc_modes_t m)
{
    if (m == TC_ENV) {
        const char *name = getenv("TC_MODE");
        if (!name)
            return -2;
        int found = tc_findmode(name);
        if (found < 0)
            return -22;
        m = (tc_modes_t)found;
    }
    tc_mode = m;
    return 0;
}

tc_modes_t tc_getmode(void)
{
    return tc_mode;
}

int tc_frames2hmsf(int f, int *hh, int *mm, int *ss, int *ff)
{
    /* 64 bits: adding the dropped frame numbers back can pass INT_MAX. */
    int64_t n = f;
    int64_t fps;
    switch (tc_mode) {
    case TC_PAL:
        fps = 25;
        break;
    case TC_50:
        fps = 50;
        break;
    case TC_NTSC:
        fps = 30;
        break;
    case TC_NTSC_DF: {
        int64_t d = n / df_ten_minutes, m = n % df_ten_minutes;
        n += 18 * d;
        if (m > 2)
            n += 2 * ((m - 2) / df_minute);
        fps = 30;
        break;
    }
    default:
        *hh = *mm = *ss = *ff = 0;
        return 0;
    }
    int64_t seconds = n / fps;
    *ff = (int)(n % fps);
    *hh = (int)(seconds / 3600);
    *mm = (int)(seconds / 60 - (int64_t)*hh * 60);
    *ss = (int)(seconds % 60);
    return 0;
}

char *tc_frames2tc(int f, char *buf)
{
    buf[0] = '\0';
    if (f >= 0) {
        int hh, mm, ss, ff;
        tc_frames2hmsf(f, &hh, &mm, &ss, &ff);
        snprintf(buf, TC_TEXT_MAX, "%.2d:%.2d:%.2d:%.2d", hh, mm, ss, ff);
    }
    return buf;
}

int tc_hmsf2frames(int hh, int mm, int ss, int ff)
{
    /* Parts are unbounded, so count in 64 bits and hold the int's ends. */
    int64_t h = hh, m = mm, s = ss, f = ff;
    switch (tc_mode) {
    case TC_PAL:
        return saturate(h * 90000 + m * 1500 + s * 25 + f);
    case TC_50:
        return saturate(((h * 60 + m) * 60 + s) * 50 + f);
    case TC_NTSC:
        return saturate(((h * 60 + m) * 60 + s) * 30 + f);
    case TC_NTSC_DF: {
        int64_t minutes = h * 60 + m;
        return saturate(h * 108000 + m * 1800 + s * 30 + f - 2 * (minutes - minutes / 10));
    }
    default:
        return 0;
    }
}

int tc_tc2hmsf(const char *tc, int *phh, int *pmm, int *pss, int *pff)
{
    int parts[4] = {0, 0, 0, 0};
    if (scan_complete(tc, parts)) {
        *phh = parts[0];
        *pmm = parts[1];
        *pss = parts[2];
        *pff = parts[3];
        return -1;
    }

    /* Typed digits in groups of at most two, separators optional. */
    int g[4] = {0, 0, 0, 0};
    int n = 0, digits = 0;
    for (const char *p = tc; *p && n <= 3; p++) {
        if (!is_digit(*p))
            continue;
        g[n] = g[n] * 10 + (*p - '0');
        if (++digits == 2 || !is_digit(p[1])) {
            n++;
            digits = 0;
        }
    }

    int hh = 0, mm = 0, ss = 0, ff = 0;
    switch (n) {
    case 0:
        return -1;
    case 1:
        ss = g[0];
        break;
    case 2:
        mm = g[0];
        ss = g[1];
        break;
    case 3:
        mm = g[0];
        ss = g[1];
        ff = g[2];
        break;
    default:
        hh = g[0];
        mm = g[1];
        ss = g[2];
        ff = g[3];
        break;
    }
    *phh = hh;
    *pmm = mm;
    *pss = ss;
    *pff = ff;
    return 0;
}

bool tc_text_whole(const char *text)
{
    if (!text[0])
        return true;
    const char *p = text;
    for (int part = 0; part < 4; part++) {
        if (part && *p++ != ':')
            return false;
        int digits = 0;
        for (; is_digit(*p); p++)
            digits++;
        if (digits < 2 || (part && digits != 2))
            return false;
    }
    return !*p;
}

int tc_tc2frames(const char *tc)
{
    /* A text without any digit gives no parts: no time. */
    if (!strpbrk(tc, "0123456789"))
        return -1;
    int hh = 0, mm = 0, ss = 0, ff = 0;
    tc_tc2hmsf(tc, &hh, &mm, &ss, &ff);
    return tc_hmsf2frames(hh, mm, ss, ff);
}

int tc_txt2frames2(const char *src)
{
    /* Only the low eight digits of a group become parts; a group too long
     * for them is kept as those digits plus 10^8, which fills every part
     * just as its full value would. */
    const uint64_t low_digits = 100000000;
    uint64_t groups[12];
    int n = 0;
    bool in_group = false;
    for (const char *p = src; *p; p++) {
        if (!is_digit(*p)) {
            in_group = false;
            continue;
        }
        if (!in_group) {
            groups[n++] = 0;
            in_group = true;
        }
        uint64_t v = groups[n - 1] * 10 + (uint64_t)(*p - '0');
        if (v >= 2 * low_digits)
            v = v % low_digits + low_digits;
        groups[n - 1] = v;
        if (n == 12)
            break;
    }
    if (n == 0)
        return -1;

    int parts[4] = {0, 0, 0, 0}; /* ff, ss, mm, hh */
    int k = 0;
    for (int i = n - 1; i >= 0 && k < 4; i--) {
        uint64_t v = groups[i];
        do {
            parts[k++] = (int)(v % 100);
            v /= 100;
        } while (v && k < 4);
    }
    return tc_hmsf2frames(parts[3], parts[2], parts[1], parts[0]);
}

int tc_txt2frames_whole(const char *src, int *frames)
{
    uint64_t groups[4];
    int n = 0;
    bool in_group = false;
    for (const char *p = src; *p; p++) {
        if (!is_digit(*p)) {
            if (*p != ':' && *p != ' ' && *p != '\t')
                return -EINVAL;
            in_group = false;
            continue;
        }
        if (!in_group) {
            if (n == 4)
                return -EINVAL;
            groups[n++] = 0;
            in_group = true;
        }
        uint64_t v = groups[n - 1] * 10 + (uint64_t)(*p - '0');
        if (v > (uint64_t)INT_MAX * 100)
            return -ERANGE;
        groups[n - 1] = v;
    }
    if (n == 0) {
        *frames = -1;
        return 0;
    }

    int64_t parts[4] = {0, 0, 0, 0}; /* ff, ss, mm, hh */
    int k = 0;
    for (int i = n - 1; i >= 0; i--) {
        if (k == 4)
            return -EINVAL;
        uint64_t v = groups[i];
        do {
            if (k == 3) {
                parts[k++] = (int64_t)v; /* the hours hold the rest whole */
                v = 0;
            } else {
                parts[k++] = (int64_t)(v % 100);
                v /= 100;
            }
        } while (v && k < 4);
        if (v)
            return -EINVAL;
    }
    if (parts[3] > INT_MAX)
        return -ERANGE;
    int f = tc_hmsf2frames((int)parts[3], (int)parts[2], (int)parts[1], (int)parts[0]);
    if (f == INT_MAX) /* held at the int's end: past what a count holds */
        return -ERANGE;
    *frames = f;
    return 0;
}

double tc_frames2sec(int f)
{
    switch (tc_mode) {
    case TC_PAL:
        return f / 25.0;
    case TC_50:
        return f / 50.0;
    default:
        return f * 1001.0 / 30000.0;
    }
}

int tc_sec2frames(double t)
{
    switch (tc_mode) {
    case TC_PAL:
        return saturate(t * 25 + 0.5);
    case TC_50:
        return saturate(t * 50 + 0.5);
    default:
        return saturate(t * 30000 / 1001 + 0.5);
    }
}

int tc_frames2mili(int f)
{
    /* Exact in integers: in floating point 30 NTSC frames come to
     * 1000.999... ms and would truncate to 1000. */
    int64_t n = f;
    switch (tc_mode) {
    case TC_PAL:
        return saturate(n * 40);
    case TC_50:
        return saturate(n * 20);
    default:
        return saturate(n * 1001 / 30);
    }
}

int tc_tc2mili(const char *buf)
{
    return tc_frames2mili(tc_tc2frames(buf));
}

int tc_sec2frames_tb(double t, int num, int den)
{
    return saturate(t * den / num + 0.5);
}

double tc_frames2sec_tb(int f, int num, int den)
{
    return (double)f * num / den;
}

char *tc_bcd2txt(int tc_bcd, char *txt)
{
    static const int offsets[8] = {0, 1, 3, 4, 6, 7, 9, 10};
    uint32_t bcd = (uint32_t)tc_bcd;
    for (int i = 0; i < 8; i++)
        txt[offsets[i]] = tc_alphabet[(bcd >> (28 - 4 * i)) & 0xF];
    txt[2] = txt[5] = txt[8] = ':';
    txt[11] = '\0';
    return txt;
}

int tc_bcd2frames(int tc_bcd)
{
    char txt[12];
    return tc_tc2frames(tc_bcd2txt(tc_bcd, txt));
}

int tc_frames2bcd(int f)
{
    /* Built from the parts so that no count can put a non-digit into a
     * deck command: no time reads as zero, hours wrap at 100. */
    if (f < 0)
        return 0;
    int hh, mm, ss, ff;
    tc_frames2hmsf(f, &hh, &mm, &ss, &ff);
    hh %= 100;
    uint32_t bcd = 0;
    for (int part : {hh, mm, ss, ff})
        bcd = (bcd << 8) | (uint32_t)((part / 10) << 4 | part % 10);
    return (int)bcd;
}

int tc_bcd_frames_max(void)
{
    return tc_hmsf2frames(100, 0, 0, 0) - 1;
}

int tc_test(void)
{
    return 0;
}

int tc_time_of_day_frames(void)
{
    struct timeval tv;
    struct tm tm;
    gettimeofday(&tv, NULL);
    localtime_r(&tv.tv_sec, &tm);
    return tc_sec2frames(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec + tv.tv_usec / 1e6);
}
