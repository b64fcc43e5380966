#ifndef VELTROX_TEST_TIME_H
#define VELTROX_TEST_TIME_H

/* Time bounds in the tests are what a quiet machine needs, times a scale:
 * a sanitizer build among other builds runs several times slower, and a
 * bound only says how long a test waits before it calls a condition
 * failed, never how soon the program must be (that is a bench figure).
 * VELTROX_TEST_TIME_SCALE sets the scale (1: the quiet machine's bounds);
 * by default it is TEST_TIME_SCALE_DEFAULT. */

#define TEST_TIME_SCALE_DEFAULT 4

int test_time_scale(void);

/* `quiet_ms` with the room a busy machine needs. */
int test_ms(int quiet_ms);

/* The call time-out of the tests against a server that never answers:
 * short, so the suite stays quick, yet long enough that a call refused at
 * once (within half of it) is told from one that waited it out, even on a
 * busy machine. The product's own is 9 s. */
#define TEST_HANG_CALL_TIMEOUT_MS 2000

#endif
