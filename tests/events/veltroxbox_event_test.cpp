/*
 * Unit tests for the event record: its tab-separated text line, the metadata field inside that
 * line, reference counting, cloning, frame durations and the string-list helpers. Every test
 * builds events with the create or read functions and holds them in event_ptr, whose deleter drops
 * one reference. Helper functions compose an event to a line, split a line into fields and rejoin
 * them. Most reader tests start from line_with_fields, change a single field, and check the member
 * that field lands in. The duration test sets the timecode mode first, since frame counts depend
 * on it.
 */
#include "events/veltroxbox_event.h"

#include <stdlib.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <glib.h>

#include "client/strl.h"
#include "common/timecode.h"
#include "tests/support/stderr_capture.h"

namespace {

// Destroy takes the address of a pointer and clears it, so the deleter passes the address of its
// own copy and the unique_ptr's stored pointer is left alone.
struct event_deleter {
    void operator()(veltroxbox_event_t *e) const { veltroxbox_event_destroy(&e); }
};
using event_ptr = std::unique_ptr<veltroxbox_event_t, event_deleter>;

// Returns an empty event_ptr when the reader refuses the line, so tests can check acceptance with
// bool(e).
event_ptr read_line(const std::string &line)
{
    return event_ptr(veltroxbox_event_create_from_string(line.c_str(), NULL, 0));
}

// The composer allocates the line and hands it back both through the out-parameter and as its
// return value; the test expects the two to match. A failed compose shows up as "<null>" in the
// comparison rather than a crash.
std::string line_of(const veltroxbox_event_t *e)
{
    char *buf = NULL;
    char *ret = veltroxbox_event_compose_string(e, &buf);
    EXPECT_EQ(ret, buf);
    std::string line = buf ? buf : "<null>";
    free(buf);
    return line;
}

// Splits on every TAB and keeps empty fields, so n TABs always give n+1 fields and an empty line
// gives one empty field. This lets tests count the line's fields exactly.
std::vector<std::string> fields_of(const std::string &line)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// The inverse of fields_of: a TAB goes between fields, with none at the start or end, so
// join(fields_of(s)) == s.
std::string join(const std::vector<std::string> &fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); i++)
        line += (i ? "\t" : "") + fields[i];
    return line;
}

// add_meta takes the address of the event pointer. The check is that adding a pair hands back the
// same event rather than moving it, so the unique_ptr still owns the right object.
event_ptr add_pair(event_ptr e, const std::string &key, const std::string &val)
{
    veltroxbox_event_t *raw = e.get();
    EXPECT_EQ(veltroxbox_event_add_meta(&raw, key.c_str(), val.c_str()), e.get());
    return e;
}

/* Every member of the text form, with two pairs whose escapes show in the field. */
event_ptr known_event()
{
    // Sets every member the line carries, plus dst, which is never written; known_line below must
    // match field for field.
    event_ptr e(veltroxbox_event_create());
    strlcpy(e->start_time, "10:00:00:00", sizeof(e->start_time));
    e->start_type = 'F';
    strlcpy(e->mark_in, "00:00:01:00", sizeof(e->mark_in));
    strlcpy(e->mark_out, "00:00:10:24", sizeof(e->mark_out));
    strlcpy(e->duration, "00:00:10:00", sizeof(e->duration));
    e->event_type = 'V';
    strlcpy(e->media_id, "news/open", sizeof(e->media_id));
    strlcpy(e->title, "Opening", sizeof(e->title));
    strlcpy(e->assets, "logo+clock", sizeof(e->assets));
    strlcpy(e->fixed_time, "10:00:05:00", sizeof(e->fixed_time));
    strlcpy(e->tag, "NEWS", sizeof(e->tag));
    strlcpy(e->audio_map, "10234567", sizeof(e->audio_map));
    strlcpy(e->audio_amp, "-3.0dB", sizeof(e->audio_amp));
    strlcpy(e->ar, "16:9", sizeof(e->ar));
    strlcpy(e->dst, "B", sizeof(e->dst));
    // The TAB in the value and the backslash in the key and value each pick up two levels of
    // escaping in the metadata field.
    e = add_pair(std::move(e), "name", "Ann\tLee");
    return add_pair(std::move(e), "dir\\", "C:\\x");
}

