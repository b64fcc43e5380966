#include "common/srv/srv_result.h"

#include "client/veltrox_io.h"
#include "client/veltrox_mark.h"
#include "tests/support/call_timeout.h"
#include "tests/support/sim_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SrvResultTest : public SimTest {
protected:
    void TearDown() override
    {
        sim().resume();
        veltrox_marks_clear();
        SimTest::TearDown();
    }

    std::string text_of(int r, const char *what)
    {
        char buf[256];
        srv_result_text(r, what, buf, sizeof(buf));
        return buf;
    }
};

TEST_F(SrvResultTest, ARefusalIsToldWithTheServersAnswerAndNoAnswerAsUnknown)
{
    int r = veltrox_stop(url());
    ASSERT_EQ(r, 0);
    EXPECT_EQ(srv_result_kind(r), SRV_RESULT_DONE);
    EXPECT_EQ(text_of(r, "the stop"), "");

    sim().reply_with("VeltroxIO.Stop", sim::st({{"result", sim::i4(-5)}}));
    r = veltrox_stop(url());
    ASSERT_EQ(r, -5);
    EXPECT_EQ(srv_result_kind(r), SRV_RESULT_REFUSED);
    EXPECT_EQ(text_of(r, "the stop"),
              "The stop was refused by the server (-5: Input/output error).");

    call_timeout_scope quick(300);
    sim().hang();
    r = veltrox_stop(url());
    ASSERT_LT(r, 0);
    EXPECT_EQ(srv_result_kind(r), SRV_RESULT_UNANSWERED);
    EXPECT_EQ(text_of(r, "the stop"),
              "The server did not answer the stop: it may have been carried out all the same.");
}

TEST_F(SrvResultTest, TheTextIsBoundedByItsBuffer)
{
    sim().reply_with("VeltroxIO.Stop", sim::st({{"result", sim::i4(-5)}}));
    int r = veltrox_stop(url());
    char buf[12];
    srv_result_text(r, "a request named at length", buf, sizeof(buf));
    EXPECT_EQ(std::string(buf), "A request n");
}

} // namespace
