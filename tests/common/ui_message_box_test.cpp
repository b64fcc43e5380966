#include "common/ui_message_box.h"

#include "common/srv/srv_silent.h"
#include "common/ui_dlg.h"
#include "common/ui_gtk_thread.h"
#include "tests/support/gui_harness.h"
#include "tests/support/hang_guard.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui_harness_init();
        ui_gtk_thread_init();
    }
};

/* What the realized box measured on the screen. */
struct box_seen {
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;
};

box_seen measure(GtkDialog *d)
{
    box_seen seen;
    GdkRectangle frame;
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(d)), &frame);
    seen.x = frame.x;
    seen.y = frame.y;
    seen.width = frame.width;
    seen.height = frame.height;
    seen.text = gui_widget_text(GTK_WIDGET(d));
    return seen;
}

/* A path name of the library's "path too long" boxes: one unbroken word
 * some 2,500 pixels wide in the dialog font. */
std::string long_name(size_t chars)
{
    std::string name = "/media/news/archive/";
    while (name.size() < chars)
        name += "rushes_0815_take_";
    return name.substr(0, chars);
}

/* Every box of the shared code: the error and warning boxes, the OK/Cancel
 * question, and the not-answering box. */
TEST_F(MessageBoxes, ALongUnbrokenNameWrapsWithinTheScreen)
{
    const int screen_w = gdk_screen_get_width(gdk_screen_get_default());
    const int screen_h = gdk_screen_get_height(gdk_screen_get_default());
    const std::string name = long_name(400);
    const std::string message = "The path of this object is too long to be used:\n" + name;
    const std::string host = long_name(250) + ":9000"; /* as long as a host name gets */

    const struct {
        const char *what;
        std::function<void()> show;
        gint response;
        std::string shown; /* a part of the text the box must show whole */
    } cases[] = {
        {"error box", [&] { ui_show_error(NULL, "Library", message.c_str()); }, GTK_RESPONSE_OK,
         name},
        {"warning box", [&] { ui_show_warning(NULL, "Library", message.c_str()); },
         GTK_RESPONSE_OK, name},
        {"OK/Cancel question", [&] { ui_dialog_ok_cancel(message.c_str()); }, GTK_RESPONSE_CANCEL,
         name},
        {"not-answering box", [&] { srv_silent_show(NULL, ("Library " + host).c_str()); },
         gui_no_response, "Library " + host + " is not answering"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        box_seen seen;
        auto r = gui_respond_to_next_dialog(
            [&](GtkDialog *d) {
                seen = measure(d);
                if (c.response == gui_no_response)
                    gtk_dialog_response(d, GTK_RESPONSE_CLOSE);
            },
            c.response, 5000, false);
        {
            hang_guard guard(c.what, 10000);
            c.show();
        }
        ASSERT_TRUE(gui_responder_wait(r));
        EXPECT_GT(seen.width, 0);
        EXPECT_LE(seen.width, screen_w) << "a box " << seen.width << " px wide";
        EXPECT_GE(seen.x, 0);
        EXPECT_LE(seen.x + seen.width, screen_w) << "a box from x " << seen.x;
        EXPECT_LE(seen.height, screen_h) << "a box " << seen.height << " px high";
        EXPECT_NE(seen.text.find(c.shown), std::string::npos) << seen.text;
    }
}

/* A text longer than a screen can hold is shown in part, its start and its
 * end (where a message gives its reason); the log has the whole of it. */
TEST_F(MessageBoxes, AVeryLongTextIsShortenedAndLoggedWhole)
{
    const int screen_w = gdk_screen_get_width(gdk_screen_get_default());
    const int screen_h = gdk_screen_get_height(gdk_screen_get_default());
    const std::string name = long_name(10000) + "_MIDDLE_" + long_name(10000) + "_END";

    stderr_capture err;
    box_seen seen;
    auto r = gui_respond_to_next_dialog([&](GtkDialog *d) { seen = measure(d); }, GTK_RESPONSE_OK);
    {
        hang_guard guard("the error box", 10000);
        ui_show_error(NULL, "Library", name.c_str());
    }
    ASSERT_TRUE(r->answered);
    EXPECT_LE(seen.width, screen_w);
    EXPECT_LE(seen.height, screen_h);
    const int head = UI_MESSAGE_BOX_CHARS - UI_MESSAGE_BOX_TAIL_CHARS;
    EXPECT_NE(seen.text.find(name.substr(0, head) + "\xe2\x80\xa6" +
                             name.substr(name.size() - UI_MESSAGE_BOX_TAIL_CHARS)),
              std::string::npos);
    EXPECT_EQ(seen.text.find("_MIDDLE_"), std::string::npos);
    EXPECT_NE(err.take().find(name), std::string::npos);
}

TEST(MessageBoxText, ShortTextsStandAndLongOnesEndOnAWholeCharacter)
{
    const std::string accents = [] {
        std::string s;
        for (int i = 0; i < UI_MESSAGE_BOX_CHARS + 5; i++)
            s += "\xc3\xa9";
        return s;
    }();
    stderr_capture err;
    EXPECT_EQ(ui_message_box_text("disk 98%s full"), "disk 98%s full");
    EXPECT_EQ(ui_message_box_text(accents.c_str()),
              accents.substr(0, 2 * (UI_MESSAGE_BOX_CHARS - UI_MESSAGE_BOX_TAIL_CHARS)) +
                  "\xe2\x80\xa6" + accents.substr(accents.size() - 2 * UI_MESSAGE_BOX_TAIL_CHARS));
    /* Not UTF-8: shown with replacement characters rather than not at all. */
    std::string shown = ui_message_box_text("Latin-1 caf\xe9");
    EXPECT_TRUE(g_utf8_validate(shown.c_str(), -1, NULL));
    EXPECT_EQ(shown.rfind("Latin-1 caf", 0), 0u);
}

} // namespace
