// VeltroxSrvUI's status poll against a channel that answers with hostile replies.

#include "tests/srv/srvui_window_fixture.h"
#include "tests/support/hostile_status.h"

namespace {

TEST_F(SrvuiWindowTest, HostileStatusRepliesFailThePollAndTheProgramLives)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    hostile_status_polls(sim());
}

} // namespace
