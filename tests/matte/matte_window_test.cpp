/*
 * Drives the matte window through its fixture by typing into entries, pressing buttons and
 * answering the dialogs that show, then checks entry text, dialog titles and texts, files on disk
 * and whether the fake ffmpeg ran. Each test calls start() before it touches the window. Tests
 * that loop close_and_wait() and finish() at the end of each pass, so the next start() gets a
 * fresh window. Dialog answerers are set up before the press that raises their dialog, so they are
 * in place when it shows. A fixture with a read-only folder checks how outputs that cannot be
 * removed are reported once the GTK thread has lost its permission override.
 */
#include "tests/matte/matte_fixture.h"

#include <gtk/gtk.h>

#include <sys/stat.h>

#include <iostream>

#include "tests/support/gui_file_chooser.h"
#include "tests/support/no_dac_override.h"
#include "tests/support/screen_probe.h"
#include "tests/support/stderr_capture.h"

using matte_test::fake_ffmpeg;

namespace {

TEST_F(MatteWindowTest, OutputNamesFollowEachEditOfTheSource)
{
    start();
    const struct {
        const char *source, *fill, *matte;
    } cases[] = {
        {"clip.mov", "clip.fill.mp4", "clip.matte.mp4"},
        {"take", "takefill.mp4", "takematte.mp4"},
        {"/a.b/take", "/a.b/takefill.mp4", "/a.b/takematte.mp4"},
        {"/x/clip.v2.avi", "/x/clip.v2.fill.mp4", "/x/clip.v2.matte.mp4"},
        {"", "fill.mp4", "matte.mp4"},
    };
    // All cases share one window. Filling both outputs with typed names first shows that each edit
    // of the source replaces them. For example, "clip.mov" keeps its stem and gets ".fill.mp4".
    // "take" has no extension, so "fill.mp4" is appended directly. In "/a.b/take" the dot in the
    // folder is not taken as an extension. "/x/clip.v2.avi" loses only its last extension. An
    // empty source leaves the bare names.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        /* Names typed before are overwritten. */
        type_into(UI_ENTRY_OUTPUT_FILL, "typed-fill.mp4");
        type_into(UI_ENTRY_OUTPUT_MATTE, "typed-matte.mp4");
        // The source is typed last, so the names checked below are the ones derived from it, not
        // the typed ones.
        type_into(UI_ENTRY_INPUT, c.source);
        EXPECT_EQ(text(UI_ENTRY_OUTPUT_FILL), c.fill);
        EXPECT_EQ(text(UI_ENTRY_OUTPUT_MATTE), c.matte);
    }
}

TEST_F(MatteWindowTest, BrowseOpensAMovieAndProposesItsOutputs)
{
    temp_dir dir("matte-browse");
    std::string clip = dir.write("clip.mov", "movie");
    start();
    // typed.mov is never written; only its folder matters, because the chooser is expected to open
    // there.
    type_into(UI_ENTRY_INPUT, dir.file("typed.mov"));

    std::vector<std::string> filters;
    std::string folder;
    // The chooser is answered with clip. The callback runs while the chooser is open and records
    // its folder and the names of its filters.
    gui_chooser_answer answer(clip, false, [&](GtkFileChooser *fc) {
        folder = gui_chooser_folder(fc);
        GSList *list = gtk_file_chooser_list_filters(fc);
        for (GSList *l = list; l; l = l->next)
            filters.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(l->data)));
        // Only the list is freed; the filters it points to belong to the chooser.
        g_slist_free(list);
    });
    press(UI_BTN_KEY_BROWSE);

    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.title, "Select File");
    EXPECT_EQ(folder, dir.path()); /* where the source typed before lies */
    // The order matters: MOV comes before AVI.
    EXPECT_EQ(filters, (std::vector<std::string>{"Quicktime MOV (*.mov)", "Microsoft AVI (*.avi)"}));
    EXPECT_EQ(text(UI_ENTRY_INPUT), clip);
    // The outputs follow the chosen file by the same rule as a typed source.
    EXPECT_EQ(text(UI_ENTRY_OUTPUT_FILL), dir.file("clip.fill.mp4"));
    EXPECT_EQ(text(UI_ENTRY_OUTPUT_MATTE), dir.file("clip.matte.mp4"));
}

/* Start with the window's entries as given; every box and question that
 * shows is answered in turn from answers. Returns what they said. */
