/*
 * Tests parse_simple_list_response and parse_custom_list against reply values built from xmlrpc-c
 * formats, capturing stderr to check the lines each one writes. Each test sets up an xmlrpc_env,
 * runs the parser, cleans the env, then checks the return value, the list or collected ints, and
 * the captured log.
 */
#include "client/veltrox_private.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/* Builds a reply value from an xmlrpc-c format, as a server would send it. */
xmlrpc_value *reply(const char *format, ...)
{
    // tail receives the unread rest of the format; a build fault fails the calling test rather
    // than returning silently.
    xmlrpc_env env;
    va_list args;
    const char *tail = nullptr;
    xmlrpc_value *value = nullptr;

    xmlrpc_env_init(&env);
    va_start(args, format);
    xmlrpc_build_value_va(&env, format, args, &value, &tail);
    va_end(args);
    EXPECT_FALSE(env.fault_occurred) << env.fault_string;
    xmlrpc_env_clean(&env);
    return value;
}

void free_list(char **list)
{
    for (char **p = list; p && *p; p++)
        free(*p);
    free(list);
}

TEST(SimpleList, NegativeResultPassesThroughWithItsLine)
{
    stderr_capture err;
    xmlrpc_env env;
    // Starting from a non-null value lets the nullptr check prove the parser clears the output on
    // a negative result.
    char **list = (char **)1;

    xmlrpc_env_init(&env);
    int r = parse_simple_list_response("caller", &env, reply("{s:i,s:()}", "result", -2, "list"), &list);
    xmlrpc_env_clean(&env);

    EXPECT_EQ(r, -2);
    EXPECT_EQ(list, nullptr);
    // The log names strerror of the negated result, so -2 is reported with strerror(2).
    EXPECT_EQ(err.take(), "caller/parse_simple_list_response: return -2 (" + std::string(strerror(2)) + ")\n");
}

TEST(SimpleList, BadThirdElementKeepsTheFirstTwo)
{
    stderr_capture err;
    xmlrpc_env env;
    char **list = nullptr;

    xmlrpc_env_init(&env);
    int r = parse_simple_list_response(
        "caller", &env,
        reply("{s:i,s:((s)(s)(i)(s)(s))}", "result", 0, "list", "one", "two", 3, "four", "five"), &list);
    xmlrpc_env_clean(&env);

    // The int third element stops storing, so only "one" and "two" are kept and later valid
    // strings stay unset.
    EXPECT_EQ(r, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0], "one");
    EXPECT_STREQ(list[1], "two");
    for (int i = 2; i <= 5; i++)
        EXPECT_EQ(list[i], nullptr) << i;
    // Three failure lines are expected, one for each element from the third to the fifth.
    EXPECT_EQ(count_of(err.take(), "caller/parse_simple_list_response: xmlrpc_array_read_item failed: "), 3);
    free_list(list);
}

TEST(SimpleList, FailedCallWritesTheCallLine)
{
    stderr_capture err;
    xmlrpc_env env;
    char **list = (char **)1;

    xmlrpc_env_init(&env);
    // With the env already faulted, the reply is not read; the fault text and code appear in the
    // log line.
    xmlrpc_env_set_fault(&env, -504, "refused");
    EXPECT_EQ(parse_simple_list_response("caller", &env, nullptr, &list), -14);
    xmlrpc_env_clean(&env);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(err.take(), "caller/parse_simple_list_response: xmlrpc_client_callX() failed: refused (-504)\n");
}

/* Takes one int per element; a string element faults the walk. */
int take_int(xmlrpc_env *envP, xmlrpc_value *item, void *cookie, int i, int cnt)
{
    auto *out = static_cast<std::vector<int> *>(cookie);
    int v = 0;

    // On a read fault, the fault stays in envP and nothing is pushed, so later items are not
    // taken.
    xmlrpc_read_int(envP, item, &v);
    if (!envP->fault_occurred) {
        EXPECT_EQ((int)out->size(), i);
        EXPECT_EQ(cnt, 4);
        out->push_back(v);
    }
    return 0;
}

TEST(CustomList, WalksNamedMemberAndStopsTakingAfterAFault)
{
    stderr_capture err;
    xmlrpc_env env;
    std::vector<int> got;

    xmlrpc_env_init(&env);
    xmlrpc_value *r = reply("{s:(iisi)}", "items", 10, 20, "bad", 40);
    EXPECT_EQ(parse_custom_list("caller", &env, r, "items", take_int, &got), 2);
    // Two ints are taken before "bad" faults the env.
    EXPECT_TRUE(env.fault_occurred) << "the fault stays for the caller";
    xmlrpc_DECREF(r);
    xmlrpc_env_clean(&env);

    EXPECT_EQ(got, (std::vector<int>{10, 20}));
    EXPECT_EQ(count_of(err.take(), "caller/parse_custom_list: xmlrpc_array_read_item failed: "), 2);
}

TEST(CustomList, ReplyItselfAsArrayAndMissingMember)
{
    stderr_capture err;
    xmlrpc_env env;
    std::vector<int> got;

    xmlrpc_env_init(&env);
    xmlrpc_value *array = reply("(iiii)", 1, 2, 3, 4);
    // A null member name makes the reply itself the array, giving all four ints.
    EXPECT_EQ(parse_custom_list("caller", &env, array, nullptr, take_int, &got), 4);
    xmlrpc_DECREF(array);

    xmlrpc_value *r = reply("{s:i}", "result", 0);
    // The env is reused without cleaning, and a missing member returns -14 without calling
    // take_int.
    EXPECT_EQ(parse_custom_list("caller", &env, r, "items", take_int, &got), -14);
    xmlrpc_DECREF(r);
    xmlrpc_env_clean(&env);

    EXPECT_EQ(got.size(), 4u);
    // rfind at position 0 checks that the log starts with this prefix.
    EXPECT_EQ(err.take().rfind("caller/parse_custom_list: decompose value failed: ", 0), 0u);
}

} // namespace
