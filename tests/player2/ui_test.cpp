/*
 * Tests the player2 main window that the MainWindowTest fixture builds. They check that start()
 * produces a titled window with one all-channels playlist page plus one page per channel, and that
 * the LCD clock is set to the time of day. They also check that the help dialog closes when its
 * image is clicked, and that a status set from another thread reaches the status label. Each test
 * calls start() before reading any app_ widget, and WindowIsBuiltFromTheOptions calls
 * start_sims(2) first.
 */
#include "tests/player2/main_window_fixture.h"

#include "common/lcd_timer.h"
#include "player2/control.h"
#include "player2/ui.h"
#include "player2/ui_playlist_row.h"

#include <sys/time.h>
#include <time.h>

namespace {

class UiTest : public MainWindowTest {
protected:
    // Reads the text of a notebook tab label through gui_widget_text, after finding the tab from
    // the page's child widget.
    std::string tab_text(int page)
    {
        GtkWidget *child = gtk_notebook_get_nth_page(GTK_NOTEBOOK(app_->playlist_notebook), page);
        GtkWidget *tab = gtk_notebook_get_tab_label(GTK_NOTEBOOK(app_->playlist_notebook), child);
        std::string text = gui_widget_text(tab);
        // Only trailing newlines are removed, so spaces are kept, as in the page 0 label " A  +
        // B  ".
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
};

TEST_F(UiTest, WindowIsBuiltFromTheOptions)
{
    start_sims(2);
    start();

    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(app_->window)), title_.c_str());
    EXPECT_EQ(g_object_get_data(G_OBJECT(app_->window), "veltroxui_window"), app_->window);
    EXPECT_EQ(label_text(app_->status_label), "started");

    // With two channels there are three pages: page 0 for all channels, then pages 1 and 2 for
    // channels A and B.
    ASSERT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(app_->playlist_notebook)), 3);
    EXPECT_EQ(tab_text(0), " A  +   B  ");
    EXPECT_EQ(tab_text(1), "[A] Studio A");
    EXPECT_EQ(tab_text(2), "[B] Studio B");
    EXPECT_EQ(gtk_frame_get_label(GTK_FRAME(app_->players.item[1].main_frame)),
              std::string("[B] Studio B"));

    /* The channel letter column shows on the all-channels page only. */
    for (int page = 0; page <= 2; page++) {
        GtkTreeViewColumn *ch =
            gtk_tree_view_get_column(GTK_TREE_VIEW(app_->playlist_sep_grid[page]), PLAYLIST_COLUMN_CH);
        // The expectation is true only for page 0, so each channel page must hide its CH column.
        EXPECT_EQ(gtk_tree_view_column_get_visible(ch) != FALSE, page == 0) << page;
        EXPECT_EQ(std::string(gtk_widget_get_name(app_->playlist_sep_grid[page])),
                  "treeview_playlist_" + std::to_string(page));
    }

    // The loop stops before BUTTON_LAST, yet the test reads index BUTTON_LAST below, so that slot
    // and slot 0 must exist and stay null.
    for (int id = BUTTON_PLAYLIST_ITEM_ADD; id < BUTTON_LAST; id++)
        EXPECT_NE(app_->buttons[id], nullptr) << id;
    EXPECT_EQ(app_->buttons[0], nullptr);
    EXPECT_EQ(app_->buttons[BUTTON_LAST], nullptr);

    EXPECT_EQ(label_text(app_->players.item[0].label_clip), "<pending>");
}

TEST_F(UiTest, ClockShowsTheTimeOfDay)
{
    start();
    struct timeval tv;
    gettimeofday(&tv, NULL);
    struct tm tm;
    localtime_r(&tv.tv_sec, &tm);
    // The time of day in seconds includes the microseconds as a fraction: at 10:00:00.5 this
    // converts 36000.5 seconds to frames.
    int now = tc_sec2frames(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec + tv.tv_usec / 1e6);

    LcdTimer *clock = LCD_TIMER(app_->lcd1_timer);
    /* The timer was built showing frame 1024; the clock replaces it. */
    ASSERT_TRUE(pump_until([&] { return clock->t != 1024; }));
    // The clock may differ from the computed value by up to 50 frames.
    EXPECT_NEAR(clock->t, now, 25 * 2) << "at midnight this may be off by a day";
}

TEST_F(UiTest, HelpWindowClosesOnAClickOnItsPicture)
{
    start();
    gint response = 0;
    // The handler watches the dialog's response signal, then clicks the first image found in the
    // dialog.
    auto r = gui_respond_to_next_dialog(
        [&response](GtkDialog *d) {
            // The unary plus turns the captureless lambda into a plain function pointer, so
            // G_CALLBACK can take it.
            g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog *, gint id, gpointer out) {
                                 *static_cast<gint *>(out) = id;
                             }),
                             &response);
            gui_click(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_IMAGE));
        },
        gui_no_response);
    {
        hang_guard guard("the help window", 8000);
        EXPECT_EQ(ui_help_dialog(app_), 0);
    }
    EXPECT_TRUE(r->answered);
    EXPECT_EQ(r->title, "VeltroxPlayer2UI-v1.2-343-g95bcf24");
    // A click on the picture must close the dialog with GTK_RESPONSE_CANCEL.
    EXPECT_EQ(response, GTK_RESPONSE_CANCEL);
}

TEST_F(UiTest, StatusLineFromAWorkerThread)
{
    start();
    GThread *worker = g_thread_new("status", [](gpointer data) -> gpointer {
        // The label is expected to show this string unchanged, percent signs included, even though
        // an argument is passed.
        ui_set_status(static_cast<instance_t *>(data), "loading %s %d", 1);
        return NULL;
    }, app_);
    // pump_until keeps the main loop running while waiting for the label, and the worker is joined
    // only after the label has changed.
    ASSERT_TRUE(pump_until([&] { return label_text(app_->status_label) == "loading %s %d"; }));
    g_thread_join(worker);
}

} // namespace
