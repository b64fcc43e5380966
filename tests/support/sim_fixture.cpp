#include "tests/support/sim_fixture.h"

#include "client/veltrox.h"

#include <cstdlib>
#include <mutex>

void sim_client_init()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ASSERT_EQ(veltrox_init((char *)"veltrox-tests", (char *)"1.0"), 32);
        /* Released before the leak check, which runs at exit as well. */
        std::atexit([] { veltrox_release(); });
    });
}

void SimTest::SetUp()
{
    sim_client_init();
    /* A port marked by an earlier test may come round again. */
    veltrox_marks_clear();
    veltrox_call_timeout_set(0);
    veltrox_mark_expiry_set(0);
    ASSERT_TRUE(sim_.start()) << "simulator did not start";
    url_ = sim_.url();
    hostport_ = sim_.hostport();
}

void SimTest::TearDown() { sim_.stop(); }

std::vector<sim::value> SimTest::params_of(const std::string &method) const
{
    std::vector<sim::call> seen = sim_.calls(method);
    EXPECT_EQ(seen.size(), 1u) << method << " calls";
    return seen.empty() ? std::vector<sim::value>{} : seen.front().params;
}
