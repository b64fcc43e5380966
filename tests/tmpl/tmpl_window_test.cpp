/*
 * Drives the VeltroxTmplUI window against the simulator and checks both what the window shows and
 * what reaches the simulator's template store and call log. Most tests seed templates or a
 * metadata file, call start() to build and map the window, then click buttons or send keys and
 * pump the GTK loop with gui_pump_until until the expected state appears or a timeout fails the
 * test. A dialog that a step raises is answered by a responder armed before that step, because the
 * dialog comes up while the click is still being handled. The option and main tests need no
 * window: they call instance_opt directly, or the test binary runs itself as the program through
 * child_process_main_if_asked. The keyframe and attribute tests also set fields of the page
 * context, such as the current keyframe or the media length, and then act through the panel's
 * buttons.
 */
#include "common/ui_text_keep.h"
#include "tmpl/instance_opt.h"
#include "tmpl/tmpl_main.h"
#include "tmpl/tmpl_op_metas.h"
#include "tmpl/timeline_ui.h"
#include "tmpl/tmpl_ui_attr.h"
#include "tmpl/tmpl_ui_key.h"

#include "tests/support/call_timeout.h"
#include "tests/support/command_line.h"
#include "tests/support/child_process.h"
#include "tests/support/gui_input.h"
#include "tests/support/no_dac_override.h"
#include "tests/support/opts_refusal.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/screen_probe.h"
#include "tests/support/test_time.h"
#include "tests/tmpl/tmpl_window_fixture.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

/* Started by these tests, the test program is VeltroxTmplUI itself. */
const int as_program = child_process_main_if_asked(tmpl_main);

// The usage text the program prints after a refused argument. The tests search stderr for it as a
// substring, so it must match the program's output exactly, tabs and line breaks included.
const char usage[] = "Usage:\n"
                     "\t--lib=<HOST:PORT>            Library instance connection: Host:port\n"
                     "\t--io=<HOST:PORT>             Server channel instance connection: Host:port\n";

// The names are chosen so that plain byte order (Beta, Zed, alpha) differs from a locale
// collation. The list therefore has to follow g_utf8_collate, not strcmp.
TEST_F(TmplWindowTest, TemplateListOperationsReloadTheList)
{
    add_template("Zed", {});
    add_template("alpha", {});
    add_template("Beta", {});
    start();

    std::vector<std::string> shown = names();
    std::vector<std::string> sorted = shown;
    // Sorts a copy with the same collation. Equality with the shown list proves that the window
    // loaded the names already in that order.
    std::sort(sorted.begin(), sorted.end(), [](const std::string &a, const std::string &b) {
        return g_utf8_collate(a.c_str(), b.c_str()) < 0;
    });
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown, sorted);
    EXPECT_EQ(app_->fonts.count, 0); /* the simulator offers none here */

    // The responder is armed before the click because the name dialog opens while the click is
    // handled.
    auto r = answer_input("news strap");
    gui_click(app_->ui[UI_BTN_TMPL_LIST_ADD]);
    ASSERT_TRUE(gui_responder_wait(r));
    // The list is reloaded and refilled after the add, so the test pumps until the fourth row
    // appears rather than reading it at once.
    ASSERT_TRUE(gui_pump_until([&] { return names().size() == 4; }, 5000));
    EXPECT_EQ(sim().lock()->templates.store.count("news strap"), 1u);

    select_template("news strap");
    r = answer_input("news strap copy");
    // Clone copies the selected template, so "news strap" must be selected before the click.
    gui_click(app_->ui[UI_BTN_TMPL_LIST_CLONE]);
    ASSERT_TRUE(gui_responder_wait(r));
    ASSERT_TRUE(gui_pump_until([&] { return names().size() == 5; }, 5000));

    select_template("Zed");
    r = answer_input("Omega");
    gui_click(app_->ui[UI_BTN_TMPL_LIST_RENAME]);
    ASSERT_TRUE(gui_responder_wait(r));
    // The check needs both conditions: a reload that added "Omega" but kept "Zed" would still give
    // the right row count.
    ASSERT_TRUE(gui_pump_until([&] {
        std::vector<std::string> now = names();
        return std::count(now.begin(), now.end(), "Omega") == 1 &&
               std::count(now.begin(), now.end(), "Zed") == 0;
    }, 5000));

    select_template("alpha");
    // No responder is armed here, so the delete must go through without raising any dialog.
    gui_click(app_->ui[UI_BTN_TMPL_LIST_DEL]); /* no question */
    ASSERT_TRUE(gui_pump_until([&] { return names().size() == 4; }, 5000));
    // Checks the simulator store as well as the list, so a list that only hid the row would not
    // pass.
    EXPECT_EQ(sim().lock()->templates.store.count("alpha"), 0u);
}

TEST_F(TmplWindowTest, RefusedAddShowsItsErrorBoxAndKeepsTheList)
{
    add_template("taken", {});
    start();
    // Counts list reloads before the failed add, so the test can later prove that a refused add
    // triggers no reload.
    size_t lists = sim().calls("VeltroxLib.LibListTemplates").size();

    /* The error box comes while the click is still being handled: its
     * responder is armed as the name is typed. */
    std::shared_ptr<gui_responder> error;
    // The error box opens inside the handling of the input dialog's OK. Its responder is therefore
    // armed from within the input callback, after the name is typed and before that dialog
    // returns.
    auto input = gui_respond_to_next_dialog(
        [&error](GtkDialog *d) {
            gui_dialog_set_entry(d, "taken");
            error = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
        },
        GTK_RESPONSE_ACCEPT);
    gui_click(app_->ui[UI_BTN_TMPL_LIST_ADD]);
    ASSERT_TRUE(gui_responder_wait(input));
    // A null pointer here means the input callback never ran, so the input dialog was not shown.
    ASSERT_TRUE(error);
    ASSERT_TRUE(gui_responder_wait(error));
    EXPECT_EQ(error->title, "Template Adding Error");
    // The simulator refuses the duplicate name, and the window shows that refusal as its system
    // error text.
    EXPECT_NE(error->text.find("Error happens during template adding: File exists"),
              std::string::npos)
        << error->text;
    // The reload count is unchanged: a failed add leaves the list as it was.
    EXPECT_EQ(sim().calls("VeltroxLib.LibListTemplates").size(), lists);

    /* Cancel sends nothing. */
    size_t adds = sim().calls("VeltroxLib.LibTemplateAdd").size();
    // REJECT stands for the operator's Cancel. The following check proves that no add request is
    // sent.
    input = gui_respond_to_next_dialog({}, GTK_RESPONSE_REJECT);
    gui_click(app_->ui[UI_BTN_TMPL_LIST_ADD]);
    ASSERT_TRUE(gui_responder_wait(input));
    EXPECT_EQ(sim().calls("VeltroxLib.LibTemplateAdd").size(), adds);
}

/* An add whose answer is lost may have been carried out (here it was): it
 * is told so, never as an error of the library. */
TEST_F(TmplWindowTest, UnansweredAddIsToldAsOfUnknownOutcome)
{
    start();
    // Shortens the RPC timeout for this scope so the hung call gives up well within the test's
    // waits.
    call_timeout_scope quick(TEST_HANG_CALL_TIMEOUT_MS);
    // The simulator carries out the add and then withholds the answer, so the client sees a
    // timeout on a request that succeeded.
    sim().hang_after("VeltroxLib.LibTemplateAdd");
    std::shared_ptr<gui_responder> error;
    auto input = gui_respond_to_next_dialog(
        [&error](GtkDialog *d) {
            gui_dialog_set_entry(d, "news");
            // This responder waits longer than usual, because the error box appears only after the
            // shortened call timeout has run out.
            error = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, test_ms(10000));
        },
        GTK_RESPONSE_ACCEPT);
    gui_click(app_->ui[UI_BTN_TMPL_LIST_ADD]);
    ASSERT_TRUE(gui_responder_wait(input));
    ASSERT_TRUE(error && gui_responder_wait(error, test_ms(10000)));
    EXPECT_EQ(error->title, "Template Adding Error");
    EXPECT_NE(error->text.find("The server did not answer the template add request: it may "
                               "have been carried out all the same."),
              std::string::npos)
        << error->text;
    // The unknown-outcome wording must replace the library-error wording, not come on top of it.
    EXPECT_EQ(error->text.find("Error happens"), std::string::npos) << error->text;
    // The template really exists in the store, which is why the message may not claim that the add
    // failed.
    EXPECT_EQ(sim().lock()->templates.store.count("news"), 1u);
    // Lets the simulator answer again, so the teardown calls do not hang on it.
    sim().resume();
}

