#ifndef VELTROXBOX_EVENT_END_H
#define VELTROXBOX_EVENT_END_H

/* Whether a text-form line ends in a whole field, for a file's last line
 * read without its line end: the writers end their lines with the aspect
 * ratio (the event's 15 fields) or the channel letter (a 16th field), so a
 * line that ends in any other field, or short of one of these, was cut. */

#include <stddef.h>

/* True for 15 fields whose aspect ratio is empty or whole ("16:9": digits,
 * a colon, digits), and for 16 whose channel is one capital letter. */
bool veltroxbox_event_line_ends_whole(const char *src, size_t len);

/* The last field alone: the aspect ratio, the channel letter. */
bool veltroxbox_event_ar_whole(const char *text, size_t len);
bool veltroxbox_event_dst_whole(const char *text, size_t len);

#endif
