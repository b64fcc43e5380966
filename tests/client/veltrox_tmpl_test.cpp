/*
 * Exercises the veltrox client's template calls against the simulator, and without it the builders
 * of the asset array and the variable struct. Lists pass between test and client as
 * NULL-terminated heap arrays of strdup'd strings. heap_list builds one, texts_of reads one, and
 * free_list releases one and sets the caller's pointer to nullptr, so a later get starts a fresh
 * list. Many tests check the exact stderr line and, through the simulator's recorded calls, that a
 * refused call sent nothing. The text tests run each case through both the insert call and the
 * render call.
 */
#include "client/strl.h"
#include "client/veltrox_private.h"
#include "client/veltrox_tmpl_args.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

using sim::arr;
using sim::st;
using sim::str;

/* A NULL-terminated heap list as the client hands them out. */
char **heap_list(const std::vector<std::string> &texts)
{
    // calloc zeroes the extra slot, which becomes the NULL terminator.
    char **list = (char **)calloc(texts.size() + 1, sizeof(char *));
    for (size_t i = 0; i < texts.size(); i++)
        list[i] = strdup(texts[i].c_str());
    return list;
}

std::vector<std::string> texts_of(char **list)
{
    std::vector<std::string> texts;
    // A NULL list reads as empty.
    for (char **p = list; p && *p; p++)
        texts.push_back(*p);
    return texts;
}

void free_list(char ***plist)
{
    for (char **p = *plist; p && *p; p++)
        free(*p);
    // The pointer is cleared so that a following get starts a new list instead of appending to
    // freed memory.
    free(*plist);
    *plist = nullptr;
}

class Templates : public SimTest {};

TEST_F(Templates, SetThenGetKeepsLayerTextsByteForByteAfterTheCallersEntries)
{
    // The layers carry CR, LF, tab and multi-byte UTF-8, so any rewriting of bytes on the way
    // would show.
    const std::vector<std::string> layers = {
        "text=line one\r\nline\ttwo\n",
        "font=Grüße \xe2\x80\x94 \xe6\x97\xa5\xe6\x9c\xac",
    };
    char one[] = "lower third";
    ASSERT_EQ(veltrox_lib_tmpl_add(url(), one), 0);

    // The caller keeps ownership of the list it passes to set and frees it right after.
    char **out = heap_list(layers);
    EXPECT_EQ(veltrox_lib_tmpl_set(url(), one, out), 0);
    free_list(&out);

    /* Each layer travels as a one-element array of base64 bytes. */
    std::vector<sim::value> sent = params_of("VeltroxLib.LibTemplateSet");
    // The two parameters are the template name and the list of layers.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], arr({arr({sim::b64(layers[0])}), arr({sim::b64(layers[1])})}));
    EXPECT_EQ(sim().lock()->templates.store[one].layers, layers);

    char **in = heap_list({"kept"});
    // get returns the number of layers it appended (2), not the new length of the list (3).
    EXPECT_EQ(veltrox_lib_tmpl_get(url(), one, &in), 2);
    EXPECT_EQ(texts_of(in), (std::vector<std::string>{"kept", layers[0], layers[1]}));
    free_list(&in);

    /* A NULL list stores no layers; a NULL start gets a list of its own. */
    EXPECT_EQ(veltrox_lib_tmpl_set(url(), one, nullptr), 0);
    EXPECT_TRUE(sim().lock()->templates.store[one].layers.empty());
    // in is nullptr after free_list, so get allocates a list that holds only the terminator.
    EXPECT_EQ(veltrox_lib_tmpl_get(url(), one, &in), 0);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in[0], nullptr);
    free_list(&in);
}

/* A get the server refuses hands back its result and no layers: it is not
 * a template without layers. */
TEST_F(Templates, RefusedGetReturnsTheRefusalAndAppendsNothing)
{
    const struct {
        const char *what;
        sim::value reply; /* null kind: the simulator's own answer */
        int result;
    } cases[] = {
        {"unknown template", sim::value(), -2},
        {"refusal with layers", st({{"result", sim::i4(-13)}, {"list", arr({arr({sim::b64("x")})})}}),
         -13},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.reply.kind != sim::kind::nil)
            sim().reply_with("VeltroxLib.LibTemplateGet", c.reply);
        char name[] = "nowhere";
        char **in = heap_list({"kept"});
        stderr_capture err;
        // Both refusals return the server's result and leave the list exactly as passed, with
        // nothing appended after "kept".
        EXPECT_EQ(veltrox_lib_tmpl_get(url(), name, &in), c.result);
        EXPECT_EQ(texts_of(in), std::vector<std::string>{"kept"});
        EXPECT_NE(err.take().find("veltrox_lib_tmpl_get: VeltroxLib.LibTemplateGet return "),
                  std::string::npos);
        free_list(&in);
    }
}