TEST_F(TmplWindowTest, PagesShowTheLayersByType)
{
    add_template("empty", {});
    // The layers cover four cases: one with text, one with a resource, one with neither, and one
    // without any key line. Only the first three are expected in the list.
    add_template("mixed", {std::string("comment: name\ntext: hi\n") + keys,
                           std::string("comment: clip\nresource: a.mxf\n") + keys,
                           std::string("comment: odd\nin: 3\n") + keys,
                           "# no key line at all\n"});
    start();

    tmpl_ctx_t *empty = open("empty");
    ASSERT_NE(empty, nullptr);
    // An empty template still opens a page, with a runtime holding zero layers and an empty layer
    // list.
    EXPECT_EQ(empty->runtime->cnt, 0);
    EXPECT_TRUE(column_texts(empty->ui[UI_LAYER_LIST], 0).empty());

    tmpl_ctx_t *mixed = open("mixed");
    ASSERT_NE(mixed, nullptr);
    // Column 0 holds the layer type letter: T for text, R for resource, and ? for a layer with
    // neither.
    EXPECT_EQ(column_texts(mixed->ui[UI_LAYER_LIST], 0), std::vector<std::string>({"T", "R", "?"}));
    EXPECT_EQ(column_texts(mixed->ui[UI_LAYER_LIST], 1),
              std::vector<std::string>({"name", "clip", "odd"}));
    // The first layer is selected as soon as the page opens.
    EXPECT_EQ(selected_row(mixed->ui[UI_LAYER_LIST]), 0);

    /* Closing a page stores nothing. */
    size_t sets = sim().calls("VeltroxLib.LibTemplateSet").size();
    GtkNotebook *notebook = GTK_NOTEBOOK(app_->ui[UI_NOTEBOOK]);
    // The notebook started with no pages, so page 0 belongs to "empty" and page 1 to "mixed".
    // Closing page 1 leaves one page.
    GtkWidget *tab = gtk_notebook_get_tab_label(notebook, gtk_notebook_get_nth_page(notebook, 1));
    // The close control is the button found inside the tab label.
    gui_click(gui_find_widget(tab, GTK_TYPE_BUTTON));
    ASSERT_TRUE(gui_pump_until([&] { return gtk_notebook_get_n_pages(notebook) == 1; }, 5000));
    EXPECT_EQ(sim().calls("VeltroxLib.LibTemplateSet").size(), sets);
}

TEST_F(TmplWindowTest, LayerOperationsStoreAtOnceAndMoveTheSelection)
{
    add_template("three", {std::string("comment: a\n") + keys, std::string("comment: b\n") + keys,
                           std::string("comment: c\n") + keys});
    start();
    tmpl_ctx_t *ctx = open("three");
    ASSERT_NE(ctx, nullptr);
    GtkWidget *layers = ctx->ui[UI_LAYER_LIST];

    /* The first layer cannot go up: nothing is stored. */
    select_row(layers, 0);
    // Up on row 0 has nowhere to go. A short pump gives any stray store time to reach the
    // simulator before the check.
    gui_click(ctx->ui[UI_BTN_LAYER_LIST_UP]);
    gui_pump(100);
    EXPECT_TRUE(sim().calls("VeltroxLib.LibTemplateSet").empty());

    // Down swaps a and b, and the change is stored at once with LibTemplateSet.
    gui_click(ctx->ui[UI_BTN_LAYER_LIST_DOWN]);
    ASSERT_TRUE(sim().wait_calls("VeltroxLib.LibTemplateSet", 1, 5000));
    // stored_comments reads the comment lines back from the simulator store, so this checks what
    // was saved, not the widget.
    EXPECT_EQ(stored_comments("three"), std::vector<std::string>({"b", "a", "c"}));
    EXPECT_EQ(selected_row(layers), 1); /* follows the layer */

    // Copy puts the duplicate right after the selected layer: b, a, a, c, with the selection still
    // on row 1.
    gui_click(ctx->ui[UI_BTN_LAYER_LIST_COPY]);
    ASSERT_TRUE(sim().wait_calls("VeltroxLib.LibTemplateSet", 2, 5000));
    EXPECT_EQ(stored_comments("three"), std::vector<std::string>({"b", "a", "a", "c"}));
    EXPECT_EQ(selected_row(layers), 1);

    /* Deleting the last layer selects the new last one; a middle one keeps its row. */
    select_row(layers, 3);
    gui_click(ctx->ui[UI_BTN_LAYER_LIST_DEL]);
    ASSERT_TRUE(sim().wait_calls("VeltroxLib.LibTemplateSet", 3, 5000));
    EXPECT_EQ(selected_row(layers), 2);
    // Deleting row 1 of b, a, a leaves b, a. Row 1 still exists, so the selection stays there.
    select_row(layers, 1);
    gui_click(ctx->ui[UI_BTN_LAYER_LIST_DEL]);
    ASSERT_TRUE(sim().wait_calls("VeltroxLib.LibTemplateSet", 4, 5000));
    EXPECT_EQ(stored_comments("three"), std::vector<std::string>({"b", "a"}));
    EXPECT_EQ(selected_row(layers), 1);

    auto r = answer_input("strap");
    // A new text layer is added at the end. Only it shows T, because the seeded layers hold just a
    // comment and key lines.
    gui_click(ctx->ui[UI_BTN_LAYER_LIST_ADD_TXT]);
    ASSERT_TRUE(gui_responder_wait(r));
    ASSERT_TRUE(sim().wait_calls("VeltroxLib.LibTemplateSet", 5, 5000));
    EXPECT_EQ(stored_comments("three"), std::vector<std::string>({"b", "a", "strap"}));
    EXPECT_EQ(column_texts(layers, 0), std::vector<std::string>({"?", "?", "T"}));
}

TEST_F(TmplWindowTest, RefusedSaveKeepsTheChangeAndSaysSo)
{
    add_template("gone", {std::string("comment: a\n") + keys, std::string("comment: b\n") + keys});
    start();
    tmpl_ctx_t *ctx = open("gone");
    ASSERT_NE(ctx, nullptr);
    // The template is removed from the store after the page opened, so the next LibTemplateSet is
    // refused.
    sim().lock()->templates.store.erase("gone"); /* deleted elsewhere: Set gives -2 */

    select_row(ctx->ui[UI_LAYER_LIST], 0);
    auto error = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    // Moving a layer down triggers a store, and that store fails.
    gui_click(ctx->ui[UI_BTN_LAYER_LIST_DOWN]);
    ASSERT_TRUE(gui_responder_wait(error));
    EXPECT_EQ(error->title, "Saving template error");
    EXPECT_NE(error->text.find("Error: No such file or directory (-2)"), std::string::npos)
        << error->text;
    // Layer 0 is now b: the in-memory move survives the refused save.
    EXPECT_STREQ(ctx->runtime->layers[0]->comment, "b"); /* kept in memory */
}

/* A template the server will not give opens no page, says so, and so no
 * edit can store an empty template over the one it holds. */
TEST_F(TmplWindowTest, RefusedGetOpensNoPageAndSaysSo)
{
    const std::vector<std::string> held = {std::string("comment: a\n") + keys,
                                           std::string("comment: b\n") + keys};
    add_template("held", held);
    start();
    // Every LibTemplateGet now returns result -13 with an empty list, so the client gets no layers
    // to show.
    sim().reply_with("VeltroxLib.LibTemplateGet",
                     sim::st({{"result", sim::i4(-13)}, {"list", sim::arr({})}}));
    GtkNotebook *notebook = GTK_NOTEBOOK(app_->ui[UI_NOTEBOOK]);
    const int pages = gtk_notebook_get_n_pages(notebook);

    select_template("held");
    auto error = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    gui_send_key(list(), GDK_Return);
    ASSERT_TRUE(gui_responder_wait(error));
    EXPECT_EQ(error->title, "Template Opening Error");
    EXPECT_NE(error->text.find("Error happens during template opening: Permission denied"),
              std::string::npos)
        << error->text;
    // No page is added, so there is no empty page whose edits could write over the held layers.
    EXPECT_EQ(gtk_notebook_get_n_pages(notebook), pages);
    // Exactly one Get shows that the failed open is not retried.
    EXPECT_EQ(sim().calls("VeltroxLib.LibTemplateGet").size(), 1u);
    EXPECT_TRUE(sim().calls("VeltroxLib.LibTemplateSet").empty());
    // The store still holds both original layers unchanged.
    EXPECT_EQ(sim().lock()->templates.store["held"].layers, held);
}

/* A template whose layers cannot all be read is not opened with the rest:
 * its first edit would store them over the whole of it. */