struct start_case {
    const char *name;
    std::string source, fill, matte; /* names in the folder; "=" repeats the source */
    // One response per dialog expected, in the order the dialogs show; empty when none should
    // show.
    std::vector<gint> answers;
    std::vector<std::string> titles; /* of the dialogs, in order */
    // For each dialog, a piece of text its message must contain. It is matched to titles by index.
    std::vector<std::string> texts;
    // Whether the fake ffmpeg should have run after the checks.
    bool started;
};

// gtest prints a parameter with this, so failure messages name the case instead of dumping its
// fields.
void PrintTo(const start_case &c, std::ostream *os)
{
    *os << c.name;
}

// The window fixture combined with gtest's parameter interface, so each start_case runs as its own
// test.
class MatteStartChecks : public MatteWindowTest, public ::testing::WithParamInterface<start_case> {
};

TEST_P(MatteStartChecks, RefuseOrAskBeforeStarting)
{
    const start_case &c = GetParam();
    temp_dir dir("matte-start");
    // The two old outputs exist, so naming them raises the overwrite questions; clip.mov is the
    // only valid source.
    dir.write("clip.mov", "movie");
    dir.write("old.fill.mp4", "fill");
    dir.write("old.matte.mp4", "matte");
    fake_ffmpeg ffmpeg;
    start();
    type_into(UI_ENTRY_INPUT, dir.file(c.source));
    // "=" names the source itself as the output, which the window must refuse.
    type_into(UI_ENTRY_OUTPUT_FILL, dir.file(c.fill == "=" ? c.source : c.fill));
    type_into(UI_ENTRY_OUTPUT_MATTE, dir.file(c.matte == "=" ? c.source : c.matte));

    /* Each responder arms the next once it has its dialog. */
    std::vector<std::shared_ptr<gui_responder>> seen;
    // Only one responder is armed at a time. Each arms the next from its callback once its dialog
    // has shown, so responders match dialogs in order. With answers {OK, CANCEL}, arm(0) waits for
    // the first dialog. Its callback calls arm(1), and arm(2) adds nothing because i equals the
    // size.
    std::function<void(size_t)> arm = [&](size_t i) {
        if (i < c.answers.size())
            seen.push_back(gui_respond_to_next_dialog(
                [&, i](GtkDialog *) { arm(i + 1); }, c.answers[i], 5000, false));
    };
    arm(0);
    // Start runs the checks; the armed responders answer each dialog as it shows.
    press(UI_BTN_KEY_START);
    for (auto &r : seen)
        ASSERT_TRUE(gui_responder_wait(r));

    // The number of dialogs answered must equal the number listed. For example, cancel_fill stops
    // after one question, so no matte question is asked.
    ASSERT_EQ(seen.size(), c.titles.size());
    for (size_t i = 0; i < seen.size(); i++) {
        EXPECT_EQ(seen[i]->title, c.titles[i]) << i;
        // The overwrite questions are listed with an empty title, so only their text identifies
        // them.
        EXPECT_NE(seen[i]->text.find(c.texts[i]), std::string::npos) << seen[i]->text;
    }
    // Waiting for idle lets a conversion that was started reach the fake before ran() is read.
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(ffmpeg.ran(), c.started);
}

// The "not found" message must name the missing source.
const std::string missing_text = "nope.mov";
const char question_fill[] = "Output FILL will be overwritten";
const char question_matte[] = "Output MATTE will be overwritten";

// The cases cover each refusal (missing source, an output equal to the source, equal outputs) and
// the overwrite questions, which are asked fill first. A cancel at either question stops the
// start. Outputs that do not exist yet start without any dialog. The last argument names each
// instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatteStartChecks,
    ::testing::Values(
        start_case{"missing_source", "nope.mov", "a.mp4", "b.mp4", {GTK_RESPONSE_OK},
                   {"File not found"}, {missing_text}, false},
        start_case{"fill_is_source", "clip.mov", "=", "b.mp4", {GTK_RESPONSE_OK},
                   {"Wrong output file"}, {"The FILL file is the source file"}, false},
        start_case{"matte_is_source", "clip.mov", "a.mp4", "=", {GTK_RESPONSE_OK},
                   {"Wrong output file"}, {"The KEY/MATTE file is the source file"}, false},
        start_case{"same_outputs", "clip.mov", "a.mp4", "a.mp4", {GTK_RESPONSE_OK},
                   {"Wrong output file"}, {"The FILL and KEY/MATTE files are the same file"}, false},
        start_case{"cancel_fill", "clip.mov", "old.fill.mp4", "old.matte.mp4",
                   {GTK_RESPONSE_CANCEL}, {""}, {question_fill}, false},
        start_case{"ok_then_cancel", "clip.mov", "old.fill.mp4", "old.matte.mp4",
                   {GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL}, {"", ""},
                   {question_fill, question_matte}, false},
        start_case{"ok_ok", "clip.mov", "old.fill.mp4", "old.matte.mp4",
                   {GTK_RESPONSE_OK, GTK_RESPONSE_OK}, {"", ""},
                   {question_fill, question_matte}, true},
        start_case{"new_outputs", "clip.mov", "new.fill.mp4", "new.matte.mp4", {}, {}, {},
                   true}),
    [](const ::testing::TestParamInfo<start_case> &info) { return info.param.name; });

