// VeltroxIngestUI's status poll against a channel that answers with hostile replies.

#include "tests/ingest/ingest_app_fixture.h"
#include "tests/support/hostile_status.h"

namespace {

TEST_F(IngestAppTest, HostileStatusRepliesFailThePollAndTheProgramLives)
{
    start({"--add-ingest=A", io()});
    ASSERT_FALSE(HasFatalFailure());
    hostile_status_polls(sim());
    gui_close_main_window(app_->window, 30000);
}

} // namespace
