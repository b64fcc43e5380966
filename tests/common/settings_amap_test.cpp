// The audio-map string, the presets table with its file, and the editor
// driven under X.
#include "common/settings/settings_amap.h"
#include "common/settings/settings_amap_load.h"
#include "common/settings/settings_amap_map.h"
#include "common/settings/settings_amap_presets.h"
#include "tests/support/child_process.h"
#include "tests/support/glib_log_capture.h"
#include "tests/support/gui_harness.h"
#include "tests/support/hang_guard.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

/* Started by the paste test: another client owns the clipboard and answers
 * half a second late, so the answer comes after the editor is gone. */
int slow_clipboard_owner(int argc, char **argv)
{
    // Runs in the child process: it takes the clipboard with argv[1] as its text, offers it under
    // two text targets, and sleeps 500 ms inside each request before answering.
    gtk_init(&argc, &argv);
    static const GtkTargetEntry targets[] = {{(gchar *)"UTF8_STRING", 0, 0},
                                             {(gchar *)"STRING", 0, 0}};
    auto answer = [](GtkClipboard *, GtkSelectionData *data, guint, gpointer text) {
        g_usleep(500 * 1000);
        gtk_selection_data_set_text(data, static_cast<const char *>(text), -1);
    };
    gtk_clipboard_set_with_data(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), targets, 2, answer,
                                NULL, argv[1]);
    gdk_flush();
    // The parent waits for this line before pasting, so the clipboard is owned by then; the flush
    // matters because stdout to a pipe is block-buffered.
    printf("ready\n");
    fflush(stdout);
    // Quits after 20 seconds so the child ends even if no request ever comes.
    g_timeout_add(20000, [](gpointer) -> gboolean { gtk_main_quit(); return FALSE; }, NULL);
    gtk_main();
    return 0;
}

// The call runs during static initialisation, before any test; the variable exists only to force
// that call.
const int as_owner = child_process_main_if_asked(slow_clipboard_owner);

using preset_list = std::vector<std::pair<std::string, std::string>>; /* map, title */

// Rows from SETTINGS_AMAP_PRESETS_BUILTIN on are the ones a file or an append adds; taken as (map,
// title) pairs, whole tables compare in one expectation.
preset_list user_presets()
{
    preset_list out;
    for (int i = SETTINGS_AMAP_PRESETS_BUILTIN; i < settings_amap_presets_count(); i++)
        out.push_back({settings_amap_presets_get(i)->map, settings_amap_presets_get(i)->title});
    return out;
}

std::string normalised(const char *map)
{
    // One character per destination plus the terminator; the cases below expect eight characters
    // back.
    char out[SETTINGS_AMAP_DSTS + 1];
    settings_amap_map_normalise(map, out);
    return out;
}

TEST(AmapString, ReadByTheDigitRules)
{
    const struct {
        const char *map;
        const char *read;
    } cases[] = {
        {"A1", "A1234567"},         // short: the rest feed themselves
        {"", "01234567"},
        {NULL, "01234567"},
        {"W", "01234567"},          // past "V": no digit
        {"a", "01234567"},          // lower case: no digit
        {"V", "V1234567"},          // source 31
        {"76543210X", "76543210"},  // a ninth character is not read
        {"7?5 3-1/", "71533517"},   // junk between digits
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.map ? c.map : "(null)");
        EXPECT_EQ(normalised(c.map), c.read);
    }
    // "A" reads as source 10, so digits run 0 to 9 and then letters up to "V" for 31; 32 has no
    // digit and gives the NUL character.
    EXPECT_EQ(settings_amap_map_src("A1", 0), 10);
    EXPECT_EQ(settings_amap_map_digit(31), 'V');
    EXPECT_EQ(settings_amap_map_digit(32), '\0');
}