TEST_F(TmplWindowTest, UnreadableLayerOpensNoPageAndStoresNothing)
{
    const std::vector<std::string> held = {std::string("comment: One\n") + keys,
                                           std::string("comment: Two\n") + keys,
                                           std::string("comment: Three\n") + keys};
    add_template("promo", held);
    // Makes the simulator send element 1 of the layer list in a form the client's reader refuses,
    // as the logged line below expects.
    sim().lock()->templates.store["promo"].plain_layers = {1};
    start();
    GtkNotebook *notebook = GTK_NOTEBOOK(app_->ui[UI_NOTEBOOK]);
    const int pages = gtk_notebook_get_n_pages(notebook);

    select_template("promo");
    // Captures stderr so the log line naming the bad element can be checked.
    stderr_capture err;
    auto error = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    gui_send_key(list(), GDK_Return);
    ASSERT_TRUE(gui_responder_wait(error));
    EXPECT_EQ(error->title, "Template Opening Error");
    EXPECT_NE(error->text.find("Error happens during template opening: "), std::string::npos)
        << error->text;
    std::string log = err.take();
    EXPECT_NE(log.find("VeltroxLib.LibTemplateGet: element 1 of the list cannot be read"),
              std::string::npos)
        << log;
    EXPECT_EQ(gtk_notebook_get_n_pages(notebook), pages);
    EXPECT_EQ(sim().calls("VeltroxLib.LibTemplateGet").size(), 1u);
    // None of the writing methods was called, so nothing partial reached the store.
    for (const char *method : {"VeltroxLib.LibTemplateSet", "VeltroxLib.LibTemplateReplace",
                               "VeltroxLib.LibTemplateAdd"})
        EXPECT_TRUE(sim().calls(method).empty()) << method;
    EXPECT_EQ(sim().lock()->templates.store["promo"].layers, held);

    /* Answered whole, it opens with every layer, and an added one is
     * stored after all three. */
    sim().lock()->templates.store["promo"].plain_layers.clear();
    tmpl_ctx_t *ctx = open("promo");
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->runtime->cnt, 3);
    auto r = answer_input("NewLayer");
    gui_click(ctx->ui[UI_BTN_LAYER_LIST_ADD_TXT]);
    ASSERT_TRUE(gui_responder_wait(r));
    ASSERT_TRUE(sim().wait_calls("VeltroxLib.LibTemplateSet", 1, 5000));
    // The added layer comes after all three read layers, showing the page held the full list.
    EXPECT_EQ(stored_comments("promo"),
              std::vector<std::string>({"One", "Two", "Three", "NewLayer"}));
}

/* The template and layer names typed in the builder: one too long in
 * bytes for its buffer is refused in the dialog, never sent cut (cut, the
 * replace name was that of another template, which lost its layers). */
TEST_F(TmplWindowTest, NameTooLongInBytesIsRefusedAndNothingSent)
{
    // 129 copies of the two-byte é make 258 bytes. With the seven bytes of "x_other" that gives
    // 265 bytes in 136 characters.
    const std::string typed = gui_repeat("\xc3\xa9", 129) + "x_other"; /* 136 characters, 265 bytes */
    // The first 259 bytes are 258 bytes of é plus "x", which is exactly what a cut at 259 bytes
    // would produce. It is seeded as a real template so that a cut name would hit it.
    const std::string other = typed.substr(0, 259);
    const std::vector<std::string> other_layers = {std::string("comment: keep\n") + keys};
    const std::vector<std::string> promo_layers = {std::string("comment: One\n") + keys};
    add_template("promo", promo_layers);
    add_template(other, other_layers);
    start();

    // Each case names the button that opens a name dialog, the RPC that dialog would send, and
    // whether the button sits on a template page or in the main list.
    const struct {
        const char *what;
        int button;
        const char *method;
        bool on_page;
    } cases[] = {
        {"add", UI_BTN_TMPL_LIST_ADD, "VeltroxLib.LibTemplateAdd", false},
        {"replace", UI_BTN_TMPL_LIST_REPLACE, "VeltroxLib.LibTemplateReplace", false},
        {"clone", UI_BTN_TMPL_LIST_CLONE, "VeltroxLib.LibTemplateClone", false},
        {"rename", UI_BTN_TMPL_LIST_RENAME, "VeltroxLib.LibTemplateRename", false},
        {"new layer", UI_BTN_LAYER_LIST_ADD_TXT, "VeltroxLib.LibTemplateSet", true},
        {"rename layer", UI_BTN_LAYER_LIST_RENAME, "VeltroxLib.LibTemplateSet", true},
    };
    tmpl_ctx_t *ctx = nullptr;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The page is opened once, at the first page case, and reused for the layer cases after
        // it.
        if (c.on_page && !ctx) {
            ctx = open("promo");
            ASSERT_NE(ctx, nullptr);
            select_row(ctx->ui[UI_LAYER_LIST], 0);
        }
        if (!c.on_page)
            select_template("promo");
        // Arms responders that paste the long text into the input dialog and press OK. They also
        // record the refusal box and what the input dialog shows behind it.
        auto run = gui_input_paste_and_ok(typed, true);
        gui_click(c.on_page ? ctx->ui[c.button] : app_->ui[c.button]);
        ASSERT_TRUE(gui_responder_wait(run->input));
        ASSERT_TRUE(run->refusal);
        ASSERT_TRUE(gui_responder_wait(run->refusal));
        EXPECT_EQ(run->refusal->title, "Text too long");
        // 265 is the byte count worked out above. 259 bytes is the largest name the buffer takes.
        EXPECT_NE(run->refusal->text.find("265 bytes, at most 259 fit"), std::string::npos)
            << run->refusal->text;
        // The input dialog stays open under the refusal, and its entry keeps the full typed text,
        // so nothing is lost.
        EXPECT_TRUE(run->shown_under_refusal);
        EXPECT_EQ(run->entry_after_refusal, typed);
        // Drains pending events before checking, so a request sent late would still be counted.
        gui_drain();
        EXPECT_TRUE(sim().calls(c.method).empty());
    }
    // The template named like the cut text keeps its layers, and promo is unchanged too.
    EXPECT_EQ(sim().lock()->templates.store[other].layers, other_layers);
    EXPECT_EQ(sim().lock()->templates.store["promo"].layers, promo_layers);
    // The page still has its single layer with the original comment, so the layer dialogs changed
    // nothing in memory either.
    EXPECT_EQ(ctx->runtime->cnt, 1);
    EXPECT_STREQ(ctx->runtime->layers[0]->comment, "One");
}

/* A current name too long for the dialog's buffer is not offered cut: OK
 * on it would send or store a name that was never typed. */
TEST_F(TmplWindowTest, ANameTooLongForTheDialogStartsItEmpty)
{
    const std::string long_name = gui_repeat("\xc3\xa9", 129) + "x_other"; /* 265 bytes */
    // 258 bytes of é plus "x" is 259 bytes, exactly at the limit. long_name is 265 bytes, six over
    // it.
    const std::string fits = gui_repeat("\xc3\xa9", 129) + "x";            /* 259 bytes */
    // The layer comment equals the template name, so the layer rename dialog faces the same
    // lengths.
    add_template(long_name, {std::string("comment: ") + long_name + "\n" + keys});
    add_template(fits, {std::string("comment: ") + fits + "\n" + keys});
    start();

    const struct {
        const char *what;
        const std::string &name;
        int button;
        bool on_page;
        // shown is what the entry must hold when the dialog opens: empty when the name is too
        // long, the full name when it fits.
        std::string shown;
    } cases[] = {
        {"replace, too long", long_name, UI_BTN_TMPL_LIST_REPLACE, false, ""},
        {"rename, too long", long_name, UI_BTN_TMPL_LIST_RENAME, false, ""},
        {"clone, too long", long_name, UI_BTN_TMPL_LIST_CLONE, false, ""},
        {"replace, at the limit", fits, UI_BTN_TMPL_LIST_REPLACE, false, fits},
        {"layer rename, too long", long_name, UI_BTN_LAYER_LIST_RENAME, true, ""},
        {"layer rename, at the limit", fits, UI_BTN_LAYER_LIST_RENAME, true, fits},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        tmpl_ctx_t *ctx = nullptr;
        if (c.on_page) {
            ctx = open(c.name);
            ASSERT_NE(ctx, nullptr);
            select_row(ctx->ui[UI_LAYER_LIST], 0);
        } else {
            select_template(c.name);
        }
        // A placeholder that stays in place if no dialog appears, so the expectation fails with a
        // clear value.
        std::string shown = "(not asked)";
        // Reads the entry's starting text and answers REJECT, so none of these dialogs sends
        // anything.
        auto r = gui_respond_to_next_dialog(
            [&shown](GtkDialog *d) {
                shown = gtk_entry_get_text(
                    GTK_ENTRY(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_ENTRY)));
            },
            GTK_RESPONSE_REJECT);
        gui_click(c.on_page ? ctx->ui[c.button] : app_->ui[c.button]);
        ASSERT_TRUE(gui_responder_wait(r));
        EXPECT_EQ(shown, c.shown);
    }
    // After every case the four methods were never called, so Cancel had no effect on the server.
    for (const char *method : {"VeltroxLib.LibTemplateReplace", "VeltroxLib.LibTemplateRename",
                               "VeltroxLib.LibTemplateClone", "VeltroxLib.LibTemplateSet"})
        EXPECT_TRUE(sim().calls(method).empty()) << method;
}