// Field order: start time, start rule, mark in, mark out, duration, type, media id, title, assets,
// fixed time, tag, metadata, audio map, audio amp, ar. That makes 15 fields, with no destination.
// Inside the metadata field, "Ann<TAB>Lee" first becomes Ann\tLee, then its backslash is escaped
// again as Ann\\tLee. The TAB between key and value becomes \t, and the LF between pairs becomes
// \n.
const char known_line[] =
    "10:00:00:00\tF\t00:00:01:00\t00:00:10:24\t00:00:10:00\tV\tnews/open\tOpening\t"
    "logo+clock\t10:00:05:00\tNEWS\t"
    R"(name\tAnn\\tLee\ndir\\\\\tC:\\\\x)"
    "\t10234567\t-3.0dB\t16:9";

// Compares only the members the text line carries, so it can check a read-back event; dst, start,
// flags, origin, amend and sys_id are left out.
void expect_same_text_form(const veltroxbox_event_t *a, const veltroxbox_event_t *b)
{
    EXPECT_EQ(a->event_type, b->event_type);
    EXPECT_STREQ(a->start_time, b->start_time);
    EXPECT_EQ(a->start_type, b->start_type);
    EXPECT_STREQ(a->mark_in, b->mark_in);
    EXPECT_STREQ(a->mark_out, b->mark_out);
    EXPECT_STREQ(a->duration, b->duration);
    EXPECT_STREQ(a->media_id, b->media_id);
    EXPECT_STREQ(a->title, b->title);
    EXPECT_STREQ(a->assets, b->assets);
    EXPECT_STREQ(a->fixed_time, b->fixed_time);
    EXPECT_STREQ(a->tag, b->tag);
    EXPECT_STREQ(a->audio_map, b->audio_map);
    EXPECT_STREQ(a->audio_amp, b->audio_amp);
    EXPECT_STREQ(a->ar, b->ar);
    // ASSERT rather than EXPECT, because indexing the pairs with a different count would read past
    // one array.
    ASSERT_EQ(a->metadata_cnt, b->metadata_cnt);
    for (int i = 0; i < a->metadata_cnt; i++) {
        EXPECT_STREQ(a->metadata_pairs[i].key, b->metadata_pairs[i].key) << "pair " << i;
        EXPECT_STREQ(a->metadata_pairs[i].val, b->metadata_pairs[i].val) << "pair " << i;
    }
}

// A full comparison for clones, adding the members that never pass through the text line.
void expect_same_event(const veltroxbox_event_t *a, const veltroxbox_event_t *b)
{
    expect_same_text_form(a, b);
    EXPECT_EQ(a->start, b->start);
    EXPECT_EQ(a->flags, b->flags);
    EXPECT_STREQ(a->origin, b->origin);
    EXPECT_EQ(a->amend, b->amend);
    EXPECT_EQ(a->sys_id, b->sys_id);
    EXPECT_STREQ(a->dst, b->dst);
}

/* Text form */

TEST(EventText, KnownEventWritesExactLine)
{
    event_ptr e = known_event();

    EXPECT_EQ(line_of(e.get()), known_line);

    // Filling the buffer with 'z' first makes a missing terminator or stale tail show up in the
    // string comparison.
    std::vector<char> buf(16384, 'z');
    EXPECT_EQ(veltroxbox_event_format_string(e.get(), buf.data(), buf.size()), buf.data());
    EXPECT_STREQ(buf.data(), known_line);

    char *field = NULL;
    char *ret = veltroxbox_event_compose_metadata(e.get(), &field);
    EXPECT_EQ(ret, field);
    EXPECT_STREQ(field, R"(name\tAnn\\tLee\ndir\\\\\tC:\\\\x)");
    free(field);
}

TEST(EventText, KnownLineReadsBackAndDestinationIsNotWritten)
{
    event_ptr e = known_event();
    // A line read back is a new event with a single reference. The destination member stays empty
    // because the composer writes no sixteenth field.
    event_ptr back = read_line(line_of(e.get()));

    ASSERT_TRUE(back);
    EXPECT_EQ(back->ref.load(), 1);
    expect_same_text_form(e.get(), back.get());
    EXPECT_STREQ(back->dst, "");
}

TEST(EventText, NoTypeAndNoStartRuleWriteSpaces)
{
    event_ptr e(veltroxbox_event_create());
    // A fresh event has no type and no start rule. Both are written as a single space so that the
    // field is never empty.
    std::vector<std::string> fields = fields_of(line_of(e.get()));

    ASSERT_EQ(fields.size(), 15u);
    EXPECT_EQ(fields[1], " ");
    EXPECT_EQ(fields[5], " ");

    event_ptr back = read_line(line_of(e.get()));
    ASSERT_TRUE(back);
    // On reading, a space type becomes 0 while a space start rule stays a space, so a blank event
    // round-trips.
    EXPECT_EQ(back->event_type, 0);
    EXPECT_EQ(back->start_type, ' ');
    EXPECT_EQ(back->metadata_cnt, 0);
    EXPECT_EQ(back->metadata_pairs, nullptr);
}

