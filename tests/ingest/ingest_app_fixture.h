#ifndef VELTROX_TESTS_INGEST_APP_FIXTURE_H
#define VELTROX_TESTS_INGEST_APP_FIXTURE_H

/* VeltroxIngestUI run in-process under Xvfb against the simulator, as main
 * runs it: instance_create, the window shown, instance_init, and the
 * two-staged close at the end of the test. */

#include "ingest/instance.h"

#include "common/ui_gtk_thread.h"
#include "tests/support/command_line.h"
#include "tests/support/gui_harness.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class IngestAppTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        gui_harness_init();
        ui_gtk_thread_init();
    }

    void TearDown() override
    {
        if (app_ && app_->window && initialised_ && app_->f_exit == 0)
            gui_close_main_window(app_->window);
        if (app_) {
            if (initialised_)
                instance_release(app_);
            else if (app_->window)
                gtk_widget_destroy(app_->window);
            instance_destroy(app_);
        }
        SimTest::TearDown();
    }

    /* instance_create with main's arguments; what it writes to stderr is
     * kept in err_. */
    void create(std::vector<std::string> args)
    {
        command_line cl("VeltroxIngestUI", std::move(args));
        stderr_capture capture;
        app_ = instance_create(cl.argc(), cl.argv());
        err_ = capture.take();
    }

    void start(std::vector<std::string> args)
    {
        create(std::move(args));
        ASSERT_NE(app_->window, nullptr) << err_;
        ASSERT_NO_FATAL_FAILURE(show_window());
        instance_init(app_);
        initialised_ = true;
    }

    /* Shows the window as main does; tests that want every child shown and
     * the focus in override it. */
    virtual void show_window()
    {
        gtk_widget_show(app_->window);
        ASSERT_TRUE(gui_pump_until([this] { return gtk_widget_get_mapped(app_->window) != 0; },
                                   5000));
    }

    std::string lib() { return "--lib=" + std::string(hostport()); }
    std::string io() { return "--io=" + std::string(hostport()); }

    app_base_t *sub_app(int i) { return &app_->apps_ctx[i].base; }
    ui_srv_t *panel(int i) { return &sub_app(i)->srv.ui; }
    std::string status_text(int i) { return gtk_label_get_text(GTK_LABEL(panel(i)->status)); }

    bool shows(int i, const std::string &state)
    {
        return gui_pump_until([&] { return status_text(i) == state; }, 5000);
    }

    /* Clicks a button once it is on the screen. */
    void click(GtkWidget *button)
    {
        ASSERT_TRUE(gui_pump_until([&] { return gtk_widget_get_mapped(button) != 0; }, 5000));
        gui_click(button);
    }

    instance_t *app_ = nullptr;
    bool initialised_ = false;
    std::string err_;
};

/* The text of a dialog's first entry. */
inline std::string dialog_entry_text(GtkDialog *d)
{
    GtkWidget *entry = gui_find_widget(GTK_WIDGET(d), GTK_TYPE_ENTRY);
    return entry ? gtk_entry_get_text(GTK_ENTRY(entry)) : "(no entry)";
}

#endif