/* Each test starts from the built-in table and no presets file. */
class PresetsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset first so presets loaded by an earlier test cannot leak into this one.
        settings_amap_presets_reset();
        char dir[] = "/tmp/veltrox-amap-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override
    {
        settings_amap_presets_reset();
        // rm -rf because tests leave p.txt, other files, or a directory named p.txt with a file
        // inside.
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }

    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    /* From the built-in table, text as the presets file: it reads as `read`. */
    void load_fresh(const std::string &text, const preset_list &read)
    {
        // Reset so each case is read alone; the add returns the table count, the built-ins plus
        // the lines read.
        settings_amap_presets_reset();
        write("p.txt", text);
        EXPECT_EQ(setting_amap_add_preset(path("p.txt").c_str()),
                  SETTINGS_AMAP_PRESETS_BUILTIN + (int)read.size());
        EXPECT_EQ(user_presets(), read);
    }
    void write(const std::string &name, const std::string &text) const
    {
        // Binary mode so CRLF endings and NUL bytes reach the file exactly as written.
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read(const std::string &name) const
    {
        std::ifstream f(path(name), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    std::string dir_;
};

TEST_F(PresetsFile, LinesReadByTheFileRules)
{
    std::string many, long_title(1000, 't');
    for (int i = 0; i < 129; i++)
        many += "0123/p" + std::to_string(i) + "\n";
    preset_list first126;
    for (int i = 0; i < 126; i++)
        first126.push_back({"0123", "p" + std::to_string(i)});

    const struct {
        const char *what;
        std::string text;
        preset_list read;
    } cases[] = {
        {"CRLF, two-word title", "01234567/Two words\r\n", {{"01234567", "Two words"}}},
        {"split at the first slash", "0123/a/b\n", {{"0123", "a/b"}}},
        {"no slash, empty lines", "01234567\n\n\r\nA1/x\n", {{"A1", "x"}}},
        {"TAB ends the title, no last newline", "1/one\ttail\n2/two", {{"1", "one"}, {"2", "two"}}},
        {"empty map and title", "/\n", {{"", ""}}},
        {"title not UTF-8 kept as it is", "0/\xff\xfe\n", {{"0", "\xff\xfe"}}},
        {"a long line is one preset", "7/" + long_title + "\n9/next\n",
         {{"7", long_title.substr(0, 259)}, {"9", "next"}}},
        {"past 126 user presets ignored", many, first126},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        load_fresh(c.text, c.read);
        // Every load keeps the built-ins in rows 0 and 1: "Custom" first, the default map
        // "01234567" second.
        EXPECT_STREQ(settings_amap_presets_get(0)->title, "Custom");
        EXPECT_STREQ(settings_amap_presets_get(1)->map, "01234567");
    }
}

TEST_F(PresetsFile, SaveWritesUserPresetsInTableOrder)
{
    write("p.txt", "01/first\n02/second\n03/third\n");
    // Three lines after the two built-ins make 5 rows; each save returns the row count it leaves.
    ASSERT_EQ(setting_amap_add_preset(path("p.txt").c_str()), 5);

    // Removing row 2, the first user preset, shifts the others down; saving writes from row 2
    // onward.
    EXPECT_EQ(settings_amap_presets_remove(2), 0);
    EXPECT_EQ(setting_amap_save_presets(), 4);
    EXPECT_EQ(read("p.txt"), "02/second\n03/third\n");

    EXPECT_EQ(settings_amap_presets_remove(1), -22); // built-in entries stay
    // The append returns the row it filled, 4, the count before it; rows 2 and 3 still hold
    // "second" and "third", so set_title(2) renames "second".
    EXPECT_EQ(settings_amap_presets_append("A1234567", "new"), 4);
    EXPECT_EQ(settings_amap_presets_set_title(2, "renamed"), 0);
    EXPECT_EQ(setting_amap_save_presets(), 5);
    EXPECT_EQ(read("p.txt"), "02/renamed\n03/third\nA1234567/new\n");
}

TEST_F(PresetsFile, OneFileWhichAMissingOneBecomesAtTheFirstSave)
{
    glib_log_capture log;
    // With no presets file known the save gives -2 and logs once.
    EXPECT_EQ(setting_amap_save_presets(), -2);
    EXPECT_EQ(log.count("setting_amap_save_presets: please specify file to save"), 1);

    // Adding a missing file gives -2 yet keeps its path, since the later save writes new.txt; a
    // second add of another file gives -17 and reads nothing.
    EXPECT_EQ(setting_amap_add_preset(path("new.txt").c_str()), -2);
    write("other.txt", "01/other\n");
    EXPECT_EQ(setting_amap_add_preset(path("other.txt").c_str()), -17);
    EXPECT_TRUE(user_presets().empty());

    settings_amap_presets_append("76543210", "reverse");
    EXPECT_EQ(setting_amap_save_presets(), 3);
    EXPECT_EQ(read("new.txt"), "76543210/reverse\n");
    EXPECT_EQ(log.count("setting_amap_save_presets: will save to file [" + path("new.txt") + "]"),
              1);
}

// A file size limit stands in for a full disk (the tests run as root, so
// permissions cannot make the write fail).
TEST_F(PresetsFile, FailedSaveKeepsTheOldFile)
{
    write("p.txt", "01/old\n");
    ASSERT_EQ(setting_amap_add_preset(path("p.txt").c_str()), 3);
    // Fills the table to its limit with 100-byte titles, so the save must write far more than the
    // 1000-byte limit set below.
    for (int i = 0; settings_amap_presets_count() < SETTINGS_AMAP_PRESETS_MAX; i++)
        settings_amap_presets_append("01234567", std::string(100, 'a' + i % 26).c_str());

    glib_log_capture log;
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the test
    // process.
    sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int r = setting_amap_save_presets();
    // Restored right after the save, before any assertion could return with the limit still set.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);

    // -27 is -EFBIG passed back; the old file must stay byte for byte and the directory must hold
    // it alone.
    EXPECT_EQ(r, -27);
    EXPECT_EQ(read("p.txt"), "01/old\n");
    EXPECT_EQ(log.count("setting_amap_save_presets: failed to save [" + path("p.txt") + "]"), 1);
    EXPECT_EQ(system(("test $(ls '" + dir_ + "' | wc -l) -eq 1").c_str()), 0) << "no file left";
    EXPECT_EQ(settings_amap_presets_count(), SETTINGS_AMAP_PRESETS_MAX); // the table keeps them
}

/* Each damaged line is named by its number, and a save after the load
 * keeps every preset that was read. When lines were skipped, the first save
 * asks: Cancel writes nothing, OK writes, and the saves after it ask no
 * more. */
TEST_F(PresetsFile, DamagedLinesAreNamedAndTheRestSaved)
{
    // Dialogs are answered below, so GTK is set up before the first save.
    gui_harness_init();
    const struct {
        const char *what;
        std::string text;
        preset_list read;
        std::string report; /* a line of the load report */
        std::string saved;
        bool asks; /* lines were skipped */
    } cases[] = {
        {"missing fields", "01/one\nno slash here\n\n02/two\n", {{"01", "one"}, {"02", "two"}},
         "1 skipped, without a \"/\" between map and title: line 2\n", "01/one\n02/two\n", true},
        {"cut inside a UTF-8 character", "01/one\n02/Caf\xc3", {{"01", "one"}, {"02", "Caf\xc3"}},
         "1 with a title not valid UTF-8, shown with replacement characters: line 2\n",
         "01/one\n02/Caf\xc3\n", false},
        {"NUL bytes", std::string("01/o\0ne\n02/two\n\0\n03/three\n", 26),
         {{"02", "two"}, {"03", "three"}}, "2 skipped, with a NUL byte: line 1, line 3\n",
         "02/two\n03/three\n", true},
        {"a title past its field", "01/" + std::string(300, 'x') + "\n",
         {{"01", std::string(259, 'x')}},
         "1 cut, with a map or title longer than 259 bytes: line 1 (" + std::string(259, 'x') +
             ")\n",
         "01/" + std::string(259, 'x') + "\n", false},
    };
    const int saved_count = SETTINGS_AMAP_PRESETS_BUILTIN;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        load_fresh(c.text, c.read);
        std::string report = settings_amap_presets_load_text();
        EXPECT_EQ(report.rfind("The audio-map presets file [" + path("p.txt") + "]:\n", 0), 0u)
            << report;
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        EXPECT_EQ(report.find("asks before it writes") != std::string::npos, c.asks) << report;
        std::vector<std::string> asked;
        std::vector<int> results;
        {
            // The first question gets Cancel and every later one OK, so a file with skipped lines
            // saves as -ECANCELED, then a write, then a save that asks no more.
            gui_dialog_answerer answerer([&](const std::string &text) {
                asked.push_back(text);
                return asked.size() == 1 ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK;
            });
            for (int i = 0; i < 3; i++) {
                results.push_back(setting_amap_save_presets());
                if (i == 0 && c.asks) {
                    // A cancelled save leaves even the damaged bytes in place, so the file still
                    // equals the loaded text.
                    EXPECT_EQ(read("p.txt"), c.text) << "cancelled: byte for byte";
                }
            }
        }
        // User rows follow the built-ins, so a save returns the built-ins plus the presets read.
        const int all = saved_count + (int)c.read.size();
        EXPECT_EQ(results, c.asks ? std::vector<int>({-ECANCELED, all, all})
                                  : std::vector<int>({all, all, all}));
        // Two questions when lines were skipped: the cancelled first save and the accepted second;
        // the third asks nothing.
        EXPECT_EQ(asked.size(), c.asks ? 2u : 0u);
        for (const std::string &q : asked)
            EXPECT_NE(q.find("skipped when it was loaded"), std::string::npos) << q;
        EXPECT_EQ(read("p.txt"), c.saved);
    }

    settings_amap_presets_reset();
    write("p.txt", "01/one\n02/two\r\n");
    ASSERT_EQ(setting_amap_add_preset(path("p.txt").c_str()), 4);
    // CRLF endings are line breaks, not damage, so a whole file yields an empty report.
    EXPECT_EQ(settings_amap_presets_load_text(), "") << "a whole file needs no report";
}

TEST_F(PresetsFile, FileThatCannotBeReadIsToldAndNeverSavedOver)
{
    // A directory at the presets path makes the read fail with EISDIR; the file inside it later
    // shows that the refused save touched nothing.
    ASSERT_EQ(mkdir(path("p.txt").c_str(), 0755), 0);
    write("p.txt/inside", "01/one\n");
    EXPECT_EQ(setting_amap_add_preset(path("p.txt").c_str()), -EISDIR);
    EXPECT_NE(settings_amap_presets_load_text().find("It could not be read (Is a directory)"),
              std::string::npos)
        << settings_amap_presets_load_text();

    glib_log_capture log;
    settings_amap_presets_append("76543210", "reverse");
    // The path that failed to read is remembered, and the save refuses with the same error instead
    // of writing over it.
    EXPECT_EQ(setting_amap_save_presets(), -EISDIR);
    EXPECT_EQ(log.count("setting_amap_save_presets: not saving over [" + path("p.txt") +
                        "], which could not be read"),
              1);
    EXPECT_EQ(read("p.txt/inside"), "01/one\n");
}

/* The editor in a window, its record on the heap so a test can free it. */
class AmapEditor : public PresetsFile {
protected:
    void SetUp() override
    {
        PresetsFile::SetUp();
        gui_harness_init();
    }
    void TearDown() override
    {
        // Windows go first and pending events run while the editor records still exist; editors_
        // is freed with the fixture afterwards.
        windows_.clear();
        gui_drain();
        PresetsFile::TearDown();
    }

    settings_amap_ui_t *open(const char *map)
    {
        // Record and window are held apart, so a test can destroy the widgets and free the record
        // separately, as the paste test does.
        editors_.emplace_back(new settings_amap_ui_t());
        settings_amap_ui_t *ctx = editors_.back().get();
        windows_.emplace_back(new gui_window(settings_amap_ui_create(ctx, map)));
        return ctx;
    }

    static std::string map_of(settings_amap_ui_t *ctx)
    {
        char map[260];
        return settings_amap_get(ctx, map, sizeof(map));
    }
    static int combo_row(settings_amap_ui_t *ctx)
    {
        return gtk_combo_box_get_active(GTK_COMBO_BOX(ctx->presets_combo));
    }
    /* A click on the radio of destination dst and source src, its page shown. */
    static void click_radio(settings_amap_ui_t *ctx, int dst, int src)
    {
        // Each notebook page holds eight sources, so source src is on page src / 8: source 31 on
        // page 3 of 4.
        gtk_notebook_set_current_page(GTK_NOTEBOOK(ctx->map_notebook), src / 8);
        gui_drain();
        gui_click(ctx->map_radios[dst][src]);
        gui_drain();
    }

    /* Opens the presets menu with a click and activates the item at the end
     * of a path of labels ("Existing", title, "Update"). The popup may not
     * show while another program holds the pointer (the tests share one X
     * server), so the item is activated as the keyboard would, shown or not. */
    static void menu_pick(settings_amap_ui_t *ctx, const std::vector<std::string> &path)
    {
        gui_click(ctx->presets_button);
        // The menus attached to the button; the first is taken as the presets popup.
        GList *menus = gtk_menu_get_for_attach_widget(ctx->presets_button);
        ASSERT_NE(menus, nullptr);
        GtkWidget *top = GTK_WIDGET(menus->data), *menu = top, *item = NULL;
        // Every label but the last leads to a submenu, where the next label is looked up.
        for (size_t i = 0; i < path.size(); i++) {
            item = item_labelled(menu, path[i]);
            ASSERT_NE(item, nullptr) << path[i];
            if (i + 1 < path.size())
                menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
        }
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(top));
        gtk_menu_item_activate(GTK_MENU_ITEM(item));
        gui_drain();
    }
    static GtkWidget *item_labelled(GtkWidget *menu, const std::string &label)
    {
        GList *items = gtk_container_get_children(GTK_CONTAINER(menu));
        GtkWidget *found = NULL;
        for (GList *l = items; l && !found; l = l->next) {
            // Only items whose child is a label match, by exact text.
            GtkWidget *child = gtk_bin_get_child(GTK_BIN(l->data));
            if (child && GTK_IS_LABEL(child) && label == gtk_label_get_text(GTK_LABEL(child)))
                found = GTK_WIDGET(l->data);
        }
        // The list from gtk_container_get_children is the caller's to free; the widgets in it are
        // not.
        g_list_free(items);
        return found;
    }

    std::vector<std::unique_ptr<settings_amap_ui_t>> editors_;
    std::vector<std::unique_ptr<gui_window>> windows_;
};