/* A template whose reply cannot be read whole is refused as a whole: with
 * the layers that could be read, the next edit would store them over all of
 * it. */
TEST_F(Templates, GetWithAnUnreadableLayerAppendsNothing)
{
    // The base64 of this text decodes to bytes with a NUL inside, which a C string layer cannot
    // hold whole; the case expects that element refused.
    const std::string nul_layer = std::string("comment: Two\n") + '\0' + "key: end 0/0:100%x100%:100\n";
    // Wraps a value in the one-element array that each layer travels in.
    auto layer = [](const sim::value &v) { return arr({v}); };
    const struct {
        const char *what;
        std::vector<sim::value> list;
        const char *line; /* names the element */
    } cases[] = {
        {"plain string in the middle",
         {layer(sim::b64("comment: One\n")), layer(str("comment: Two\n")),
          layer(sim::b64("comment: Three\n"))},
         "element 1 of the list cannot be read, reply refused"},
        {"plain string first", {layer(str("comment: One\n")), layer(sim::b64("comment: Two\n"))},
         "element 0 of the list cannot be read, reply refused"},
        {"plain string last", {layer(sim::b64("comment: One\n")), layer(str("comment: Two\n"))},
         "element 1 of the list cannot be read, reply refused"},
        {"a NUL byte inside a layer", {layer(sim::b64("comment: One\n")), layer(sim::b64(nul_layer))},
         "element 1 of the list cannot be read, reply refused"},
        {"an element that is no array", {layer(sim::b64("comment: One\n")), sim::b64("comment: Two\n")},
         "element 1 of the list cannot be read, reply refused"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sim().reply_with("VeltroxLib.LibTemplateGet",
                         st({{"result", sim::i4(0)}, {"list", arr(c.list)}}));
        char name[] = "promo";
        char **in = heap_list({"kept"});
        stderr_capture err;
        // One unreadable element makes the whole get fail with -14, wherever it sits in the list.
        EXPECT_EQ(veltrox_lib_tmpl_get(url(), name, &in), -14);
        EXPECT_EQ(texts_of(in), std::vector<std::string>{"kept"});
        std::string text = err.take();
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        free_list(&in);
    }

    /* The simulator's own broken answer, and a whole one after it. */
    sim().clear_overrides();
    // plain_layers = {1} makes the simulator send layer 1 as a plain string instead of base64.
    sim().lock()->templates.store["promo"].layers = {"comment: One\n", "comment: Two\n"};
    sim().lock()->templates.store["promo"].plain_layers = {1};
    char name[] = "promo";
    char **in = nullptr;
    // in starts as nullptr, and even on failure get leaves it pointing to an allocated, empty
    // list.
    EXPECT_EQ(veltrox_lib_tmpl_get(url(), name, &in), -14);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in[0], nullptr);
    sim().lock()->templates.store["promo"].plain_layers.clear();
    // Once layer 1 is base64 again, the same call appends both layers to the empty list left by
    // the failed get.
    EXPECT_EQ(veltrox_lib_tmpl_get(url(), name, &in), 2);
    EXPECT_EQ(texts_of(in), (std::vector<std::string>{"comment: One\n", "comment: Two\n"}));
    free_list(&in);
}

TEST_F(Templates, FontsAppendFamilyTabStyle)
{
    sim().lock()->templates.fonts = {{"Sans", "Bold"}, {"Serif", "Regular"}};

    // fonts2 appends each font as family, tab, style after the caller's entry and returns only the
    // two it added.
    char **list = heap_list({"Mono\tItalic"});
    EXPECT_EQ(veltrox_lib_tmpl_fonts2(url(), &list), 2);
    EXPECT_EQ(texts_of(list), (std::vector<std::string>{"Mono\tItalic", "Sans\tBold", "Serif\tRegular"}));
    free_list(&list);

    // list is nullptr here after free_list, so fonts starts a list of its own.
    EXPECT_EQ(veltrox_lib_tmpl_fonts(url(), &list), 2);
    EXPECT_EQ(texts_of(list), (std::vector<std::string>{"Sans\tBold", "Serif\tRegular"}));
    free_list(&list);
}