TEST_F(TmplWindowTest, MetadataPaneFollowsItsFile)
{
    std::ofstream(metalist_) << "# a comment\nb\tvalue\twith tab\r\na\tone\n\nno tab\na\ttwo\n";
    // The load report appears during start(), so its responder is armed before start().
    auto report = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    start();
    ASSERT_TRUE(gui_responder_wait(report));
    EXPECT_EQ(report->title, "Metadata List");
    EXPECT_NE(report->text.find("1 skipped, without a TAB between name and value: line 5\n"),
              std::string::npos)
        << report->text;
    // The rows are sorted by name. The CR is dropped, and only the first TAB splits name from
    // value, so "value\twith tab" stays whole.
    EXPECT_EQ(column_texts(metas(), 0), std::vector<std::string>({"a", "a", "b"}));
    EXPECT_EQ(column_texts(metas(), 1), std::vector<std::string>({"one", "two", "value\twith tab"}));

    /* The first change asks before it drops the skipped line from the file. */
    auto question = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    gtk_widget_grab_focus(metas());
    // Insert adds a row; the expected file below shows it as Foo with value Bar.
    gui_send_key(metas(), GDK_Insert);
    ASSERT_TRUE(gui_responder_wait(question));
    ASSERT_TRUE(gui_pump_until([&] { return column_texts(metas(), 0).size() == 4; }, 5000));
    /* In the list's order, which is the name order of this locale. */
    std::string want;
    // Builds the expected file from the pane's rows in order. The comment and the skipped line are
    // gone.
    for (size_t i = 0; i < 4; i++)
        want += column_texts(metas(), 0)[i] + "\t" + column_texts(metas(), 1)[i] + "\n";
    EXPECT_EQ(file_text(metalist_), want);
    EXPECT_NE(want.find("Foo\tBar\n"), std::string::npos);

    /* A typed TAB or line break would split the pair in the file. */
    std::vector<std::string> values = column_texts(metas(), 1);
    // tmpl_op_metas_edited takes the row as a tree path string, so the index of the Bar row is
    // passed as its decimal text.
    int foo = (int)(std::find(values.begin(), values.end(), "Bar") - values.begin());
    EXPECT_EQ(tmpl_op_metas_edited(app_, std::to_string(foo).c_str(), TMPL_METAS_COLUMN_VALUE,
                                   "x\ty\nz"),
              0);
    // The TAB and the line break in the new value are each written as a space, so "x\ty\nz"
    // becomes "x y z" and the pair stays on one line.
    EXPECT_NE(file_text(metalist_).find("Foo\tx y z\n"), std::string::npos);

    int count = 0;
    char **k = nullptr, **v = nullptr;
    // fill returns count name and value strings, each in a NULL-terminated array. The caller frees
    // every string and then both arrays.
    EXPECT_EQ(tmpl_op_metas_fill(app_, &count, &k, &v), 0);
    ASSERT_EQ(count, 4);
    std::vector<std::string> names = column_texts(metas(), 0);
    values = column_texts(metas(), 1);
    for (int i = 0; i < count; i++) {
        EXPECT_EQ(k[i], names[i]);
        EXPECT_EQ(v[i], values[i]);
    }
    // Index count, here 4, holds the NULL terminator of each array.
    EXPECT_EQ(k[4], nullptr);
    EXPECT_EQ(v[4], nullptr);
    for (int i = 0; i < count; i++) {
        free(k[i]);
        free(v[i]);
    }
    free(k);
    free(v);

    // Deletes the rows one at a time with the Delete key, pumping briefly so each delete is
    // handled before the next selection.
    while (!column_texts(metas(), 0).empty()) {
        select_row(metas(), 0);
        gui_send_key(metas(), GDK_Delete);
        gui_pump(20);
    }
    EXPECT_EQ(file_text(metalist_), "");
    // With no pairs left the file is written empty, and drop then returns -2.
    EXPECT_EQ(tmpl_op_metas_drop(app_), -2);
}

/* A list that is there but cannot be read is told at start and never
 * written over: "Add metapair" changes only the pane. As root reads any
 * file, the mode-000 file is opened without the file-access override. */
/* A value cell opened and committed as it was shown keeps the stored
 * value, TABs and all: the file keeps its bytes. A changed one is written. */
