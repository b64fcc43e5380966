// A template page stores only over what it read: after a store the library
// refused, its layer list names the layers the page holds, so a press acts
// on the layer shown; a template another client stored since is not
// overwritten without the operator's word.

#include "tests/tmpl/tmpl_window_fixture.h"

namespace {

class TmplStoreCheckTest : public TmplWindowTest {
protected:
    static std::string layer(const char *comment)
    {
        return std::string("text: ") + comment + "\ncomment: " + comment + "\n" + keys;
    }

    /* "alpha" holding a, b and c, open in a page. */
    tmpl_ctx_t *open_alpha()
    {
        add_template("alpha", {layer("a"), layer("b"), layer("c")});
        start(false);
        return open("alpha");
    }

    static std::vector<std::string> page_comments(tmpl_ctx_t *ctx)
    {
        std::vector<std::string> comments;
        for (int i = 0; i < ctx->runtime->cnt; i++)
            comments.push_back(ctx->runtime->layers[i]->comment ? ctx->runtime->layers[i]->comment
                                                                : "");
        return comments;
    }

    size_t stores() { return sim().calls("VeltroxLib.LibTemplateSet").size(); }

    /* The next store refused by the library with -5. */
    void refuse_next_store()
    {
        sim().queue_reply("VeltroxLib.LibTemplateSet", sim::st({{"result", sim::i4(-5)}}));
    }

    /* Presses `button` on the row shown as `comment`. */
    void press_on_row(tmpl_ctx_t *ctx, const std::string &comment, int button)
    {
        std::vector<std::string> rows = column_texts(ctx->ui[UI_LAYER_LIST], 1);
        auto at = std::find(rows.begin(), rows.end(), comment);
        ASSERT_NE(at, rows.end()) << comment;
        select_row(ctx->ui[UI_LAYER_LIST], (int)(at - rows.begin()));
        gui_click(ctx->ui[button]);
    }
};

/* Whatever the operation, a store the library refused leaves the rows
 * naming the layers the page's template holds, each row its own layer. */
TEST_F(TmplStoreCheckTest, ARefusedStoreLeavesTheRowsOnThePagesLayers)
{
    const struct {
        const char *what;
        int button;
        std::vector<std::string> held; /* in the page after the press on b */
    } cases[] = {
        {"delete", UI_BTN_LAYER_LIST_DEL, {"a", "c"}},
        {"move down", UI_BTN_LAYER_LIST_DOWN, {"a", "c", "b"}},
        {"copy", UI_BTN_LAYER_LIST_COPY, {"a", "b", "b", "c"}},
    };
    tmpl_ctx_t *ctx = open_alpha();
    ASSERT_NE(ctx, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        refuse_next_store();
        auto told = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
        press_on_row(ctx, "b", c.button);
        ASSERT_TRUE(gui_responder_wait(told));
        EXPECT_EQ(told->title, "Saving template error");
        EXPECT_EQ(page_comments(ctx), c.held);
        EXPECT_EQ(column_texts(ctx->ui[UI_LAYER_LIST], 1), c.held);
        EXPECT_EQ(stored_comments("alpha"), std::vector<std::string>({"a", "b", "c"}));

        /* Back to what the library holds for the next case. */
        gtk_notebook_remove_page(GTK_NOTEBOOK(app_->ui[UI_NOTEBOOK]), 0);
        ctx = open("alpha");
        ASSERT_NE(ctx, nullptr);
    }
}

/* The library refuses the delete of b; the operator then deletes the row
 * shown as c: the library is left with a, the one layer not deleted. */
TEST_F(TmplStoreCheckTest, ADeleteAfterARefusedOneKeepsEveryLayerNotDeleted)
{
    tmpl_ctx_t *ctx = open_alpha();
    ASSERT_NE(ctx, nullptr);
    refuse_next_store();
    auto told = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK);
    press_on_row(ctx, "b", UI_BTN_LAYER_LIST_DEL);
    ASSERT_TRUE(gui_responder_wait(told));

    press_on_row(ctx, "c", UI_BTN_LAYER_LIST_DEL);
    ASSERT_TRUE(sim().wait_calls("VeltroxLib.LibTemplateSet", 2, 5000));
    EXPECT_EQ(stored_comments("alpha"), std::vector<std::string>({"a"}));
    EXPECT_EQ(column_texts(ctx->ui[UI_LAYER_LIST], 1), std::vector<std::string>({"a"}));
}

/* Another client stored alpha with z added. Adding n asks first: OK stores
 * the page over it, Cancel stores nothing and shows the library's alpha. A
 * store over what this page itself stored last asks nothing. */
TEST_F(TmplStoreCheckTest, AnotherClientsNewerTemplateIsNotOverwrittenWithoutAWord)
{
    const struct {
        const char *what;
        gint response;
        std::vector<std::string> library, rows;
    } cases[] = {
        {"store over it", GTK_RESPONSE_OK, {"a", "b", "c", "n"}, {"a", "b", "c", "n"}},
        {"keep the library's", GTK_RESPONSE_CANCEL, {"a", "b", "c", "z"}, {"a", "b", "c", "z"}},
    };
    tmpl_ctx_t *ctx = open_alpha();
    ASSERT_NE(ctx, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        add_template("alpha", {layer("a"), layer("b"), layer("c"), layer("z")});
        size_t before = stores();
        std::shared_ptr<gui_responder> asked;
        auto typed = gui_respond_to_next_dialog(
            [&](GtkDialog *d) {
                gui_dialog_set_entry(d, "n");
                asked = gui_respond_to_next_dialog({}, c.response);
            },
            GTK_RESPONSE_ACCEPT);
        gui_click(ctx->ui[UI_BTN_LAYER_LIST_ADD_TXT]);
        ASSERT_TRUE(gui_responder_wait(typed));
        ASSERT_TRUE(asked);
        ASSERT_TRUE(gui_responder_wait(asked));
        EXPECT_NE(asked->text.find("Template alpha was changed in the library since this page "
                                   "read it"),
                  std::string::npos)
            << asked->text;
        EXPECT_EQ(stores(), before + (c.response == GTK_RESPONSE_OK ? 1 : 0));
        EXPECT_EQ(stored_comments("alpha"), c.library);
        EXPECT_EQ(column_texts(ctx->ui[UI_LAYER_LIST], 1), c.rows);

        /* The library holds what the page read or stored: no question. */
        before = stores();
        press_on_row(ctx, "a", UI_BTN_LAYER_LIST_DEL);
        ASSERT_TRUE(sim().wait_calls("VeltroxLib.LibTemplateSet", before + 1, 5000));
        std::vector<std::string> rest(c.library.begin() + 1, c.library.end());
        EXPECT_EQ(stored_comments("alpha"), rest);
        gtk_notebook_remove_page(GTK_NOTEBOOK(app_->ui[UI_NOTEBOOK]), 0);
        add_template("alpha", {layer("a"), layer("b"), layer("c")});
        ctx = open("alpha");
        ASSERT_NE(ctx, nullptr);
    }
}

} // namespace
