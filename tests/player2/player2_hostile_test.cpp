// VeltroxPlayer2UI's status poll against a channel that answers with hostile replies.

#include "tests/player2/main_window_fixture.h"
#include "tests/support/hostile_status.h"

namespace {

TEST_F(MainWindowTest, HostileStatusRepliesFailThePollAndTheProgramLives)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    hostile_status_polls(sim(0));
    close_and_wait(30000);
}

} // namespace