TEST_F(TmplWindowTest, UntouchedMetadataValueKeepsItsTabs)
{
    const std::string file = "alpha\tone\ttwo\n";
    std::ofstream(metalist_) << file;
    start();
    // The value shows its inner TAB in the cell.
    ASSERT_EQ(column_texts(metas(), 1), std::vector<std::string>({"one\ttwo"}));
    GtkTreeView *view = GTK_TREE_VIEW(metas());
    const struct {
        const char *typed; /* NULL: committed as shown */
        std::string after;
    } cases[] = {
        {NULL, file},
        {"three", "alpha\tthree\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "untouched");
        GtkTreePath *path = gtk_tree_path_new_from_indices(0, -1);
        // Passing TRUE for start_editing opens the cell editor on column 1, the value column.
        gtk_tree_view_set_cursor(view, path, gtk_tree_view_get_column(view, 1), TRUE);
        gtk_tree_path_free(path);
        GtkWidget *editor = NULL;
        ASSERT_TRUE(gui_pump_until(
            [&] {
                // The cell editor is found as the focus widget of the window holding the view.
                editor = gtk_window_get_focus(GTK_WINDOW(gtk_widget_get_toplevel(metas())));
                return editor && GTK_IS_ENTRY(editor);
            },
            5000));
        // In the NULL case the editor is committed with the text it showed, and the file must keep
        // the exact bytes, TAB included.
        if (c.typed)
            gtk_entry_set_text(GTK_ENTRY(editor), c.typed);
        gui_send_key(editor, GDK_Return);
        // The second case changes the value, and the file is then rewritten with just "three".
        ASSERT_TRUE(gui_pump_until([&] { return file_text(metalist_) == c.after; }, 5000))
            << file_text(metalist_);
    }
}

TEST_F(TmplWindowTest, UnreadableMetadataListIsToldAndLeftWhole)
{
    const std::string held = "channel\tNews 24\nshow\tLate\n";
    const struct {
        const char *what;
        bool as_folder;
        const char *reason;
    } cases[] = {
        {"no read permission", false, "Permission denied"},
        {"a folder in its place", true, "Is a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // In the folder case, a file placed inside the folder shows that nothing within it is
        // touched.
        const std::string inside = metalist_ + "/kept.txt";
        if (c.as_folder) {
            ASSERT_EQ(mkdir(metalist_.c_str(), 0755), 0);
            std::ofstream(inside) << held;
        } else {
            std::ofstream(metalist_) << held;
            // Mode 000 makes the file unreadable to any user without the file-access override.
            ASSERT_EQ(chmod(metalist_.c_str(), 0), 0);
        }

        {
            // Drops the override that lets root read any file, so the mode-000 file fails as it
            // would for an operator. The override is back once this block ends, before the
            // cleanup.
            no_dac_override as_operator;
            ASSERT_TRUE(as_operator.ok());
            auto told = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
            start();
            ASSERT_TRUE(gui_responder_wait(told));
            EXPECT_EQ(told->title, "Metadata List Error");
            // The message names the path and the system reason for each case.
            EXPECT_NE(told->text.find("Cannot read the metadata list [" + metalist_ + "]: " +
                                      c.reason),
                      std::string::npos)
                << told->text;

            const size_t rows = column_texts(metas(), 0).size();
            // Adding a pair must change the pane and nothing else.
            gui_click(app_->ui[UI_BTN_TMPL_META_LIST_ADD]);
            ASSERT_TRUE(gui_pump_until([&] { return column_texts(metas(), 0).size() == rows + 1; },
                                       5000));
            // A direct save is refused, so the unread file is not written over.
            EXPECT_LT(tmpl_op_metas_save(app_), 0);
        }

        if (c.as_folder) {
            EXPECT_EQ(file_text(inside), held);
            EXPECT_EQ(unlink(inside.c_str()), 0);
            // rmdir works only if the folder holds nothing but the file removed above.
            EXPECT_EQ(rmdir(metalist_.c_str()), 0) << "still the folder, holding only its file";
        } else {
            struct stat st;
            ASSERT_EQ(stat(metalist_.c_str(), &st), 0);
            // Both the mode and the contents are as they were before.
            EXPECT_EQ(st.st_mode & 07777, 0u);
            EXPECT_EQ(file_text(metalist_), held) << "byte for byte";
            unlink(metalist_.c_str());
        }
        // start() runs again in the next case, so this case's instance is closed and destroyed
        // here.
        gui_close_main_window(window());
        instance_release(app_);
        instance_destroy(&app_);
    }
}

/* /dev/full in the list's place stands in for a full disk. */
TEST_F(TmplWindowTest, FailedMetadataSaveIsTold)
{
    std::ofstream(metalist_) << "channel\tNews 24\n";
    start();
    ASSERT_EQ(column_texts(metas(), 0), std::vector<std::string>({"channel"}));
    // The list is swapped for a link to /dev/full after loading, so a later write fails with
    // ENOSPC.
    ASSERT_EQ(unlink(metalist_.c_str()), 0);
    ASSERT_EQ(symlink("/dev/full", metalist_.c_str()), 0);

    auto told = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    gui_click(app_->ui[UI_BTN_TMPL_META_LIST_ADD]);
    ASSERT_TRUE(gui_responder_wait(told));
    EXPECT_EQ(told->title, "Metadata List Error");
    EXPECT_NE(told->text.find("Cannot save the metadata list [" + metalist_ +
                              "]: No space left on device"),
              std::string::npos)
        << told->text;
    // The pane keeps the added row even though the save failed.
    EXPECT_EQ(column_texts(metas(), 0).size(), 2u) << "the pane keeps the change";
}

/* Each damaged line is named by its number; every pair read is saved, once
 * the operator has said OK to dropping the rest. */
TEST_F(TmplWindowTest, DamagedMetadataLinesAreNamedAndTheFirstRewriteAsks)
{
    const std::string text = std::string("a\tone\n") +
                             "no value\n" +                   // 2: no TAB
                             std::string("b\tt\0wo\n", 7) +  // 3: a NUL byte
                             "c\tthree\n" +
                             "# comment\n" +
                             std::string("\0e\tfive\n", 8) +  // 6: a NUL byte first
                             "d\tcaf\xc3";                    // 7: cut inside a character
    // Written in binary mode so every byte reaches the file unchanged.
    std::ofstream(metalist_, std::ios::binary) << text;
    auto report = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    start();
    ASSERT_TRUE(gui_responder_wait(report));
    EXPECT_EQ(report->title, "Metadata List");
    for (const char *line : {"2 pairs loaded.\n",
                             "1 skipped, without a TAB between name and value: line 2\n",
                             "2 skipped, with a NUL byte: line 3, line 6\n",
                             "1 skipped, not valid UTF-8 (a character cut short?): line 7\n"})
        EXPECT_NE(report->text.find(line), std::string::npos) << line << report->text;
    EXPECT_EQ(column_texts(metas(), 0), std::vector<std::string>({"a", "c"}));
    EXPECT_NE(report->text.find("The next change of the pane asks before it writes the file "
                                "without the skipped lines."),
              std::string::npos)
        << report->text;

    /* The first change asks: Cancel keeps the file byte for byte and the
     * pair in the pane only; the next change asks again, and OK writes
     * every pair of the pane. */
    for (gint answer : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_OK}) {
        SCOPED_TRACE(answer == GTK_RESPONSE_OK ? "OK" : "Cancel");
        size_t rows = column_texts(metas(), 0).size();
        auto question = gui_respond_to_next_dialog({}, answer);
        gui_click(app_->ui[UI_BTN_TMPL_META_LIST_ADD]);
        ASSERT_TRUE(gui_responder_wait(question));
        EXPECT_NE(question->text.find("skipped when it was loaded"), std::string::npos)
            << question->text;
        EXPECT_NE(question->text.find(metalist_), std::string::npos) << question->text;
        ASSERT_TRUE(
            gui_pump_until([&] { return column_texts(metas(), 0).size() == rows + 1; }, 5000));
        // After Cancel the new row is in the pane only, and the file still holds the damaged
        // lines.
        if (answer == GTK_RESPONSE_CANCEL) {
            EXPECT_EQ(file_text(metalist_), text);
        }
    }
    std::string saved = file_text(metalist_);
    for (const char *pair : {"a\tone\n", "c\tthree\n", "Foo\tBar\n"})
        EXPECT_NE(saved.find(pair), std::string::npos) << pair << saved;
    // The file holds a, c, and two Foo pairs: the one kept in the pane under Cancel and the one
    // added under OK. The size is checked because the order depends on the locale.
    EXPECT_EQ(saved.size(), strlen("a\tone\nc\tthree\nFoo\tBar\nFoo\tBar\n"));

    /* Asked once: the changes after the OK write without a question. */
    std::vector<std::string> asked;
    {
        // Records the text of any dialog and cancels it. An empty record below shows that no
        // question was asked.
        gui_dialog_answerer answerer([&](const std::string &t) {
            asked.push_back(t);
            return GTK_RESPONSE_CANCEL;
        });
        gui_click(app_->ui[UI_BTN_TMPL_META_LIST_ADD]);
        // The fifth row is added without a question, as the OK above was the one permission
        // needed.
        ASSERT_TRUE(gui_pump_until([&] { return column_texts(metas(), 0).size() == 5; }, 5000));
        gui_drain();
    }
    EXPECT_EQ(asked, std::vector<std::string>{});
    // The third Foo pair is in the file, so the change was written without asking.
    EXPECT_EQ(file_text(metalist_).size(),
              strlen("a\tone\nc\tthree\nFoo\tBar\nFoo\tBar\nFoo\tBar\n"));
}

TEST_F(TmplWindowTest, ClosesInTwoStagesWithAndWithoutAChannel)
{
    start(true);
    // The channel is set to 77 and the test waits for a status poll. The window's position can
    // only change after one.
    sim().lock()->channel.pos = 77;
    ASSERT_TRUE(sim().wait_calls("VeltroxIO.GetStatus", 1, 5000));
    /* The channel's position reaches the editors through the status thread. */
    EXPECT_TRUE(gui_pump_until([&] { return timeline_ui_get_current_pos(app_) == 77; }, 5000));
    // The first close request starts the closing stage, and f_exit becomes nonzero.
    gui_request_close(window());
    EXPECT_TRUE(gui_pump_until([&] { return app_->f_exit != 0; }, 5000));
    // A second request while closing is refused rather than repeating the shutdown.
    gui_request_close(window()); /* refused while closing */
    // gui_close_main_window returns the time closing took. Stage 2 must be reached in under five
    // seconds.
    long ms = gui_close_main_window(window());
    EXPECT_EQ(app_->f_exit, 2);
    EXPECT_LT(ms, test_ms(5000));
    instance_release(app_);
    instance_destroy(&app_);

    // Without --io there is no channel to stop, yet closing still reaches stage 2.
    start(false);
    gui_close_main_window(window());
    EXPECT_EQ(app_->f_exit, 2);
}

TEST_F(TmplWindowTest, ScreenshotWithAPageOpen)
{
    add_template("lower third", {std::string("comment: name strap\ntext: Anchor\n") + keys,
                                 std::string("comment: backdrop\nresource: strap.mov\n") + keys});
    std::ofstream(metalist_) << "channel\tNews 24\n";
    // The test names its own media length, so start() adds no default.
    start(true, {"--media-id=/media/news_item", "--media-dur=00:01:00:00"});
    ASSERT_NE(open("lower third"), nullptr);

    pixbuf_ptr shot;
    // Retries until the snapshot differs from a single colour (the pixel at 0,0 everywhere), which
    // shows the window has been painted.
    ASSERT_TRUE(screen_eventually([&] {
        shot = screen_window_snapshot(window());
        return shot && !screen_all(shot.get(), screen_rgb(shot.get(), 0, 0));
    }));
    std::string path = screen_save_beside_run(shot.get(), "VeltroxTmplUI-main-window.png");
    ASSERT_FALSE(path.empty());
    // Attaches the saved path to the test's recorded properties.
    RecordProperty("screenshot", path);
}

TEST(TmplOptions, OptionFilesAndRefusals)
{
    std::string file = testing::TempDir() + "tmpl_opts_" + std::to_string(getpid());
    // An option file holds one option per line. The media id with a space shows that a line is
    // taken whole.
    std::ofstream(file) << "--lib=10.0.0.1:9000\n--media-id=clip one\n";
    std::string missing = file + ".missing";

    instance_t app = {};
    // The option file is given as a plain argument next to a command-line option.
    command_line with_file("VeltroxTmplUI", {"--media-dur=00:00:10:00", file});
    EXPECT_EQ(instance_opt(with_file.argc(), with_file.argv(), &app), 0);
    EXPECT_STREQ(app.lib_url, "http://10.0.0.1:9000/RPC2");
    EXPECT_STREQ(app.media_id, "clip one");
    EXPECT_STREQ(app.media_dur, "00:00:10:00");

    command_line with_missing("VeltroxTmplUI", {missing});
    // A named option file that does not exist makes parsing fail.
    EXPECT_NE(instance_opt(with_missing.argc(), with_missing.argv(), &app), 0);
    unlink(file.c_str());

    /* The metadata list's file name is taken whole or refused, never cut
     * into another file's name. */
    const std::string at_limit = "/" + std::string(258, 'm');
    command_line fits("VeltroxTmplUI", {"--metalist-filename=" + at_limit});
    EXPECT_EQ(instance_opt(fits.argc(), fits.argv(), &app), 0);
    EXPECT_EQ(app.metalist_filename, at_limit);
    instance_t over = {};
    command_line too_long("VeltroxTmplUI", {"--metalist-filename=" + at_limit + "m"});
    EXPECT_NE(instance_opt(too_long.argc(), too_long.argv(), &over), 0);
    // The refused name leaves the field empty rather than cut.
    EXPECT_STREQ(over.metalist_filename, "");
}

/* A 253-byte host name and a port: its URL does not fit its 260-byte field. */
const std::string long_server = std::string(253, 'h') + ":19307";
const std::string server_refused = "ERROR: server address longer than 247 bytes [" +
                                   long_server.substr(0, 64) + "...]\n";

/* Help, and a server address that would be cut into another: the usage,
 * with 0 for help and a failing status for the refusals. */
TEST(TmplMain, HelpAndUnfitServersPrintTheUsageWithTheirStatus)
{
    temp_dir dir("tmpl-nul");
    // Builds an option file whose line has a NUL byte inside, so reading it only up to the NUL
    // would give a different address.
    const std::string nul = opts_nul_file(dir, "--io=127.0.0.1:1930", "7");
    const struct {
        std::vector<std::string> args;
        std::string error;
        int status;
    } cases[] = {
        {{"--help"}, "", 0},
        {{"--lib=" + long_server}, server_refused, 2},
        {{"--io=" + long_server}, server_refused, 2},
    };
    // Each case runs the test binary as the program in a child process, so its exit status and
    // stderr can be read.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0].substr(0, 8));
        child_process p;
        ASSERT_TRUE(p.start_self(c.args, {}, "VeltroxTmplUI"));
        ASSERT_TRUE(p.wait(20000));
        EXPECT_EQ(p.exit_code(), c.status) << p.err();
        std::string err = p.err();
        // Even --help is expected to print the "Incorrect argument" line before the usage. The
        // refusals add their own error line first.
        EXPECT_NE(err.find(c.error + "ERROR: Incorrect argument!\n" + usage), std::string::npos)
            << err;
    }
    /* A line read to its NUL would name another server. */
    expect_opts_refusals("VeltroxTmplUI", usage, {{"NUL line", {nul}, 2, opts_nul_reason(nul)}});
}

