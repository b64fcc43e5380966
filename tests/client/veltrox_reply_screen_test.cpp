/*
 * Tests the screen that checks an XML-RPC response body before xmlrpc-c parses it: i8 texts it
 * refuses, bounds on body length, nesting depth, element count and struct members, and which set
 * of bounds each method gets. screen() runs veltrox_reply_screen in a fresh xmlrpc_env and returns
 * the result, fault code and fault text together. The later tests go end to end through a local
 * HTTP server or the sim: a bad i8 fails a schedule-log listing, hostile deep or wide replies fail
 * within bounded memory, and a folder of 10,000 items passes with a quarter of each bound to
 * spare.
 */
#include "client/veltrox.h"
#include "client/veltrox_http.h"
#include "client/veltrox_reply_screen.h"
#include "tests/sim/sim_hostile.h"
#include "tests/support/call_timeout.h"
#include "tests/support/http_server.h"
#include "tests/support/peak_memory.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace {

// The value goes in raw, so callers can place any markup inside one param of a methodResponse.
std::string response(const std::string &value)
{
    return "<?xml version=\"1.0\"?><methodResponse><params><param><value>" + value +
           "</value></param></params></methodResponse>";
}

/* The screen's verdict on body: 0, or -14 with the fault's code and text. */
struct verdict {
    int result;
    // Read whether or not a fault occurred, so a passing body is expected to show code 0.
    int code;
    // Left empty when there is no fault. Cases that pass then search it for "", which always
    // matches.
    std::string text;
};

verdict screen(const std::string &body,
               const veltrox_reply_bounds_t *bounds = veltrox_reply_bounds_max())
{
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    // The fault text is copied into the std::string before xmlrpc_env_clean, because cleaning the
    // env frees fault_string.
    verdict v = {veltrox_reply_screen(&env, body.data(), body.size(), bounds), env.fault_code,
                 env.fault_occurred ? env.fault_string : ""};
    // A nonzero result must always come with a fault set in the env, and a zero result with none.
    EXPECT_EQ(v.result != 0, env.fault_occurred != 0);
    xmlrpc_env_clean(&env);
    return v;
}

std::string times(const std::string &piece, size_t n)
{
    std::string out;
    for (size_t k = 0; k < n; k++)
        out += piece;
    return out;
}

/* n elements nested in each other. */
std::string nested(size_t n, const std::string &inner = "")
{
    // For example, nested(2, "<b/>") gives "<a><a><b/></a></a>".
    return times("<a>", n) + inner + times("</a>", n);
}

TEST(ReplyScreen, PassesWhatXmlrpcParsesSafelyAndRefusesBadI8Texts)
{
    // These cover a leading plus and leading zeros, both ends of the signed 64-bit range, a
    // namespace prefix, a space before '>', and i8 markup hidden inside a string, CDATA or a
    // comment.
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
        ASSERT_EQ(screen(body).result, 0) << v;
        /* Whatever passes, xmlrpc-c parses or refuses without harm. */
        xmlrpc_env env;
        xmlrpc_value *parsed = nullptr;
        int code = 0;
        const char *text = nullptr;
        xmlrpc_env_init(&env);
        // Only shows that parsing does no harm; the parse result is not checked.
        xmlrpc_parse_response2(&env, body.data(), body.size(), &parsed, &code, &text);
        if (parsed)
            xmlrpc_DECREF(parsed);
        // free on a null text does nothing, so this is fine when no fault string came back.
        free((void *)text);
        xmlrpc_env_clean(&env);
    }

    // These are refused for being one past either end of the range, a trailing space, a character
    // reference, a prefixed tag with bad text, and '>' inside an attribute.
    const char *refuse[] = {
        "<i8>x1</i8>", "<i8>1x</i8>", "<i8>-</i8>", "<i8>9223372036854775808</i8>",
        "<i8>-9223372036854775809</i8>", "<i8>5 </i8>", "<i8>&#49;</i8>", "<ex:i8>x</ex:i8>",
        "<i8 a='>'>y</i8>",
    };
    for (const char *v : refuse) {
        verdict got = screen(response(v));
        EXPECT_EQ(got.result, -14) << v;
        EXPECT_EQ(got.code, XMLRPC_PARSE_ERROR) << v;
    }
    /* A body cut inside the value. */
    EXPECT_EQ(screen("<i8>5").result, -14);
}

