/*
 * Checks the stereo output that picks two channels out of interleaved 16-bit frames, scales them
 * by a gain and hands them to the sound server. audio_capture records what reaches the server and
 * lets tests hold or fail writes, refuse opens, count opens and closes, and set the clock used to
 * pace reopening. Opening is asynchronous: the first play returns -EAGAIN and starts it, and later
 * plays succeed, either into the open output or as silence when none could be opened. The output
 * struct owns one handle for a test's scope.
 */
#include "platform/platform_audio.h"
#include "tests/support/audio_capture.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <math.h>
#include <stdlib.h>

#include <vector>

namespace {

/* 8-channel interleaved frames whose sample (i, c) is base + 100 * c + i. */
std::vector<int16_t> frames_of(int channels, int frames, int base)
{
    // Interleaved: frame i's channel c is at i * channels + c.
    std::vector<int16_t> v((size_t)channels * frames);
    for (int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            v[(size_t)i * channels + c] = (int16_t)(base + 100 * c + i);
    return v;
}

struct output {
    platform_audio_t *a = platform_audio_create("test");
    // The handle is passed by address to destroy.
    ~output() { platform_audio_destroy(&a); }

    /* The first frame only starts the opening. */
    void open_now()
    {
        // One frame of two channels is enough to start the opening.
        int16_t none[2] = {0, 0};
        ASSERT_EQ(platform_audio_play_pair(a, none, 2, 1, 0, 1), -EAGAIN);
        ASSERT_TRUE(audio_capture_wait([&] { return platform_audio_is_open(a) != 0; }));
    }
};

TEST(PlatformAudio, PlaysTheChosenPairWithGain)
{
    const struct {
        int channels, left, right;
        double gain;
    } cases[] = {
        {8, 4, 5, 1.0},   /* third pair of eight */
        {2, 2, 3, 1.0},   /* a pair the frame does not have: silence */
        {8, -1, -1, 1.0}, /* nothing chosen: silence */
        {8, 0, 1, 0.5},   /* half volume */
        {3, 2, 3, 1.0},   /* a pair half present */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch, " << c.left << "/" << c.right
                                        << ", gain " << c.gain);
        audio_capture sink;
        output out;
        out.open_now();
        platform_audio_set_gain(out.a, c.gain);

        const int frames = 480;
        std::vector<int16_t> in = frames_of(c.channels, frames, 1000);
        ASSERT_EQ(platform_audio_play_pair(out.a, in.data(), c.channels, frames, c.left, c.right),
                  0);
        ASSERT_TRUE(audio_capture_wait([&] { return sink.samples().size() == frames * 2u; }));

        std::vector<int16_t> got = sink.samples();
        for (int i = 0; i < frames; i++) {
            int ch[2] = {c.left, c.right};
            for (int s = 0; s < 2; s++) {
                // A channel that is negative or past the frame's count plays as 0. The rest are
                // scaled and rounded with lrint.
                int src = ch[s] >= 0 && ch[s] < c.channels ? in[(size_t)i * c.channels + ch[s]] : 0;
                ASSERT_EQ(got[i * 2 + s], (int16_t)lrint(src * c.gain)) << "frame " << i;
            }
        }
    }
}

/* A stalled sound server must not stall the caller: what does not fit the
 * buffer is dropped whole, the rest plays in order once the server moves. */
TEST(PlatformAudio, FullBufferDropsWholeFramesWithoutBlocking)
{
    audio_capture sink;
    output out;
    out.open_now();
    // Writes are held, so the buffer fills and nothing drains while the 20 blocks of 100 ms are
    // offered.
    sink.hold_writes(true);

    const int frames = 4800; /* 100 ms */
    std::vector<int> accepted;
    int dropped = 0;
    for (int n = 0; n < 20; n++) {
        std::vector<int16_t> in(frames * 2, (int16_t)(n + 1));
        int rc = platform_audio_play_pair(out.a, in.data(), 2, frames, 0, 1);
        if (rc == 0) {
            accepted.push_back(n + 1);
        } else {
            EXPECT_EQ(rc, -ENOBUFS);
            dropped++;
        }
    }
    EXPECT_GT(dropped, 0);
    // What is accepted must fit about half a second at PLATFORM_AUDIO_RATE, with some slack.
    EXPECT_LE(accepted.size() * frames, (size_t)PLATFORM_AUDIO_RATE / 2 + 1024 + frames);

    sink.hold_writes(false);
    const size_t want = accepted.size() * frames * 2;
    ASSERT_TRUE(audio_capture_wait([&] { return sink.samples().size() == want; }));
    std::vector<int16_t> got = sink.samples();
    // Each block is filled with its own number, so a block cut short or out of order shows as a
    // wrong value.
    for (size_t k = 0; k < accepted.size(); k++)
        for (int i = 0; i < frames * 2; i++)
            ASSERT_EQ(got[k * frames * 2 + i], accepted[k]) << "frame " << k;
}

TEST(PlatformAudio, ReopensAtMostEveryThreeSeconds)
{
    audio_capture sink;
    sink.set_clock_ms(10000);
    sink.refuse_open(true);
    output out;
    int16_t two[4] = {1, 2, 3, 4};
    auto play = [&] { return platform_audio_play_pair(out.a, two, 2, 2, 0, 1); };

    EXPECT_EQ(play(), -EAGAIN);
    // A refused open still lets play return 0, playing nothing.
    ASSERT_TRUE(audio_capture_wait([&] { return sink.opens() == 1 && play() == 0; }))
        << "a refused output plays silence";

    const struct {
        int64_t at_ms;
        int opens;
    } steps[] = {{11000, 1}, {13000, 1}, {13001, 2}, {14000, 2}, {16002, 3}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.at_ms);
        sink.set_clock_ms(s.at_ms);
        play();
        ASSERT_TRUE(audio_capture_wait([&] { return sink.opens() == s.opens; }));
        // A pause to confirm that no extra open follows the counted one.
        usleep(20000);
        EXPECT_EQ(sink.opens(), s.opens);
        ASSERT_TRUE(audio_capture_wait([&] { return play() == 0; }));
    }