TEST(TmplMain, InvalidTimecodeModeEndsWithOne)
{
    child_process p;
    // An unusable TC_MODE in the environment ends the program with status 1, and that line is the
    // only stderr output.
    ASSERT_TRUE(p.start_self({}, {"TC_MODE=bogus"}, "VeltroxTmplUI"));
    ASSERT_TRUE(p.wait(20000));
    EXPECT_EQ(p.exit_code(), 1);
    EXPECT_EQ(p.err(), "Failed to set timecode mode\n");
}

} // namespace

/* The keyframe panel of a page, clicked as an operator would, on a 250-frame
 * preview clip; every change reaches the stored template. */
TEST_F(TmplWindowTest, KeyframePanelShowsAddsSavesAndDeletes)
{
    // A negative position counts back from OUT. With 250 frames, -30 lands on frame 220, as
    // checked below.
    const std::string mid = "key: -30 5/6:50%x50%:80\n";
    add_template("keys", {std::string("comment: one\ntext: a\n") + keys + mid,
                          std::string("comment: two\ntext: b\n") + keys});
    start();
    // Set after start() so the page opened next uses a 10-second clip, read as 250 frames.
    strcpy(app_->media_dur, "00:00:10:00"); /* 250 frames */
    tmpl_ctx_t *ctx = open("keys");
    ASSERT_NE(ctx, nullptr);
    veltrox_lib_tmpl_layer_t *one = ctx->runtime->layers[0];
    auto entry = [&](int id) { return std::string(gtk_entry_get_text(GTK_ENTRY(ctx->ui[id]))); };
    auto sensitive = [&](int id) { return gtk_widget_is_sensitive(ctx->ui[id]) != 0; };
    auto stored = [&] { return sim().lock()->templates.store["keys"].layers.at(0); };
    auto stores = [&] { return sim().calls("VeltroxLib.LibTemplateSet").size(); };

    // The start keyframe is shown first. Its position entry is insensitive, and Save stays off
    // until an edit.
    EXPECT_EQ(entry(UI_KEY_POS_VAL), "start");
    EXPECT_TRUE(sensitive(UI_BTN_KEY_ADD));
    EXPECT_FALSE(sensitive(UI_BTN_KEY_SAVE));
    EXPECT_FALSE(sensitive(UI_KEY_POS_VAL));
    EXPECT_EQ(one->keys.list[2].pos_real, 220); /* laid out at selection */

    // at_position waits for a poll made after the change, so the Add below reads 100 and not an
    // older position.
    at_position(100);
    // The new keyframe takes index 3 and is stored at once with default values at position 100.
    gui_click(ctx->ui[UI_BTN_KEY_ADD]);
    EXPECT_EQ(ctx->current_keyframe, 3);
    EXPECT_EQ(entry(UI_KEY_POS_VAL), "100");
    EXPECT_TRUE(sensitive(UI_KEY_POS_VAL));
    EXPECT_NE(stored().find("key: 100 0/0:100%x100%:100\n"), std::string::npos) << stored();

    gtk_entry_set_text(GTK_ENTRY(ctx->ui[UI_KEY_ATTR_X_VAL]), "42");
    // An empty alpha entry is read as 0, which shows as the final field of the stored key.
    gtk_entry_set_text(GTK_ENTRY(ctx->ui[UI_KEY_ATTR_A_VAL]), ""); /* empty reads 0 */
    EXPECT_TRUE(sensitive(UI_BTN_KEY_SAVE));
    gui_click(ctx->ui[UI_BTN_KEY_SAVE]);
    EXPECT_FALSE(sensitive(UI_BTN_KEY_SAVE));
    EXPECT_NE(stored().find("key: 100 42/0:100%x100%:0\n"), std::string::npos) << stored();

    /* The second layer has no keyframe 3: its start keyframe is shown. */
    select_row(ctx->ui[UI_LAYER_LIST], 1);
    EXPECT_EQ(entry(UI_KEY_POS_VAL), "start");
    EXPECT_EQ(ctx->current_keyframe, 0);

    /* Deleting the start keyframe changes nothing, yet stores. */
    select_row(ctx->ui[UI_LAYER_LIST], 0);
    // The start keyframe is not removed and the count stays the same, yet a store is still sent.
    // The count drops by one only when the added keyframe is deleted below.
    size_t before = stores();
    gui_click(ctx->ui[UI_BTN_KEY_DEL]);
    EXPECT_EQ(stores(), before + 1);
    EXPECT_EQ(one->keys.count, 2);

    /* Set POS from END on the OUT-anchored keyframe, then delete the added. */
    ctx->current_keyframe = 2;
    tmpl_ui_key_reload(ctx);
    at_position(200);
    // END sets the position relative to OUT: 200 − 250 = −50. It is stored at once and leaves
    // nothing pending.
    gui_click(ctx->ui[UI_BTN_KEY_POS_END]);
    EXPECT_EQ(entry(UI_KEY_POS_VAL), "-50");
    EXPECT_FALSE(sensitive(UI_BTN_KEY_SAVE));
    EXPECT_NE(stored().find("key: -50 5/6:50%x50%:80\n"), std::string::npos) << stored();

    before = stores();
    // At frame 250 the position is at OUT, outside the layer, so BEG neither stores nor changes
    // the keyframe.
    at_position(250); /* at OUT: outside the layer */
    gui_click(ctx->ui[UI_BTN_KEY_POS_BEG]);
    EXPECT_EQ(stores(), before);
    EXPECT_EQ(one->keys.list[2].pos, -50);

    ctx->current_keyframe = 3;
    tmpl_ui_key_reload(ctx);
    // Deleting the added keyframe moves the panel back to keyframe 0 and removes its line from the
    // store.
    gui_click(ctx->ui[UI_BTN_KEY_DEL]);
    EXPECT_EQ(one->keys.count, 1);
    EXPECT_EQ(ctx->current_keyframe, 0);
    EXPECT_EQ(stored().find("key: 100 "), std::string::npos) << stored();
}

/* "Set POS" takes the channel's position as the keyframe's position alone:
 * what else the operator typed in the panel stays pending. */