struct pair_case {
    const char *name;
    std::string key;
    std::string val;
};

TEST(EventText, MetadataPairsRoundTrip)
{
    // The last case fills the key and value to their longest lengths with characters that each
    // escape to two characters and then four in the line. The trailing "end\" only survives if the
    // reader decodes the whole oversized field.
    const std::string tail = "end\\";
    const pair_case cases[] = {
        {"tab in value", "k", "a\tb"},
        {"key ends in backslash", "k\\", "v"},
        {"carriage return", "k\r", "a\rb"},
        {"line feed", "k\nk", "line1\nline2\n"},
        {"escape look-alikes", "\\n\\t", "\\\\r"},
        {"longest value", "k", std::string(4095, 'v')},
        {"longest key", std::string(255, 'k'), "v"},
        {"longest value of escapes keeps its tail",
         std::string(254, '\\') + "k", std::string(4095 - tail.size(), '\t') + tail},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        event_ptr e(veltroxbox_event_create());
        e = add_pair(std::move(e), "first", "1");
        e = add_pair(std::move(e), c.key, c.val);
        e = add_pair(std::move(e), "last", "2");

        std::string line = line_of(e.get());
        // However many TABs and LFs the pair holds, escaping keeps the line at exactly 15 fields.
        EXPECT_EQ(fields_of(line).size(), 15u);
        event_ptr back = read_line(line);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->metadata_cnt, 3);
        EXPECT_EQ(back->metadata_pairs[1].key, c.key);
        EXPECT_EQ(back->metadata_pairs[1].val, c.val);
        // The pairs before and after the tricky one check that it neither swallowed nor split its
        // neighbours.
        EXPECT_STREQ(back->metadata_pairs[2].key, "last");
    }
}

/* A long key that is no UTF-8 has no whole character to cut on: it is cut at
 * its member's size and the pair survives the round trip. */
TEST(EventText, LongKeyOfNoUtf8KeepsItsPair)
{
    const std::string key(300, '\x97');
    event_ptr e(veltroxbox_event_create());
    veltroxbox_event_t *raw = e.get();

    ASSERT_EQ(veltroxbox_event_parse_metadata(&raw, (key + "\tvalue").c_str()), 0);
    ASSERT_EQ(e->metadata_cnt, 1);
    // The key is kept at 255 bytes, the same limit LongKeyAndValueAreCut shows for plain keys.
    EXPECT_EQ(std::string(e->metadata_pairs[0].key), key.substr(0, 255));

    event_ptr back = read_line(line_of(e.get()));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->metadata_cnt, 1);
    EXPECT_EQ(std::string(back->metadata_pairs[0].key), key.substr(0, 255));
    EXPECT_STREQ(back->metadata_pairs[0].val, "value");
}

TEST(EventText, FieldShowsEachEscapeAtTwoLevels)
{
    event_ptr e(veltroxbox_event_create());
    e = add_pair(std::move(e), "a\\", "x\ty\nz\r");
    char *field = veltroxbox_event_compose_metadata(e.get(), NULL);

    EXPECT_STREQ(field, R"(a\\\\\tx\\ty\\nz\\r)");
    free(field);
}

TEST(EventText, PlainFieldsKeepTheLineWhole)
{
    event_ptr e(veltroxbox_event_create());
    strlcpy(e->title, "two\tparts", sizeof(e->title));
    strlcpy(e->media_id, "clip\nA", sizeof(e->media_id));
    strlcpy(e->tag, "t\r\n", sizeof(e->tag));
    e->event_type = '\t';

    // TAB, LF and CR inside plain fields come back as spaces. The line still has 15 fields, so the
    // replacement happens on the writing side.
    std::string line = line_of(e.get());
    ASSERT_EQ(fields_of(line).size(), 15u);
    event_ptr back = read_line(line);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->title, "two parts");
    EXPECT_STREQ(back->media_id, "clip A");
    EXPECT_STREQ(back->tag, "t  ");
    // A TAB type is written as a space, and a space type reads as 0.
    EXPECT_EQ(back->event_type, 0);
}