TEST_F(Templates, NameOperationsPassTheServersResultThrough)
{
    char a[] = "a", b[] = "b", c[] = "c", missing[] = "missing";
    sim().lock()->templates.store["b"].layers = {"layer of b"};
    sim().lock()->templates.store["b"].vars = {"current.ply.title"};

    // The simulator returns -17 for a name that already exists and -2 for a missing one, and the
    // client passes both through.
    EXPECT_EQ(veltrox_lib_tmpl_add(url(), a), 0);
    EXPECT_EQ(veltrox_lib_tmpl_add(url(), a), -17);
    EXPECT_EQ(veltrox_lib_tmpl_replace(url(), a, b), 0);
    EXPECT_EQ(veltrox_lib_tmpl_clone(url(), a, c), 0);
    EXPECT_EQ(veltrox_lib_tmpl_rename(url(), c, b), -17);
    EXPECT_EQ(veltrox_lib_tmpl_del(url(), b), 0);
    EXPECT_EQ(veltrox_lib_tmpl_rename(url(), c, b), 0);
    EXPECT_EQ(veltrox_lib_tmpl_del(url(), missing), -2);

    char **names = nullptr;
    EXPECT_EQ(veltrox_lib_list_templates(url(), &names), 2);
    EXPECT_EQ(texts_of(names), (std::vector<std::string>{"a", "b"}));
    free_list(&names);

    // b's variable survives through a chain. After replace, a holds b's content; c is cloned from
    // a; and c is renamed to b once the old b is gone.
    EXPECT_EQ(veltrox_lib_list_template_vars(url(), b, &names), 1);
    EXPECT_EQ(texts_of(names), (std::vector<std::string>{"current.ply.title"}));
    free_list(&names);

    stderr_capture err;
    // A missing template gives -2 and leaves names as nullptr.
    EXPECT_EQ(veltrox_lib_list_template_vars(url(), missing, &names), -2);
    EXPECT_EQ(names, nullptr);
    EXPECT_NE(err.take().find("veltrox_lib_list_template_vars/parse_simple_list_response: return -2"),
              std::string::npos);
}

/* The builder of the asset array and the variable struct, over the counts
 * and NULL entries that callers pass. */
struct builder_case {
    const char *what;
    // -1 walks the array up to the first NULL; any other count reads exactly that many entries and
    // skips NULL ones.
    int count;
    std::vector<const char *> keys; /* {} with null_keys: a NULL array */
    std::vector<const char *> vals;
    // null_keys and null_vals pass a NULL array in place of the vectors' data.
    bool null_keys;
    bool null_vals;
    sim::value want;
};

sim::value decoded(xmlrpc_value *v)
{
    // from_xmlrpc converts the built value; the DECREF then releases the builder's reference, so
    // callers must not use v afterwards.
    xmlrpc_env_guard env;
    sim::value out = sim::from_xmlrpc(&env, v);
    EXPECT_FALSE(env.failed());
    xmlrpc_DECREF(v);
    return out;
}

TEST(TemplateArgs, VariablesTable)
{
    // In the first case the NULL-terminated walk stops at b, because b's value is NULL even though
    // its key is not.
    const builder_case cases[] = {
        {"NULL-terminated, stops at the first NULL value", -1, {"a", "b", nullptr}, {"x", nullptr},
         false, false, st({{"a", str("x")}})},
        {"counted, skips a NULL value", 2, {"a", "b", nullptr}, {"x", nullptr}, false, false,
         st({{"a", str("x")}})},
        {"counted, skips a NULL key", 3, {nullptr, "b", "c"}, {"x", "y", "z"}, false, false,
         st({{"b", str("y")}, {"c", str("z")}})},
        {"a key given twice keeps its last value", 3, {"k", "j", "k"}, {"1", "2", "3"}, false, false,
         st({{"k", str("3")}, {"j", str("2")}})},
        {"count 0", 0, {"a"}, {"x"}, false, false, st()},
        {"NULL keys with a count", 3, {}, {"x", "y", "z"}, true, false, st()},
        {"NULL values with a count", 2, {"a", "b"}, {}, false, true, st()},
        {"NULL values, NULL-terminated", -1, {"a", nullptr}, {}, false, true, st()},
    };
    for (const builder_case &c : cases) {
        // A fresh env for each case keeps a failure in one build from carrying into the next.
        xmlrpc_env_guard env;
        xmlrpc_value *v = veltrox_tmpl_vars_build(
            &env, c.count, c.null_keys ? nullptr : (char **)c.keys.data(),
            c.null_vals ? nullptr : (char **)c.vals.data());
        // A count of 0 or a NULL array gives an empty struct, never NULL.
        ASSERT_NE(v, nullptr) << c.what;
        EXPECT_EQ(decoded(v), c.want) << c.what;
    }
}

