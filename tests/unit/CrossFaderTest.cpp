#include "CrossFader.h"

#include <gtest/gtest.h>

TEST (CrossFader, LengthFollowsTheSampleRate)
{
    struct Case
    {
        float sampleRate;
        int length;
    };

    for (const auto& c : { Case { 44100.0f, 441 }, Case { 48000.0f, 480 }, Case { 96000.0f, 960 } })
    {
        CrossFader fader;
        fader.setSampleRate (c.sampleRate);
        EXPECT_EQ (fader.getLength(), c.length) << c.sampleRate;

        // from = 1, to = 0: the returned value is exactly 1 - weight of `to`.
        EXPECT_EQ (fader.fade (1.0f, 0.0f), 1.0f);
        float last = 0.0f;
        for (int call = 2; call <= c.length; ++call)
            last = fader.fade (1.0f, 0.0f);

        const float r = static_cast<float> (c.length - 1) / static_cast<float> (c.length);
        EXPECT_EQ (last, r * 0.0f + (1.0f - r) * 1.0f);
        EXPECT_EQ (fader.fade (1.0f, 0.0f), 0.0f);
        EXPECT_EQ (fader.fade (1.0f, 0.25f), 0.25f);
    }
}

// A finished fade stays finished when the sample rate rises and its length grows; a
// fade in progress runs on to the new length.
TEST (CrossFader, NewSampleRateAppliesAtOnceButNeverReopensAFinishedFade)
{
    CrossFader finished, running; // 44.1 kHz: 441 samples
    for (int call = 0; call < 442; ++call)
        finished.fade (1.0f, 0.0f);
    for (int call = 0; call < 300; ++call)
        running.fade (1.0f, 0.0f);

    finished.setSampleRate (96000.0f);
    running.setSampleRate (96000.0f);
    EXPECT_EQ (finished.fade (1.0f, 0.0f), 0.0f);
    EXPECT_EQ (finished.fade (-3.0f, 0.5f), 0.5f);

    for (int step = 300; step < 960; ++step)
    {
        const float r = static_cast<float> (step) / 960.0f;
        ASSERT_EQ (running.fade (1.0f, 0.0f), r * 0.0f + (1.0f - r) * 1.0f) << step;
    }
    EXPECT_EQ (running.fade (1.0f, 0.0f), 0.0f);
}

TEST (CrossFader, WeightsRunLinearlyAndResetRewinds)
{
    CrossFader fader; // 44.1 kHz: 441 samples
    const auto expectWholeFade = [&fader]
    {
        for (int step = 0; step < 441; ++step)
        {
            const float r = static_cast<float> (step) / 441.0f;
            ASSERT_EQ (fader.fade (-0.5f, 2.0f), r * 2.0f + (1.0f - r) * -0.5f) << step;
        }
        EXPECT_EQ (fader.fade (-0.5f, 2.0f), 2.0f);
    };

    expectWholeFade();

    // A reset rewinds a fade under way, at its last step or finished: the whole fade
    // runs again from its first sample.
    for (const int callsBeforeReset : { 0, 200, 440, 441, 442 })
    {
        SCOPED_TRACE (callsBeforeReset);
        fader.reset();
        for (int call = 0; call < callsBeforeReset; ++call)
            fader.fade (-0.5f, 2.0f);
        fader.reset();
        expectWholeFade();
    }
}