/* A run that fails leaves nothing it wrote under the final names, so no
 * half-written matte looks done; a file that was there before and that the
 * run did not write stays as it was. A run that succeeds keeps both. */
TEST_F(MatteWindowTest, AFailedRunLeavesNoPartialOutputs)
{
    // Each case sets the fake's exit code, the outputs it writes and which outputs existed before,
    // and gives the expected content of each output afterwards.
    const struct {
        const char *what;
        int exit_code;
        const char *written;      /* argument positions the fake writes */
        bool fill_before, matte_before;
        std::string fill_after, matte_after; /* "" gone */
    } cases[] = {
        {"both written, then a failure", 1, "15 26", false, false, "", ""},
        {"the old fill untouched, the matte written", 1, "15", true, false, "old fill", ""},
        {"the old matte overwritten in part", 1, "15", false, true, "", ""},
        {"nothing written", 1, "", true, true, "old fill", "old matte"},
        {"a success keeps both", 0, "15 26", false, false, "partial", "partial"},
    };
    // Each pass uses a new folder and a new window, and ends with close_and_wait() and finish(),
    // so no case sees another's files or dialogs.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir("matte-partial");
        dir.write("clip.mov", "movie");
        if (c.fill_before)
            dir.write("clip.fill.mp4", "old fill");
        if (c.matte_before)
            dir.write("clip.matte.mp4", "old matte");
        fake_ffmpeg ffmpeg(c.exit_code, "broken input\n", c.written);
        start();
        type_into(UI_ENTRY_INPUT, dir.file("clip.mov"));

        std::vector<std::string> boxes;
        {
            // Every box is answered OK and its text kept. The answerer lives only in this block,
            // so it is gone before the checks below.
            gui_dialog_answerer answer([&](const std::string &text) {
                boxes.push_back(text);
                return GTK_RESPONSE_OK;
            });
            press(UI_BTN_KEY_START);
            // Pumping GTK until the fake reports that it ran lets the window handle the run's end,
            // including its boxes.
            ASSERT_TRUE(gui_pump_until([&] { return ffmpeg.ran(); }, 30000));
            ASSERT_TRUE(wait_idle());
        }
        EXPECT_EQ(dir.read("clip.fill.mp4"), c.fill_after);
        EXPECT_EQ(dir.read("clip.matte.mp4"), c.matte_after);
        // Content alone cannot tell a missing file from an empty one, so existence is checked
        // apart from content, with "" meaning gone.
        EXPECT_EQ(access(dir.file("clip.fill.mp4").c_str(), F_OK) == 0, !c.fill_after.empty());
        EXPECT_EQ(access(dir.file("clip.matte.mp4").c_str(), F_OK) == 0, !c.matte_after.empty());
        bool failure_told = false;
        for (const std::string &text : boxes)
            failure_told |= text.find("ffmpeg ended with exit code 1") != std::string::npos;
        // The failure box must show only for a nonzero exit, and must name exit code 1.
        EXPECT_EQ(failure_told, c.exit_code != 0);
        // Closing and finishing here lets the next pass's start() begin with a fresh window.
        close_and_wait();
        finish();
    }
}

/* Stop during a run: what it wrote is removed, as after a failure, and the
 * operator is told so in a box; a run stopped before it wrote anything
 * removes nothing and shows no box. */
