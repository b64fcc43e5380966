#ifndef VELTROX_STRERROR_H
#define VELTROX_STRERROR_H

/* The text of a negated errno result. A server's "result" is any int, so
 * the negation is done where it cannot overflow (INT_MIN has no errno). */
const char *veltrox_strerror(int result);

#endif