TEST_F(AmapEditor, MatrixFollowsRadiosAndPresetChoices)
{
    // "A1" fills destinations 2 to 7 from their own sources, and row 0 "Custom" shows because no
    // preset has that map.
    settings_amap_ui_t *ctx = open("A1");
    EXPECT_EQ(map_of(ctx), "A1234567");
    EXPECT_EQ(combo_row(ctx), 0);
    // Four pages of eight radios cover sources 0 to 31.
    EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(ctx->map_notebook)), 4);

    // Destination 2 to source 31 puts "V" in position 2; destination 7 to source 8 puts "8" last.
    click_radio(ctx, 2, 31);
    EXPECT_EQ(map_of(ctx), "A1V34567");
    click_radio(ctx, 7, 8);
    EXPECT_EQ(map_of(ctx), "A1V34568");

    gtk_combo_box_set_active(GTK_COMBO_BOX(ctx->presets_combo), 1); // "Default"
    EXPECT_EQ(map_of(ctx), "01234567");
    EXPECT_EQ(combo_row(ctx), 1);
    gtk_combo_box_set_active(GTK_COMBO_BOX(ctx->presets_combo), 0); // "Custom" keeps it
    EXPECT_EQ(map_of(ctx), "01234567");

    settings_amap_ui_set(ctx, "7");
    EXPECT_EQ(map_of(ctx), "71234567");
    EXPECT_EQ(combo_row(ctx), 0) << "setting the matrix does not move the combo";
}

