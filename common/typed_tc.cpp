/*
 * Reads a typed timecode as a frame count through tc_txt2frames_whole and refuses text it does not
 * take, or a count past max, with the field's label. typed_tc_kept first gives back the stored
 * count when the field still shows exactly its text.
 */
#include "common/typed_tc.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "common/timecode.h"

int typed_tc(const char *label, const char *text, int max, int *out, char *msg, size_t msg_len)
{
    if (msg_len)
        msg[0] = '\0';
    if (!text)
        text = "";
    int frames = -1;
    int r = tc_txt2frames_whole(text, &frames);
    if (!r && frames > max)
        r = -ERANGE;
    if (r == -EINVAL) {
        if (msg_len)
            snprintf(msg, msg_len, "%s takes a time as HH:MM:SS:FF; \"%s\" is not one.", label,
                     text);
        return r;
    }
    if (r) {
        char last[TC_TEXT_MAX];
        if (msg_len)
            snprintf(msg, msg_len, "%s takes a time up to %s; %s is past it.", label,
                     tc_frames2tc(max, last), text);
        return r;
    }
    *out = frames;
    return 0;
}

int typed_tc_kept(const char *label, int stored, const char *text, int max, int *out, char *msg,
                  size_t msg_len)
{
    char shown[TC_TEXT_MAX];
    // An unedited field, whose text equals what tc_frames2tc prints for stored, returns stored
    // without the max check.
    if (text && !strcmp(text, tc_frames2tc(stored, shown))) {
        if (msg_len)
            msg[0] = '\0';
        *out = stored;
        return 0;
    }
    return typed_tc(label, text, max, out, msg, msg_len);
}
