/*
 * Replaces GLib's default log handler for its lifetime, stores each message's text in order for
 * tests to read or count, and puts the earlier handler back.
 */
#include "tests/support/glib_log_capture.h"

#include <algorithm>

glib_log_capture::glib_log_capture()
{
    saved_ = g_log_set_default_handler(handler, this);
    saved_data_ = NULL;
}

glib_log_capture::~glib_log_capture()
{
    g_log_set_default_handler(saved_, saved_data_);
}

int glib_log_capture::count(const std::string &text) const
{
    return (int)std::count(lines_.begin(), lines_.end(), text);
}

void glib_log_capture::handler(const gchar *, GLogLevelFlags, const gchar *message, gpointer self)
{
    // A null message is stored as an empty line, so it is still counted.
    static_cast<glib_log_capture *>(self)->lines_.push_back(message ? message : "");
}