TEST_F(AmapEditor, RadioChangeShowsFirstMatchRefillTheLast)
{
    settings_amap_presets_append("01234567", "Same as default");
    settings_amap_ui_t *ctx = open(NULL);
    // NULL opens as "01234567", which both "Default" and the appended preset hold; the open
    // selects the last match, row 2.
    EXPECT_EQ(combo_row(ctx), 2);

    // Source 1 for destination 0 makes "11234567", which no preset has, so row 0; going back to
    // source 0 picks the first match, row 1.
    click_radio(ctx, 0, 1);
    EXPECT_EQ(combo_row(ctx), 0);
    click_radio(ctx, 0, 0);
    EXPECT_EQ(combo_row(ctx), 1);

    // A refill rebuilds the combo and selects the last matching row, row 2 again.
    settings_amap_ui_presets_refill(ctx, "01234567");
    EXPECT_EQ(combo_row(ctx), 2);
}

TEST_F(AmapEditor, TitleNotUtf8ShowsReplacementCharacters)
{
    settings_amap_presets_append("76543210", "Caf\xe9 mix");
    settings_amap_ui_t *ctx = open("76543210");
    ASSERT_EQ(combo_row(ctx), 2);
    // The table keeps the title's bytes; only the combo text is converted, the invalid byte shown
    // as the replacement character.
    gchar *shown = gtk_combo_box_get_active_text(GTK_COMBO_BOX(ctx->presets_combo));
    EXPECT_STREQ(shown, "Caf\xef\xbf\xbd mix");
    g_free(shown);
}