TEST(TemplateArgs, AssetsTable)
{
    // With -1, {"a", "b", nullptr, "c"} stops before c, while a count skips NULLs and goes on.
    const builder_case cases[] = {
        {"count 0", 0, {"a", nullptr}, {}, false, false, arr()},
        {"NULL-terminated, empty", -1, {nullptr, "b"}, {}, false, false, arr()},
        {"NULL-terminated", -1, {"a", "b", nullptr, "c"}, {}, false, false, arr({str("a"), str("b")})},
        {"counted, skips NULL entries", 3, {"a", nullptr, "b"}, {}, false, false,
         arr({str("a"), str("b")})},
        {"NULL list with a count", 2, {}, {}, true, false, arr()},
    };
    for (const builder_case &c : cases) {
        xmlrpc_env_guard env;
        xmlrpc_value *v =
            veltrox_tmpl_assets_build(&env, c.count, c.null_keys ? nullptr : (char **)c.keys.data());
        ASSERT_NE(v, nullptr) << c.what;
        EXPECT_EQ(decoded(v), c.want) << c.what;
    }
}

TEST_F(Templates, InsertSendsNullCookieAsEmptyAndQueuesTheClip)
{
    char name[] = "clips/news/intro.mxf";
    // The asset count of -1 in the second insert stops at this NULL, so two assets are sent.
    const char *assets[] = {"lower third", "logo", nullptr};
    const char *keys[] = {"current.ply.title", "current.meta.x"};
    // The NULL value drops its key, so only current.ply.title is sent.
    const char *vals[] = {"News", nullptr};
    char cookie[] = "row-7";

    // The first insert goes at position 0 with in 0, out 24, no assets or variables, and a cookie.
    EXPECT_EQ(veltrox_playlist_insert_template(url(), 0, name, 0, 24, 0, nullptr, 0, nullptr,
                                               nullptr, cookie),
              0);
    // The second insert goes at position -1 with in 10, out 59, asset count -1, two variables and
    // a NULL cookie.
    EXPECT_EQ(veltrox_playlist_insert_template(url(), -1, name, 10, 59, -1, (char **)assets, 2,
                                               (char **)keys, (char **)vals, nullptr),
              0);

    std::vector<sim::call> sent = calls("VeltroxIO.PlaylistInsertTemplate");
    ASSERT_EQ(sent.size(), 2u);
    const std::vector<sim::value> &p = sent[1].params;
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0], sim::i4(-1));
    EXPECT_EQ(p[4], arr({str("lower third"), str("logo")}));
    EXPECT_EQ(p[5], st({{"current.ply.title", str("News")}}));
    EXPECT_EQ(p[6], str(""));
    {
        auto w = sim().lock();
        ASSERT_EQ(w->channel.count(), 2);
        EXPECT_EQ(w->channel.playlist[1].in, 10);
        // dur counts in and out inclusively: 59 - 10 + 1 = 50.
        EXPECT_EQ(w->channel.playlist[1].dur, 50);
    }

    /* The current clip's cookie comes back with the channel's status. */
    veltrox_status_t status;
    // The first clip is current, so its cookie comes back in the status.
    EXPECT_EQ(veltrox_getstatus(url(), &status), 0);
    EXPECT_STREQ(status.cookie, "row-7");
}

