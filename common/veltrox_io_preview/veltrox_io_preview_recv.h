#ifndef VELTROX_COMMON_VELTROX_IO_PREVIEW_RECV_H
#define VELTROX_COMMON_VELTROX_IO_PREVIEW_RECV_H

/* The preview's receive thread: find the channel's source, receive its
 * frames, feed the meters and the audio output, hand pictures to the GTK
 * thread. */

#include "common/veltrox_io_preview/veltrox_io_preview_priv.h"

/* 1 when src is the channel at ip (its URL address "ip:port") publishing
 * `name` (its NDI name ending in "(name)"), else 0. */
int veltrox_io_preview_source_match(const char *ip, const char *name, const NDIlib_source_t *src);

/* Thread body; ends when ctx->f_exit is set. */
void *veltrox_io_preview_ndi_proc(void *ctx);

#endif
