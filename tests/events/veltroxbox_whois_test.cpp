/*
 * Exercises the whois lookup against a local HTTP server started for each test. The fixture fills
 * method 0's URL template in args[0] with <MEDIA_ID> and <TAG> placeholders; each test sets the
 * server's reply, then checks the request line the server saw, the return code, the key/value list
 * and the log lines captured from stderr. texts_of copies the NULL-terminated reply list and frees
 * it, so every call's list is released.
 */
#include "client/strl.h"
#include "events/veltroxbox_whois.h"
#include "events/veltroxbox_whois_keys.h"
#include "tests/support/http_server.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

class Whois : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(http.start());
        use_template(http.base_url() + "/whois?id=<MEDIA_ID>&tag=<TAG>");
    }

    void use_template(const std::string &url) { strlcpy(w.args[0], url.c_str(), sizeof(w.args[0])); }

    /* The reply list as texts; empty for NULL. */
    static std::vector<std::string> texts_of(char ***plist)
    {
        std::vector<std::string> out;
        for (char **p = *plist; p && *p; p++)
            out.push_back(*p);
        veltroxbox_event_free_simple_list(plist);
        return out;
    }

    http_server http;
    veltroxbox_whois_meta_t w = {};
};

TEST_F(Whois, IdAndTagArePercentEncodedIntoTheUrl)
{
    http.respond(200, "k\tv\n");
    char **list = nullptr;

    stderr_capture err;
    // The return is the number of pairs, one here. The trailing # of the media id is dropped,
    // slashes stay, and &, ?, #, space, % and + are percent-encoded, in the id and the tag alike.
    EXPECT_EQ(veltroxbox_whois_req(&w, "clips/a&b?c#d e%f+g#", "news 1/2", &list), 1);
    texts_of(&list);
    ASSERT_EQ(http.request_lines().size(), 1u);
    EXPECT_EQ(http.request_lines()[0],
              "GET /whois?id=clips/a%26b%3Fc%23d%20e%25f%2Bg&tag=news%201/2 HTTP/1.1");
    EXPECT_NE(err.take().find("whois_method_0: querying " + http.base_url() +
                              "/whois?id=clips/a%26b%3Fc%23d%20e%25f%2Bg&tag=news%201/2\n"),
              std::string::npos);

    /* An empty tag fills its placeholder with nothing. */
    use_template(http.base_url() + "/w/<MEDIA_ID>?tag=<TAG>");
    EXPECT_EQ(veltroxbox_whois_req(&w, "\xc3\xa9t\xc3\xa9", "", &list), 1);
    texts_of(&list);
    ASSERT_EQ(http.request_lines().size(), 2u);
    // Non-ASCII bytes are encoded one by one with upper-case hex.
    EXPECT_EQ(http.request_lines()[1], "GET /w/%C3%A9t%C3%A9?tag= HTTP/1.1");
}

TEST_F(Whois, UrlThatDoesNotFitIsNeverSent)
{
    struct {
        const char *what;
        std::string tmpl;
        std::string id;
        const char *tag;
    } cases[] = {
        {"id too long", http.base_url() + "/whois?id=<MEDIA_ID>&tag=<TAG>", std::string(240, 'x'),
         "t"},
        {"text after the id no longer fits", http.base_url() + "/<MEDIA_ID>/" + std::string(220, 'p'),
         std::string(20, 'i'), "t"},
        {"second id placeholder", http.base_url() + "/<MEDIA_ID>?again=<MEDIA_ID>", "id", "t"},
        {"tag placeholder without a tag", http.base_url() + "/<MEDIA_ID>?tag=<TAG>", "id", nullptr},
    };
    for (const auto &c : cases) {
        use_template(c.tmpl);
        // Preset to a non-NULL marker so the test sees the call clear it on refusal.
        char **list = (char **)1;
        stderr_capture err;
        EXPECT_EQ(veltroxbox_whois_req(&w, c.id.c_str(), c.tag, &list), -22) << c.what;
        EXPECT_EQ(list, nullptr) << c.what;
        EXPECT_NE(err.take().find("whois_method_0: url does not fit or keeps a placeholder: "),
                  std::string::npos)
            << c.what;
    }
    EXPECT_TRUE(http.request_lines().empty());

    char **list = (char **)1;

    w.method = 1;
    EXPECT_EQ(veltroxbox_whois_req(&w, "id", "t", &list), -2);
    EXPECT_TRUE(http.request_lines().empty());
}

struct reply_case {
    const char *what;
    int status;
    std::string body;
    int rc;
    std::vector<std::string> list;
};

