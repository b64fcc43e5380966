#ifndef VELTROX_STRL_H
#define VELTROX_STRL_H

/* Bounded string copies for the fixed text fields of every record.
 *
 * Both functions return the length of the text now in the destination (not
 * the length asked for), so a result of size-1 means "full". The C library
 * may declare functions of the same names with other results; ours carry
 * private symbols and the names are mapped onto them here. */

#include <stddef.h>
#include <string.h> /* first, so a C library declaration is never renamed */

size_t veltrox_strlcpy(char *dst, const char *src, size_t size);
size_t veltrox_strlcat(char *dst, const char *src, size_t size);

#define strlcpy veltrox_strlcpy
#define strlcat veltrox_strlcat

/* strlcpy that never leaves half a character: a cut falls before the first
 * byte of the UTF-8 sequence that would not fit. A non-empty text is never cut
 * to empty: where no whole character fits (or the bytes at the cut are no
 * UTF-8), the cut falls at the byte limit as strlcpy's does. */
size_t strlcpy_utf8(char *dst, const char *src, size_t size);

/* True when the len bytes of text end inside a UTF-8 character: a lead byte
 * followed by fewer bytes of its sequence than it starts. A file that ends
 * so was cut in the middle of a character. */
bool utf8_ends_inside_char(const char *text, size_t len);

/* How a file's last line without its line end ends, as far as its bytes
 * tell: whole; inside a character (a lead byte and some of its continuation
 * bytes, as UTF-8 allows them); or in a lone lead byte or a sequence UTF-8
 * does not allow, which may as well be Latin-1 as a cut: no valid UTF-8. */
enum utf8_end { UTF8_END_WHOLE, UTF8_END_CUT_CHAR, UTF8_END_NOT_UTF8 };
enum utf8_end utf8_end_of(const char *text, size_t len);

/* Removes every TAB, LF and CR in place, closing the gaps; returns src. */
char *utils_cleanup_mediaid(char *src);

#endif