TEST(ReplyScreen, BoundsTheBodysLengthNestingAndElements)
{
    // The fields are bytes, units, depth and members, in the same order used at the three_quarters
    // line below: 1000 bytes, 40 units, 10 levels and 3 members per struct.
    const veltrox_reply_bounds_t b = {1000, 40, 10, 3};
    const std::string member = "<member><x/></member>";
    const std::string too_long = "XML-RPC response too large.  Our limit is 1000 characters.  "
                                 "We got 1001 characters.";
    // Worked example of the unit count: each <value> or <name> counts twice, so 20 empty values
    // use exactly 40 units and one more <x/> makes 41. "<values/>" counts once, so 5 values (10
    // units) plus 30 of them make 40.
    const struct {
        std::string body;
        int code; /* 0: passes */
        const char *says;
    } cases[] = {
        {nested(10), 0, ""},
        {nested(11), XMLRPC_LIMIT_EXCEEDED_ERROR, "nested too deep.  Our limit is 10 levels."},
        {nested(9, "<b/>"), 0, ""}, /* an empty element opens no level */
        {nested(9, "<b />"), 0, ""},
        {times("<a></a>", 40), 0, ""}, /* closed elements give their level back */
        {times("<a>", 40), XMLRPC_LIMIT_EXCEEDED_ERROR, "nested too deep"},
        {times("<x/>", 40), 0, ""},
        {times("<x/>", 41), XMLRPC_LIMIT_EXCEEDED_ERROR,
         "too many elements.  Our limit is 40, a value or a name counted twice."},
        /* A value and a member's name are tree nodes and values at once. */
        {times("<value/>", 20), 0, ""},
        {times("<value/>", 20) + "<x/>", XMLRPC_LIMIT_EXCEEDED_ERROR, "too many elements"},
        {times("<name></name>", 21), XMLRPC_LIMIT_EXCEEDED_ERROR, "too many elements"},
        {times("<value >", 5) + times("</value>", 5) + times("<values/>", 30), 0, ""},
        /* Members are counted per struct. */
        {"<struct>" + times(member, 3) + "</struct>", 0, ""},
        {"<struct>" + times(member, 4) + "</struct>", XMLRPC_LIMIT_EXCEEDED_ERROR,
         "a struct of too many members.  Our limit is 3."},
        {"<struct>" + times(member, 2) + "<member><value><struct>" + times(member, 3) +
             "</struct></value></member></struct><struct>" + times(member, 3) + "</struct>",
         0, ""},
        {"<struct>" + times(member, 2) + "<member><value><struct>" + times(member, 3) +
             "</struct></value></member>" + member + "</struct>",
         XMLRPC_LIMIT_EXCEEDED_ERROR, "too many members"},
        {"<struct>" + times("<member/>", 4) + "</struct>", XMLRPC_LIMIT_EXCEEDED_ERROR,
         "too many members"},
        /* Markup in comments, CDATA sections and declarations is no element. */
        {"<?xml version=\"1.0\"?>" + nested(10, "<!--" + nested(50) + "-->") +
             "<![CDATA[" + times("<x/>", 50) + "]]>",
         0, ""},
        {"<a b='<c><d>'>" + nested(9) + "</a>", 0, ""},
        {std::string(1000, ' '), 0, ""},
        {std::string(1001, ' '), XMLRPC_LIMIT_EXCEEDED_ERROR, too_long.c_str()},
        /* A document type's entities expand without bound. */
        {"<!DOCTYPE m [<!ENTITY a \"aaaa\">]><m>&a;</m>", XMLRPC_PARSE_ERROR,
         "holds a declaration"},
        {"<m><!ELEMENT x ANY></m>", XMLRPC_PARSE_ERROR, "holds a declaration"},
    };
    // A case's code of 0 means it must pass with result 0. Any other code means -14 with that
    // fault code.
    for (const auto &c : cases) {
        verdict got = screen(c.body, &b);
        EXPECT_EQ(got.result, c.code ? -14 : 0) << c.body.substr(0, 80);
        EXPECT_EQ(got.code, c.code) << c.body.substr(0, 80);
        // For passing cases c.says is "", so this check has nothing to test for them.
        EXPECT_NE(got.text.find(c.says), std::string::npos) << got.text;
        if (c.code) {
            // rfind with position 0 acts as a starts-with test on the fault text.
            EXPECT_EQ(got.text.rfind("Unable to make sense of XML-RPC response from server.  ", 0),
                      0u)
                << got.text;
        }
    }
}

