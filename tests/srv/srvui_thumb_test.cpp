/*
 * Tests the playlist thumbnail worker. The fixture starts it, puts clips into playlist slots under
 * the srvui lock, and pumps the GTK main loop until thumbnails appear on each clip's parent media.
 * It counts the simulator's VeltroxLib.LibThumbItem calls per path to show what was fetched.
 * TearDown always stops the worker from a second thread while this thread keeps pumping. The tests
 * cover one fetch shared by clips of one media, paced retries of a failing path, fetch results for
 * good, unknown and undecodable answers, a full cache, and stopping during a slow fetch.
 */
#include "tests/srv/srvui_fixture.h"

#include "srv/playlist_item_thumb.h"
#include "tests/support/hang_guard.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_time.h"

#include <cstring>

namespace {

class ThumbTest : public SrvuiTest {
protected:
    // stop() runs before the base TearDown, so the worker is stopped while the fixture's app is
    // still set up.
    void TearDown() override
    {
        stop();
        SrvuiTest::TearDown();
    }

    void start()
    {
        ASSERT_EQ(playlist_item_thumb_start(app), 0);
        // running_ is set only after a successful start, so stop() does nothing when start() was
        // never reached or its assertion failed.
        running_ = true;
    }
    /* Stops from another thread while this one, the GTK thread of the test,
     * keeps running hand-offs. */
    void stop()
    {
        if (!running_)
            return;
        running_ = false;
        hang_guard guard("playlist_item_thumb_stop", 10000);
        app->f_exit = 1;
        std::atomic<bool> done{false};
        std::thread stopper([&] {
            playlist_item_thumb_stop(app);
            done = true;
        });
        // Pumping here instead of joining at once keeps this thread serving hand-offs while the
        // stopper waits; the join follows once done is set or 10000 ms pass.
        pump([&] { return done.load(); }, 10000);
        stopper.join();
    }
    /* Runs the main loop until pred holds; false after timeout_ms. */
    static bool pump(const std::function<bool()> &pred, int timeout_ms = 5000)
    {
        return wait_for(
            [&] {
                // Iterates without blocking until no event is pending, so each check of pred sees
                // every hand-off dispatched so far.
                while (g_main_context_iteration(NULL, FALSE))
                    ;
                return pred();
            },
            timeout_ms);
    }
    GdkPixbuf *thumb_of(int slot)
    {
        srvui_lock_guard guard(app);
        // The thumbnail lives on the clip's parent media, not on the clip, so clips of one media
        // share it; the slot must already hold a clip.
        return (GdkPixbuf *)app->playlist_rels[slot].c->parent->priv[PLAYLIST_ITEM_PRIV_THUMB];
    }
    size_t fetches_of(const std::string &path)
    {
        size_t n = 0;
        // A fetch counts for path when its first parameter equals it; the other parameters are
        // checked below as "c", 80 and 48.
        for (const auto &c : sim().calls("VeltroxLib.LibThumbItem"))
            n += c.params[0].s == path;
        return n;
    }

