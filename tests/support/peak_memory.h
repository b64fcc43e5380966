#ifndef VELTROX_TEST_PEAK_MEMORY_H
#define VELTROX_TEST_PEAK_MEMORY_H

/* How far the process's resident size peaks above where it stood when the
 * meter was made (the kernel forgets the old peak on request).
 *
 *     peak_memory peak;
 *     ... the call ...
 *     if (peak.works())
 *         EXPECT_LT(peak.grown_mib(), 16);
 */

class peak_memory {
public:
    peak_memory(); /* resets the peak */
    /* False where the kernel cannot reset the peak: nothing is measured. */
    bool works() const { return works_; }
    /* The peak's growth since construction, in MiB. */
    double grown_mib() const;

private:
    bool works_ = false;
    long before_kib_ = 0;
};

#endif