TEST_F(MatteWindowTest, AStoppedRunSaysWhatItRemoved)
{
    const struct {
        const char *what;
        const char *written;
        bool told;
    } cases[] = {
        {"both written", "15 26", true},
        {"nothing written", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir("matte-stop");
        dir.write("clip.mov", "movie");
        // With the wait variable set, the fake reports waiting() and holds there, so Stop comes
        // while the run is under way.
        fake_ffmpeg ffmpeg(0, "", c.written);
        matte_test::env_guard wait(matte_test::fake_wait_env, "1");
        start();
        type_into(UI_ENTRY_INPUT, dir.file("clip.mov"));

        std::vector<std::string> boxes;
        {
            gui_dialog_answerer answer([&](const std::string &text) {
                boxes.push_back(text);
                return GTK_RESPONSE_OK;
            });
            press(UI_BTN_KEY_START);
            // Stop is pressed only once the fake is waiting; pressing earlier could come before
            // the conversion exists.
            ASSERT_TRUE(gui_pump_until([&] { return ffmpeg.waiting(); }, 30000));
            press(UI_BTN_KEY_STOP);
            ASSERT_TRUE(wait_idle());
        }
        // Neither output may remain in either case, whether or not anything was written.
        EXPECT_EQ(access(dir.file("clip.fill.mp4").c_str(), F_OK), -1);
        EXPECT_EQ(access(dir.file("clip.matte.mp4").c_str(), F_OK), -1);
        // The box shows only when something was written. Its text must say that both files'
        // partial content was removed.
        if (c.told) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find("ffmpeg was stopped\nWhat it wrote of the FILL and "
                                    "KEY/MATTE files was removed."),
                      std::string::npos)
                << boxes[0];
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{});
        }
        close_and_wait();
        finish();
    }
}

/* Outputs written into a folder that the operator may not write to: the
 * run (ffmpeg) could, the window's removal cannot. Root ignores the folder's
 * mode, so the GTK thread, which removes them, gives up its override once
 * the run is under way. */
class MatteLockedOutputTest : public MatteWindowTest {
protected:
    // The locked folder is made read and execute only, so without the override nothing can be
    // created or removed in it.
    void SetUp() override
    {
        MatteWindowTest::SetUp();
        dir_.write("clip.mov", "movie");
        ASSERT_EQ(mkdir(locked_.c_str(), 0755), 0);
        ASSERT_EQ(chmod(locked_.c_str(), 0555), 0);
    }
    // The override is given back before the mode is restored and the base teardown cleans up.
    // Otherwise files left in the locked folder could not be deleted.
    void TearDown() override
    {
        as_operator_.reset();
        chmod(locked_.c_str(), 0755);
        MatteWindowTest::TearDown();
    }

    /* The outputs named, in the locked folder or beside the source. */
    void name_outputs(bool fill_locked, bool matte_locked)
    {
        // Each output goes either into the locked folder or beside the source in the test folder.
        fill_ = (fill_locked ? locked_ : dir_.path()) + "/clip.fill.mp4";
        matte_ = (matte_locked ? locked_ : dir_.path()) + "/clip.matte.mp4";
        type_into(UI_ENTRY_INPUT, dir_.file("clip.mov"));
        type_into(UI_ENTRY_OUTPUT_FILL, fill_);
        type_into(UI_ENTRY_OUTPUT_MATTE, matte_);
    }

    /* From here on the GTK thread is an operator without the override; the
     * conversion thread and ffmpeg, started before, keep theirs. */
    void become_operator()
    {
        as_operator_ = std::make_unique<no_dac_override>();
        // A fatal assert here ends only this helper; callers wrap it in ASSERT_NO_FATAL_FAILURE to
        // stop the test as well.
        ASSERT_TRUE(as_operator_->ok());
    }

    // Builds the exact line the window reports for a file it could not remove. For example,
    // ("FILL", "/t/locked/clip.fill.mp4") gives "The FILL file /t/locked/clip.fill.mp4 could not
    // be removed (Permission denied): it remains half-written."
    static std::string left_line(const char *kind, const std::string &path)
    {
        return std::string("The ") + kind + " file " + path +
               " could not be removed (Permission denied): it remains half-written.";
    }

    static bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

    // dir_ is declared before locked_, so it is constructed first and locked_ can be built from
    // dir_.file().
    temp_dir dir_{"matte-locked"};
    std::string locked_ = dir_.file("locked");
    std::string fill_, matte_;
    std::unique_ptr<no_dac_override> as_operator_;
};

/* A stopped or failed run whose output cannot be removed names the file
 * that remains half-written, and does not claim it was removed; an output
 * that could be removed beside it is still said to be. */
