/* The client's own HTTP exchange: what the servers see and how failures
 * read, both as they were with xmlrpc-c's curl transport. */

#include "client/veltrox_http.h"
#include "client/veltrox_private.h"
#include "client/veltrox_reply_bounds.h"
#include "tests/support/http_server.h"
#include "tests/support/net_ports.h"
#include "tests/support/peak_memory.h"
#include "tests/support/sim_fixture.h"

#include <curl/curl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the fault body a server would send, with code and text as faultCode and faultString; the
// text goes in unescaped, so it must hold no XML markup.
std::string fault_reply(int code, const char *text)
{
    return "<?xml version=\"1.0\"?><methodResponse><fault><value><struct>"
           "<member><name>faultCode</name><value><int>" +
           std::to_string(code) +
           "</int></value></member><member><name>faultString</name><value><string>" + text +
           "</string></value></member></struct></value></fault></methodResponse>";
}

struct call_outcome {
    int code;
    std::string text;
};

// Makes one Play call and returns its fault code and text, the text empty on success; it also
// checks that a null reply always comes with a fault, and releases any reply.
call_outcome call(const std::string &url)
{
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_value *reply = xmlrpc_client_callX(&env, url.c_str(), "VeltroxIO.Play", "(i)", 1);
    // fault_string is read only when a fault occurred.
    call_outcome out = {env.fault_code, env.fault_occurred ? env.fault_string : ""};
    EXPECT_EQ(reply == NULL, env.fault_occurred != 0);
    if (reply)
        xmlrpc_DECREF(reply);
    xmlrpc_env_clean(&env);
    return out;
}

TEST(VeltroxHttp, FailuresKeepTheirCodesAndTexts)
{
    sim_client_init();
    http_server http;
    ASSERT_TRUE(http.start());
    const std::string url = http.base_url() + "/RPC2";

    struct {
        int status;
        std::string body;
        int code;
        const char *text; /* the fault text starts so */
    } cases[] = {
        {404, "nope", XMLRPC_NETWORK_ERROR, "HTTP response code is 404, not 200"},
        {302, "", XMLRPC_NETWORK_ERROR, "HTTP response code is 302, not 200"},
        {200, "hello", XMLRPC_PARSE_ERROR,
         "Unable to make sense of XML-RPC response from server.  Not valid XML."},
        {200, fault_reply(7, "refused"), 7, "RPC failed at server.  refused"},
        {200, "<methodResponse><params><param><value><i8>x</i8></value></param></params>"
              "</methodResponse>",
         XMLRPC_PARSE_ERROR, "reply refused: an <i8> value is not a 64-bit integer"},
    };
    for (const auto &c : cases) {
        http.respond(c.status, c.body);
        call_outcome out = call(url);
        EXPECT_EQ(out.code, c.code) << c.text;
        // rfind with position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(out.text.rfind(c.text, 0), 0u) << out.text;
    }

    // With nothing listening on the port, the fault is a network error whose text begins with
    // libcurl's failure wording.
    call_outcome closed = call("http://" + closed_hostport() + "/RPC2");
    EXPECT_EQ(closed.code, XMLRPC_NETWORK_ERROR);
    EXPECT_EQ(closed.text.rfind("libcurl failed to execute the HTTP POST transaction, "
                                "explaining:  ",
                                0),
              0u)
        << closed.text;

    http.respond(200, "<methodResponse><params><param><value><i4>5</i4></value></param>"
                      "</params></methodResponse>");
    // An empty text means this call succeeded, so none of the failures above left the client
    // unusable.
    EXPECT_EQ(call(url).text, "") << "the client works on after every failure";
}

