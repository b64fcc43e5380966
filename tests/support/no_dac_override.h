#ifndef VELTROX_TEST_NO_DAC_OVERRIDE_H
#define VELTROX_TEST_NO_DAC_OVERRIDE_H

/* The tests run as root, who reads any file whatever its modes. While a
 * guard lives, the calling thread holds no file-access override, so a file
 * of mode 000 cannot be opened by it, as for any other operator; the
 * override comes back when the guard goes. Only the calling thread is
 * bound: use it on the thread that opens the file (the GTK thread). */

class no_dac_override {
public:
    no_dac_override();
    ~no_dac_override();
    no_dac_override(const no_dac_override &) = delete;
    no_dac_override &operator=(const no_dac_override &) = delete;

    /* False when the capabilities could not be changed. */
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
    unsigned saved_effective_ = 0;
};

#endif
