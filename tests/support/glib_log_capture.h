#ifndef VELTROX_TEST_GLIB_LOG_CAPTURE_H
#define VELTROX_TEST_GLIB_LOG_CAPTURE_H

/* Collects the lines written through GLib's log (g_warning and kin, every
 * domain without a handler of its own) while it lives, so a test can check
 * the diagnostics of the code under test. One at a time, on the thread that
 * runs the test. */

#include <glib.h>

#include <string>
#include <vector>

class glib_log_capture {
public:
    glib_log_capture();
    ~glib_log_capture();
    glib_log_capture(const glib_log_capture &) = delete;
    glib_log_capture &operator=(const glib_log_capture &) = delete;

    /* The messages so far, without domain or level. */
    const std::vector<std::string> &lines() const { return lines_; }
    /* How many messages equal text. */
    int count(const std::string &text) const;
    void clear() { lines_.clear(); }

private:
    static void handler(const gchar *domain, GLogLevelFlags level, const gchar *message,
                        gpointer self);

    std::vector<std::string> lines_;
    GLogFunc saved_;
    gpointer saved_data_;
};

#endif
