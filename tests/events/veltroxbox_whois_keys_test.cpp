/*
 * Checks how event meta keys are parsed and resolved against a playlist, and the timing helpers. A
 * key reads prefix.source.field: the prefix picks the current event or a following one by any-type
 * or typed rank, and the source picks playlist fields, whois data or event metadata. The Resolve
 * fixture owns the events it creates, and its resolve helper turns the NULL-terminated value list
 * into texts so each case compares one vector.
 */
#include "client/strl.h"
#include "events/veltroxbox_timings.h"
#include "events/veltroxbox_whois_keys.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <time.h>

#include <string>
#include <vector>

namespace {

// Rows expected to fail give only key and rc, so the rest stays zero. trg is 0 for ply, 1 for
// whois and 2 for meta, and type 255 marks an untyped rank.
struct key_case {
    const char *key;
    int rc;
    const char *name;
    int trg, type, idx;
};

TEST(MetaKeyParse, Table)
{
    // curr and current are one prefix, next and next0 both mean any-type rank 0, and all text
    // after the second dot is the name, so nextZ9.meta.a.b gives a.b. A rank takes at most one
    // upper-case letter and exactly one digit, and a misspelt source such as met is refused.
    const key_case cases[] = {
        {"current.meta.sponsor", 0, "sponsor", 2, 0, 0},
        {"curr.ply.title", 0, "title", 0, 0, 0},
        {"current.whois.", 0, "", 1, 0, 0},
        {"next.ply.media_id", 0, "media_id", 0, 255, 0},
        {"next0.ply.media_id", 0, "media_id", 0, 255, 0},
        {"next2.whois.genre", 0, "genre", 1, 255, 2},
        {"nextB1.ply.title", 0, "title", 0, 'B', 1},
        {"nextA5.ply.title", 0, "title", 0, 'A', 5},
        {"nextZ9.meta.a.b", 0, "a.b", 2, 'Z', 9},
        {"current.met.x", -2},
        {"Current.ply.title", -2},
        {"current.ply", -2},
        {"nexta1.ply.title", -2},
        {"nextA.ply.title", -2},
        {"next10.ply.title", -2},
        {"nextAB.ply.title", -2},
        {"ply.title", -2},
        {"", -2},
    };
    for (const key_case &c : cases) {
        veltroxbox_event_meta_key_t mk = {};
        ASSERT_EQ(veltrox_event_meta_key_parse(c.key, &mk), c.rc) << c.key;
        if (c.rc)
            continue;
        EXPECT_STREQ(mk.name, c.name) << c.key;
        EXPECT_EQ(mk.trg, c.trg) << c.key;
        EXPECT_EQ(mk.type, c.type) << c.key;
        EXPECT_EQ(mk.idx, c.idx) << c.key;
    }
}

/* A playlist of events that the resolution walks. */
class Resolve : public ::testing::Test {
protected:
    ~Resolve() override
    {
        // Frees every event still in ply, so a test that destroys an event itself must first take
        // it out of ply.
        for (veltroxbox_event_t *e : ply)
            veltroxbox_event_destroy(&e);
    }

    veltroxbox_event_t *add(int type, const char *title, const char *media_id = "")
    {
        veltroxbox_event_t *e = veltroxbox_event_create();
        e->event_type = type;
        strlcpy(e->title, title, sizeof(e->title));
        strlcpy(e->media_id, media_id, sizeof(e->media_id));
        ply.push_back(e);
        return e;
    }

    /* The values of `keys` for the event at `idx`; "<none>" for NULL. */
    std::vector<std::string> resolve(std::vector<const char *> keys, int idx = 0, int count = -1)
    {
        char **values = nullptr;
        int n = -1;
        // The event's index in ply is passed as its position, and count bounds the walk; a
        // negative count means the whole playlist.
        veltroxbox_event_meta_pairs_resolve(ply[idx], idx, count < 0 ? (int)ply.size() : count,
                                            ply.data(), (char **)keys.data(), (int)keys.size(),
                                            &values, &n, &whois);
        EXPECT_EQ(n, (int)keys.size());
        std::vector<std::string> out;
        for (int i = 0; values && i < n; i++)
            out.push_back(values[i] ? values[i] : "<none>");
        if (values) {
            EXPECT_EQ(values[n], nullptr);
        }
        veltroxbox_event_release_simple_list(&values, &n);
        return out;
    }

