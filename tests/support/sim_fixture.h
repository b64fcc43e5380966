#ifndef VELTROX_TEST_SIM_FIXTURE_H
#define VELTROX_TEST_SIM_FIXTURE_H

/* A test against a fresh simulated server. The client pool is started once
 * per process (and released at exit); each test gets its own simulator.
 *
 *     TEST_F(SimTest, PlayStartsPlayback) {
 *         EXPECT_EQ(veltrox_play(url()), 0);
 *         EXPECT_EQ(sim().lock()->channel.status, 1);
 *     }
 */

#include "tests/sim/sim_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/* Starts the client pool once for the process; later calls do nothing. */
void sim_client_init();

class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    sim::server &sim() { return sim_; }
    /* The server functions take char *; these stay valid for the test. */
    char *url() { return url_.data(); }
    char *hostport() { return hostport_.data(); }

    std::vector<sim::call> calls(const std::string &method) const { return sim_.calls(method); }
    /* The parameters of the only call of `method`; fails the test unless it
     * was called exactly once. */
    std::vector<sim::value> params_of(const std::string &method) const;

private:
    sim::server sim_;
    std::string url_;
    std::string hostport_;
};

#endif
