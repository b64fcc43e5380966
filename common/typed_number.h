#ifndef VELTROX_COMMON_TYPED_NUMBER_H
#define VELTROX_COMMON_TYPED_NUMBER_H

/* A number the operator typed into a field. The whole text is read (blanks
 * around it allowed): a text that is not one number, or a number outside the
 * field's range, is refused with words naming the field and its range, never
 * taken as another number (a cast of a wider value would wrap it). */

#include <stddef.h>

/* 0 with the number in *out, or:
 *   -EINVAL  the text is not one whole decimal number (empty, letters, a
 *            fraction, anything after the digits);
 *   -ERANGE  it is one outside min..max; *out then holds the nearer end,
 *            for a field that clamps (and must say so).
 * msg receives the operator's words for a refusal ("" when taken); label
 * names the field as its dialog shows it. */
int typed_number_int(const char *label, const char *text, int min, int max, int *out, char *msg,
                     size_t msg_len);

/* The same for a decimal fraction (a decimal point, never a comma, whatever
 * the locale); infinities and NaN are not numbers. digits: the decimals the
 * range is written with in msg. */
int typed_number_double(const char *label, const char *text, double min, double max, int digits,
                        double *out, char *msg, size_t msg_len);

#endif