TEST_F(Templates, BuildCopiesTheFileNameAndLeavesDstOnFailure)
{
    char dst[260] = "untouched";
    char name[] = "clips/a.mxf";
    const char *assets[] = {"logo"};

    // The simulator answers with the built file name, and the client copies it into dst.
    EXPECT_EQ(veltrox_lib_build_template(url(), dst, name, 0, 99, 1, (char **)assets, 0, nullptr,
                                         nullptr, nullptr),
              0);
    EXPECT_STREQ(dst, "render-1.mxf");
    std::vector<sim::value> p = params_of("VeltroxLib.LibTemplateBuild");
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[1], str("")) << "a NULL cookie is sent as the empty string";

    strlcpy(dst, "untouched", sizeof(dst));
    stderr_capture err;
    // The server answers -22 for these bounds. dst keeps its text, and the line carries
    // strerror(22).
    EXPECT_EQ(veltrox_lib_build_template(url(), dst, name, 99, 0, 0, nullptr, 0, nullptr, nullptr,
                                         nullptr),
              -22);
    EXPECT_STREQ(dst, "untouched");
    EXPECT_NE(err.take().find("VeltroxLib.LibTemplateBuild return -22 (" +
                              std::string(strerror(22)) + ")\n"),
              std::string::npos);

    // Without the value member the reply cannot be decomposed, so the call gives -14 and dst is
    // still untouched.
    sim().drop_member("VeltroxLib.LibTemplateBuild", "value");
    EXPECT_EQ(veltrox_lib_build_template(url(), dst, name, 0, 9, 0, nullptr, 0, nullptr, nullptr,
                                         nullptr),
              -14);
    EXPECT_STREQ(dst, "untouched");
    EXPECT_NE(err.take().find("xmlrpc_decompose_value failed"), std::string::npos);
}

/* Every text of a template insert or render reaches the server as valid
 * UTF-8 of what xmlrpc-c can carry, or the call is refused with a line
 * naming the field and nothing is sent. */
struct text_case {
    const char *what;
    // Selects which of the call's five texts carries the case's text; the others get plain ASCII.
    enum slot_t { NAME, COOKIE, ASSET, KEY, VALUE } slot;
    std::string text;
    const char *refusal; /* the field named in the line; nullptr: sent */
};

const std::string e_acute = "\xc3\xa9";
std::string repeated(const std::string &s, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += s;
    return out;
}

/* "current.meta.k" and e-acutes, cut at 259 bytes as bytes and as whole
 * characters. */
const std::string long_key = "current.meta.k" + repeated(e_acute, 130);
// strlcpy_utf8 into 260 bytes keeps at most 259 and backs off to a character boundary. long_key is
// 14 + 260 = 274 bytes, and 14 + 122 * 2 = 258 bytes remain.
std::string whole_cut(const std::string &s)
{
    char buf[260];
    strlcpy_utf8(buf, s.c_str(), sizeof(buf));
    return buf;
}

