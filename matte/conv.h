#ifndef MATTE_CONV_H
#define MATTE_CONV_H

/* One ffmpeg run that writes the FILL and KEY/MATTE files from the source
 * named in the window: the checks before it, the conversion thread, its end
 * on the GTK thread, and Stop. */

#include <string>
#include <vector>

struct instance_desc;

/* ffmpeg's arguments after its name: the source read once, the key (the
 * alpha plane as a picture) and the fill written as H.264 4:2:2. */
std::vector<std::string> conv_args(const char *source, const char *fill, const char *matte);

/* A path as ffmpeg must get it: one that ffmpeg would take for an option
 * (a leading "-") or a protocol (a ":" before any "/") is made absolute. */
std::string conv_path_arg(const char *path);

/* Start, on the GTK thread: checks the source and outputs (asking before
 * overwriting) and starts the conversion thread. Returns 0 when it started,
 * 1 when a check or the operator stopped it, a negated errno when it could
 * not start. */
int conv_start(struct instance_desc *app);

/* From any thread: ends a running ffmpeg (SIGTERM, SIGKILL after a grace);
 * the window returns to idle when it has gone, without a failure box. */
void conv_stop(struct instance_desc *app);

/* After the main loop: ends and joins a conversion still there. */
void conv_release(struct instance_desc *app);

#endif
