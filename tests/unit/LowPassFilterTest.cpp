#include "LowPassFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
float noiseAt (int index)
{
    const auto seed = static_cast<juce::uint32> (index) * 2654435761u;
    const float noise = static_cast<float> ((seed >> 8) & 0xffff) / 32768.0f - 1.0f;
    return 0.5f * std::sin (0.07f * (float) index) + 0.4f * noise;
}
} // namespace

// The engine's filters must give juce::dsp::IIR::Filter's output to the last bit with the
// low-pass coefficients JUCE makes for them. They run as the engine runs them: a copy of
// the section over a stretch of samples, put back afterwards.
TEST (LowPassFilter, BitIdenticalToJuceFilterWithJuceLowPass)
{
    struct Case
    {
        double sampleRate;
        float cutoff;
    };
    // The engine's cutoffs at the rates it meets; at 8 kHz it takes 0.45 of the rate for 7000 Hz.
    const Case cases[] = { { 44100.0, 2400.0f }, { 44100.0, 7000.0f }, { 48000.0, 2400.0f }, { 48000.0, 7000.0f },
                           { 96000.0, 2400.0f }, { 96000.0, 7000.0f }, { 8000.0, 3600.0f },  { 768000.0, 7000.0f } };
    const int stretches[] = { 1, 7, 64, 3, 500 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.sampleRate) + " Hz, cutoff " + std::to_string (c.cutoff));
        const auto coefficients = juce::dsp::IIR::Coefficients<float>::makeLowPass (c.sampleRate, c.cutoff, 0.7f);

        juce::dsp::IIR::Filter<float> expected (coefficients);
        LowPassFilter actual;
        actual.reset();
        actual.setCoefficients (*coefficients);

        int index = 0;
        for (int run = 0; run < 200; ++run)
        {
            // Halfway both are cleared, as every prepare clears the engine's.
            if (run == 100)
            {
                expected.reset();
                actual.reset();
            }

            auto section = actual.getSection();
            const int length = stretches[run % (int) std::size (stretches)];
            bool heard = false;
            for (int s = 0; s < length; ++s, ++index)
            {
                const float x = noiseAt (index);
                const float y = expected.processSample (x);
                ASSERT_EQ (section.processSample (x), y) << index;
                heard = heard || std::abs (y) > 0.0f;
            }
            actual.getSection() = section;
            EXPECT_TRUE (heard);
        }
    }
}

TEST (LowPassFilter, NewCoefficientsKeepTheStateAndAFreshFilterPassesEverything)
{
    const auto dull = juce::dsp::IIR::Coefficients<float>::makeLowPass (44100.0, 2400.0f, 0.7f);
    const auto bright = juce::dsp::IIR::Coefficients<float>::makeLowPass (44100.0, 7000.0f, 0.7f);

    LowPassFilter fresh;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (fresh.getSection().processSample (noiseAt (i)), noiseAt (i)) << i;

    // JUCE's filter keeps its state when its coefficients object takes new values.
    juce::dsp::IIR::Filter<float> expected (new juce::dsp::IIR::Coefficients<float> (*dull));
    LowPassFilter actual;
    actual.setCoefficients (*dull);
    for (int i = 0; i < 1000; ++i)
    {
        if (i == 500)
        {
            *expected.coefficients = *bright;
            actual.setCoefficients (*bright);
        }
        ASSERT_EQ (actual.getSection().processSample (noiseAt (i)), expected.processSample (noiseAt (i))) << i;
    }
}
