#ifndef VELTROXBOX_TIMINGS_H
#define VELTROXBOX_TIMINGS_H

/* Conversions between milliseconds, timeval, local time of day and timecode
 * text, as the automation events' start instants need them. Frames follow
 * the current timecode mode. */

#include <stdint.h>
#include <sys/time.h>

/* Microseconds added to every veltroxbox_gettimeofday; 0 unless a program
 * sets it at start-up. */
extern int64_t veltroxbox_gettimeofday_advance;

int64_t veltroxbox_tv2milisec(const struct timeval *tv);
struct timeval *veltroxbox_milisec2tv(int64_t ms, struct timeval *tv);

/* The local time of day of tv as "HH:MM:SS:FF" into tc (16 bytes); returns tc. */
char *veltroxbox_tv2tc(const struct timeval *tv, char *tc);

/* The current time plus veltroxbox_gettimeofday_advance plus 1 ms; returns
 * gettimeofday's result. */
int veltroxbox_gettimeofday(struct timeval *tv);

/* Today's local date at the timecode's time of day; returns tv. */
struct timeval *veltroxbox_tc2tvnow(const char *tc, struct timeval *tv);

#endif