TEST(ReplyScreen, EachKindOfCallHasItsBounds)
{
    // Each method's bounds are compared by pointer, so methods that share a kind share one static
    // set.
    const veltrox_reply_bounds_t *small = veltrox_reply_bounds("VeltroxIO.GetStatus");
    const veltrox_reply_bounds_t *listing = veltrox_reply_bounds("VeltroxLib.LibListItems");
    const veltrox_reply_bounds_t *image = veltrox_reply_bounds("VeltroxLib.LibThumbItem");
    EXPECT_LE(small->bytes, 256u * 1024);
    EXPECT_LE(small->units, 16384u);
    EXPECT_GE(image->bytes, 16u * 1024 * 1024);
    EXPECT_LE(image->units, 16384u);
    // A listing gets the same set as the widest bounds.
    EXPECT_EQ(listing, veltrox_reply_bounds_max());
    const struct {
        const char *method;
        const veltrox_reply_bounds_t *kind;
    } cases[] = {
        {"VeltroxIO.Play", small},
        {"VeltroxIO.SettingsGet", small},
        {"VeltroxLib.LibMetaItem", small},
        {"VeltroxLib.LibState", small},
        {"VeltroxSched.SchedGetState", small},
        {nullptr, small},
        {"VeltroxLib.LibThumbOverlay", image},
        {"VeltroxLib.LibListDirs", listing},
        {"VeltroxIO.PlaylistItems", listing},
        {"VeltroxFileTransfer.ListRemote", listing},
        {"VeltroxSched.SchedListLogs", listing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(veltrox_reply_bounds(c.method), c.kind) << (c.method ? c.method : "NULL");
    // Listing must be the largest set in bytes and units. Every set's depth must lie between 21
    // and 64, and its members between 64 and 4096.
    for (const veltrox_reply_bounds_t *b : {small, listing, image}) {
        EXPECT_GT(b->depth, 20) << "the deepest reply of the methods";
        EXPECT_LE(b->depth, 64);
        EXPECT_GE(b->members, 64) << "the largest struct of the replies";
        EXPECT_LE(b->members, 4096);
        EXPECT_LE(b->bytes, listing->bytes);
        EXPECT_LE(b->units, listing->units);
    }
}

TEST(ReplyScreen, TheClientRefusesABadI8ReplyAndReadsAGoodOne)
{
    sim_client_init();
    http_server http;
    ASSERT_TRUE(http.start());
    std::string url = http.base_url() + "/RPC2";

    // Builds a reply with one schedule-log entry whose start field carries the given i8 text as it
    // stands.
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
    // The returned 1 is the number of entries. The entry and the array are freed separately below.
    ASSERT_EQ(veltrox_sched_log_list(&url[0], &logs), 1);
    EXPECT_EQ(logs[0]->start, 1800000000);
    EXPECT_EQ(logs[0]->calc, 2);
    free(logs[0]);
    free(logs);

    http.respond(200, log_reply("x1800000000"));
    stderr_capture err;
    // The bad i8 text fails the whole call, leaves logs null and writes a line naming the cause to
    // stderr.
    EXPECT_EQ(veltrox_sched_log_list(&url[0], &logs), -14);
    EXPECT_EQ(logs, nullptr);
    EXPECT_NE(err.take().find("not a 64-bit integer"), std::string::npos);
}

/* A hostile server's replies, well under xmlrpc-c's own limit: a status
 * poll and a folder listing fail with the over-long reply's code and line,
 * the program's memory stays within the reply's length plus 16 MiB (a
 * status poll's within 16 MiB: its body is not even read), where xmlrpc-c
 * alone would take some 900 MB for the 2,000,000 values and overflow the
 * stack freeing the 100,000 levels. */
TEST(ReplyScreen, HostileRepliesFailTheCallInBoundedMemory)
{
    sim_client_init();
    http_server http;
    ASSERT_TRUE(http.start());
    std::string url = http.base_url() + "/RPC2";
    const std::string deep = sim::deep_reply(100000);
    const std::string wide = sim::empty_values_reply(2000000);
    // If wide fit the byte bound of a status poll, its size alone would refuse it. Under the
    // listing's byte bound, it has to be refused by its element count instead.
    ASSERT_LT(wide.size(), veltrox_reply_bounds("VeltroxLib.LibListItems")->bytes)
        << "under the listing's length limit: the element count refuses it";

    const struct {
        const char *what;
        const std::string &body;
        bool listing;
        const char *says;
        // Status cases allow 16 MiB. Listing cases allow the body's own size in MiB plus 16; for
        // example, a 40 MiB body may grow memory by at most 56 MiB.
        double mib;
    } cases[] = {
        {"deep status", deep, false, "too large", 16},
        {"wide status", wide, false, "too large", 16},
        {"deep listing", deep, true, "nested too deep", deep.size() / 1048576.0 + 16},
        {"wide listing", wide, true, "too many elements", wide.size() / 1048576.0 + 16},
    };
    for (const auto &c : cases) {
        http.respond(200, c.body);
        stderr_capture err;
        // The peak is measured from here for each case, so the earlier cases do not count toward
        // it.
        peak_memory peak;
        int r;
        const char *method;
        if (c.listing) {
            veltrox_lib_item_t **items = nullptr;
            r = veltrox_lib_list_items(&url[0], (char *)"/news", &items);
            EXPECT_EQ(items, nullptr) << c.what;
            method = "VeltroxLib.LibListItems";
        } else {
            veltrox_status_t s;
            r = veltrox_getstatus(&url[0], &s);
            method = "VeltroxIO.GetStatus";
        }
        EXPECT_EQ(r, -14) << c.what;
        // The memory bound is checked only where peak_memory can measure on this platform.
        if (peak.works()) {
            EXPECT_LT(peak.grown_mib(), c.mib) << c.what;
        }
        std::string line = err.take();
        // The stderr line must name the call's URL and method, followed by xmlrpc-c's usual prefix
        // for a response it could not read.
        EXPECT_NE(line.find("xmlrpc_client_callX(" + url + ", " + method +
                            ") failed: Unable to make sense of XML-RPC response from server.  "),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        EXPECT_NE(line.find("(-509)"), std::string::npos) << line;
    }

    /* The same client reads a sound reply after them. */
    http.respond(200, response("<struct><member><name>result</name><value><i4>0</i4></value>"
                               "</member><member><name>list</name><value><array><data>"
                               "</data></array></value></member></struct>"));
    // Shows the refused replies left the client able to read a later reply.
    veltrox_lib_item_t **items = nullptr;
    EXPECT_EQ(veltrox_lib_list_items(&url[0], (char *)"/news", &items), 0);
    free(items);
}

/* The largest real listing: a library folder of 10,000 items is read whole,
 * and its reply keeps a quarter of every bound to spare. */
TEST_F(SimTest, AFolderOfTenThousandItemsIsListedWithRoomToSpare)
{
    {
        // The sim's lock is held only inside this block, while the 10,000 items are added.
        auto w = sim().lock();
        for (int n = 0; n < 10000; n++)
            w->library.add_item("/news/clip_" + std::to_string(n) + ".mxf", 10);
    }
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    // A raw HTTP client returns the reply body unparsed, so the test can screen it against bounds
    // of its own.
    veltrox_http_t *http = veltrox_http_create(&env, CALL_TIMEOUT_ROOMY_MS);
    ASSERT_NE(http, nullptr);
    const std::string call = "<?xml version=\"1.0\"?><methodCall><methodName>"
                             "VeltroxLib.LibListItems</methodName><params><param><value>"
                             "<string>/news</string></value></param></params></methodCall>";
    const char *body = nullptr;
    size_t len = 0;
    veltrox_http_post(&env, http, url(), call.data(), call.size(), &body, &len);
    ASSERT_FALSE(env.fault_occurred) << env.fault_string;
    const veltrox_reply_bounds_t *listing = veltrox_reply_bounds("VeltroxLib.LibListItems");
    // Bytes and units are cut to three quarters, with the division done first; for example, 1000
    // bytes give 1000/4*3 = 750. Depth and members stay as they are.
    const veltrox_reply_bounds_t three_quarters = {listing->bytes / 4 * 3, listing->units / 4 * 3,
                                                   listing->depth, listing->members};
    // An empty fault text means the body passed the tighter bounds.
    EXPECT_EQ(screen(std::string(body, len), &three_quarters).text, "");
    veltrox_http_destroy(http);
    xmlrpc_env_clean(&env);

    /* The listing is slow work for a sanitizer build on a busy machine:
     * this checks that it is read whole, how soon is library_list_bench's. */
    call_timeout_scope roomy(CALL_TIMEOUT_ROOMY_MS);
    veltrox_lib_item_t **items = nullptr;
    // The returned count must be 10000. Each item and then the array are freed by the caller.
    ASSERT_EQ(veltrox_lib_list_items(url(), (char *)"/news", &items), 10000);
    for (int n = 0; n < 10000; n++)
        free(items[n]);
    free(items);
}

} // namespace
