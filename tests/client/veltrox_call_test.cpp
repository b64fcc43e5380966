/*
 * Exercises xmlrpc_client_callX and veltrox_method_no_arg against the simulated service from
 * SimTest, checking fault codes and fault texts and that veltrox_pool_count() is back at zero
 * after the calls. Malformed argument formats must fault before anything is sent, a closed port
 * must give a null reply with a fault, and a reply whose result member is not an integer must be
 * logged and come back as -14.
 */
#include "client/veltrox_private.h"
#include "client/veltrox_pool.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/hang_guard.h"
#include "tests/support/net_ports.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

namespace {

class CallX : public SimTest {};

TEST_F(CallX, JunkAfterTheArraySpecifierFaultsAndGivesTheSlotBack)
{
    xmlrpc_env env;

    xmlrpc_env_init(&env);
    // The format "()i" has a specifier after the closing parenthesis, so the call faults with -500
    // before any request is made, which the calls() check below confirms.
    xmlrpc_value *reply = xmlrpc_client_callX(&env, url(), "VeltroxIO.Play", "()i", 5);
    EXPECT_EQ(reply, nullptr);
    ASSERT_TRUE(env.fault_occurred);
    EXPECT_EQ(env.fault_code, -500);
    EXPECT_STREQ(env.fault_string,
                 "Junk after the argument specifier: 'i'.  There must be exactly one arument.");
    xmlrpc_env_clean(&env);

    EXPECT_TRUE(calls("VeltroxIO.Play").empty()) << "a bad request must not be sent";
    EXPECT_EQ(veltrox_pool_count(), 0);
}

TEST_F(CallX, EveryFailurePathGivesItsSlotBack)
{
    /* More failures than there are clients: a leaked slot would hang the last call. */
    for (int i = 0; i < 40; i++) {
        xmlrpc_env env;
        xmlrpc_env_init(&env);
        // Two malformed formats in turn: "(" never closes its array, and its fault text must start
        // with "Invalid RPC arguments."; "(i)x" has junk after the array, as in the test above.
        const char *format = (i % 2) ? "(i)x" : "(";
        EXPECT_EQ(xmlrpc_client_callX(&env, url(), "VeltroxIO.Play", format, 1), nullptr);
        EXPECT_TRUE(env.fault_occurred);
        if (i % 2 == 0) {
            EXPECT_EQ(std::string(env.fault_string).rfind("Invalid RPC arguments.", 0), 0u)
                << env.fault_string;
        }
        xmlrpc_env_clean(&env);
    }
    // A server fault is a failure path of its own: veltrox_method_no_arg reports it as -14.
    sim().fault("VeltroxIO.Stop", 7, "refused");
    for (int i = 0; i < 40; i++)
        EXPECT_EQ(veltrox_method_no_arg(url(), "VeltroxIO.Stop"), -14);
    ASSERT_EQ(veltrox_pool_count(), 0);

    // A leaked slot would make this Play call wait for a free client, so the guard names this call
    // if it does not return in time.
    hang_guard guard("the call after forty failures", 10000);
    EXPECT_EQ(veltrox_method_no_arg(url(), "VeltroxIO.Play"), 0);
    EXPECT_EQ(veltrox_pool_count(), 0);
}

TEST_F(CallX, NothingListeningGivesNullWithAFault)
{
    std::string closed = "http://" + closed_hostport() + "/RPC2";

    xmlrpc_env env;
    xmlrpc_env_init(&env);
    EXPECT_EQ(xmlrpc_client_callX(&env, closed.c_str(), "VeltroxIO.GetStatus", "()"), nullptr);
    EXPECT_TRUE(env.fault_occurred);
    xmlrpc_env_clean(&env);
    EXPECT_EQ(veltrox_pool_count(), 0);
}

TEST_F(CallX, StatusMethodsReturnTheServersResultAndLogDecodeFailures)
{
    // Pause's integer result is passed through as it is (-16) with nothing logged; Stop's string
    // result fails to decompose, is logged with the method name, and comes back as -14.
    sim().reply_with("VeltroxIO.Pause", sim::st({{"result", sim::i4(-16)}}));
    sim().reply_with("VeltroxIO.Stop", sim::st({{"result", sim::str("x")}}));

    stderr_capture err;
    EXPECT_EQ(veltrox_method_no_arg(url(), "VeltroxIO.Pause"), -16);
    EXPECT_EQ(err.take(), "");
    EXPECT_EQ(veltrox_method_no_arg(url(), "VeltroxIO.Stop"), -14);
    EXPECT_EQ(err.take().rfind("veltrox_method_no_arg: VeltroxIO.Stop, decompose value failed: ", 0), 0u);
}

} // namespace