TEST(EventText, LongLineIsNeverCut)
{
    event_ptr e(veltroxbox_event_create());
    e->start_type = 'M';
    for (const char *key : {"a", "b", "c", "d", "e"})
        e = add_pair(std::move(e), key, std::string(4095, '\\'));

    std::string line = line_of(e.get());
    // More than 16384 bytes: five values of 4095 backslashes, each written as four characters in
    // the line.
    ASSERT_GT(line.size(), 16384u);
    event_ptr back = read_line(line);
    ASSERT_TRUE(back);
    expect_same_text_form(e.get(), back.get());

    std::vector<char> small(16384, 'z');
    // A buffer too small for the line gets an empty string and NULL, never a truncated line.
    EXPECT_EQ(veltroxbox_event_format_string(e.get(), small.data(), small.size()), nullptr);
    EXPECT_STREQ(small.data(), "");

    std::vector<char> big(line.size() + 1);
    EXPECT_EQ(veltroxbox_event_format_string(e.get(), big.data(), big.size()), big.data());
    EXPECT_EQ(line, big.data());
}

TEST(EventText, NullArguments)
{
    char buf[8] = "x";
    char *out = buf;

    EXPECT_EQ(veltroxbox_event_compose_string(NULL, &out), nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(veltroxbox_event_compose_metadata(NULL, NULL), nullptr);
    EXPECT_EQ(veltroxbox_event_format_string(NULL, buf, sizeof(buf)), nullptr);
    // Even with a NULL event, the caller's buffer is cleared to an empty string.
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(veltroxbox_event_create_from_string(NULL, NULL, 0), nullptr);
}

/* Reader */

std::string line_with_fields(size_t n)
{
    std::string line;
    for (size_t i = 1; i <= n; i++) {
        if (i > 1)
            line += '\t';
        // Field 2 holds a valid start rule and field 6 a type. Field 12, the metadata field, is
        // left empty so that it decodes to no pairs.
        line += i == 2 ? "M" : i == 6 ? "A" : i == 12 ? "" : "f" + std::to_string(i);
    }
    return line;
}

TEST(EventReader, AcceptsOnlyKnownFieldCounts)
{
    for (size_t n = 1; n <= 20; n++) {
        // Only these counts are read: 9, 12, 14, 15 and 16 fields. Any other count, including 10,
        // 11, 13 and 17 or more, makes the reader return NULL.
        bool accepted = n == 9 || n == 12 || n == 14 || n == 15 || n == 16;
        event_ptr e = read_line(line_with_fields(n));
        EXPECT_EQ(bool(e), accepted) << n << " fields";
    }
    EXPECT_FALSE(read_line(""));
    // Ten TABs make 11 fields and are refused; eight TABs make nine empty fields and are accepted.
    EXPECT_FALSE(read_line("\t\t\t\t\t\t\t\t\t\t"));
    EXPECT_TRUE(read_line("\t\t\t\t\t\t\t\t"));
}

TEST(EventReader, NineFieldsLeaveTheRestEmpty)
{
    event_ptr e = read_line(line_with_fields(9));

    ASSERT_TRUE(e);
    EXPECT_STREQ(e->start_time, "f1");
    EXPECT_EQ(e->start_type, 'M');
    EXPECT_STREQ(e->duration, "f5");
    EXPECT_EQ(e->event_type, 'A');
    EXPECT_STREQ(e->assets, "f9");
    // Members past the ninth field keep the empty values of a fresh event.
    EXPECT_STREQ(e->fixed_time, "");
    EXPECT_STREQ(e->tag, "");
    EXPECT_EQ(e->metadata_cnt, 0);
    EXPECT_STREQ(e->audio_map, "");
    EXPECT_STREQ(e->audio_amp, "");
    EXPECT_STREQ(e->ar, "");
    EXPECT_STREQ(e->dst, "");
}

TEST(EventReader, SixteenthFieldSetsDestination)
{
    event_ptr e = read_line(line_with_fields(16));

    ASSERT_TRUE(e);
    EXPECT_STREQ(e->audio_amp, "f14");
    EXPECT_STREQ(e->ar, "f15");
    EXPECT_STREQ(e->dst, "f16");
}

TEST(EventReader, LongFieldsAreCutToTheirMembers)
{
    std::vector<std::string> f = fields_of(line_with_fields(16));
    f[0] = std::string(40, '1');
    f[7] = std::string(300, 't');
    f[15] = std::string(300, 'd');

    event_ptr e = read_line(join(f));
    ASSERT_TRUE(e);
    // Each field is cut to one byte less than its member's size. A 40-character start time keeps
    // 31 characters, and a 300-character title or destination keeps 259.
    EXPECT_EQ(std::string(e->start_time), std::string(31, '1'));
    EXPECT_EQ(std::string(e->title), std::string(259, 't'));
    EXPECT_EQ(std::string(e->dst), std::string(259, 'd'));
}

/* A character of 2, 3 or 4 bytes that starts one byte before the end of a
 * field's room is left out whole: the field stays valid UTF-8. */
TEST(EventReader, LongFieldsAreCutOnAWholeCharacter)
{
    const struct {
        int index;
        char *(*member)(veltroxbox_event_t *);
        size_t width;
    } fields[] = {
        {0, [](veltroxbox_event_t *e) { return e->start_time; }, sizeof(veltroxbox_event_t::start_time)},
        {2, [](veltroxbox_event_t *e) { return e->mark_in; }, sizeof(veltroxbox_event_t::mark_in)},
        {3, [](veltroxbox_event_t *e) { return e->mark_out; }, sizeof(veltroxbox_event_t::mark_out)},
        {4, [](veltroxbox_event_t *e) { return e->duration; }, sizeof(veltroxbox_event_t::duration)},
        {6, [](veltroxbox_event_t *e) { return e->media_id; }, sizeof(veltroxbox_event_t::media_id)},
        {7, [](veltroxbox_event_t *e) { return e->title; }, sizeof(veltroxbox_event_t::title)},
        {8, [](veltroxbox_event_t *e) { return e->assets; }, sizeof(veltroxbox_event_t::assets)},
        {9, [](veltroxbox_event_t *e) { return e->fixed_time; }, sizeof(veltroxbox_event_t::fixed_time)},
        {10, [](veltroxbox_event_t *e) { return e->tag; }, sizeof(veltroxbox_event_t::tag)},
        {12, [](veltroxbox_event_t *e) { return e->audio_map; }, sizeof(veltroxbox_event_t::audio_map)},
        {13, [](veltroxbox_event_t *e) { return e->audio_amp; }, sizeof(veltroxbox_event_t::audio_amp)},
        {14, [](veltroxbox_event_t *e) { return e->ar; }, sizeof(veltroxbox_event_t::ar)},
        {15, [](veltroxbox_event_t *e) { return e->dst; }, sizeof(veltroxbox_event_t::dst)},
    };
    const std::string wide[] = {"\u00e9", "\u20ac", "\U0001F3AC"};
    for (const auto &field : fields) {
        for (const std::string &ch : wide) {
            /* The character starts 1 to size-1 bytes before the end of the
             * field's room, so that part of it would fit. */
            for (size_t before = 1; before < ch.size(); before++) {
                // The room is width-1 bytes, and the character starts `before` bytes from its end.
                // With a 3-byte character and before = 2, kept is width-3 bytes, and two of the
                // character's three bytes would fit. The reader must drop all three, leaving
                // exactly kept.
                std::string kept(field.width - 1 - before, 'x');
                std::vector<std::string> f = fields_of(line_with_fields(16));
                f[field.index] = kept + ch + "tail";
                event_ptr e = read_line(join(f));
                ASSERT_TRUE(e);
                const char *got = field.member(e.get());
                EXPECT_TRUE(g_utf8_validate(got, -1, NULL))
                    << "field " << field.index << ", " << ch.size() << "-byte character";
                EXPECT_EQ(kept, got) << "field " << field.index << ", " << ch.size()
                                     << "-byte character";
            }
        }
    }
}

struct char_case {
    const char *field;
    int want;
};

TEST(EventReader, StartRuleAndTypeCharacters)
{
    const char_case starts[] = {
        {"F", 'F'}, {"M", 'M'}, {"G", 'G'}, {" ", ' '}, {"[", '['}, {"O", 'O'},
        {"X", ' '}, {"f", ' '}, {"", ' '}, {"MX", 'M'},
    };
    for (const auto &c : starts) {
        std::vector<std::string> f = fields_of(line_with_fields(9));
        f[1] = c.field;
        event_ptr e = read_line(join(f));
        ASSERT_TRUE(e) << c.field;
        EXPECT_EQ(e->start_type, c.want) << "start field [" << c.field << "]";
    }

    // The type is the field's first character, except that a space or an empty field gives 0.
    const char_case types[] = {{" ", 0}, {"", 0}, {"V", 'V'}, {"Zq", 'Z'}};
    for (const auto &c : types) {
        std::vector<std::string> f = fields_of(line_with_fields(9));
        f[5] = c.field;
        event_ptr e = read_line(join(f));
        ASSERT_TRUE(e) << c.field;
        EXPECT_EQ(e->event_type, c.want) << "type field [" << c.field << "]";
    }
}

struct meta_case {
    const char *name;
    const char *field;
    std::vector<std::pair<std::string, std::string>> pairs;
};

TEST(EventReader, MetadataDecoderQuirks)
{
    const meta_case cases[] = {
        {"empty field", "", {}},
        {"line without TAB joins the next key", R"(a\nb\tc)", {{"a\nb", "c"}}},
        {"last line without TAB is dropped", R"(k\tv\ntail)", {{"k", "v"}}},
        {"empty key skipped", R"(\tv\nk\tw)", {{"k", "w"}}},
        {"empty value skipped", R"(k\t\nj\tw)", {{"j", "w"}}},
        {"unknown escape dropped with its character", R"(k\q\tv\\q)", {{"k", "v"}}},
        {"key that unescapes to nothing skipped", R"(\\q\tv)", {}},
        {"trailing backslash dropped", R"(k\tv\)", {{"k", "v"}}},
        {"no TAB at all", "plain", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        stderr_capture err;
        event_ptr e(veltroxbox_event_create());
        veltroxbox_event_t *raw = e.get();

        EXPECT_EQ(veltroxbox_event_parse_metadata(&raw, c.field), 0);
        ASSERT_EQ(e->metadata_cnt, (int)c.pairs.size());
        for (size_t i = 0; i < c.pairs.size(); i++) {
            EXPECT_EQ(e->metadata_pairs[i].key, c.pairs[i].first);
            EXPECT_EQ(e->metadata_pairs[i].val, c.pairs[i].second);
        }
        EXPECT_EQ(err.take(), "");
    }
}

TEST(EventReader, ParseAppendsToExistingPairs)
{
    event_ptr e = add_pair(event_ptr(veltroxbox_event_create()), "old", "1");
    veltroxbox_event_t *raw = e.get();

    // Parsing adds after the pairs already present rather than replacing them. A NULL event
    // address or a NULL field gives -22.
    EXPECT_EQ(veltroxbox_event_parse_metadata(&raw, R"(new\t2)"), 0);
    ASSERT_EQ(e->metadata_cnt, 2);
    EXPECT_STREQ(e->metadata_pairs[1].key, "new");
    EXPECT_EQ(veltroxbox_event_parse_metadata(NULL, "k"), -22);
    EXPECT_EQ(veltroxbox_event_parse_metadata(&raw, NULL), -22);
}

/* Metadata pairs */

TEST(EventMeta, EmptyOrNullKeyOrValueIsRefusedWithOneLine)
{
    event_ptr e(veltroxbox_event_create());
    veltroxbox_event_t *raw = e.get();
    stderr_capture err;

    // A refused pair still returns the event, and writes exactly one line to stderr: it starts
    // with ASSERT(, names the source file, and ends with the key and value in brackets.
    EXPECT_EQ(veltroxbox_event_add_meta(&raw, "", "v"), e.get());
    std::string line = err.take();
    EXPECT_EQ(line.rfind("ASSERT(", 0), 0u) << line;
    EXPECT_NE(line.find("veltroxbox_event.cpp:"), std::string::npos) << line;
    EXPECT_NE(line.find("): key=[], val=[v]\n"), std::string::npos) << line;
    EXPECT_EQ(count_of(line, "\n"), 1);

    EXPECT_EQ(veltroxbox_event_add_meta(&raw, "k", ""), e.get());
    EXPECT_EQ(veltroxbox_event_add_meta(&raw, NULL, "v"), e.get());
    EXPECT_EQ(veltroxbox_event_add_meta(&raw, "k", NULL), e.get());
    // Empty and NULL keys or values are each refused, one line apiece, and none is stored.
    EXPECT_EQ(count_of(err.take(), "ASSERT("), 3);
    EXPECT_EQ(e->metadata_cnt, 0);

    EXPECT_EQ(veltroxbox_event_add_meta(NULL, "k", "v"), nullptr);
}

TEST(EventMeta, LongKeyAndValueAreCut)
{
    event_ptr e = add_pair(event_ptr(veltroxbox_event_create()), std::string(300, 'k'),
                           std::string(5000, 'v'));

    ASSERT_EQ(e->metadata_cnt, 1);
    // Keys are cut to 255 bytes and values to 4095.
    EXPECT_EQ(std::string(e->metadata_pairs[0].key), std::string(255, 'k'));
    EXPECT_EQ(std::string(e->metadata_pairs[0].val), std::string(4095, 'v'));
}

/* Life cycle */

TEST(EventLife, DestroyDropsOneReferenceAndClearsOnlyTheCallersPointer)
{
    veltroxbox_event_t *first = veltroxbox_event_create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ref.load(), 1);
    EXPECT_EQ(first->metadata_pairs, nullptr);

    veltroxbox_event_t *second = first;
    // addref returns the new count. second is a plain copy of the pointer, so both names refer to
    // one event.
    EXPECT_EQ(veltroxbox_event_addref(second), 2);

    // Destroy returns 0 and clears only the pointer whose address it was given; the event lives on
    // through second with one reference.
    EXPECT_EQ(veltroxbox_event_destroy(&first), 0);
    EXPECT_EQ(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ref.load(), 1);

    veltroxbox_event_add_meta(&second, "k", "v");
    EXPECT_EQ(veltroxbox_event_destroy(&second), 0);
    EXPECT_EQ(second, nullptr);

    // Destroying through an already-cleared pointer, or a NULL address, gives -22 and frees
    // nothing.
    EXPECT_EQ(veltroxbox_event_destroy(&second), -22);
    EXPECT_EQ(veltroxbox_event_destroy(NULL), -22);
    EXPECT_EQ(veltroxbox_event_addref(NULL), -22);
}

TEST(EventLife, ReferencesFromManyThreadsBalance)
{
    event_ptr e(veltroxbox_event_create());
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&e] {
            for (int i = 0; i < 20000; i++) {
                // Each iteration works on a local copy because destroy clears the pointer it is
                // given. The count returns to 1 only if concurrent increments and decrements are
                // never lost.
                veltroxbox_event_t *held = e.get();
                veltroxbox_event_addref(held);
                veltroxbox_event_destroy(&held);
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(e->ref.load(), 1);
}

TEST(EventLife, CloneSharesNothing)
{
    // release() takes the event out of the unique_ptr, so the test drops its two references by
    // hand below.
    veltroxbox_event_t *src = add_pair(known_event(), "third", "3").release();
    src->start = 1700000000000;
    src->flags = 128;
    strlcpy(src->origin, "origin", sizeof(src->origin));
    src->amend = 7;
    src->sys_id = 42;
    // The source now has two references, yet the clone must start at one.
    veltroxbox_event_addref(src);

    event_ptr c(veltroxbox_event_clone(src));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ref.load(), 1);
    expect_same_event(src, c.get());
    ASSERT_EQ(c->metadata_cnt, 3);
    EXPECT_NE(c->metadata_pairs, src->metadata_pairs);

    veltroxbox_event_t *other = src;
    veltroxbox_event_destroy(&src);
    veltroxbox_event_destroy(&other);

    // Both references to the source are gone by now, so these reads show that the clone owns
    // separate copies of its pairs.
    EXPECT_STREQ(c->metadata_pairs[0].val, "Ann\tLee");
    EXPECT_STREQ(c->metadata_pairs[2].key, "third");
    EXPECT_EQ(veltroxbox_event_clone(NULL), nullptr);
}

TEST(EventLife, CloneWithoutPairs)
{
    event_ptr src(veltroxbox_event_create());
    event_ptr c(veltroxbox_event_clone(src.get()));

    ASSERT_TRUE(c);
    EXPECT_EQ(c->metadata_cnt, 0);
    EXPECT_EQ(c->metadata_pairs, nullptr);
}

/* Duration */

struct duration_case {
    const char *name;
    const char *duration;
    const char *mark_in;
    const char *mark_out;
    int want;
};

TEST(EventDuration, FramesFromDurationOrMarks)
{
    // PAL runs at 25 frames a second, so ten seconds is 250 frames.
    tc_setmode(TC_PAL);
    // A valid duration takes priority over the marks. Otherwise the count is out - in + 1, so
    // 00:00:00:00 to 00:00:00:24 gives 25. When neither gives a valid count, the fallback passed
    // in (-1 here) comes back.
    const duration_case cases[] = {
        {"duration", "00:00:10:00", "", "", 250},
        {"duration wins over marks", "00:00:01:00", "00:00:00:00", "00:00:10:00", 25},
        {"marks inclusive", "", "00:00:00:00", "00:00:00:24", 25},
        {"single frame", "", "00:00:01:00", "00:00:01:00", 1},
        {"bad duration falls back to marks", "00:-1:00:00", "00:00:00:00", "00:00:00:09", 10},
        {"bad duration and bad mark", "00:-1:00:00", "00:-1:00:00", "00:00:00:09", -1},
        {"out before in", "", "00:00:02:00", "00:00:01:00", -1},
        {"only mark-in", "", "00:00:02:00", "", -1},
        {"nothing", "", "", "", -1},
    };
    for (const auto &c : cases) {
        event_ptr e(veltroxbox_event_create());
        strlcpy(e->duration, c.duration, sizeof(e->duration));
        strlcpy(e->mark_in, c.mark_in, sizeof(e->mark_in));
        strlcpy(e->mark_out, c.mark_out, sizeof(e->mark_out));
        EXPECT_EQ(veltroxbox_event_duration_frames(e.get(), -1), c.want) << c.name;
    }
    // A NULL event returns the caller's fallback unchanged.
    EXPECT_EQ(veltroxbox_event_duration_frames(NULL, -5), -5);
}

/* String lists */

TEST(SimpleList, PushOntoNullListIgnoresStaleCount)
{
    char **list = NULL;
    int count = 7;
    char value[] = "first";

    // A NULL list is treated as empty whatever the count says, so count becomes 1 rather than 8.
    EXPECT_EQ(veltroxbox_event_push_simple_list(&list, &count, value), list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(count, 1);
    // Changing the caller's buffer afterwards leaves list[0] intact: push stores a copy.
    value[0] = 'X';
    EXPECT_STREQ(list[0], "first");
    // The list is kept NULL-terminated after each push, one slot past count.
    EXPECT_EQ(list[1], nullptr);

    // The direct form is given a strdup'd string, not a literal, unlike push, which copies its
    // argument.
    veltroxbox_event_push_simple_list_direct(&list, &count, strdup("second"));
    veltroxbox_event_push_simple_list(&list, &count, "third");
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(list[1], "second");
    EXPECT_STREQ(list[2], "third");
    EXPECT_EQ(list[3], nullptr);

    veltroxbox_event_free_simple_list(&list);
    EXPECT_EQ(list, nullptr);
    // Freeing clears the list pointer, so a second free, or a NULL address, does nothing.
    veltroxbox_event_free_simple_list(&list);
    veltroxbox_event_free_simple_list(NULL);
}

TEST(SimpleList, PushRefusesNullAddresses)
{
    char **list = NULL;
    int count = 0;

    EXPECT_EQ(veltroxbox_event_push_simple_list(NULL, &count, "a"), nullptr);
    EXPECT_EQ(veltroxbox_event_push_simple_list(&list, NULL, "a"), nullptr);
    EXPECT_EQ(veltroxbox_event_push_simple_list(&list, &count, NULL), nullptr);
    EXPECT_EQ(veltroxbox_event_push_simple_list_direct(NULL, &count, strdup("a")), nullptr);
    // Refused pushes leave both the list and the count untouched.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

TEST(SimpleList, ReleaseByCountSkipsHoles)
{
    char **list = NULL;
    int count = 0;
    for (const char *s : {"a", "b", "c"})
        veltroxbox_event_push_simple_list(&list, &count, s);
    free(list[1]);
    list[1] = NULL;

    // Release walks count entries and skips NULL holes, then clears both the list and the count.
    EXPECT_EQ(veltroxbox_event_release_simple_list(&list, &count), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);

    count = 4;
    // Releasing a NULL list gives -22, but it still resets the count to 0.
    EXPECT_EQ(veltroxbox_event_release_simple_list(&list, &count), -22);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(veltroxbox_event_release_simple_list(NULL, &count), -22);
}

TEST(SimpleList, ReleaseWithoutCountFreesUpToTheEnd)
{
    char **list = NULL;
    int count = 0;
    veltroxbox_event_push_simple_list(&list, &count, "a");
    veltroxbox_event_push_simple_list(&list, &count, "b");

    // With no count, release frees entries up to the NULL terminator. On an already-cleared list
    // it returns 0, unlike the counted form.
    EXPECT_EQ(veltroxbox_event_release_simple_list(&list, NULL), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(veltroxbox_event_release_simple_list(&list, NULL), 0);
}

} // namespace
