#include "client/veltrox.h"
#include "client/veltrox_reply_screen.h"
#include "tests/support/http_server.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace {

std::string response(const std::string &value)
{
    return "<?xml version=\"1.0\"?><methodResponse><params><param><value>" + value +
           "</value></param></params></methodResponse>";
}

TEST(ReplyScreen, PassesWhatXmlrpcParsesSafelyAndRefusesBadI8Texts)
{
    const char *pass[] = {
        "<i8>5</i8>",
        "<i8>+5</i8>",
        "<i8>007</i8>",
        "<i8>-9223372036854775808</i8>",
        "<i8>9223372036854775807</i8>",
        "<ex:i8>-1</ex:i8>",
        "<i8 >12</i8>",
        "<i4>x</i4>", /* xmlrpc-c refuses other types by itself */
        "<string>&lt;i8&gt;x</string>",
        "<string><![CDATA[<i8>x</i8>]]></string>",
        "<string>a<!-- <i8>x</i8> -->b</string>",
        "<struct><member><name>i8</name><value><string>x</string></value></member></struct>",
    };
    for (const char *v : pass) {
        std::string body = response(v);
        ASSERT_EQ(veltrox_reply_screen(body.data(), body.size()), 0) << v;
        /* Whatever passes, xmlrpc-c parses or refuses without harm. */
        xmlrpc_env env;
        xmlrpc_value *parsed = nullptr;
        int code = 0;
        const char *text = nullptr;
        xmlrpc_env_init(&env);
        xmlrpc_parse_response2(&env, body.data(), body.size(), &parsed, &code, &text);
        if (parsed)
            xmlrpc_DECREF(parsed);
        free((void *)text);
        xmlrpc_env_clean(&env);
    }

    const char *refuse[] = {
        "<i8>x1</i8>", "<i8>1x</i8>", "<i8>-</i8>", "<i8>9223372036854775808</i8>",
        "<i8>-9223372036854775809</i8>", "<i8>5 </i8>", "<i8>&#49;</i8>", "<ex:i8>x</ex:i8>",
        "<i8 a='>'>y</i8>",
    };
    for (const char *v : refuse) {
        std::string body = response(v);
        EXPECT_EQ(veltrox_reply_screen(body.data(), body.size()), -14) << v;
    }
    /* A body cut inside the value. */
    EXPECT_EQ(veltrox_reply_screen("<i8>5", 5), -14);
}

TEST(ReplyScreen, TheClientRefusesABadI8ReplyAndReadsAGoodOne)
{
    sim_client_init();
    http_server http;
    ASSERT_TRUE(http.start());
    std::string url = http.base_url() + "/RPC2";

    auto log_reply = [](const char *start) {
        return response("<struct><member><name>result</name><value><i4>0</i4></value></member>"
                        "<member><name>list</name><value><array><data><value><struct>"
                        "<member><name>start</name><value><i8>" +
                        std::string(start) +
                        "</i8></value></member>"
                        "<member><name>calc</name><value><i8>2</i8></value></member>"
                        "<member><name>status</name><value><i4>1</i4></value></member>"
                        "<member><name>start_time</name><value><i4>0</i4></value></member>"
                        "<member><name>duration</name><value><i4>60</i4></value></member>"
                        "<member><name>tc</name><value><i4>-1</i4></value></member>"
                        "<member><name>origin</name><value>o</value></member>"
                        "<member><name>mode</name><value>m</value></member>"
                        "<member><name>enc</name><value>e</value></member>"
                        "<member><name>transfer</name><value></value></member>"
                        "<member><name>prefix</name><value></value></member>"
                        "</struct></value></data></array></value></member></struct>");
    };

    veltrox_sched_log_t **logs = nullptr;
    http.respond(200, log_reply("1800000000"));
    ASSERT_EQ(veltrox_sched_log_list(&url[0], &logs), 1);
    EXPECT_EQ(logs[0]->start, 1800000000);
    EXPECT_EQ(logs[0]->calc, 2);
    free(logs[0]);
    free(logs);

    http.respond(200, log_reply("x1800000000"));
    stderr_capture err;
    EXPECT_EQ(veltrox_sched_log_list(&url[0], &logs), -14);
    EXPECT_EQ(logs, nullptr);
    EXPECT_NE(err.take().find("not a 64-bit integer"), std::string::npos);
}

} // namespace
