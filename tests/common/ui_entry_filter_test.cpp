/*
 * Tests the character filters that ui_entry_filter attaches to GTK entries, and the timecode
 * completion. Keys and pastes are driven through the harness, and glib_log_capture counts the
 * warnings the filter logs for each refused or dropped character. Pastes go through the display's
 * clipboard, so every test first takes its own display. The last tests check that an attached
 * completion proposes a full timecode and frees its data when its window is destroyed.
 */
#include "common/ui_entry_filter.h"

#include "tests/support/glib_log_capture.h"
#include "tests/support/gui_harness.h"
#include "tests/support/gui_pointer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class EntryFilter : public ::testing::Test {
protected:
    /* Pastes go through the X clipboard, which every window of a display
     * shares: another test's copy would land in these entries. */
    void SetUp() override
    {
        // Fails the test at once if no display of its own can be had, before any entry is made.
        ASSERT_TRUE(gui_pointer_own_display());
        gui_harness_init();
    }

    static std::string text(GtkWidget *entry) { return gtk_entry_get_text(GTK_ENTRY(entry)); }
    static int cursor(GtkWidget *entry) { return gtk_editable_get_position(GTK_EDITABLE(entry)); }
};

/* The visible popup of an entry completion, NULL while none shows. */
GtkWidget *completion_popup(void)
{
    // When several matching popups show, the last in the toplevel list is returned.
    GtkWidget *found = NULL;
    GList *tops = gtk_window_list_toplevels();
    for (GList *l = tops; l; l = l->next) {
        GtkWidget *w = GTK_WIDGET(l->data);
        if (gtk_window_get_window_type(GTK_WINDOW(w)) == GTK_WINDOW_POPUP &&
            gtk_widget_get_visible(w) && gui_find_widget(w, GTK_TYPE_TREE_VIEW))
            found = w;
    }
    g_list_free(tops);
    return found;
}

/* The single proposal of the entry's completion, "" when it has none. */
std::string proposal(GtkWidget *entry)
{
    GtkTreeModel *model = gtk_entry_completion_get_model(gtk_entry_get_completion(GTK_ENTRY(entry)));
    GtkTreeIter iter;
    // Without a model or without rows there is no proposal, and "" is returned.
    if (!model || !gtk_tree_model_get_iter_first(model, &iter))
        return "";
    // More than one row fails the test, yet the first is still returned.
    EXPECT_EQ(1, gtk_tree_model_iter_n_children(model, NULL));
    gchar *value = NULL;
    gtk_tree_model_get(model, &iter, 0, &value, -1);
    std::string s = value ? value : "";
    g_free(value);
    return s;
}

} // namespace

TEST_F(EntryFilter, TimecodeEntryRefusesLettersWithAWarning)
{
    GtkWidget *entry = gtk_entry_new();
    gui_window win(entry);
    ui_attach_entry_filter_timecode(entry);
    glib_log_capture log;

    gui_type_text(entry, "1:2");
    gui_send_key(entry, GDK_KEY_a);
    // Typing "1:2" is allowed; the letter is refused and logged once by its code.
    EXPECT_EQ("1:2", text(entry));
    EXPECT_EQ(1, log.count("ui_attach_entry_filter_cb: not allowing symbol [0x61]"));

    gui_send_key(entry, GDK_KEY_space);
    gui_send_key(entry, GDK_KEY_slash);
    EXPECT_EQ("1:2", text(entry));
    EXPECT_EQ(1, log.count("ui_attach_entry_filter_cb: not allowing symbol [0x20]"));
    EXPECT_EQ(1, log.count("ui_attach_entry_filter_cb: not allowing symbol [0x2F]"));
}

TEST_F(EntryFilter, PastedTimecodeKeepsOnlyAllowedCharacters)
{
    GtkWidget *entry = gtk_entry_new();
    gui_window win(entry);
    ui_attach_entry_filter_timecode(entry);

    gui_paste_text(entry, "12a:30");
    EXPECT_EQ("12:30", text(entry));
    // The cursor ends after the filtered text, at 5, the length of "12:30".
    EXPECT_EQ(5, cursor(entry));
}

/* What is left of a paste lands where the operator pasted, and the cursor
 * follows it. */
