#ifndef MATTE_CONV_OUTPUTS_H
#define MATTE_CONV_OUTPUTS_H

/* The FILL and KEY/MATTE files of one run as they stood before it, so that
 * a run that fails or is stopped leaves nothing half-written under their
 * names, yet never takes a file that it did not write. */

#include <sys/stat.h>

#include <string>

#define CONV_OUTPUTS 2

typedef struct conv_output_desc {
    std::string path;
    bool existed;   /* before the run */
    struct stat st; /* as it was then */
    /* After a discard: removed, or the negated errno that kept it in place
     * half-written (0 when it was left as it stood). */
    bool removed;
    int left;
} conv_output_t;

/* Notes how each output stands now, before the run. */
void conv_outputs_note(conv_output_t out[CONV_OUTPUTS], const char *fill, const char *matte);

/* After a run that did not succeed: removes each output that the run
 * created or wrote to (it is not as it stood before), marking each removed
 * or left; returns how many were removed. */
int conv_outputs_discard(conv_output_t out[CONV_OUTPUTS]);

/* Index of each output in the array. */
enum { CONV_OUTPUT_FILL = 0, CONV_OUTPUT_MATTE = 1 };

#endif
