#ifndef VELTROX_PLATFORM_AUDIO_PULSE_H
#define VELTROX_PLATFORM_AUDIO_PULSE_H

/* The PulseAudio sink of platform_audio: a playback stream of 48 kHz stereo
 * 16-bit samples on the default server and device. */

#include "platform/platform_audio.h"

extern const platform_audio_sink_ops_t platform_audio_pulse_ops;

#endif