TEST_F(AmapEditor, MenuChangesPresetsAndSavesEachTime)
{
    // No file yet: the add gives -2 but keeps the path, so each menu change below writes p.txt.
    ASSERT_EQ(setting_amap_add_preset(path("p.txt").c_str()), -2);
    settings_amap_ui_t *ctx = open("10");

    // The responder fills the name entry and accepts the next dialog, the one New opens.
    auto r = gui_respond_to_next_dialog([](GtkDialog *d) { gui_dialog_set_entry(d, "Swapped"); },
                                        GTK_RESPONSE_ACCEPT);
    menu_pick(ctx, {"New"});
    ASSERT_TRUE(gui_responder_wait(r));
    EXPECT_EQ(r->title, "Enter name of new preset:");
    EXPECT_EQ(read("p.txt"), "10234567/Swapped\n");
    EXPECT_EQ(combo_row(ctx), 2);

    r = gui_respond_to_next_dialog([](GtkDialog *d) {}, GTK_RESPONSE_REJECT);
    menu_pick(ctx, {"New"});
    ASSERT_TRUE(gui_responder_wait(r));
    EXPECT_EQ(user_presets().size(), 1u) << "Cancel adds nothing";

    // Destination 7 moved to source 0 makes "10234560"; Update stores the editor's map under the
    // existing title.
    click_radio(ctx, 7, 0);
    menu_pick(ctx, {"Existing", "Swapped", "Update"});
    EXPECT_EQ(read("p.txt"), "10234560/Swapped\n");

    std::string prefill;
    r = gui_respond_to_next_dialog(
        [&](GtkDialog *d) {
            // The entry is read before it is overwritten, to check the rename dialog opens with
            // the current title.
            prefill = gtk_entry_get_text(GTK_ENTRY(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_ENTRY)));
            gui_dialog_set_entry(d, "Renamed");
        },
        GTK_RESPONSE_ACCEPT);
    menu_pick(ctx, {"Existing", "Swapped", "Rename"});
    ASSERT_TRUE(gui_responder_wait(r));
    EXPECT_EQ(prefill, "Swapped");
    EXPECT_EQ(read("p.txt"), "10234560/Renamed\n");

    // Deleting the only user preset empties the file and returns the combo to row 0.
    menu_pick(ctx, {"Existing", "Renamed", "Delete"});
    EXPECT_EQ(read("p.txt"), "");
    EXPECT_EQ(combo_row(ctx), 0);
}

