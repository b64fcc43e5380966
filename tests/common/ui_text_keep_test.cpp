// Stored texts in entries: shown readably, their bytes kept while the field
// is unchanged, the typed text once it is changed; the dialog's note.
#include "common/ui_text_keep.h"

#include "common/ui_entry_filter.h"
#include "tests/support/gui_harness.h"
#include "tests/support/item_dialog_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TextKeep : public ::testing::Test {
protected:
    void SetUp() override { gui_harness_init(); }
};

TEST_F(TextKeep, ShownAndPicked)
{
    const struct {
        const char *stored, *shown;
        bool latin1;
    } cases[] = {
        {"", "", false},
        {"plain", "plain", false},
        {"Jos\xC3\xA9", "Jos\xC3\xA9", false},            // UTF-8 as it is
        {"Jos\xE9 Mar\xED" "a", "Jos\xC3\xA9 Mar\xC3\xAD" "a", true}, // Latin-1
        {"caf\xC3", "caf\xC3\x83", true},                  // a lone lead byte
        {"\xFF\x80", "\xC3\xBF\xC2\x80", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        int latin1 = -1;
        char *shown = ui_text_keep_shown(c.stored, &latin1);
        EXPECT_STREQ(shown, c.shown);
        EXPECT_EQ(latin1, c.latin1);
        g_free(shown);
        // The text shown gives the stored bytes back; any other is itself.
        EXPECT_EQ(ui_text_keep_pick(c.stored, c.shown), c.stored);
        const char *typed = "typed \xC3\xA9";
        EXPECT_EQ(ui_text_keep_pick(c.stored, typed), typed);
    }
}

/* The entry's own limits and filters may change what it shows: unchanged
 * after them, the field still gives the stored bytes. */
TEST_F(TextKeep, EntryKeepsTheBytesUntilChanged)
{
    const struct {
        const char *what;
        const char *stored;
        int max;           /* 0: no limit */
        bool media_filter; /* drops ":" and "/" among others */
        const char *shown;
    } cases[] = {
        {"Latin-1", "/clips/caf\xE9", 0, false, "/clips/caf\xC3\xA9"},
        {"UTF-8", "/clips/caf\xC3\xA9", 0, false, "/clips/caf\xC3\xA9"},
        {"longer than the entry", "abcdef", 4, false, "abcd"},
        {"characters the filter drops", "tape:1/a", 0, true, "tape1a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        GtkWidget *entry = gtk_entry_new();
        g_object_ref_sink(entry);
        if (c.max)
            gtk_entry_set_max_length(GTK_ENTRY(entry), c.max);
        if (c.media_filter)
            ui_attach_entry_filter_media_id(entry);
        ui_text_keep_entry_set(entry, c.stored);
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), c.shown);
        EXPECT_STREQ(ui_text_keep_entry_get(entry), c.stored);

        gtk_entry_set_text(GTK_ENTRY(entry), "new");
        EXPECT_STREQ(ui_text_keep_entry_get(entry), "new");
        // Typed back to what was shown is unchanged again.
        gtk_entry_set_text(GTK_ENTRY(entry), c.shown);
        EXPECT_STREQ(ui_text_keep_entry_get(entry), c.stored);
        g_object_unref(entry);
    }
    GtkWidget *plain = gtk_entry_new();
    g_object_ref_sink(plain);
    gtk_entry_set_text(GTK_ENTRY(plain), "never kept");
    EXPECT_STREQ(ui_text_keep_entry_get(plain), "never kept");
    g_object_unref(plain);
}

/* The note shows while an entry of the dialog (or a text the dialog counts
 * itself) is shown read as Latin-1. */
TEST_F(TextKeep, TheDialogSaysSo)
{
    GtkWidget *dialog = gtk_dialog_new();
    GtkWidget *entry = gtk_entry_new();
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), entry, FALSE,
                       FALSE, 0);
    gtk_widget_show_all(dialog);
    auto note = [&] { return item_dialog_shown_label(dialog, ui_text_keep_note_text()); };

    ui_text_keep_entry_set(entry, "caf\xC3\xA9");
    ui_text_keep_note(dialog, 0);
    EXPECT_EQ(note(), "");
    ui_text_keep_note(dialog, 1);
    EXPECT_EQ(note(), ui_text_keep_note_text());
    ui_text_keep_note(dialog, 0);
    EXPECT_EQ(note(), "");
    ui_text_keep_entry_set(entry, "caf\xE9");
    ui_text_keep_note(dialog, 0);
    EXPECT_EQ(note(), ui_text_keep_note_text());
    gtk_widget_destroy(dialog);
}

} // namespace