TEST_F(MatteLockedOutputTest, AnOutputThatCannotBeRemovedIsNamed)
{
    const struct {
        const char *what;
        bool stop; /* else ffmpeg fails with exit code 1 */
        bool fill_locked, matte_locked;
        const char *title, *head, *removed;
    } cases[] = {
        {"stopped, both left", true, true, true, "Conversion stopped", "ffmpeg was stopped",
         NULL},
        {"failed, both left", false, true, true, "Conversion failed",
         "ffmpeg ended with exit code 1", NULL},
        {"stopped, the fill left", true, true, false, "Conversion stopped", "ffmpeg was stopped",
         "What it wrote of the KEY/MATTE file was removed."},
        {"failed, the key left", false, false, true, "Conversion failed",
         "ffmpeg ended with exit code 1", "What it wrote of the FILL file was removed."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // In every case the fake writes both outputs and, when released, fails with exit code 1.
        fake_ffmpeg ffmpeg(1, "broken input\n", "15 26");
        // Stop cases hold the fake with the wait variable, and failure cases with the hold
        // variable. In both, the fake reports waiting() and stays there until Stop is pressed or
        // go() is called.
        matte_test::env_guard hold(c.stop ? matte_test::fake_wait_env : matte_test::fake_hold_env,
                                   "1");
        start();
        name_outputs(c.fill_locked, c.matte_locked);
        press(UI_BTN_KEY_START);
        ASSERT_TRUE(gui_pump_until([&] { return ffmpeg.waiting(); }, 30000));
        // The override is dropped only after the fake is waiting, so the conversion thread and the
        // fake were started while the override was held.
        ASSERT_NO_FATAL_FAILURE(become_operator());

        // The responder is armed before Stop or go(), so the box that reports the outcome is
        // caught.
        auto box = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, 30000, false);
        if (c.stop)
            press(UI_BTN_KEY_STOP);
        else
            ffmpeg.go();
        ASSERT_TRUE(gui_responder_wait(box, 30000));
        EXPECT_TRUE(wait_idle());
        // The override is restored before the checks and the unlinks at the end of the pass.
        as_operator_.reset();

        EXPECT_EQ(box->title, c.title);
        EXPECT_NE(box->text.find(c.head), std::string::npos) << box->text;
        // A locked output must be named as left and must still exist. An unlocked one must be
        // neither named as left nor still present.
        for (const auto &[locked, kind, path] :
             {std::make_tuple(c.fill_locked, "FILL", fill_),
              std::make_tuple(c.matte_locked, "KEY/MATTE", matte_)}) {
            EXPECT_EQ(box->text.find(left_line(kind, path)) != std::string::npos, locked)
                << box->text;
            EXPECT_EQ(exists(path), locked) << path;
        }
        // At least one output is locked in every case, so the wording for both files removed must
        // never appear.
        EXPECT_EQ(box->text.find("FILL and KEY/MATTE files was removed"), std::string::npos)
            << box->text;
        if (c.removed) {
            EXPECT_NE(box->text.find(c.removed), std::string::npos) << box->text;
        } else {
            // With both outputs left, nothing may be said to have been removed.
            EXPECT_EQ(box->text.find("was removed"), std::string::npos) << box->text;
        }
        close_and_wait();
        finish();
        // These deletions work because the override is back. They empty the locked folder for the
        // next pass.
        unlink(fill_.c_str());
        unlink(matte_.c_str());
    }
}

/* Closing the window during such a run says which file remains on standard
 * error only: no box holds up the close. */
TEST_F(MatteLockedOutputTest, AtCloseAnOutputLeftIsToldOnStandardErrorOnly)
{
    fake_ffmpeg ffmpeg(0, "", "15 26");
    matte_test::env_guard wait(matte_test::fake_wait_env, "1");
    start();
    // Only the fill goes into the locked folder; the matte lies beside the source and can be
    // removed.
    name_outputs(true, false);
    press(UI_BTN_KEY_START);
    ASSERT_TRUE(gui_pump_until([&] { return ffmpeg.waiting(); }, 30000));
    ASSERT_NO_FATAL_FAILURE(become_operator());

    std::vector<std::string> boxes;
    std::string err;
    {
        gui_dialog_answerer answer([&](const std::string &text) {
            boxes.push_back(text);
            return GTK_RESPONSE_OK;
        });
        stderr_capture capture;
        // The window is closed while the fake is still waiting, so the close itself has to stop
        // the run.
        close_and_wait();
        err = capture.take();
    }
    as_operator_.reset();
    EXPECT_EQ(boxes, std::vector<std::string>{});
    // The text on standard error matches what a box would say: the stop, the file left, then the
    // file removed.
    EXPECT_NE(err.find("ffmpeg was stopped\n" + left_line("FILL", fill_) +
                       "\nWhat it wrote of the KEY/MATTE file was removed."),
              std::string::npos)
        << err;
    EXPECT_TRUE(exists(fill_));
    EXPECT_FALSE(exists(matte_));
}