/* 130 presets: the table takes 126, the load names the other four, and
 * neither a refused New, a Delete nor a New drops them from the file. */
TEST_F(AmapEditor, PresetsPastTheTableStayInTheFile)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 130; i++)
        lines.push_back("0123/p" + std::to_string(i) + (i == 128 ? "\r\n" : "\n"));
    auto joined = [&](size_t from, size_t to) {
        std::string out;
        for (size_t i = from; i < to; i++)
            out += lines[i];
        return out;
    };
    const std::string text = joined(0, 130);
    write("p.txt", text);
    // 130 lines fill the table to SETTINGS_AMAP_PRESETS_MAX, the two built-ins plus 126 user rows,
    // leaving four lines past the table.
    ASSERT_EQ(setting_amap_add_preset(path("p.txt").c_str()), SETTINGS_AMAP_PRESETS_MAX);
    EXPECT_EQ(settings_amap_presets_past_table(), 4);
    EXPECT_NE(settings_amap_presets_load_text().find(
                  "4 past the table's 126 presets, not loaded but kept in the file: "
                  "line 127 (p126), line 128 (p127), line 129 (p128), line 130 (p129)\n"),
              std::string::npos)
        << settings_amap_presets_load_text();

    auto told = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    // Telling the load report opens a message dialog, answered OK by the responder set just
    // before.
    EXPECT_EQ(settings_amap_load_tell(NULL), 1);
    ASSERT_TRUE(gui_responder_wait(told));
    EXPECT_EQ(told->title, "Audio-map presets");
    EXPECT_NE(told->text.find("line 130 (p129)"), std::string::npos) << told->text;

    settings_amap_ui_t *ctx = open("10");
    told = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    menu_pick(ctx, {"New"});
    ASSERT_TRUE(gui_responder_wait(told));
    EXPECT_EQ(told->title, "Audio-map presets");
    // With the table full, New refuses with a message before any name is asked, so the file stays
    // as read.
    EXPECT_NE(told->text.find("The presets table is full"), std::string::npos) << told->text;
    EXPECT_EQ(read("p.txt"), text) << "a refused New writes nothing";

    menu_pick(ctx, {"Existing", "p0", "Delete"});
    // Deleting p0 frees a row; the save writes the 125 rows left, then the four lines kept past
    // the table.
    EXPECT_EQ(read("p.txt"), joined(1, 130));

    auto named = gui_respond_to_next_dialog([](GtkDialog *d) { gui_dialog_set_entry(d, "Fresh"); },
                                            GTK_RESPONSE_ACCEPT);
    menu_pick(ctx, {"New"});
    ASSERT_TRUE(gui_responder_wait(named));
    // New takes the freed row: it is written after the table's rows and before the four lines past
    // the table.
    EXPECT_EQ(read("p.txt"), joined(1, 126) + "10234567/Fresh\n" + joined(126, 130));
    EXPECT_EQ(settings_amap_presets_count(), SETTINGS_AMAP_PRESETS_MAX);
}

