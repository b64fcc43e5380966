#ifndef VELTROX_COMMON_SHOWN_NUMBER_H
#define VELTROX_COMMON_SHOWN_NUMBER_H

/* A count of frames or items as a panel shows it: a server's figure (or a
 * sum or difference of two, worked out in long long) outside 0..INT_MAX
 * cannot be meant; it is held at the nearer end. */
int shown_number(long long n);

#endif
