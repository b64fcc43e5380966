/*
 * Drives the resource frame's two library pickers against a simulated library and checks how a
 * chosen item reaches the entry, the layer and the stored template. SetUp seeds three items,
 * open_resource_layer creates the library dialog and opens a one-layer template whose resource and
 * matte are already set, and pick answers the next dialog from its callback while the picker's
 * click is handled. The entries change on each pick; the layer and the stored text change only on
 * Save.
 */
#include "tests/tmpl/tmpl_window_fixture.h"

#include "tests/support/library_rows.h"

namespace {

/* The resource frame's pickers on the program's library select-item dialog. */
class TmplAttrLibraryTest : public TmplWindowTest {
protected:
    void SetUp() override
    {
        TmplWindowTest::SetUp();
        // `w` holds the simulated world's lock until SetUp returns, so all three items exist
        // before any page or dialog asks for them.
        auto w = sim().lock();
        w->library.add_item("/clips/news.mxf");
        w->library.add_item("/clips/radio.wav");
        w->library.add_item("/mattes/box.tga");
    }

    tmpl_ctx_t *open_resource_layer()
    {
        // a.mxf and m.tga are the values that the Cancel and no-choice cases expect to survive a
        // pick.
        add_template("res", {"comment: r\nresource: a.mxf\nresource_matte: m.tga\n" +
                             std::string(keys)});
        start();
        // The select-item dialog is created before any picker is pressed; 0 is taken as success.
        EXPECT_EQ(instance_lib_dialog_create(app_), 0);
        tmpl_ctx_t *ctx = open("res");
        EXPECT_NE(ctx, nullptr);
        return ctx;
    }

    std::string entry(tmpl_ctx_t *ctx, int id)
    {
        return gtk_entry_get_text(GTK_ENTRY(ctx->ui[id]));
    }

    static GtkTreeView *dialog_tree(GtkDialog *d)
    {
        return GTK_TREE_VIEW(gui_find_widget(GTK_WIDGET(d), GTK_TYPE_TREE_VIEW));
    }

    /* Runs the picker `button`: the dialog gets `chosen` selected and the
     * button labelled `answer` clicked. The title and the rows selected when
     * the dialog appeared are handed back. */
    void pick(tmpl_ctx_t *ctx, int button, const std::vector<std::string> &chosen,
              const char *answer, std::string *title = nullptr,
              std::vector<std::string> *preselected = nullptr)
    {
        // The callback runs once the dialog appears; gui_no_response leaves the answer to the
        // button the callback clicks.
        auto r = gui_respond_to_next_dialog([&](GtkDialog *d) {
            GtkTreeView *view = dialog_tree(d);
            GtkTreeSelection *sel = gtk_tree_view_get_selection(view);
            // The preselection is read before anything is unselected, so it shows what the dialog
            // chose from the entry's current text.
            if (preselected) {
                GtkTreeModel *model = NULL;
                GList *rows = gtk_tree_selection_get_selected_rows(sel, &model);
                for (GList *l = rows; l; l = l->next) {
                    GtkTreeIter it;
                    gtk_tree_model_get_iter(model, &it, (GtkTreePath *)l->data);
                    preselected->push_back(library_rows_full(model, &it));
                }
                g_list_free_full(rows, (GDestroyNotify)gtk_tree_path_free);
            }
            if (title)
                *title = gtk_window_get_title(GTK_WINDOW(d));
            // Clearing first makes `chosen` the whole selection; an empty `chosen` clicks the
            // answer with nothing selected.
            gtk_tree_selection_unselect_all(sel);
            for (const std::string &full : chosen) {
                GtkTreeIter it;
                ASSERT_TRUE(library_rows_find(view, full, &it)) << full;
                gtk_tree_selection_select_iter(sel, &it);
            }
            gtk_button_clicked(GTK_BUTTON(gui_find_button(GTK_WIDGET(d), answer)));
        }, gui_no_response);
        gui_click(ctx->ui[button]);
        EXPECT_TRUE(r->answered);
    }
};

TEST_F(TmplAttrLibraryTest, ChosenItemFillsTheEntryAndSaveStoresIt)
{
    tmpl_ctx_t *ctx = open_resource_layer();
    ASSERT_NE(ctx, nullptr);
    veltrox_lib_tmpl_layer_t *layer = ctx->runtime->layers[0];

    std::string title;
    pick(ctx, UI_BTN_RES_RESOURCE, {"/clips/news.mxf"}, "_OK", &title);
    EXPECT_EQ(title, "Select Library Items");
    EXPECT_EQ(entry(ctx, UI_ATTR_RES_RESOURCE), "/clips/news.mxf");
    EXPECT_STREQ(layer->resource, "a.mxf") << "the layer changes only on Save";
    EXPECT_TRUE(gtk_widget_is_sensitive(ctx->ui[UI_BTN_ATTR_SAVE]));

    /* Several items chosen: the first goes into the matte entry. */
    pick(ctx, UI_BTN_RES_MATE, {"/mattes/box.tga", "/clips/radio.wav"}, "_OK");
    // Box.tga was picked first, yet radio.wav lands in the entry, so "first" follows the dialog's
    // row order and not the order of selection.
    EXPECT_EQ(entry(ctx, UI_ATTR_RES_MATTE), "/clips/radio.wav");

    /* The entry's item is preselected when the dialog opens again. */
    std::vector<std::string> preselected;
    pick(ctx, UI_BTN_RES_MATE, {"/mattes/box.tga"}, "_OK", nullptr, &preselected);
    // Only the entry's current item is preselected, and not box.tga from the earlier pick.
    EXPECT_EQ(preselected, std::vector<std::string>{"/clips/radio.wav"});
    EXPECT_EQ(entry(ctx, UI_ATTR_RES_MATTE), "/mattes/box.tga");

    gui_click(ctx->ui[UI_BTN_ATTR_SAVE]);
    EXPECT_STREQ(layer->resource, "/clips/news.mxf");
    EXPECT_STREQ(layer->matte, "/mattes/box.tga");
    // The keys are matched with their line breaks on both sides, so the text must hold whole lines
    // with exactly these values.
    std::string stored = sim().lock()->templates.store["res"].layers.at(0);
    EXPECT_NE(stored.find("\nresource: /clips/news.mxf\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("\nresource_matte: /mattes/box.tga\n"), std::string::npos) << stored;
}

TEST_F(TmplAttrLibraryTest, CancelOrNoItemChosenLeavesTheEntry)
{
    tmpl_ctx_t *ctx = open_resource_layer();
    ASSERT_NE(ctx, nullptr);
    struct {
        int button, entry_id;
        std::vector<std::string> chosen;
        const char *answer;
        const char *kept;
    } cases[] = {
        {UI_BTN_RES_RESOURCE, UI_ATTR_RES_RESOURCE, {"/clips/news.mxf"}, "_Cancel", "a.mxf"},
        {UI_BTN_RES_MATE, UI_ATTR_RES_MATTE, {"/mattes/box.tga"}, "_Cancel", "m.tga"},
        {UI_BTN_RES_RESOURCE, UI_ATTR_RES_RESOURCE, {"/clips"}, "_OK", "a.mxf"}, /* a folder */
        {UI_BTN_RES_MATE, UI_ATTR_RES_MATTE, {}, "_OK", "m.tga"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " " + std::to_string(c.chosen.size()));
        pick(ctx, c.button, c.chosen, c.answer);
        EXPECT_EQ(entry(ctx, c.entry_id), c.kept);
    }
    EXPECT_FALSE(gtk_widget_is_sensitive(ctx->ui[UI_BTN_ATTR_SAVE])) << "nothing changed";
}

} // namespace