TEST_F(AmapEditor, ClipboardCopyAndPasteByTheStringRules)
{
    settings_amap_ui_t *from = open("A1");
    settings_amap_ui_t *to = open(NULL);
    menu_pick(from, {"Clipboard", "Copy state"});
    menu_pick(to, {"Clipboard", "Paste state"});
    // The clipboard answers asynchronously, so the map is polled for up to 3 seconds.
    EXPECT_TRUE(gui_pump_until([&] { return map_of(to) == "A1234567"; }, 3000)) << map_of(to);

    const struct {
        const char *text;
        const char *read;
    } cases[] = {
        {"76543210V", "76543210"},
        {"abcdefgh", "01234567"},
        {"V?", "V1234567"},
    };
    GtkClipboard *clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Reset to "00000000" first so each case's result can come only from the paste.
        settings_amap_ui_set(to, "00000000");
        gtk_clipboard_set_text(clipboard, c.text, -1);
        menu_pick(to, {"Clipboard", "Paste state"});
        EXPECT_TRUE(gui_pump_until([&] { return map_of(to) == c.read; }, 3000)) << map_of(to);
    }
}

// The paste handler's log line marks that a clipboard answer was handled, whatever it held.
bool paste_answered(const glib_log_capture &log)
{
    for (const std::string &line : log.lines())
        if (line.rfind("settings_amap_clipboard_paste: text=[", 0) == 0)
            return true;
    return false;
}

TEST_F(AmapEditor, PasteAnsweredAfterTheEditorIsGoneIsDropped)
{
    child_process owner;
    // The child started from this binary owns the clipboard with "76543210" and answers each
    // request half a second late.
    ASSERT_TRUE(owner.start_self({"76543210"}));
    ASSERT_TRUE(gui_pump_until([&] { return owner.out().find("ready\n") != std::string::npos; }, 10000))
        << owner.out() << owner.err();

    glib_log_capture log;
    settings_amap_ui_t *ctx = open("01");
    menu_pick(ctx, {"Clipboard", "Paste state"});
    // Checked right after the request: the owner sleeps before answering, so nothing can have been
    // handled yet.
    ASSERT_FALSE(paste_answered(log)) << "the owner answers late";
    windows_.clear(); // destroys the editor's widgets ...
    editors_.clear(); // ... and frees its record before the answer is handled
    /* The tests share one X server's clipboard: whatever text comes must
     * find the editor gone. A request lost to an owner that exited is
     * answered empty by GTK's own 30-second time-out. */
    EXPECT_TRUE(gui_pump_until([&] { return paste_answered(log); }, 40000));
}

} // namespace