    /* Once open, a failed write closes it; the next attempt waits its turn. */
    sink.refuse_open(false);
    sink.set_clock_ms(20000);
    play();
    ASSERT_TRUE(audio_capture_wait([&] { return platform_audio_is_open(out.a) != 0; }));
    sink.fail_writes(true);
    // The failed write is not reported to the caller; it closes the output behind it.
    EXPECT_EQ(play(), 0);
    ASSERT_TRUE(audio_capture_wait([&] { return sink.closes() == 1; }));
    sink.fail_writes(false);
    EXPECT_EQ(play(), -EAGAIN);
    // Right after the close no new open is made: the count stays at 4, the one made at 20000. Only
    // at 23001, more than 3 s later, does the fifth open come.
    EXPECT_EQ(sink.opens(), 4);
    sink.set_clock_ms(23001);
    EXPECT_EQ(play(), -EAGAIN);
    ASSERT_TRUE(audio_capture_wait([&] { return platform_audio_is_open(out.a) != 0; }));
    EXPECT_EQ(sink.opens(), 5);
}

TEST(PlatformAudio, WithoutSoundServerPlaysSilenceAfterOneLine)
{
    // Points the sound server address at a socket that does not exist, so every open fails.
    setenv("PULSE_SERVER", "unix:/nonexistent/veltrox-test-pulse", 1);
    stderr_capture err;
    {
        output out;
        int16_t two[4] = {1, 2, 3, 4};
        EXPECT_EQ(platform_audio_play_pair(out.a, two, 2, 2, 0, 1), -EAGAIN);
        ASSERT_TRUE(audio_capture_wait(
            [&] { return platform_audio_play_pair(out.a, two, 2, 2, 0, 1) == 0; }, 10000));
        // Plays succeed while the output is still not open.
        EXPECT_EQ(platform_audio_is_open(out.a), 0);
        for (int i = 0; i < 50; i++)
            EXPECT_EQ(platform_audio_play_pair(out.a, two, 2, 2, 0, 1), 0);
    }
    std::string text = err.take();
    EXPECT_EQ(count_of(text, "no sound output for test"), 1) << text;
    // Fifty more plays add nothing: the whole stderr output is the single line.
    EXPECT_EQ(count_of(text, "\n"), 1) << text;
    unsetenv("PULSE_SERVER");
}

TEST(PlatformAudio, NothingIsWrittenAfterDestroy)
{
    audio_capture sink;
    {
        output out;
        out.open_now();
        std::vector<int16_t> in(960 * 2, 7);
        ASSERT_EQ(platform_audio_play_pair(out.a, in.data(), 2, 960, 0, 1), 0);
    }
    // Destroying the output closes it once. No writes follow, even after a pause.
    const int writes = sink.writes();
    EXPECT_EQ(sink.closes(), 1);
    usleep(50000);
    EXPECT_EQ(sink.writes(), writes);

    platform_audio_t *none = NULL;
    // Destroying a NULL handle must be harmless, and playing on one returns -EINVAL.
    platform_audio_destroy(&none);
    int16_t s[2] = {0, 0};
    EXPECT_EQ(platform_audio_play_pair(NULL, s, 2, 1, 0, 1), -EINVAL);
}

} // namespace
