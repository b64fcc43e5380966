// The attribute and keyframe editors of a template page against the
// library: a store refused or left unanswered is told as what it is and
// keeps the edit and its Save button; a layer's font family outlives a font
// list that could not be read; a number typed past its field's range is
// refused with that range, never stored as another number.

#include "client/veltrox_mark.h"
#include "tests/support/test_time.h"
#include "tests/tmpl/tmpl_window_fixture.h"
#include "tmpl/tmpl_ui_attr.h"
#include "tmpl/tmpl_ui_key.h"

namespace {

const std::string clock_layer = "comment: time\ntext: 12:00\nfamily: DejaVu Sans Mono\n"
                                "style: italic\nweight: 700\nstretch: 4\nsize: 48\n" +
                                std::string(keys) + "key: -30 5/6:50%x50%:80\n";

class TmplEditTest : public TmplFixedClockTest {
protected:
    void TearDown() override
    {
        sim().resume();
        TmplFixedClockTest::TearDown();
        veltrox_call_timeout_set(0);
        veltrox_mark_expiry_set(0);
        veltrox_marks_clear();
    }

    /* "clock" open with its text layer selected; no preview channel. */
    tmpl_ctx_t *open_clock(std::vector<std::pair<std::string, std::string>> fonts = {
                               {"DejaVu Sans Mono", "0/400/4"},
                               {"DejaVu Sans Mono", "2/700/4"},
                               {"Sans", "0/400/4"}})
    {
        sim().lock()->templates.fonts = std::move(fonts);
        add_template("clock", {clock_layer});
        start(false);
        tmpl_ctx_t *ctx = open("clock");
        if (ctx)
            select_row(ctx->ui[UI_LAYER_LIST], 0);
        return ctx;
    }

    /* The stored layer, "" while the library holds no "clock". */
    std::string stored()
    {
        auto w = sim().lock();
        auto t = w->templates.store.find("clock");
        return t == w->templates.store.end() || t->second.layers.empty() ? ""
                                                                        : t->second.layers[0];
    }
    size_t stores() { return sim().calls("VeltroxLib.LibTemplateSet").size(); }

