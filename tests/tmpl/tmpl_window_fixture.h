#ifndef TESTS_TMPL_WINDOW_FIXTURE_H
#define TESTS_TMPL_WINDOW_FIXTURE_H

/* VeltroxTmplUI's main window on Xvfb against the simulator, which serves
 * both the library ("--lib") and the preview channel ("--io"). */

#include "tmpl/instance.h"
#include "tmpl/timeline_ui.h"
#include "tmpl/tmpl_op.h"
#include "tmpl/tmpl_ui_body.h"

#include "common/ui_gtk_thread.h"
#include "tests/support/command_line.h"
#include "tests/support/gui_harness.h"
#include "tests/support/sim_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char keys[] = "key: start 0/0:100%x100%:100\nkey: end 0/0:100%x100%:100\n";

inline std::string file_text(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> column_texts(GtkWidget *view, int column)
{
    return gui_column_texts(view, column, "(null)");
}

inline int selected_row(GtkWidget *view)
{
    GtkTreeModel *model;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model,
                                         &iter))
        return -1;
    GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

inline void select_row(GtkWidget *view, int row)
{
    GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, NULL, FALSE);
    gtk_tree_path_free(path);
}

class TmplWindowTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        gui_harness_init();
        ui_gtk_thread_init();
        metalist_ = testing::TempDir() + "tmpl_metas_" + std::to_string(getpid()) + ".txt";
        unlink(metalist_.c_str());
    }

    void TearDown() override
    {
        if (app_ && app_->ui[UI_WINDOW] && app_->f_exit == 0)
            gui_close_main_window(app_->ui[UI_WINDOW]);
        if (app_) {
            if (app_->lib_dialog_ctx)
                instance_lib_dialog_destroy(app_);
            instance_release(app_);
            instance_destroy(&app_);
        }
        unlink(metalist_.c_str());
        SimTest::TearDown();
    }

    void add_template(const std::string &name, std::vector<std::string> layers)
    {
        sim().lock()->templates.store[name].layers = std::move(layers);
    }

    void start(bool with_io = true, std::vector<std::string> more = {})
    {
        std::vector<std::string> all = {"--lib=" + std::string(hostport()),
                                        "--metalist-filename=" + metalist_};
        if (with_io)
            all.push_back("--io=" + std::string(hostport()));
        /* A preview clip of a length the channel takes, unless the test
         * names one: without it the channel refuses every insertion of the
         * preview item, and the operator is told. */
        bool dur_named = std::any_of(more.begin(), more.end(), [](const std::string &a) {
            return a.rfind("--media-dur", 0) == 0;
        });
        if (with_io && !dur_named)
            all.push_back("--media-dur=00:00:10:00");
        all.insert(all.end(), more.begin(), more.end());
        command_line cl("VeltroxTmplUI", all);
        app_ = instance_create(cl.argc(), cl.argv());
        ASSERT_NE(app_->ui[UI_WINDOW], nullptr);
        gtk_widget_show(app_->ui[UI_WINDOW]);
        ASSERT_TRUE(gui_pump_until([this] { return gtk_widget_get_mapped(window()) != 0; }, 5000));
        instance_init(app_);
    }

    /* The preview channel at clip position p, as its status thread reports. */
    /* The channel at p, as the window knows it: a poll that was in flight
     * when the position was set may still bring the old one, so the wait
     * lasts until a poll made after it has been answered. */
    void at_position(int p)
    {
        sim().lock()->channel.pos = p;
        size_t polls = sim().calls("VeltroxIO.GetStatus").size();
        ASSERT_TRUE(gui_pump_until(
            [&] {
                return sim().calls("VeltroxIO.GetStatus").size() >= polls + 2 &&
                       timeline_ui_get_current_pos(app_) == p;
            },
            10000));
    }

    GtkWidget *window() { return app_->ui[UI_WINDOW]; }
    GtkWidget *list() { return app_->ui[UI_TMPL_LIST]; }
    GtkWidget *metas() { return app_->ui[UI_TMPL_METALIST]; }
    std::vector<std::string> names() { return column_texts(list(), 0); }

    void select_template(const std::string &name)
    {
        std::vector<std::string> all = names();
        auto at = std::find(all.begin(), all.end(), name);
        ASSERT_NE(at, all.end()) << name;
        select_row(list(), (int)(at - all.begin()));
    }

    /* Answers the next input dialog with `text`. */
    std::shared_ptr<gui_responder> answer_input(const std::string &text)
    {
        return gui_respond_to_next_dialog(
            [text](GtkDialog *d) { gui_dialog_set_entry(d, text.c_str()); }, GTK_RESPONSE_ACCEPT);
    }

    /* Opens `name` by Return in the list; the new page's context. */
    tmpl_ctx_t *open(const std::string &name)
    {
        select_template(name);
        GtkNotebook *notebook = GTK_NOTEBOOK(app_->ui[UI_NOTEBOOK]);
        int pages = gtk_notebook_get_n_pages(notebook);
        gui_send_key(list(), GDK_Return);
        if (!gui_pump_until([&] { return gtk_notebook_get_n_pages(notebook) == pages + 1; }, 5000))
            return nullptr;
        return tmpl_ui_body_ctx(gtk_notebook_get_nth_page(notebook, pages));
    }

    std::vector<std::string> stored_comments(const std::string &name)
    {
        std::vector<std::string> comments;
        for (const std::string &layer : sim().lock()->templates.store[name].layers) {
            size_t at = layer.find("\ncomment: ");
            comments.push_back(at == std::string::npos
                                   ? "?"
                                   : layer.substr(at + 10, layer.find('\n', at + 1) - at - 10));
        }
        return comments;
    }

    instance_t *app_ = nullptr;
    std::string metalist_;
};

/* The same, with the layer writer's clock fixed, so a layer's text form
 * can be compared before and after. */
class TmplFixedClockTest : public TmplWindowTest {
protected:
    void SetUp() override
    {
        TmplWindowTest::SetUp();
        veltrox_lib_tmpl_clock_set([](time_t *) -> time_t { return 1000; });
    }
    void TearDown() override
    {
        veltrox_lib_tmpl_clock_set(NULL);
        TmplWindowTest::TearDown();
    }

    static std::string compose_layer(veltrox_lib_tmpl_layer_t *layer)
    {
        char *text = veltrox_lib_tmpl_layer_compose(layer);
        std::string s = text ? text : "";
        free(text);
        return s;
    }
};

} // namespace

#endif
