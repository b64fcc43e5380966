// VeltroxPlayerUI's status poll against a channel that answers with hostile replies.

#include "tests/player/player_window_fixture.h"
#include "tests/support/hostile_status.h"

namespace {

TEST_F(PlayerWindow, HostileStatusRepliesFailThePollAndTheProgramLives)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    hostile_status_polls(sim(0));
    close_and_wait(30000);
}

} // namespace