TEST_F(EntryFilter, FilteredPasteLandsAtTheCursor)
{
    GtkWidget *entry = gtk_entry_new();
    gui_window win(entry);
    gtk_entry_set_text(GTK_ENTRY(entry), "00:00");
    ui_attach_entry_filter_timecode(entry);
    gtk_widget_grab_focus(entry);
    // An empty selection at 2 puts the cursor between "00" and ":00".
    gtk_editable_select_region(GTK_EDITABLE(entry), 2, 2);

    gui_paste_text(entry, "1x2");
    EXPECT_EQ("0012:00", text(entry));
    // Only "12" of "1x2" is left, inserted at 2 to give "0012:00", and the cursor moves 2
    // characters, to 4.
    EXPECT_EQ(4, cursor(entry));

    gui_send_key(entry, GDK_KEY_End);
    gui_paste_text(entry, "zz");   /* nothing left: nothing lands */
    EXPECT_EQ("0012:00", text(entry));
}

TEST_F(EntryFilter, MediaIdEntryDropsPathAndControlCharacters)
{
    GtkWidget *entry = gtk_entry_new();
    gui_window win(entry);
    ui_attach_entry_filter_media_id(entry);
    glib_log_capture log;

    gui_paste_text(entry, "a/b");
    EXPECT_EQ("ab", text(entry));
    EXPECT_EQ(1, log.count("ui_attach_entry_filter_cb: dropping symbol [0x2F]"));

    // The paste loses the backslash, colon, tab, CR and LF; the typed colon is dropped as well.
    gui_paste_text(entry, "\\c:d\te\r\nf");
    gui_send_key(entry, GDK_KEY_colon);
    gui_type_text(entry, "X-1 \xc3\xa9");   /* anything else stays, accents too */
    EXPECT_EQ("abcdefX-1 \xc3\xa9", text(entry));
    // At least once, because the colon is dropped both from the paste and from the typed key.
    for (const char *code : {"0x5C", "0x3A", "0x09", "0x0D", "0x0A"})
        EXPECT_LE(1, log.count(std::string("ui_attach_entry_filter_cb: dropping symbol [") + code +
                               "]"))
            << code;
}

/* A second filter replaces the first, and the entry keeps one handler that
 * reads the current sets. */
TEST_F(EntryFilter, SecondFilterReplacesTheFirst)
{
    GtkWidget *entry = gtk_entry_new();
    gui_window win(entry);
    ui_attach_entry_filter_media_id(entry);
    // After the second filter only "a" and "b" pass, so "c", which the media filter would keep, is
    // dropped too.
    ui_attach_entry_filter(entry, "ab", NULL);
    gui_type_text(entry, "a/bc");
    EXPECT_EQ("ab", text(entry));
}

TEST_F(EntryFilter, CompletionProposesTheFullTimecode)
{
    GtkWidget *entry = gtk_entry_new();
    glib_log_capture log;
    {
        gui_window win(entry);
        ui_attach_tc_completition(entry);

        gui_type_text(entry, "1230");
        EXPECT_EQ(1, log.count("tc_completition_changed: [1230]"));
        EXPECT_EQ("00:12:30:00", proposal(entry));
        // The popup shows asynchronously, so the main loop is pumped for up to 3000 ms.
        ASSERT_TRUE(gui_pump_until([] { return completion_popup() != NULL; }, 3000));

        /* the operator takes the proposal with the keyboard */
        gui_send_key(entry, GDK_KEY_Down);
        gui_send_key(entry, GDK_KEY_Return);
        EXPECT_EQ("00:12:30:00", text(entry));
        EXPECT_EQ("", proposal(entry));   /* complete: nothing more to propose */

        // The completion leaves the timecode filter in place, so the letter is refused.
        gui_send_key(entry, GDK_KEY_x);    /* still a timecode entry */
        EXPECT_EQ("00:12:30:00", text(entry));
    }
    // Destroying the window releases the completion's data and the filter's data once each.
    EXPECT_EQ(1, log.count("tc_completition_release"));
    EXPECT_EQ(1, log.count("ui_attach_entry_filter_release"));
}

TEST_F(EntryFilter, CompletionProposesForEveryGroupCount)
{
    GtkWidget *entry = gtk_entry_new();
    gui_window win(entry);
    ui_attach_tc_completition(entry);
    const struct {
        const char *typed;
        const char *proposed;
    } cases[] = {
        {"5", "00:00:05:00"},        {"12:3", "00:12:03:00"},     {"123456", "00:12:34:56"},
        {"1234567", "12:34:56:07"}, {"1:2:3:4", ""},              {":", ""},
    };
    for (const auto &c : cases) {
        // Cleared before each case, so no case types onto the text of the one before.
        gtk_entry_set_text(GTK_ENTRY(entry), "");
        gui_type_text(entry, c.typed);
        EXPECT_EQ(c.proposed, proposal(entry)) << c.typed;
    }
}
