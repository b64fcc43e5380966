#ifndef VELTROX_TEST_STDERR_CAPTURE_H
#define VELTROX_TEST_STDERR_CAPTURE_H

#include <string>

/* Collects what the code under test writes to standard error, so a test can
 * check the exact diagnostic lines (or that none was written). */
class stderr_capture {
public:
    stderr_capture();
    ~stderr_capture();
    stderr_capture(const stderr_capture &) = delete;
    stderr_capture &operator=(const stderr_capture &) = delete;

    /* Everything written since construction (or the last take). */
    std::string take();

private:
    int saved_fd_;
    int file_fd_;
};

/* Number of non-overlapping occurrences of `needle` in `text`. */
int count_of(const std::string &text, const std::string &needle);

#endif