TEST_F(Whois, Replies)
{
    // Each line splits at its first TAB into key and value; a line starting with a TAB adds a
    // newline and its text to the previous value, or is dropped when no key precedes it. Carriage
    // returns are removed, empty lines and lines without a TAB are skipped, and the return counts
    // pairs, or -2 when none is found.
    const reply_case cases[] = {
        {"two pairs, one continued", 200, "a\tb\r\n\tc\r\nd\te\r\n", 2, {"a", "b\nc", "d", "e"}},
        {"value with tabs, empty lines, orphan continuation", 200,
         "\tlost\n\n\rkey\tv\t1\nno tab here\n", 1, {"key", "v\t1"}},
        {"last line without end", 200, "a\tb", 1, {"a", "b"}},
        {"no TABs", 200, "one\ntwo\n", -2, {}},
        {"empty", 200, "", -122, {}},
        {"not found", 404, "a\tb\n", -14, {}},
        {"server error", 500, "", -14, {}},
    };
    for (const reply_case &c : cases) {
        http.respond(c.status, c.body);
        char **list = (char **)1;
        stderr_capture err;
        EXPECT_EQ(veltroxbox_whois_req(&w, "id", "tag", &list), c.rc) << c.what;
        EXPECT_EQ(texts_of(&list), c.list) << c.what;
        std::string lines = err.take();
        // An HTTP error status is reported as a failed transfer with -14 whatever the body;
        // otherwise the log gives status 200 and the body size in bytes.
        if (c.rc == -14) {
            EXPECT_NE(lines.find("whois_method_0: curl failed: "), std::string::npos) << c.what;
        } else {
            EXPECT_NE(lines.find("whois_method_0: done, responce=200, size=" +
                                 std::to_string(c.body.size()) + "\n"),
                      std::string::npos)
                << c.what;
        }
        if (c.rc == -122) {
            EXPECT_NE(lines.find("whois_method_0: no data returned\n"), std::string::npos);
        }
    }
}

TEST_F(Whois, StalledReplyIsCutByTheTimeOut)
{
    http.respond(200, "a\tb\n", 30000);
    char **list = nullptr;
    auto start = std::chrono::steady_clock::now();

    stderr_capture err;
    EXPECT_EQ(veltroxbox_whois_req(&w, "id", "tag", &list), -14);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(list, nullptr);
    // The bound of 25 s sits below the 30 s reply delay, so passing shows the request was cut
    // short rather than answered.
    EXPECT_LT(took, std::chrono::seconds(25)) << "cut by the time-out, not the 30 s reply";
    EXPECT_NE(err.take().find("whois_method_0: curl failed: "), std::string::npos);
    http.stop();
}

TEST_F(Whois, ResolutionAsksOncePerEventEvenAfterAFailure)
{
    veltroxbox_event_t *cur = veltroxbox_event_create();
    strlcpy(cur->media_id, "clips/intro.mxf#", sizeof(cur->media_id));
    strlcpy(cur->tag, "T", sizeof(cur->tag));
    veltroxbox_event_t *ply[] = {cur};
    const char *keys[] = {"current.whois.a", "curr.whois.d", "current.whois.zz"};
    char **values = nullptr;
    int n = 0;

    http.respond(200, "a\tb\n\tc\nd\te\n");
    // Three whois keys on the same event share one request; a gets b\nc joined from the
    // continuation line, d gets e, and zz is absent so it stays NULL.
    veltroxbox_event_meta_pairs_resolve(cur, 0, 1, ply, (char **)keys, 3, &values, &n, &w);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(values[0], "b\nc");
    EXPECT_STREQ(values[1], "e");
    EXPECT_EQ(values[2], nullptr);
    veltroxbox_event_release_simple_list(&values, &n);
    ASSERT_EQ(http.request_lines().size(), 1u);
    EXPECT_EQ(http.request_lines()[0], "GET /whois?id=clips/intro.mxf&tag=T HTTP/1.1");

    http.respond(404, "");
    // The second resolve, answered 404, makes one request for all three keys and leaves each value
    // NULL.
    veltroxbox_event_meta_pairs_resolve(cur, 0, 1, ply, (char **)keys, 3, &values, &n, &w);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(values[i], nullptr);
    veltroxbox_event_release_simple_list(&values, &n);
    EXPECT_EQ(http.request_lines().size(), 2u) << "a failed lookup is not repeated for its event";

    veltroxbox_event_destroy(&cur);
}

} // namespace
