#include "DopplerDelayLine.h"

#include <gtest/gtest.h>

// The Doppler line must behave sample for sample like JUCE's linear delay line,
// including around the wrap of its buffer and after resets that follow short and
// long runs (where it clears only what was written). It is driven the way the engine
// drives it: each channel worked on as a copy and put back, read at the line's tap or
// at a tap worked out for the delay, cleared as a whole or channel by channel.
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
        int resets = 0;
        for (int i = 0; i < 4000; ++i)
        {
            if (i % c.runLength == c.runLength - 1)
            {
                expected.reset();
                if (resets++ % 2 == 0)
                    actual.reset();
                else
                    for (int ch = 0; ch < c.channels; ++ch)
                        actual.getChannel (ch).clear();
            }

            // Delays beyond the limits are clamped by both.
            const float delay = random.nextFloat() * (float) (c.maxDelay + 4) - 1.0f;
            for (int ch = 0; ch < c.channels; ++ch)
            {
                auto line = actual.getChannel (ch);
                // Every other sample reads at a tap worked out before the line's own is set.
                const auto tap = i % 2 == 0 ? actual.getTap() : actual.tapFor (expected.getDelay());
                ASSERT_EQ (line.pop (tap), expected.popSample (ch)) << i << " " << ch;

                expected.setDelay (juce::jlimit (0.0f, (float) expected.getMaximumDelayInSamples(), delay));
                actual.setDelay (delay);
                const auto set = actual.getTap();
                ASSERT_EQ ((float) set.whole + set.fraction, expected.getDelay()) << i << " " << ch;
                const auto workedOut = actual.tapFor (delay);
                ASSERT_EQ (workedOut.whole, set.whole);
                ASSERT_EQ (workedOut.fraction, set.fraction);

                const float x = random.nextFloat() - 0.5f;
                expected.pushSample (ch, x);
                line.push (x);
                actual.getChannel (ch) = line;
            }
        }
    }
}
