#ifndef VELTROXBOX_TEXT_H
#define VELTROXBOX_TEXT_H

/* Event texts as they travel to and from the automation server: the text
 * form with its terminating NUL, compressed in zlib format. */

#include <stddef.h>

#include "events/veltroxbox_event.h"

/* The server's limits: a text of at most 16383 characters, compressed data
 * of at most 16384 bytes. */
#define VELTROXBOX_TEXT_SIZE 16384

/* The event's text form into buf (VELTROXBOX_TEXT_SIZE bytes). Returns its
 * length, or -22 for a NULL event or a text that does not fit: a cut line
 * would reach the server as a different event. */
int veltroxbox_text_format(const veltroxbox_event_t *e, char *buf);

/* Compresses text and its NUL (level 9, one pass that ends the stream) into
 * a heap block stored in *pdata (the caller frees it). Returns the block's
 * length, or -14 when the stream does not end or exceeds the server's limit
 * (nothing stored), -12 without memory, -22 for a NULL argument. */
int veltroxbox_text_deflate(const char *text, unsigned char **pdata);

/* Inflates data into buf (lim bytes). Returns the text's length, or -22 when
 * the data is not one whole zlib stream, does not fit, or holds no NUL; buf
 * is then emptied. Nothing past lim is written or read. */
int veltroxbox_text_inflate(const unsigned char *data, size_t len, char *buf, size_t lim);

#endif