    bool running_ = false;
};

/* The served file decoded on its own. */
GdkPixbuf *served_picture(char *url, const std::string &path)
{
    void *data = NULL;
    int size = 0;
    // Asks the library directly with the same arguments the worker sends, giving NULL on a nonzero
    // result.
    if (veltrox_lib_thumb_item(url, (char *)path.c_str(), (char *)"c", 80, 48, &data, &size) != 0)
        return NULL;
    GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_write(loader, (const guchar *)data, (gsize)size, NULL);
    gdk_pixbuf_loader_close(loader, NULL);
    free(data);
    // The loader owns its pixbuf, so it is referenced before the loader is released; the caller
    // unrefs the result.
    GdkPixbuf *p = gdk_pixbuf_loader_get_pixbuf(loader);
    if (p)
        g_object_ref(p);
    g_object_unref(loader);
    return p;
}

bool same_pixels(GdkPixbuf *a, GdkPixbuf *b)
{
    int h = gdk_pixbuf_get_height(a);
    // Bytes of pixels per row without padding, e.g. 80 wide by 3 channels gives 240; the rowstride
    // may be larger, so only those bytes are compared on each row.
    int row = gdk_pixbuf_get_width(a) * gdk_pixbuf_get_n_channels(a);
    if (h != gdk_pixbuf_get_height(b) || gdk_pixbuf_get_rowstride(a) < row ||
        gdk_pixbuf_get_width(b) * gdk_pixbuf_get_n_channels(b) != row)
        return false;
    for (int y = 0; y < h; y++)
        if (memcmp(gdk_pixbuf_get_pixels(a) + y * gdk_pixbuf_get_rowstride(a),
                   gdk_pixbuf_get_pixels(b) + y * gdk_pixbuf_get_rowstride(b), (size_t)row) != 0)
            return false;
    return true;
}

TEST_F(ThumbTest, OneFetchPerMediaReachesEveryClipOfIt)
{
    start();
    {
        srvui_lock_guard guard(app);
        app->playlist_rels[0].c = make_clip(0);
        app->playlist_rels[1].c = make_clip(0);
        app->playlist_rels[2].c = make_clip(1);
    }
    ASSERT_TRUE(pump([&] { return thumb_of(0) && thumb_of(1) && thumb_of(2); }));
    // Slots 0 and 1 hold clips of media 0, so both point to the same pixbuf.
    EXPECT_EQ(thumb_of(0), thumb_of(1));
    EXPECT_EQ(fetches_of(media(0)), 1u);
    EXPECT_EQ(fetches_of(media(1)), 1u);
    auto call = sim().calls("VeltroxLib.LibThumbItem")[0];
    EXPECT_EQ(call.params[1].s, "c");
    EXPECT_EQ(call.params[2].i, 80);
    EXPECT_EQ(call.params[3].i, 48);

    /* Known media: the picture at once, no further fetch. */
    EXPECT_EQ(playlist_item_thumb_req(app, media(0).c_str()), thumb_of(0));
    GdkPixbuf *served = served_picture(url(), media(1));
    ASSERT_NE(served, nullptr);
    // The thumbnail decoded by the worker matches the served bytes decoded on their own.
    EXPECT_TRUE(same_pixels(thumb_of(2), served));
    g_object_unref(served);
    EXPECT_EQ(fetches_of(media(0)), 1u);
}

TEST_F(ThumbTest, FailingEntryIsRetriedLaterWithoutHoldingUpTheOthers)
{
    start();
    const std::string gone = "/clips/gone.mxf";
    // An unknown path gets nullptr at once, and the worker then tries it in the background.
    EXPECT_EQ(playlist_item_thumb_req(app, gone.c_str()), nullptr);
    {
        srvui_lock_guard guard(app);
        app->playlist_rels[0].c = make_clip(1);
    }
    ASSERT_TRUE(pump([&] { return thumb_of(0) != nullptr; }));
    ASSERT_TRUE(pump([&] { return fetches_of(gone) >= 2; }, 4000)); /* tried again */
    // At most three tries within the wait shows a pause between retries.
    EXPECT_LE(fetches_of(gone), 3u);                                 /* not without pause */
}

struct fetch_case {
    const char *name;
    const char *path;
    bool garbage; /* the server answers bytes that are no picture */
    // Expected return of playlist_item_thumb_fetch: 0 comes with a pixbuf, -1 without one.
    int result;
};

class ThumbFetch : public ThumbTest, public ::testing::WithParamInterface<fetch_case> {};

TEST_P(ThumbFetch, GivesAPictureOnlyForAReadableFile)
{
    const fetch_case &fc = GetParam();
    // Here the server reports result 0 but sends bytes that do not decode, so the fetch must still
    // fail.
    if (fc.garbage)
        sim().reply_with("VeltroxLib.LibThumbItem",
                         sim::st({{"result", sim::i4(0)}, {"thumb", sim::b64("GIF89a, or not")}}));
    GdkPixbuf *pixbuf = NULL;
    EXPECT_EQ(playlist_item_thumb_fetch(url(), fc.path, &pixbuf), fc.result);
    EXPECT_EQ(pixbuf != NULL, fc.result == 0);
    if (pixbuf) {
        EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 80);
        EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), 48);
        g_object_unref(pixbuf);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ThumbFetch,
    ::testing::Values(fetch_case{"Media", "/clips/c3.mxf", false, 0},
                      fetch_case{"UnknownPath", "/clips/none.mxf", false, -1},
                      fetch_case{"Undecodable", "/clips/c3.mxf", true, -1}),
    [](const ::testing::TestParamInfo<fetch_case> &i) { return std::string(i.param.name); });

TEST_F(ThumbTest, FullCacheGivesNoThumbnailAndSaysSo)
{
    sim().delay("VeltroxLib.LibThumbItem", 300); /* the worker stays on its first fetch */
    start();
    // Fills the cache with PLAYLIST_ITEM_THUMB_CACHE_SIZE distinct paths while the delayed worker
    // is still busy with its first fetch.
    for (int i = 0; i < PLAYLIST_ITEM_THUMB_CACHE_SIZE; i++)
        playlist_item_thumb_req(app, ("/many/" + std::to_string(i)).c_str());
    stderr_capture err;
    EXPECT_EQ(playlist_item_thumb_req(app, "/many/4096"), nullptr);
    playlist_item_thumb_req(app, "/many/17"); /* already there: no complaint */
    // Exactly one complaint, for the new path; the repeated request finds its entry and prints
    // nothing.
    EXPECT_EQ(count_of(err.take(), "playlist_item_thumb_req: out of cache space\n"), 1);
}

TEST_F(ThumbTest, StopDuringASlowFetchEndsAfterIt)
{
    sim().delay("VeltroxLib.LibThumbItem", 1500);
    start();
    for (int i = 0; i < 3; i++)
        playlist_item_thumb_req(app, media(i).c_str());
    // Waits until the first slow fetch is in flight before stopping.
    ASSERT_TRUE(sim().wait_calls("VeltroxLib.LibThumbItem", 1, 5000));
    auto t0 = std::chrono::steady_clock::now();
    stop();
    // Stop ends within the one slow fetch plus a margin, and no queued fetch is made after it.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500 + test_ms(1000)));
    EXPECT_EQ(sim().calls("VeltroxLib.LibThumbItem").size(), 1u);
}

} // namespace