TEST_F(Templates, TextsThatCannotBeSentAreRefusedNamingTheField)
{
    // A refusal names the field by its place: the value by its key in brackets, the key by its
    // index 1 in keys, and the asset by index 0. The key cut at 259 bytes keeps 245 bytes of
    // two-byte characters, an odd count, and the text at the limit is 13 + 82 * 3 = 259 bytes.
    const text_case cases[] = {
        {"Latin-1 value", text_case::VALUE, "caf\xe9", "variable [k] value"},
        {"Latin-1 name of a variable", text_case::KEY, "caf\xe9", "variable 1 name"},
        {"Latin-1 asset", text_case::ASSET, "logo\xe9", "asset 0"},
        {"Latin-1 media name", text_case::NAME, "clips/caf\xe9.mxf", "name"},
        {"Latin-1 cookie", text_case::COOKIE, "row\xe9", "cookie"},
        {"a key cut inside a character", text_case::KEY, long_key.substr(0, 259),
         "variable 1 name"},
        {"a lone continuation byte", text_case::VALUE, "a\x80z", "variable [k] value"},
        {"an overlong NUL", text_case::VALUE, "a\xc0\x80z", "variable [k] value"},
        {"a character beyond U+FFFD", text_case::VALUE, "\xf0\x9f\x8e\xac", "variable [k] value"},
        {"the same key cut on whole characters", text_case::KEY, whole_cut(long_key), nullptr},
        {"multi-byte text at the 259-byte limit", text_case::KEY,
         "current.meta." + repeated("\xe2\x82\xac", 82), nullptr},
        {"U+FFFD", text_case::VALUE, "\xef\xbf\xbd", nullptr},
        {"empty", text_case::VALUE, "", nullptr},
        {"multi-byte asset", text_case::ASSET, "lower third " + e_acute, nullptr},
        {"multi-byte media name", text_case::NAME, "clips/caf" + e_acute + ".mxf", nullptr},
    };
    for (const text_case &c : cases) {
        // Every case runs through both insert and render, which take the same texts in different
        // parameter positions.
        for (bool render : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (render ? " (render)" : " (insert)"));
            std::string name = c.slot == text_case::NAME ? c.text : "clips/a.mxf";
            std::string cookie = c.slot == text_case::COOKIE ? c.text : "row-1";
            std::string asset = c.slot == text_case::ASSET ? c.text : "logo";
            std::string key = c.slot == text_case::KEY ? c.text : "k2";
            std::string value = c.slot == text_case::VALUE ? c.text : "v";
            const char *assets[] = {asset.c_str()};
            const char *keys[] = {"k", key.c_str()};
            const char *vals[] = {value.c_str(), "second"};
            const char *method =
                render ? "VeltroxLib.LibTemplateBuild" : "VeltroxIO.PlaylistInsertTemplate";
            const char *func =
                render ? "veltrox_lib_build_template" : "veltrox_playlist_insert_template";
            // Recorded calls are cleared so that the emptiness check sees only this case's call.
            sim().clear_calls();
            char dst[260] = "";

            stderr_capture err;
            int r = render ? veltrox_lib_build_template(url(), dst, (char *)name.c_str(), 0, 9, 1,
                                                        (char **)assets, 2, (char **)keys,
                                                        (char **)vals, (char *)cookie.c_str())
                           : veltrox_playlist_insert_template(
                                 url(), -1, (char *)name.c_str(), 0, 9, 1, (char **)assets, 2,
                                 (char **)keys, (char **)vals, (char *)cookie.c_str());
            std::string lines = err.take();
            if (c.refusal) {
                EXPECT_EQ(r, -22);
                EXPECT_EQ(lines, std::string(func) + ": " + c.refusal +
                                     " is not valid UTF-8, call refused\n");
                // A refused call sends nothing to the server and logs exactly one line.
                EXPECT_TRUE(calls(method).empty());
                continue;
            }
            EXPECT_GE(r, 0) << lines;
            std::vector<sim::value> p = params_of(method);
            ASSERT_EQ(p.size(), render ? 6u : 7u);
            // render sends the name first and the cookie second; insert sends the name second and
            // the cookie last.
            EXPECT_EQ(p[render ? 0 : 1], str(name));
            EXPECT_EQ(p[render ? 1 : 6], str(cookie));
            EXPECT_EQ(p[4], arr({str(asset)}));
            EXPECT_EQ(p[5], st({{"k", str(value)}, {key, str("second")}}));
        }
    }
}

/* A text that ends at a NUL is sent up to it; the bytes behind are never
 * read as part of it. */
TEST_F(Templates, ATextEndsAtItsNul)
{
    // The byte after the NUL would be refused as Latin-1 if it were read; the variable arrives as
    // just "before".
    const char value[] = "before\0\xe9 after";
    const char *keys[] = {"k"};
    const char *vals[] = {value};
    char name[] = "clips/a.mxf";
    EXPECT_EQ(veltrox_playlist_insert_template(url(), -1, name, 0, 9, 0, nullptr, 1,
                                               (char **)keys, (char **)vals, nullptr),
              0);
    EXPECT_EQ(params_of("VeltroxIO.PlaylistInsertTemplate")[5], st({{"k", str("before")}}));
}

/* Every other call: its parameters' texts are checked before they are
 * built, and a text that cannot be sent is named by its place. */
TEST_F(Templates, OtherCallsRefuseATextThatCannotBeSentByItsPlace)
{
    char good[] = "lower third", bad[] = "lower third \xe9";
    stderr_capture err;
    // Here the check happens in the shared call path, so the result is -14 and a callX line with
    // -510, not the -22 of insert and render.
    EXPECT_EQ(veltrox_lib_tmpl_rename(url(), good, bad), -14);
    EXPECT_NE(err.take().find("xmlrpc_client_callX(" + std::string(url()) +
                              ", VeltroxLib.LibTemplateRename) failed: parameter 2 is not valid "
                              "UTF-8 (-510)"),
              std::string::npos);
    EXPECT_TRUE(calls("VeltroxLib.LibTemplateRename").empty());

    // A bad first parameter is named as parameter 1, and again nothing is sent.
    EXPECT_EQ(veltrox_lib_tmpl_add(url(), bad), -14);
    EXPECT_NE(err.take().find("failed: parameter 1 is not valid UTF-8"), std::string::npos);
    EXPECT_TRUE(calls("VeltroxLib.LibTemplateAdd").empty());
}

} // namespace