    std::vector<veltroxbox_event_t *> ply;
    veltroxbox_whois_meta_t whois = {};
};

using texts = std::vector<std::string>;

TEST_F(Resolve, TypedAndAnyTypeRanksOfTheFollowingEvents)
{
    add('X', "current");
    add('B', "b0", "id-b0");
    add('A', "a0", "id-a0");
    add('A', "a1", "id-a1");

    EXPECT_EQ(resolve({"nextA0.ply.title"}), texts{"a0"});
    EXPECT_EQ(resolve({"nextA1.ply.title"}), texts{"a1"});
    EXPECT_EQ(resolve({"nextB0.ply.title", "nextB1.ply.title"}), (texts{"b0", "<none>"}));
    // An untyped rank counts every following event, so b0 is rank 0 and a1 rank 2, while nextA1
    // counts only A events; the single B leaves nextB1 empty.
    EXPECT_EQ(resolve({"next2.ply.media_id", "next.ply.media_id", "next0.ply.media_id"}),
              (texts{"id-a1", "id-b0", "id-b0"}));
    EXPECT_EQ(resolve({"curr.ply.title", "current.ply.title", "current.ply.type"}),
              (texts{"current", "current", "X"}));

    /* From the second event, the first A follows directly. */
    EXPECT_EQ(resolve({"nextA0.ply.title", "current.ply.title"}, 1), (texts{"a0", "b0"}));
}

TEST_F(Resolve, MissingValuesStayNullWithTheirLines)
{
    veltroxbox_event_t *cur = add(0, "current");
    veltroxbox_event_add_meta(&cur, "sponsor", "Acme");
    add('A', "a0");

    stderr_capture err;
    // Each failure leaves NULL in its own slot instead of shortening the list, so current.ply.type
    // still lands sixth, and a type of 0 renders as an empty text, not NULL. Exactly two keys log
    // the no-event line.
    EXPECT_EQ(resolve({"current.meta.sponsor", "current.meta.absent", "current.ply.colour",
                       "nextA5.ply.title", "bogus.ply.title", "current.ply.type"}),
              (texts{"Acme", "<none>", "<none>", "<none>", "<none>", ""}));
    std::string lines = err.take();
    const char *f = "veltroxbox_event_meta_pairs_resolve: ";
    EXPECT_NE(lines.find(f + std::string("metadata field [absent] not found\n")), std::string::npos);
    EXPECT_NE(lines.find(f + std::string("playlist field [colour] no known\n")), std::string::npos);
    EXPECT_NE(lines.find(f + std::string("failed to parse meta key [bogus.ply.title]\n")),
              std::string::npos);
    EXPECT_EQ(count_of(lines, "no event/data found for meta key"), 2) << lines;
    EXPECT_EQ(lines.find("no event/data found for meta key [title]"), std::string::npos)
        << "a key past rank 4 is dropped without that line";
}

TEST_F(Resolve, OnlyTheEventItselfWhenThePlaylistIsOneEvent)
{
    add('A', "current");
    add('A', "a0");

    stderr_capture err;
    // count 1 limits the playlist to the current event although ply holds an A after it, so both
    // next forms come back NULL.
    EXPECT_EQ(resolve({"next.ply.title", "nextA0.ply.title", "current.ply.title"}, 0, 1),
              (texts{"<none>", "<none>", "current"}));
    EXPECT_EQ(err.take().find("e->event_type="), std::string::npos) << "no event may be walked";
}

TEST_F(Resolve, FollowingEventOfTypeZeroNeverTakesTheCurrentSlot)
{
    add(0, "current");
    add(0, "zero");
    add('A', "a0");

    // The following type-0 event answers next, while the current slot keeps the event at idx.
    EXPECT_EQ(resolve({"next.ply.title", "current.ply.title", "nextA0.ply.title"}),
              (texts{"zero", "current", "a0"}));
}

TEST_F(Resolve, MediaFileForms)
{
    struct {
        const char *media_id, *file, *file_id;
    } cases[] = {
        {"clips/news/intro.mxf#", "intro.mxf", "intro"},
        {"clips/news/intro.mxf#2", "intro.mxf", "intro"},
        {"intro.mxf", "intro.mxf", "intro"},
        {"clips/show.final.mpeg", "show.final.mpeg", "show.final.mpeg"},
        {"clips/v1.2/intro", "intro", "intro"},
        {"a.b/c.mov", "c.mov", "c"},
    };
    // media_file is the text after the last slash with a trailing # part cut; media_file_id also
    // drops one extension, but show.final.mpeg stays whole and dots in v1.2 do not count.
    for (const auto &c : cases) {
        ply.clear();
        veltroxbox_event_t *e = add(0, "t", c.media_id);
        EXPECT_EQ(resolve({"current.ply.media_file", "current.ply.media_file_id"}),
                  (texts{c.file, c.file_id}))
            << c.media_id;
        veltroxbox_event_destroy(&e);
    }
    // Leaves ply empty so the destructor does not free the last event again.
    ply.clear();
}

TEST_F(Resolve, StartTimeOfTheDay)
{
    veltroxbox_event_t *e = add(0, "t");
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    local.tm_hour = 12;
    local.tm_min = 34;
    local.tm_sec = 56;
    // tm_isdst -1 lets mktime settle daylight saving, so the local 12:34:56 is exact; the extra
    // 480 ms must not show in either format.
    local.tm_isdst = -1;
    e->start = (int64_t)mktime(&local) * 1000 + 480;

    EXPECT_EQ(resolve({"current.ply.start_time_HH_MM_SS", "current.ply.start_time_HH_MM"}),
              (texts{"12:34:56", "12:34"}));
}

TEST_F(Resolve, NullKeyListAnswersNoKey)
{
    add(0, "t");
    char **values = nullptr;
    int n = -1;

    // With no key array but a count of 3, the call still allocates three NULL values plus the
    // terminator.
    veltroxbox_event_meta_pairs_resolve(ply[0], 0, 1, ply.data(), nullptr, 3, &values, &n, &whois);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(n, 3);
    for (int i = 0; i <= 3; i++)
        EXPECT_EQ(values[i], nullptr);
    veltroxbox_event_release_simple_list(&values, &n);
}

TEST(Timings, ConversionsAndTimeOfDay)
{
    struct timeval tv;
    // 1234567 ms splits into 1234 s and 567000 µs, and converting back gives the same number.
    EXPECT_EQ(veltroxbox_milisec2tv(1234567, &tv), &tv);
    EXPECT_EQ(tv.tv_sec, 1234);
    EXPECT_EQ(tv.tv_usec, 567000);
    EXPECT_EQ(veltroxbox_tv2milisec(&tv), 1234567);

    /* Exactly on a second the frames are 00; half a second is 13 PAL frames. */
    struct timeval at;
    EXPECT_STREQ(veltroxbox_tc2tvnow("10:20:30:00", &at) == &at ? "ok" : "", "ok");
    EXPECT_EQ(at.tv_usec, 0);
    char tc[16];
    EXPECT_STREQ(veltroxbox_tv2tc(&at, tc), "10:20:30:00");
    at.tv_usec = 500000;
    // 0.5 s at 25 frames per second is 12.5 frames, which comes out as 13.
    EXPECT_STREQ(veltroxbox_tv2tc(&at, tc), "10:20:30:13");

    struct timeval before, now;
    gettimeofday(&before, nullptr);
    EXPECT_EQ(veltroxbox_gettimeofday(&now), 0);
    EXPECT_GE(veltroxbox_tv2milisec(&now) - veltroxbox_tv2milisec(&before), 1);
}

} // namespace
