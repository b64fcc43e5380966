#ifndef VELTROX_COMMON_TYPED_TC_H
#define VELTROX_COMMON_TYPED_TC_H

/* A time the operator typed into a timecode field, and a stored time shown
 * in one and read back. The whole text is read (tc_txt2frames_whole): a
 * time that is not one, or that the field cannot hold (past max, such as
 * the last time a deck's BCD time holds), is refused with words naming the
 * field, never taken as another time. A field that still shows the text of
 * its stored count gives that count back, whatever the reader would make of
 * the text (a stored count the field cannot hold stays as it was). */

#include <stddef.h>

/* 0 with the count in *out (-1 for a text without digits: no time), or
 * -EINVAL (not a time) or -ERANGE (past max) with the words in msg. label
 * names the field as its dialog shows it. */
int typed_tc(const char *label, const char *text, int max, int *out, char *msg, size_t msg_len);

/* The same for a field shown with tc_frames2tc(stored): stored while text
 * is still what was shown. */
int typed_tc_kept(const char *label, int stored, const char *text, int max, int *out, char *msg,
                  size_t msg_len);

#endif
