#include "DopplerDelayLine.h"

#include <gtest/gtest.h>

// The Doppler line must behave sample for sample like JUCE's linear delay line,
// including around the wrap of its buffer and after resets that follow short and
// long runs (where it clears only what was written).
TEST (DopplerDelayLine, MatchesJuceLinearDelayLine)
{
    struct Case
    {
        int maxDelay;
        int channels;
        int runLength; // samples between resets
    };
    const Case cases[] = { { 37, 2, 10 }, { 37, 2, 200 }, { 1, 1, 50 }, { 500, 2, 499 }, { 500, 3, 503 }, { 0, 2, 9 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.maxDelay) + " / " + std::to_string (c.runLength));
        const juce::dsp::ProcessSpec spec { 48000.0, 64, (juce::uint32) c.channels };

        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> expected;
        expected.prepare (spec);
        expected.setMaximumDelayInSamples (c.maxDelay);

        DopplerDelayLine actual;
        actual.prepare (spec);
        actual.setMaximumDelayInSamples (c.maxDelay);
        ASSERT_EQ (actual.getMaximumDelayInSamples(), expected.getMaximumDelayInSamples());

        juce::Random random (42);
        for (int i = 0; i < 4000; ++i)
        {
            if (i % c.runLength == c.runLength - 1)
            {
                expected.reset();
                actual.reset();
            }

            // Delays beyond the limits are clamped by both.
            const float delay = random.nextFloat() * (float) (c.maxDelay + 4) - 1.0f;
            for (int ch = 0; ch < c.channels; ++ch)
            {
                ASSERT_EQ (actual.popSample (ch), expected.popSample (ch)) << i << " " << ch;
                expected.setDelay (juce::jlimit (0.0f, (float) expected.getMaximumDelayInSamples(), delay));
                actual.setDelay (delay);
                ASSERT_EQ (actual.getDelay(), expected.getDelay());
                const float x = random.nextFloat() - 0.5f;
                expected.pushSample (ch, x);
                actual.pushSample (ch, x);
            }
        }
    }
}