TEST(VeltroxHttp, CallsCarryTheHeadersTheServersAlwaysSaw)
{
    sim_client_init();
    http_server http;
    ASSERT_TRUE(http.start());
    const std::string url = http.base_url() + "/RPC2";

    xmlrpc_env env;
    xmlrpc_env_init(&env);
    // The HTTP client is used directly so that only the request heads matter; replies are ignored,
    // and env is cleaned and set up again after each post so no fault carries over.
    veltrox_http_t *client = veltrox_http_create(&env, 5000);
    ASSERT_NE(client, nullptr);
    /* A small call and one far past curl's "Expect: 100-continue" size. */
    for (size_t size : {100u, 2u * 1024 * 1024}) {
        std::string body(size, 'x');
        const char *reply = NULL;
        size_t reply_len = 0;
        veltrox_http_post(&env, client, url.c_str(), body.data(), body.size(), &reply,
                          &reply_len);
        xmlrpc_env_clean(&env);
        xmlrpc_env_init(&env);
    }
    veltrox_http_destroy(client);
    xmlrpc_env_clean(&env);

    unsigned major = 0, minor = 0, point = 0;
    xmlrpc_version(&major, &minor, &point);
    // curl packs its version as 0xXXYYZZ, so the shifts give major, minor and patch for the agent
    // string, which joins them with the xmlrpc-c version.
    unsigned v = curl_version_info(CURLVERSION_NOW)->version_num;
    const std::string agent = "User-Agent: Xmlrpc-c/" + std::to_string(major) + "." +
                              std::to_string(minor) + "." + std::to_string(point) + " Curl/" +
                              std::to_string((v >> 16) & 0xff) + "." +
                              std::to_string((v >> 8) & 0xff) + "." + std::to_string(v & 0xff);

    std::vector<std::string> heads = http.request_heads();
    ASSERT_EQ(heads.size(), 2u);
    for (const std::string &head : heads) {
        EXPECT_EQ(head.rfind("POST /RPC2 HTTP/1.1\r\n", 0), 0u) << head;
        EXPECT_NE(head.find("\r\nContent-Type: text/xml\r\n"), std::string::npos) << head;
        EXPECT_NE(head.find("\r\n" + agent + "\r\n"), std::string::npos) << head;
        // No Expect header may appear, not even with the 2 MiB body, so the body is sent without
        // waiting for a 100 Continue.
        EXPECT_EQ(head.find("Expect"), std::string::npos) << head;
    }
    // 2097152 is 2 * 1024 * 1024, the second body's size.
    EXPECT_NE(heads[1].find("Content-Length: 2097152\r\n"), std::string::npos);
}

} // namespace

namespace {

TEST(VeltroxHttp, AnEndlessReplyFailsAtItsKindsLimit)
{
    sim_client_init();
    http_server http;
    ASSERT_TRUE(http.start());
    http.respond_endless(200);

    /* A status-only call: the small kind's limit, read no further. */
    const size_t limit = veltrox_reply_bounds("VeltroxIO.Play")->bytes;
    // peak_memory takes the resident size now, so grown_mib below measures what reading the
    // endless reply added.
    peak_memory peak;

    call_outcome out = call(http.base_url() + "/RPC2");
    EXPECT_EQ(out.code, XMLRPC_LIMIT_EXCEEDED_ERROR);
    // The reported count is limit + 1: reading stops at the first byte over the limit.
    EXPECT_EQ(out.text, "Unable to make sense of XML-RPC response from server.  XML-RPC response "
                        "too large.  Our limit is " +
                            std::to_string(limit) + " characters.  We got " +
                            std::to_string(limit + 1) +
                            " characters.  Use XMLRPC_TRACE_XML to see for yourself");
    if (peak.works()) {
        // Checked only where the peak can be measured: the growth may be the limit in MiB plus 24
        // MiB of slack, which a client that kept reading the endless body would pass.
        EXPECT_LT(peak.grown_mib(), limit / 1048576.0 + 24) << "MiB over the resident size";
    }

    http.respond(200, "<methodResponse><params><param><value><i4>5</i4></value></param>"
                      "</params></methodResponse>");
    EXPECT_EQ(call(http.base_url() + "/RPC2").text, "") << "the client works on";
}

/* A body of the kind's limit is read (and refused by the parser), one
 * byte more fails as over-long: its declared length ends the exchange. */
TEST(VeltroxHttp, ABodyAtTheLimitIsReadAndOneByteMoreFails)
{
    sim_client_init();
    http_server http;
    ASSERT_TRUE(http.start());
    const size_t limit = veltrox_reply_bounds("VeltroxIO.Play")->bytes;
    http.respond(200, std::string(limit, ' '));
    // A body of exactly limit spaces is read whole and then refused by the parser, so the code is
    // a parse error, not the limit error.
    EXPECT_EQ(call(http.base_url() + "/RPC2").code, XMLRPC_PARSE_ERROR) << "at the limit: read";
    http.respond(200, std::string(limit + 1, ' '));
    call_outcome out = call(http.base_url() + "/RPC2");
    EXPECT_EQ(out.code, XMLRPC_LIMIT_EXCEEDED_ERROR);
    EXPECT_NE(out.text.find("Our limit is " + std::to_string(limit) + " characters."),
              std::string::npos)
        << out.text;
}

} // namespace