TEST_F(TmplWindowTest, SetPosLeavesTheOtherEditsPending)
{
    add_template("keys", {std::string("comment: one\ntext: a\n") + keys + "key: -30 5/6:50%x50%:80\n"});
    start();
    strcpy(app_->media_dur, "00:00:10:00"); /* 250 frames */
    tmpl_ctx_t *ctx = open("keys");
    ASSERT_NE(ctx, nullptr);
    veltrox_lib_tmpl_layer_t *one = ctx->runtime->layers[0];
    auto entry = [&](int id) { return std::string(gtk_entry_get_text(GTK_ENTRY(ctx->ui[id]))); };
    auto stored = [&] { return sim().lock()->templates.store["keys"].layers.at(0); };

    const struct {
        int button, at;
        const char *pos, *key;
    } cases[] = {
        {UI_BTN_KEY_POS_BEG, 60, "60", "key: 60 5/6:50%x50%:80\n"},
        {UI_BTN_KEY_POS_END, 200, "-50", "key: -50 5/6:50%x50%:80\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pos);
        ctx->current_keyframe = 2;
        tmpl_ui_key_reload(ctx);
        // An X edit is left pending before the position button is pressed.
        gtk_entry_set_text(GTK_ENTRY(ctx->ui[UI_KEY_ATTR_X_VAL]), "42");
        ASSERT_TRUE(gtk_widget_is_sensitive(ctx->ui[UI_BTN_KEY_SAVE]));
        at_position(c.at);
        gui_click(ctx->ui[c.button]);

        EXPECT_EQ(entry(UI_KEY_POS_VAL), c.pos);
        EXPECT_EQ(entry(UI_KEY_ATTR_X_VAL), "42");
        EXPECT_TRUE(gtk_widget_is_sensitive(ctx->ui[UI_BTN_KEY_SAVE])) << "the X edit is still unsaved";
        // The keyframe in memory still has x = 5, and only its real position moved.
        EXPECT_EQ(one->keys.list[2].x, 5);
        EXPECT_EQ(one->keys.list[2].pos_real, c.at);
        // The stored line has the new position with the old X, proving that only the position was
        // written.
        EXPECT_NE(stored().find(c.key), std::string::npos) << stored();
    }

    /* Saving then takes the X edit too. */
    gui_click(ctx->ui[UI_BTN_KEY_SAVE]);
    EXPECT_NE(stored().find("key: -50 42/6:50%x50%:80\n"), std::string::npos) << stored();
}

/* The attribute editor on a page with fonts and a 250-frame preview clip. */
class TmplAttrTest : public TmplFixedClockTest {
protected:
    tmpl_ctx_t *open_with_fonts(const std::string &name)
    {
        // Each font entry is a family name and a TAB-separated number triple. The NULL-terminated
        // pointer list points into these strings, which outlive the fill call.
        std::vector<std::string> texts = {"Sans\t0/400/4", "Sans\t2/700/4", "Serif\t0/400/4"};
        std::vector<char *> entries;
        for (std::string &t : texts)
            entries.push_back(&t[0]);
        entries.push_back(nullptr);
        // The fonts from start() are freed before refilling, and the fill reports three entries.
        tmpl_op_fonts_free(&app_->fonts);
        EXPECT_EQ(tmpl_op_fonts_fill(&app_->fonts, entries.data(), (int)texts.size()), 3);
        // A 10-second clip gives 250 frames for the position buttons.
        strcpy(app_->media_dur, "00:00:10:00"); /* 250 frames */
        return open(name);
    }

    std::string compose(tmpl_ctx_t *ctx, int layer)
    {
        return compose_layer(ctx->runtime->layers[layer]);
    }
};

TEST_F(TmplAttrTest, ReloadThenSaveKeepsEveryLayerAsItWas)
{
    // A 300-byte text and resource check that long values survive reload and save whole.
    const std::string long_text(300, 'x');
    add_template("attrs",
                 {"comment: t\nin: 10\nout: -20\ntext: " + long_text +
                      "\ntext_target: markup\nfamily: Sans\nstyle: italic\nweight: 700\nstretch: 4\n"
                      "size: 40\nfgcolour: #FF0000\noutline: 2\nolcolour: black\nwrap_width: 5\n"
                      "wrap_type: char\nhalign: right\nvalign: middle\n" + keys,
                  "comment: r\ndur: 50\nresource: " + long_text + "\nresource_matte: m.tga\n"
                      "resource_in: 3\nresource_behave: 2\nprogressive: 1\n" + keys});
    start();
    tmpl_ctx_t *ctx = open_with_fonts("attrs");
    ASSERT_NE(ctx, nullptr);
    for (int row : {0, 1}) {
        select_row(ctx->ui[UI_LAYER_LIST], row);
        // The layer is composed before and after reload and save. The fixed clock keeps any time
        // the writer adds equal.
        std::string before = compose(ctx, row);
        tmpl_ui_attr_reload(ctx);
        // A reload leaves nothing pending, so Save is insensitive.
        EXPECT_FALSE(gtk_widget_is_sensitive(ctx->ui[UI_BTN_ATTR_SAVE]));
        tmpl_ui_attr_save(ctx);
        EXPECT_EQ(compose(ctx, row), before);
    }
}

TEST_F(TmplAttrTest, SaveReadsTheWidgetsAndTheButtonsStoreAtOnce)
{
    add_template("attrs", {"comment: t\nin: 10\nout: 300\ntext: a\nfamily: Nowhere\n"
                           "distort: 7\nsize: 12\n" + std::string(keys)});
    start();
    tmpl_ctx_t *ctx = open_with_fonts("attrs");
    ASSERT_NE(ctx, nullptr);
    veltrox_lib_tmpl_layer_t *layer = ctx->runtime->layers[0];
    auto entry = [&](int id) { return std::string(gtk_entry_get_text(GTK_ENTRY(ctx->ui[id]))); };
    auto set = [&](int id, const char *t) { gtk_entry_set_text(GTK_ENTRY(ctx->ui[id]), t); };
    auto pending = [&] { return gtk_widget_is_sensitive(ctx->ui[UI_BTN_ATTR_SAVE]) != 0; };
    auto stored = [&] { return sim().lock()->templates.store["attrs"].layers.at(0); };

    /* An unknown family shows as the first, yet is kept unless another is
     * chosen; distort 7 has no row. */
    gchar *family = gtk_combo_box_get_active_text(GTK_COMBO_BOX(ctx->ui[UI_ATTR_TXT_FAMILY_LIST]));
    EXPECT_STREQ(family, "Sans");
    g_free(family);
    // distort 7 has no row in the list, so the combo has no active item.
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(ctx->ui[UI_ATTR_ALIGN_DISTORT_LIST])), -1);

    set(UI_ATTR_IN_VAL, "");
    set(UI_ATTR_TXT_FGCOLOUR, std::string(40, 'c').c_str());
    set(UI_ATTR_TXT_SIZE, ""); /* an empty number reads 0 */
    EXPECT_TRUE(pending());
    gui_click(ctx->ui[UI_BTN_ATTR_SAVE]);
    EXPECT_FALSE(pending());
    // The unknown family is kept, while distort takes the combo's -1.
    EXPECT_STREQ(layer->family, "Nowhere");
    EXPECT_EQ(layer->distort, -1);
    // The 40-byte colour is cut to 31 bytes.
    EXPECT_EQ(strlen(layer->fgcolour), 31u);
    EXPECT_EQ(layer->size, 0);
    // An empty IN drops the in line from the store. OUT keeps 300.
    EXPECT_EQ(stored().find("\nin: "), std::string::npos) << stored();
    EXPECT_NE(stored().find("\nout: 300\n"), std::string::npos) << stored();

    /* Position buttons: P 200 on D 250; then DUR from OUT 300 at P 120. */
    at_position(200);
    // IN from END at P 200 on D 250 is 200 − 250 = −50. It is stored at once.
    gui_click(ctx->ui[UI_BTN_ATTR_IN_END]);
    EXPECT_EQ(entry(UI_ATTR_IN_VAL), "-50");
    EXPECT_NE(stored().find("\nin: -50\n"), std::string::npos) << stored();
    EXPECT_FALSE(pending());

    at_position(120);
    // DUR from OUT 300 at P 120 is 300 − 120 = 180. Setting the duration clears IN, so only the
    // DUR flag remains.
    gui_click(ctx->ui[UI_BTN_ATTR_DUR_BEG]);
    EXPECT_EQ(entry(UI_ATTR_DUR_VAL), "180");
    EXPECT_EQ(entry(UI_ATTR_IN_VAL), "");
    EXPECT_EQ(layer->flags & (TMPL_LAYER_IN | TMPL_LAYER_DUR), TMPL_LAYER_DUR);

    /* With an edit pending, a position button stores only its own value. */
    set(UI_ATTR_TXT_SIZE, "99");
    // OUT BEG stores out 120 only. The pending size of 99 is neither saved nor lost.
    gui_click(ctx->ui[UI_BTN_ATTR_OUT_BEG]);
    EXPECT_NE(stored().find("\nout: 120\n"), std::string::npos) << stored();
    EXPECT_EQ(layer->size, 0);
    EXPECT_TRUE(pending());
}

/* A text longer than a GTK entry holds is shown read-only with a line saying
 * so, and a save that changed something else stores it whole. */
TEST_F(TmplAttrTest, TextTooLongForTheEntryIsReadOnlyAndStoredWhole)
{
    std::string long_text;
    // Grows the text in ten-byte steps to 100000 bytes, beyond what a GTK entry holds.
    while (long_text.size() < 100000)
        long_text += "0123456789";
    add_template("attrs", {"comment: long\ntext: " + long_text + "\nsize: 40\n" + keys,
                           "comment: short\ntext: a\n" + std::string(keys)});
    start();
    tmpl_ctx_t *ctx = open_with_fonts("attrs");
    ASSERT_NE(ctx, nullptr);
    GtkWidget *text = ctx->ui[UI_ATTR_TXT_TEXT];
    // The note label is kept as object data on the text entry.
    GtkWidget *note = GTK_WIDGET(g_object_get_data(G_OBJECT(text), "note"));
    ASSERT_NE(note, nullptr);
    auto stored = [&] { return sim().lock()->templates.store["attrs"].layers.at(0); };

    select_row(ctx->ui[UI_LAYER_LIST], 0);
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(text)));
    ASSERT_TRUE(gtk_widget_get_visible(note));
    EXPECT_NE(std::string(gtk_label_get_text(GTK_LABEL(note))).find("too long to edit"),
              std::string::npos);

    gtk_entry_set_text(GTK_ENTRY(ctx->ui[UI_ATTR_TXT_SIZE]), "41");
    // Only the size changed, yet the save writes the full long text back, not what the entry
    // shows.
    gui_click(ctx->ui[UI_BTN_ATTR_SAVE]);
    EXPECT_NE(stored().find("\ntext: " + long_text + "\n"), std::string::npos);
    EXPECT_NE(stored().find("\nsize: 41\n"), std::string::npos);

    /* A text the entry holds is edited there as before. */
    select_row(ctx->ui[UI_LAYER_LIST], 1);
    EXPECT_TRUE(gtk_editable_get_editable(GTK_EDITABLE(text)));
    EXPECT_FALSE(gtk_widget_get_visible(note));
    // The short layer's text is edited in the entry, and Save stores it in memory.
    gtk_entry_set_text(GTK_ENTRY(text), "b");
    gui_click(ctx->ui[UI_BTN_ATTR_SAVE]);
    EXPECT_STREQ(ctx->runtime->layers[1]->text, "b");
}

