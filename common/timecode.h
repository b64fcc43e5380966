#ifndef VELTROX_COMMON_TIMECODE_H
#define VELTROX_COMMON_TIMECODE_H

/* The process-wide timecode mode and every conversion between frame counts,
 * timecode parts, timecode text, seconds, milliseconds and VTR BCD time.
 * The mode is set once at start-up, before other threads run, and only read
 * afterwards; nothing here locks or allocates. */

typedef enum tc_modes {
    TC_PAL = 0,
    TC_50 = 1,
    TC_NTSC = 2,
    TC_NTSC_DF = 3,
    TC_ENV = 4, /* take the mode from "TC_MODE"; never stored */
} tc_modes_t;

extern tc_modes_t tc_mode;

/* Digits of BCD nibbles 0 to 15: "0".."9", then "?". */
extern const char tc_alphabet[17];

/* Longest text tc_frames2tc writes for any int count, and the NUL. */
#define TC_TEXT_MAX 15

int tc_findmode(const char *e);
int tc_setmode(tc_modes_t m);
tc_modes_t tc_getmode(void);

int tc_frames2hmsf(int f, int *hh, int *mm, int *ss, int *ff);
/* buf holds at least TC_TEXT_MAX bytes; a negative count gives "". */
char *tc_frames2tc(int f, char *buf);
int tc_hmsf2frames(int hh, int mm, int ss, int ff);

/* True when text is what tc_frames2tc writes: empty (no time) or
 * "HH:MM:SS:FF", two digits or more for the hours and two for each other
 * part. A file's last line that ends short of this was cut. */
bool tc_text_whole(const char *text);

int tc_tc2hmsf(const char *tc, int *phh, int *pmm, int *pss, int *pff);
int tc_tc2frames(const char *tc);
int tc_txt2frames2(const char *src);
/* The strict reader of a whole typed time, for values that are kept: the
 * groups fill frames, seconds and minutes as tc_txt2frames2 does, but the
 * hours take all the digits left, so nothing typed is dropped. 0 with the
 * count in *frames (-1 for a text without digits: no time), -EINVAL for a
 * text that is not a time (a character other than digits, colons and
 * blanks, or more than four parts), -ERANGE for a count an int cannot hold below INT_MAX. */
int tc_txt2frames_whole(const char *src, int *frames);

double tc_frames2sec(int f);
int tc_sec2frames(double t);
/* The local time of day as a frame count in the current mode (the clocks). */
int tc_time_of_day_frames(void);
int tc_frames2mili(int f);
int tc_tc2mili(const char *buf);
int tc_sec2frames_tb(double t, int num, int den);
double tc_frames2sec_tb(int f, int num, int den);

/* txt holds at least 12 bytes. */
char *tc_bcd2txt(int tc_bcd, char *txt);
int tc_bcd2frames(int tc_bcd);
int tc_frames2bcd(int f);
/* The last count a deck's BCD time holds (99:59:59 and the last frame). */
int tc_bcd_frames_max(void);

int tc_test(void);

#endif