    static std::string entry(tmpl_ctx_t *ctx, int id)
    {
        return gtk_entry_get_text(GTK_ENTRY(ctx->ui[id]));
    }
    static void type(tmpl_ctx_t *ctx, int id, const std::string &text)
    {
        gtk_entry_set_text(GTK_ENTRY(ctx->ui[id]), text.c_str());
    }
    static bool sensitive(tmpl_ctx_t *ctx, int id)
    {
        return gtk_widget_is_sensitive(ctx->ui[id]) != 0;
    }
};

/* Another client deleted the template (the store answers -2), or the store
 * was carried out and its answer lost: either way the operator is told
 * which, the edit stays in the entry and in memory, and Save stays to store
 * it again once the library holds the template. */
TEST_F(TmplEditTest, AStoreNotDoneIsToldAndKeepsTheEditAndItsSaveButton)
{
    tmpl_ctx_t *ctx = open_clock();
    ASSERT_NE(ctx, nullptr);
    veltrox_lib_tmpl_layer_t *layer = ctx->runtime->layers[0];
    ctx->current_keyframe = 2;
    tmpl_ui_key_reload(ctx);

    const struct {
        const char *what;
        bool unanswered;
        int entry, save;
        const char *typed;
        const int *field;
        const char *line; /* stored once the store is done */
        const char *told;
    } cases[] = {
        {"attributes refused", false, UI_ATTR_TXT_SIZE, UI_BTN_ATTR_SAVE, "72", &layer->size,
         "\nsize: 72\n", "Error: No such file or directory (-2)"},
        {"key refused", false, UI_KEY_ATTR_X_VAL, UI_BTN_KEY_SAVE, "42", &layer->keys.list[2].x,
         "key: -30 42/6:50%x50%:80\n", "Error: No such file or directory (-2)"},
        {"attributes unanswered", true, UI_ATTR_TXT_SIZE, UI_BTN_ATTR_SAVE, "96", &layer->size,
         "\nsize: 96\n", "The server did not answer the template store: it may have been carried out"},
        {"key unanswered", true, UI_KEY_ATTR_X_VAL, UI_BTN_KEY_SAVE, "43",
         &layer->keys.list[2].x, "key: -30 43/6:50%x50%:80\n",
         "The server did not answer the template store: it may have been carried out"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> held = sim().lock()->templates.store["clock"].layers;
        if (c.unanswered) {
            veltrox_call_timeout_set(TEST_HANG_CALL_TIMEOUT_MS);
            sim().hang_after("VeltroxLib.LibTemplateSet");
        } else {
            sim().lock()->templates.store.erase("clock");
        }
        type(ctx, c.entry, c.typed);
        auto told = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, test_ms(10000));
        gui_click(ctx->ui[c.save]);
        ASSERT_TRUE(gui_responder_wait(told, test_ms(12000)));
        EXPECT_EQ(told->title, "Saving template error");
        EXPECT_NE(told->text.find(c.told), std::string::npos) << told->text;
        EXPECT_EQ(entry(ctx, c.entry), c.typed);
        EXPECT_EQ(*c.field, std::stoi(c.typed)) << "kept in memory";
        EXPECT_TRUE(sensitive(ctx, c.save)) << "Save stays for the edit not known stored";

        /* The library answers again and holds the template as this page
         * left it (the store without an answer was carried out): Save
         * stores it. */
        sim().resume();
        veltrox_call_timeout_set(0);
        veltrox_marks_clear();
        if (!c.unanswered)
            add_template("clock", held);
        size_t before = stores();
        gui_click(ctx->ui[c.save]);
        ASSERT_TRUE(sim().wait_calls("VeltroxLib.LibTemplateSet", before + 1, test_ms(5000)));
        EXPECT_NE(stored().find(c.line), std::string::npos) << stored();
        EXPECT_FALSE(sensitive(ctx, c.save));
    }
}

/* A template list request carried out whose answer is lost is told as of
 * unknown outcome, never as refused. */
TEST_F(TmplEditTest, AListRequestWithoutAnAnswerIsToldAsOfUnknownOutcome)
{
    add_template("news", {});
    add_template("sport", {});
    start(false);
    const struct {
        int button;
        const char *method, *typed, *told;
    } cases[] = {
        {UI_BTN_TMPL_LIST_DEL, "VeltroxLib.LibTemplateDel", nullptr,
         "The server did not answer the template delete request: it may have been carried out"},
        {UI_BTN_TMPL_LIST_CLONE, "VeltroxLib.LibTemplateClone", "sport2",
         "The server did not answer the template clone request: it may have been carried out"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        select_template("sport");
        veltrox_call_timeout_set(TEST_HANG_CALL_TIMEOUT_MS);
        sim().hang_after(c.method);
        std::shared_ptr<gui_responder> told, input;
        if (c.typed)
            input = gui_respond_to_next_dialog(
                [&](GtkDialog *d) {
                    gui_dialog_set_entry(d, c.typed);
                    told = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, test_ms(10000));
                },
                GTK_RESPONSE_ACCEPT);
        else
            told = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, test_ms(10000));
        gui_click(app_->ui[c.button]);
        if (input) {
            ASSERT_TRUE(gui_responder_wait(input));
        }
        ASSERT_TRUE(told);
        ASSERT_TRUE(gui_responder_wait(told, test_ms(12000)));
        EXPECT_NE(told->text.find(c.told), std::string::npos) << told->text;
        EXPECT_EQ(told->text.find("Error happens"), std::string::npos) << told->text;
        EXPECT_EQ(sim().calls(c.method).size(), 1u);

        sim().resume();
        veltrox_call_timeout_set(0);
        veltrox_marks_clear();
        add_template("sport", {}); /* the deleted one back for the next case */
        tmpl_op_list_reload(app_);
    }
}

/* The font list was refused or not answered at start-up: the layer's
 * family and style are kept through an attribute save, and the editor
 * says why. */
class TmplFontsUnreadTest : public TmplEditTest,
                            public testing::WithParamInterface<bool /* unanswered */> {};

