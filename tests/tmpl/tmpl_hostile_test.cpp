/* VeltroxTmplUI's preview channel status poll against a channel that
 * answers with hostile replies. */

#include "tests/support/hostile_status.h"
#include "tests/tmpl/tmpl_window_fixture.h"

namespace {

TEST_F(TmplWindowTest, HostileStatusRepliesFailThePollAndTheProgramLives)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    hostile_status_polls(sim());
    gui_close_main_window(window(), 30000);
}

} // namespace