TEST_F(MatteWindowTest, TwoQuickClosesCloseOnce)
{
    start();
    int destroyed = 0;
    // The unary + turns the capture-less lambda into a plain function pointer, which G_CALLBACK
    // needs.
    g_signal_connect(ui(UI_WINDOW), "destroy", G_CALLBACK(+[](GtkWidget *, gpointer n) {
                         ++*static_cast<int *>(n);
                     }),
                     &destroyed);
    stderr_capture capture;
    /* The stop thread waits for a conversion to end: one is said to run
     * until both close requests have been handled, so the second always
     * comes while the first is under way. */
    app_->conv.f_running = 1;
    // This idle callback runs at low priority and clears the running flag. It is added after the
    // flag is set, so the flag stays up while the close requests are handled.
    g_idle_add_full(G_PRIORITY_LOW, [](gpointer a) {
        static_cast<instance_t *>(a)->conv.f_running = 0;
        return FALSE;
    }, app_, NULL);
    // Two close requests are sent.
    close_and_wait(2);
    std::string err = capture.take();

    // Both requests are counted in f_exit, yet the window is destroyed once. stderr shows one
    // delete-event with each f_exit value.
    EXPECT_EQ(app_->f_exit, 2);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(count_of(err, "on_main_window_delete_event: app->f_exit=0\n"), 1) << err;
    EXPECT_EQ(count_of(err, "on_main_window_delete_event: app->f_exit=1\n"), 1) << err;
}

TEST_F(MatteWindowTest, OptionFileSetsTheSwitches)
{
    temp_dir dir("matte-opts");
    // The option file checks trimming of surrounding spaces and tabs, skipping of a line that
    // starts with '#', and skipping of blank lines.
    std::string opts = dir.write("opts", "  --hide-console\t\n# --single-instance\n\n");
    start({opts});
    EXPECT_EQ(app_->f_hide_console, 1);
    EXPECT_EQ(app_->f_single_instance, 0);
}

TEST_F(MatteWindowTest, ScreenshotOfTheWindow)
{
    start();
    type_into(UI_ENTRY_INPUT, "/media/clips/logo sting.mov");
    // Stop is disabled while no conversion runs.
    EXPECT_FALSE(sensitive(UI_BTN_KEY_STOP));
    // The window title must match exactly.
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(ui(UI_WINDOW)))), "VeltroxMatteCreatorUI");
    GList *icons = gtk_window_get_icon_list(GTK_WINDOW(ui(UI_WINDOW)));
    // Three icons are set on the window.
    EXPECT_EQ(g_list_length(icons), 3u);
    g_list_free(icons);

    pixbuf_ptr shot;
    // Retried until the snapshot is not a single colour, judged by its top-left pixel. A uniform
    // shot means the window is not drawn yet.
    ASSERT_TRUE(screen_eventually([&] {
        shot = screen_window_snapshot(ui(UI_WINDOW));
        return shot && !screen_all(shot.get(), screen_rgb(shot.get(), 0, 0));
    }));
    // The width is exactly 640; the height is at least 220.
    EXPECT_EQ(gdk_pixbuf_get_width(shot.get()), 640);
    EXPECT_GE(gdk_pixbuf_get_height(shot.get()), 220);
    gchar *cwd = g_get_current_dir();
    std::string path = std::string(cwd) + "/VeltroxMatteCreatorUI-window.png";
    g_free(cwd);
    // The image is saved in the working folder, and its path is printed and recorded as a test
    // property in gtest's report.
    ASSERT_TRUE(gdk_pixbuf_save(shot.get(), path.c_str(), "png", NULL, NULL));
    std::cout << "screenshot: " << path << std::endl;
    RecordProperty("screenshot", path);
}

} // namespace
