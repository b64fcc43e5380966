/*
 * Checks how srv_result classes the int a veltrox call returns and how it words it. A return of 0
 * is done and has empty text, a negative server answer is refused and quoted, and a call the
 * server never answered is unanswered. A srv_result_batch_t gathers one press's results through
 * srv_result_note. srv_result_skip_silent notes the requests not sent after a silence, and
 * srv_result_batch_text joins the lines. A simulated server supplies the answers, and hanging it
 * under a short call time-out produces the silence.
 */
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
    // Resumes the simulator and clears the veltrox marks before the base teardown, so a hang or a
    // mark left by one test does not reach the next.
    void TearDown() override
    {
        sim().resume();
        veltrox_marks_clear();
        SimTest::TearDown();
    }

    // The text is cut to fit 256 bytes and returned up to its terminating NUL.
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

    // reply_with makes every later Stop answer -5, until the hang below.
    sim().reply_with("VeltroxIO.Stop", sim::st({{"result", sim::i4(-5)}}));
    r = veltrox_stop(url());
    ASSERT_EQ(r, -5);
    EXPECT_EQ(srv_result_kind(r), SRV_RESULT_REFUSED);
    EXPECT_EQ(text_of(r, "the stop"),
              "The stop was refused by the server (-5: Input/output error).");

    call_timeout_scope quick(300);
    sim().hang();
    r = veltrox_stop(url());
    // Under the 300 ms call-timeout scope the hung stop gets no answer, so r is negative yet is
    // classed unanswered, not refused.
    ASSERT_LT(r, 0);
    EXPECT_EQ(srv_result_kind(r), SRV_RESULT_UNANSWERED);
    EXPECT_EQ(text_of(r, "the stop"),
              "The server did not answer the stop: it may have been carried out all the same.");
}

/* One press's requests told together: a line for each not done, none for
 * a done one; after one left unanswered the rest are noted as not sent,
 * and the hint follows only then. */
TEST_F(SrvResultTest, ABatchNotesEachRequestNotDoneAndStopsAtTheFirstSilence)
{
    srv_result_batch_t b;
    EXPECT_EQ(srv_result_note(&b, veltrox_stop(url()), "the first stop"), SRV_RESULT_DONE);
    // queue_reply answers only the next Stop with -5, so the first stop was done and only the
    // second is refused.
    sim().queue_reply("VeltroxIO.Stop", sim::st({{"result", sim::i4(-5)}}));
    EXPECT_EQ(srv_result_note(&b, veltrox_stop(url()), "the second stop"), SRV_RESULT_REFUSED);
    EXPECT_EQ(srv_result_batch_text(&b, "Look."),
              "The second stop was refused by the server (-5: Input/output error).")
        << "no hint without a silence";
    // Before any silence nothing is skipped, so a further request would still be sent.
    EXPECT_FALSE(srv_result_skip_silent(&b, "the third stop"));

    call_timeout_scope quick(300);
    sim().hang();
    EXPECT_EQ(srv_result_note(&b, veltrox_stop(url()), "the third stop"), SRV_RESULT_UNANSWERED);
    EXPECT_TRUE(srv_result_skip_silent(&b, "the fourth stop"));
    EXPECT_EQ(b.refused, 2);
    EXPECT_EQ(b.unanswered, 1);
    EXPECT_EQ(srv_result_batch_text(&b, "Look."),
              "The second stop was refused by the server (-5: Input/output error).\n"
              "The server did not answer the third stop: it may have been carried out all the "
              "same.\n"
              "The fourth stop was not sent: the server had stopped answering.\n"
              "Look.");
    // The fourth stop was only noted; three stops reached the server.
    EXPECT_EQ(sim().calls("VeltroxIO.Stop").size(), 3u);
}

TEST_F(SrvResultTest, TheTextIsBoundedByItsBuffer)
{
    sim().reply_with("VeltroxIO.Stop", sim::st({{"result", sim::i4(-5)}}));
    int r = veltrox_stop(url());
    char buf[12];
    srv_result_text(r, "a request named at length", buf, sizeof(buf));
    // Twelve bytes hold 11 characters and the NUL, and the first letter is capitalized: "A request
    // n".
    EXPECT_EQ(std::string(buf), "A request n");
}

} // namespace