/* The short fields keep whole characters only, as the reader cuts them. */
TEST_F(TmplAttrTest, ShortFieldsAreCutOnAWholeCharacter)
{
    add_template("attrs", {"comment: t\ntext: a\n" + std::string(keys)});
    start();
    tmpl_ctx_t *ctx = open_with_fonts("attrs");
    ASSERT_NE(ctx, nullptr);
    veltrox_lib_tmpl_layer_t *layer = ctx->runtime->layers[0];
    const struct {
        int id;
        const char *field;
    } fields[] = {{UI_ATTR_TXT_FGCOLOUR, layer->fgcolour},
                  {UI_ATTR_TXT_BGCOLOUR, layer->bgcolour},
                  {UI_ATTR_TXT_OLCOLOUR, layer->olcolour},
                  {UI_ATTR_TXT_WIDTH_CROP, layer->width_crop},
                  {UI_ATTR_TXT_WIDTH_FIT, layer->width_fit},
                  {UI_ATTR_TXT_LINE_SPACING, layer->line_spacing}};
    std::string wide;
    // 39 copies of é make 78 bytes. A 31-byte field would end inside the 16th character, so it
    // keeps 15 characters, 30 bytes.
    for (int i = 0; i < 39; i++)
        wide += "\u00e9";
    for (const auto &f : fields)
        gtk_entry_set_text(GTK_ENTRY(ctx->ui[f.id]), wide.c_str());
    gui_click(ctx->ui[UI_BTN_ATTR_SAVE]);
    for (const auto &f : fields) {
        // Each field equals the first 30 bytes and is valid UTF-8, so no half character remains.
        EXPECT_EQ(std::string(f.field), wide.substr(0, 30)) << f.id;
        EXPECT_TRUE(g_utf8_validate(f.field, -1, NULL)) << f.id;
    }
}

/* The library keeps a layer's texts in any bytes: ones that are not UTF-8
 * are shown read as Latin-1 with a line saying so, go back with their bytes
 * while untouched, and as typed once changed. */
TEST_F(TmplAttrTest, TextsNotUtf8AreShownAsLatin1AndKeptUnlessChanged)
{
    const struct {
        int row, id; /* layer 0 is a text layer, 1 a resource layer */
        // bytes is what the store holds, shown is its Latin-1 reading, and typed is the later
        // replacement.
        const char *key, *bytes, *shown, *typed;
    } fields[] = {
        {0, UI_ATTR_TXT_TEXT, "text", "Jos\xE9 Mar\xED" "a", "Jos\u00e9 Mar\u00eda", "Ren\u00e9"},
        {0, UI_ATTR_TXT_FGCOLOUR, "fgcolour", "r\xF6t", "r\u00f6t", "#00FF00"},
        {0, UI_ATTR_TXT_LINE_SPACING, "line_spacing", "1\xB7" "5", "1\u00b75", "2"},
        {1, UI_ATTR_RES_RESOURCE, "resource", "/clips/caf\xE9", "/clips/caf\u00e9",
         "/clips/th\u00e9"},
        {1, UI_ATTR_RES_MATTE, "resource_matte", "m\xE4tte.tga", "m\u00e4tte.tga", "m.tga"},
    };
    std::vector<std::string> layers = {"comment: text\nsize: 40\n", "comment: resource\n",
                                       "comment: plain\ntext: a\n"};
    // Each field's line goes to its layer. Layer 2 stays all UTF-8.
    for (const auto &f : fields)
        layers[f.row] += std::string(f.key) + ": " + f.bytes + "\n";
    for (std::string &l : layers)
        l += keys;
    add_template("attrs", layers);
    start();
    tmpl_ctx_t *ctx = open_with_fonts("attrs");
    ASSERT_NE(ctx, nullptr);
    GtkWidget *note = GTK_WIDGET(g_object_get_data(G_OBJECT(ctx->ui[UI_ATTR_BOX]), "latin1-note"));
    ASSERT_NE(note, nullptr);
    GtkWidget *text_note = GTK_WIDGET(g_object_get_data(G_OBJECT(ctx->ui[UI_ATTR_TXT_TEXT]), "note"));
    auto entry = [&](int id) { return std::string(gtk_entry_get_text(GTK_ENTRY(ctx->ui[id]))); };
    // A newline is put in front so the first line of the layer also matches a "\nkey: " search.
    auto has = [&](int row, const std::string &key, const std::string &value) {
        std::string layer = "\n" + sim().lock()->templates.store["attrs"].layers.at(row);
        return layer.find("\n" + key + ": " + value + "\n") != std::string::npos;
    };
    size_t saves = 0;
    // Each save waits for one more LibTemplateSet than the last, so the count runs up across the
    // test.
    auto save = [&] {
        gui_click(ctx->ui[UI_BTN_ATTR_SAVE]);
        return sim().wait_calls("VeltroxLib.LibTemplateSet", ++saves, test_ms(5000));
    };

    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        select_row(ctx->ui[UI_LAYER_LIST], row);
        EXPECT_TRUE(gtk_widget_get_visible(note));
        EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(note)), ui_text_keep_note_text());
        for (const auto &f : fields)
            if (f.row == row) {
                EXPECT_EQ(entry(f.id), f.shown) << f.key;
            }

        /* Only the alignment changed: every text goes back with its bytes. */
        gtk_combo_box_set_active(GTK_COMBO_BOX(ctx->ui[UI_ATTR_ALIGN_HALIGN_LIST]), 2);
        ASSERT_TRUE(save());
        EXPECT_TRUE(has(row, "halign", "right"));
        for (const auto &f : fields)
            if (f.row == row) {
                EXPECT_TRUE(has(row, f.key, f.bytes)) << f.key;
            }
    }
    select_row(ctx->ui[UI_LAYER_LIST], 0);
    // Layer 0's text is short, so it is editable and its too-long note stays hidden.
    EXPECT_TRUE(gtk_editable_get_editable(GTK_EDITABLE(ctx->ui[UI_ATTR_TXT_TEXT])));
    EXPECT_FALSE(gtk_widget_get_visible(text_note)) << gtk_label_get_text(GTK_LABEL(text_note));

    /* One field changed at a time: it is stored as typed, the rest kept. */
    for (size_t i = 0; i < G_N_ELEMENTS(fields); i++) {
        SCOPED_TRACE(fields[i].key);
        select_row(ctx->ui[UI_LAYER_LIST], fields[i].row);
        gtk_entry_set_text(GTK_ENTRY(ctx->ui[fields[i].id]), fields[i].typed);
        ASSERT_TRUE(save());
        for (size_t j = 0; j < G_N_ELEMENTS(fields); j++)
            EXPECT_TRUE(has(fields[j].row, fields[j].key,
                            j <= i ? fields[j].typed : fields[j].bytes))
                << fields[j].key;
    }

    /* A layer all UTF-8 goes without the line. */
    select_row(ctx->ui[UI_LAYER_LIST], 2);
    // A layer whose texts are all UTF-8 hides the Latin-1 note.
    EXPECT_FALSE(gtk_widget_get_visible(note));
}

TEST_F(TmplAttrTest, ColourPickerStartsAtTheEntryOrWhite)
{
    add_template("attrs", {"comment: t\ntext: a\n" + std::string(keys)});
    start();
    tmpl_ctx_t *ctx = open_with_fonts("attrs");
    ASSERT_NE(ctx, nullptr);
    const struct {
        const char *text, *shown;
    } cases[] = {{"red", "#FF0000"}, {"not a colour", "#FFFFFF"}, {"#102030", "#102030"}};
    for (const auto &c : cases) {
        gtk_entry_set_text(GTK_ENTRY(ctx->ui[UI_ATTR_TXT_BGCOLOUR]), c.text);
        auto r = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
        gui_click(ctx->ui[UI_ATTR_TXT_BGCOLOUR_BTN]);
        ASSERT_TRUE(gui_responder_wait(r));
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ctx->ui[UI_ATTR_TXT_BGCOLOUR])), c.shown)
            << c.text;
    }
    // Cancel leaves the entry as it was, with the last colour written.
    auto r = gui_respond_to_next_dialog({}, GTK_RESPONSE_CANCEL);
    gui_click(ctx->ui[UI_ATTR_TXT_BGCOLOUR_BTN]);
    ASSERT_TRUE(gui_responder_wait(r));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ctx->ui[UI_ATTR_TXT_BGCOLOUR])), "#102030");
}
