/*
 * Sends standard error to an unlinked temporary file while the object lives and restores the saved
 * descriptor on destruction. take reads what has gathered so far and empties the file.
 */
#include "tests/support/stderr_capture.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

stderr_capture::stderr_capture()
{
    char path[] = "/tmp/veltrox-stderr-XXXXXX";

    // Flushes stdio's buffer so text written before the capture does not land in the file.
    fflush(stderr);
    saved_fd_ = dup(STDERR_FILENO);
    file_fd_ = mkstemp(path);
    if (file_fd_ >= 0) {
        // Unlinked at once, so the file lasts only while file_fd_ is open; if mkstemp fails,
        // stderr stays as it was and take returns empty text.
        unlink(path);
        dup2(file_fd_, STDERR_FILENO);
    }
}

stderr_capture::~stderr_capture()
{
    fflush(stderr);
    if (saved_fd_ >= 0) {
        dup2(saved_fd_, STDERR_FILENO);
        close(saved_fd_);
    }
    if (file_fd_ >= 0)
        close(file_fd_);
}

std::string stderr_capture::take()
{
    std::string text;
    char buf[4096];

    fflush(stderr);
    if (file_fd_ < 0)
        return text;
    lseek(file_fd_, 0, SEEK_SET);
    for (ssize_t n; (n = read(file_fd_, buf, sizeof(buf))) > 0;)
        text.append(buf, (size_t)n);
    // The file is emptied so the next take returns only newer text; stderr shares this
    // descriptor's offset, so later writes start again at 0.
    if (ftruncate(file_fd_, 0) == 0)
        lseek(file_fd_, 0, SEEK_SET);
    return text;
}

int count_of(const std::string &text, const std::string &needle)
{
    int n = 0;

    // Matches do not overlap ("aaaa" holds "aa" twice), and an empty needle counts 0.
    for (size_t at = text.find(needle); !needle.empty() && at != std::string::npos;
         at = text.find(needle, at + needle.size()))
        n++;
    return n;
}
