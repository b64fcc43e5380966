/* Timecode texts in every mode: any text converts safely, and a count
 * written as timecode reads back as the same count. */

#include "common/timecode.h"

#include <stdlib.h>
#include <string.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    text.resize(strlen(text.c_str()));
    const char *t = text.c_str();

    tc_findmode(t);
    for (tc_modes_t mode : {TC_PAL, TC_50, TC_NTSC, TC_NTSC_DF}) {
        tc_setmode(mode);
        int hh, mm, ss, ff;
        tc_tc2hmsf(t, &hh, &mm, &ss, &ff);
        tc_txt2frames2(t);
        tc_tc2mili(t);

        int frames = tc_tc2frames(t);
        if (frames < 0)
            continue;
        char buf[TC_TEXT_MAX];
        tc_frames2tc(frames, buf);
        if (strlen(buf) >= TC_TEXT_MAX || tc_tc2frames(buf) != frames)
            abort();
    }
    if (size >= 4) {
        int bcd;
        memcpy(&bcd, data, sizeof(bcd));
        char txt[12];
        tc_bcd2txt(bcd, txt);
        if (strlen(txt) >= sizeof(txt))
            abort();
        tc_bcd2frames(bcd);
    }
    return 0;
}
