/*
 * Tests a level meter made by type, fed one input value and time step per call, and read as a raw
 * level or as decibels against a reference. The meter helper creates one for the scope of a test,
 * releases it at the end, and turns a failed call into a test failure. Type 0 follows the input's
 * magnitude and keeps a peak that only the once-read clears; types 5, 10 and 200 charge toward
 * k/(1+k) of a steady input and decay at zero input. Null handles, unknown types and NAN or
 * negative steps give -1 and leave outputs and level untouched.
 */
#include "common/veltrox_io_preview/qpm.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

// One sample period at 48 kHz, so 48000 steps of it make one second.
const double dT = 1.0 / 48000;

struct meter {
    void *m = nullptr;
    explicit meter(int type) { EXPECT_EQ(qpm_create(type, &m), 0); }
    ~meter() { qpm_release(&m); }
    double raw() const
    {
        double v = NAN;
        EXPECT_EQ(qpm_raw_Vc_curr(m, &v), 0);
        return v;
    }
    void feed(double v, int samples, double step = dT)
    {
        for (int i = 0; i < samples; i++)
            ASSERT_EQ(qpm_sample(m, v, step), 0);
    }
};

TEST(Qpm, TypeZeroFollowsInputAndHoldsPeakUntilReadOnce)
{
    meter q(0);
    q.feed(-0.5, 1);
    double curr, max, raw_max;
    ASSERT_EQ(qpm_value_curr(q.m, 1.0, &curr), 0);
    ASSERT_EQ(qpm_raw_Vc_max(q.m, &raw_max), 0);
    // -0.5 reads 0.5 because the level is the magnitude; against reference 1 that is
    // 20*log10(0.5), about -6.02 dB.
    EXPECT_EQ(q.raw(), 0.5);
    EXPECT_EQ(raw_max, 0.5);
    EXPECT_NEAR(curr, 20 * log10(0.5), 1e-4);

    q.feed(0.0, 1);
    ASSERT_EQ(qpm_value_curr(q.m, 1.0, &curr), 0);
    // Input 0 gives 20*log10(0), minus infinity, while the held maximum still reads the earlier
    // 0.5.
    EXPECT_TRUE(isinf(curr) && curr < 0);
    ASSERT_EQ(qpm_value_max(q.m, 1.0, &max), 0);
    EXPECT_NEAR(max, 20 * log10(0.5), 1e-4);

    ASSERT_EQ(qpm_value_max_once(q.m, 1.0, &max), 0);
    EXPECT_NEAR(max, 20 * log10(0.5), 1e-4);
    ASSERT_EQ(qpm_value_max(q.m, 1.0, &max), 0);
    EXPECT_TRUE(isinf(max) && max < 0) << "peak hold reset by the read";
}

TEST(Qpm, DecibelsScaleWithTheReference)
{
    meter q(0);
    q.feed(0.25, 1);
    double db;
    ASSERT_EQ(qpm_value_curr(q.m, 0.5, &db), 0);
    // 0.25 against reference 0.5 is the ratio 0.5, so the same -6.02 dB as 0.5 against 1.
    EXPECT_NEAR(db, 20 * log10(0.5), 1e-4);
    EXPECT_NEAR(K, 20 / log(10.0), 1e-6);
    EXPECT_EQ(K, (double)(float)K) << "K is a single-precision value";
}

TEST(Qpm, ChargesToItsSteadyStateInOneSecond)
{
    const struct {
        int type;
        double k;
    } cases[] = {{5, 923}, {10, 466}, {200, 49}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        meter q(c.type);
        q.feed(1.0, 48000);
        // Type 10 settles at 466/467, about 0.99786 or -0.0186 dB, the figure the next test
        // checks.
        EXPECT_NEAR(q.raw(), c.k / (1 + c.k), 1e-6);
        double db;
        ASSERT_EQ(qpm_value_curr(q.m, 1.0, &db), 0);
        EXPECT_NEAR(db, 20 * log10(c.k / (1 + c.k)), 1e-3);
    }
}

TEST(Qpm, TypeTenReleasesByTheReleaseConstantPerSample)
{
    meter q(10);
    q.feed(1.0, 48000);
    const double top = q.raw();
    double db;
    ASSERT_EQ(qpm_value_curr(q.m, 1.0, &db), 0);
    EXPECT_NEAR(db, -0.0186, 5e-4);

    q.feed(0.0, 48000);
    // Each zero sample multiplies the level by 1 - dT/1.15, the constant taken in single
    // precision; 48000 of them give about exp(-1/1.15), near 0.42.
    const double expected = top * pow(1 - dT / (double)1.15f, 48000);
    EXPECT_NEAR(q.raw(), expected, expected * 1e-9);
    EXPECT_NEAR(q.raw() / top, 0.42, 0.01);
    double max;
    ASSERT_EQ(qpm_raw_Vc_max(q.m, &max), 0);
    EXPECT_EQ(max, top);
}

/* A single long step must land where many short ones do, never past the input
 * nor below zero. */
TEST(Qpm, LongStepsStayStable)
{
    for (int type : {5, 10, 200}) {
        SCOPED_TRACE(type);
        meter fine(type), coarse(type);
        fine.feed(1.0, 48000);
        coarse.feed(1.0, 1, 1.0);
        EXPECT_NEAR(coarse.raw(), fine.raw(), 1e-3);

        fine.feed(0.0, 96000);
        coarse.feed(0.0, 1, 2.0);
        EXPECT_GT(coarse.raw(), 0.0);
        EXPECT_NEAR(coarse.raw(), fine.raw(), fine.raw() * 0.01);

        coarse.feed(1.0, 1, 1e12);
        EXPECT_TRUE(isfinite(coarse.raw()));
        EXPECT_LE(coarse.raw(), 1.0);
    }
}

TEST(Qpm, BadArgumentsChangeNothing)
{
    // The handle points at itself so a failed create that wrote to it would show.
    void *m = (void *)&m;
    EXPECT_EQ(qpm_create(1, &m), -1);
    EXPECT_EQ(m, (void *)&m) << "nothing stored for an unknown type";
    EXPECT_EQ(qpm_create(10, nullptr), -1);

    double v = 7;
    void *none = nullptr;
    EXPECT_EQ(qpm_release(&none), -1);
    EXPECT_EQ(qpm_release(nullptr), -1);
    EXPECT_EQ(qpm_sample(nullptr, 1.0, dT), -1);
    EXPECT_EQ(qpm_value_curr(nullptr, 1.0, &v), -1);
    EXPECT_EQ(qpm_value_max(nullptr, 1.0, &v), -1);
    EXPECT_EQ(qpm_value_max_once(nullptr, 1.0, &v), -1);
    EXPECT_EQ(qpm_raw_Vc_curr(nullptr, &v), -1);
    EXPECT_EQ(qpm_raw_Vc_max(nullptr, &v), -1);
    EXPECT_EQ(v, 7);

    meter q(10);
    q.feed(1.0, 100);
    const double before = q.raw();
    EXPECT_EQ(qpm_sample(q.m, NAN, dT), -1);
    EXPECT_EQ(qpm_sample(q.m, 1.0, -dT), -1);
    EXPECT_EQ(qpm_sample(q.m, 1.0, NAN), -1);
    EXPECT_EQ(q.raw(), before);
}

} // namespace