TEST_P(TmplFontsUnreadTest, AnAttributeSaveKeepsTheFamily)
{
    if (GetParam()) {
        veltrox_call_timeout_set(TEST_HANG_CALL_TIMEOUT_MS);
        veltrox_mark_expiry_set(1); /* the next call reaches the library again */
        sim().hold("VeltroxLib.LibTemplateFonts2");
    } else {
        sim().fault("VeltroxLib.LibTemplateFonts2", 5, "font cache busy");
    }
    tmpl_ctx_t *ctx = open_clock();
    sim().release("VeltroxLib.LibTemplateFonts2");
    veltrox_call_timeout_set(0);
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(app_->fonts.count, 0);
    GtkWidget *note = GTK_WIDGET(
        g_object_get_data(G_OBJECT(ctx->ui[UI_ATTR_TXT_FAMILY_LIST]), "note"));
    ASSERT_TRUE(gtk_widget_get_visible(note));
    EXPECT_NE(std::string(gtk_label_get_text(GTK_LABEL(note)))
                  .find("The font list could not be read"),
              std::string::npos)
        << gtk_label_get_text(GTK_LABEL(note));

    type(ctx, UI_ATTR_TXT_SIZE, "72");
    gui_click(ctx->ui[UI_BTN_ATTR_SAVE]);
    ASSERT_TRUE(sim().wait_calls("VeltroxLib.LibTemplateSet", 1, test_ms(5000)));
    for (const char *line : {"\nfamily: DejaVu Sans Mono\n", "\nstyle: italic\n",
                             "\nweight: 700\n", "\nsize: 72\n"})
        EXPECT_NE(stored().find(line), std::string::npos) << line << stored();
}

INSTANTIATE_TEST_SUITE_P(RefusedOrUnanswered, TmplFontsUnreadTest, testing::Bool());

/* A family the list does not name is kept and named; one the operator
 * chooses is stored. */
TEST_F(TmplEditTest, AFamilyTheListDoesNotNameIsKeptUnlessAnotherIsChosen)
{
    tmpl_ctx_t *ctx = open_clock({{"Sans", "0/400/4"}, {"Serif", "0/400/4"}});
    ASSERT_NE(ctx, nullptr);
    GtkWidget *note = GTK_WIDGET(
        g_object_get_data(G_OBJECT(ctx->ui[UI_ATTR_TXT_FAMILY_LIST]), "note"));
    ASSERT_TRUE(gtk_widget_get_visible(note));
    EXPECT_NE(std::string(gtk_label_get_text(GTK_LABEL(note)))
                  .find("does not name the family \"DejaVu Sans Mono\""),
              std::string::npos);

    type(ctx, UI_ATTR_TXT_SIZE, "72");
    gui_click(ctx->ui[UI_BTN_ATTR_SAVE]);
    ASSERT_TRUE(sim().wait_calls("VeltroxLib.LibTemplateSet", 1, test_ms(5000)));
    EXPECT_NE(stored().find("\nfamily: DejaVu Sans Mono\nstyle: italic\nweight: 700\n"),
              std::string::npos)
        << stored();

    gtk_combo_box_set_active(GTK_COMBO_BOX(ctx->ui[UI_ATTR_TXT_FAMILY_LIST]), 1);
    gui_click(ctx->ui[UI_BTN_ATTR_SAVE]);
    ASSERT_TRUE(sim().wait_calls("VeltroxLib.LibTemplateSet", 2, test_ms(5000)));
    EXPECT_NE(stored().find("\nfamily: Serif\nstyle: normal\nweight: 400\n"), std::string::npos)
        << stored();
}

/* Numbers typed into the attribute and keyframe editors: past the field's
 * range, or not a number, refused with the range and nothing stored (the
 * text stays, and so does Save); the bounds themselves are taken. */
