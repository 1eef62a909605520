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
        EXPECT_FALSE (fader.isDone());
        EXPECT_EQ (fader.fade (1.0f, 0.0f), 0.0f);
        EXPECT_TRUE (fader.isDone());
        EXPECT_EQ (fader.fade (1.0f, 0.25f), 0.25f);
    }
}

TEST (CrossFader, WeightsRunLinearlyAndResetRewinds)
{
    CrossFader fader; // 44.1 kHz: 441 samples
    for (int step = 0; step < 441; ++step)
    {
        const float r = static_cast<float> (step) / 441.0f;
        ASSERT_EQ (fader.fade (-0.5f, 2.0f), r * 2.0f + (1.0f - r) * -0.5f) << step;
    }
    EXPECT_EQ (fader.fade (-0.5f, 2.0f), 2.0f);

    fader.reset();
    EXPECT_EQ (fader.getStep(), 0);
    EXPECT_FALSE (fader.isDone());
    EXPECT_EQ (fader.fade (-0.5f, 2.0f), -0.5f);
}