TEST_F(TmplEditTest, NumbersPastTheirRangeAreRefusedNeverWrapped)
{
    tmpl_ctx_t *ctx = open_clock();
    ASSERT_NE(ctx, nullptr);
    veltrox_lib_tmpl_layer_t *layer = ctx->runtime->layers[0];
#define ANY_INT " takes a number from -2147483648 to 2147483647; "
    const struct {
        int entry, save;
        const char *typed;
        const char *told; /* nullptr: taken and stored with `line` */
        const char *line;
    } cases[] = {
        {UI_ATTR_TXT_ROTATE, UI_BTN_ATTR_SAVE, "99999999999", "Rotation" ANY_INT "99999999999 is outside", nullptr},
        {UI_ATTR_TXT_ROTATE, UI_BTN_ATTR_SAVE, "-99999999999", "Rotation" ANY_INT "-99999999999 is outside", nullptr},
        {UI_ATTR_TXT_SIZE, UI_BTN_ATTR_SAVE, "big", "Size" ANY_INT "\"big\" is not one", nullptr},
        {UI_ATTR_TXT_PAD, UI_BTN_ATTR_SAVE, "12px", "Pad" ANY_INT "\"12px\" is not one", nullptr},
        {UI_ATTR_TXT_ROTATE, UI_BTN_ATTR_SAVE, "2147483647", nullptr, "\nrotate: 2147483647\n"},
        {UI_ATTR_TXT_ROTATE, UI_BTN_ATTR_SAVE, "-2147483648", nullptr, "\nrotate: -2147483648\n"},
        {UI_KEY_ATTR_X_VAL, UI_BTN_KEY_SAVE, "3000000000", "X position" ANY_INT "3000000000 is outside", nullptr},
        {UI_KEY_ATTR_Y_VAL, UI_BTN_KEY_SAVE, "-3000000000", "Y position" ANY_INT "-3000000000 is outside", nullptr},
        {UI_KEY_ATTR_A_VAL, UI_BTN_KEY_SAVE, "250", "Alpha takes a number from 0 to 100; 250 is outside", nullptr},
        {UI_KEY_ATTR_A_VAL, UI_BTN_KEY_SAVE, "-1", "Alpha takes a number from 0 to 100; -1 is outside", nullptr},
        {UI_KEY_POS_VAL, UI_BTN_KEY_SAVE, "ten", "POS" ANY_INT "\"ten\" is not one", nullptr},
        {UI_KEY_ATTR_A_VAL, UI_BTN_KEY_SAVE, "100", nullptr, "key: -30 5/6:50%x50%:100\n"},
        {UI_KEY_ATTR_A_VAL, UI_BTN_KEY_SAVE, "0", nullptr, "key: -30 5/6:50%x50%:0\n"},
        {UI_KEY_ATTR_X_VAL, UI_BTN_KEY_SAVE, "-2147483648", nullptr, "key: -30 -2147483648/6:50%x50%:0\n"},
    };
#undef ANY_INT
    std::vector<std::string> boxes;
    gui_dialog_answerer answer([&](const std::string &text) {
        boxes.push_back(text);
        return GTK_RESPONSE_OK;
    });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ctx->current_keyframe = 2;
        tmpl_ui_attr_reload(ctx);
        tmpl_ui_key_reload(ctx);
        const std::string before = compose_layer(layer);
        const size_t stored_before = stores();
        boxes.clear();

        type(ctx, c.entry, c.typed);
        gui_click(ctx->ui[c.save]);
        if (c.told) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find(c.told), std::string::npos) << boxes[0];
            EXPECT_EQ(entry(ctx, c.entry), c.typed) << "the text stays";
            EXPECT_TRUE(sensitive(ctx, c.save));
            EXPECT_EQ(compose_layer(layer), before) << "nothing written";
            gui_pump(50);
            EXPECT_EQ(stores(), stored_before) << "nothing stored";
        } else {
            ASSERT_TRUE(sim().wait_calls("VeltroxLib.LibTemplateSet", stored_before + 1,
                                         test_ms(5000)));
            EXPECT_TRUE(boxes.empty()) << boxes[0];
            EXPECT_NE(stored().find(c.line), std::string::npos) << stored();
            EXPECT_FALSE(sensitive(ctx, c.save));
        }
    }
}

} // namespace
