#include "RenderTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

// End to end: the renderer on the built bundle, checked against what the pass should
// sound like. The input is a 100 Hz sine: 441 samples per period at 44.1 kHz, so a
// window of 441 samples measures its level without ripple, and it lies far below the
// 2400 Hz low-pass, so the distance filtering leaves its level alone.
namespace tarnwell::render
{
using namespace tarnwell::render::test;

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int period = 441;
    constexpr float inputLevel = 0.05f;

    /** Mean square of a channel over one sine period centred on `centre`. */
    double meanSquare (const juce::AudioBuffer<float>& audio, int channel, int centre)
    {
        double sum = 0.0;

        for (int s = centre - period / 2; s < centre - period / 2 + period; ++s)
            sum += static_cast<double> (audio.getSample (channel, s)) * audio.getSample (channel, s);

        return sum / period;
    }

    double levelDb (const juce::AudioBuffer<float>& audio, int channel, int centre)
    {
        return 10.0 * std::log10 (meanSquare (audio, channel, centre));
    }

    /** -1 when only the left channel sounds, +1 when only the right one does. */
    double balance (const juce::AudioBuffer<float>& audio, int centre)
    {
        const double left = std::sqrt (meanSquare (audio, 0, centre));
        const double right = std::sqrt (meanSquare (audio, 1, centre));
        return (right - left) / (right + left);
    }

    /** Where passes meet: the pass fades out before its end and the next one fades in
        from silence, so the level of both channels together dips far below anything
        inside a pass (its quietest ends are 32 dB down). Each dip's lowest point counts;
        dips that touch the ends of the file are left out. */
    std::vector<int> findPassBoundaries (const juce::AudioBuffer<float>& audio)
    {
        const int length = audio.getNumSamples();
        std::vector<double> energy ((size_t) length, 0.0);
        double loudest = 0.0;

        for (int centre = period; centre < length - period; ++centre)
        {
            energy[(size_t) centre] = meanSquare (audio, 0, centre) + meanSquare (audio, 1, centre);
            loudest = juce::jmax (loudest, energy[(size_t) centre]);
        }

        const double threshold = loudest * std::pow (10.0, -40.0 / 10.0);
        std::vector<int> boundaries;
        int dipStart = -1;

        for (int s = period; s < length - period; ++s)
        {
            const bool quiet = energy[(size_t) s] < threshold;

            if (quiet && dipStart < 0)
                dipStart = s;

            if (! quiet && dipStart >= 0)
            {
                if (dipStart > period)
                    boundaries.push_back (static_cast<int> (std::min_element (energy.begin() + dipStart, energy.begin() + s) - energy.begin()));

                dipStart = -1;
            }
        }

        return boundaries;
    }

    juce::AudioBuffer<float> renderSine (const juce::StringArray& options, double seconds)
    {
        const ScratchFolder folder;
        writeWav (folder.file ("sine.wav"), makeSine (2, static_cast<int> (seconds * sampleRate), 100.0, sampleRate, inputLevel),
                  sampleRate);

        juce::StringArray arguments { folder.file ("sine.wav").getFullPathName(), "--plugin", builtBundle().getFullPathName(),
                                      "-o", folder.file ("pass.wav").getFullPathName() };
        arguments.addArray (options);

        const auto run = runRenderer (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.err;
        return readWav (folder.file ("pass.wav"));
    }

    // The level trajectory and the panning alone: no Doppler delay, no reverb, and the
    // source travelling from the far left to the far right.
    const juce::StringArray plainPass { "--vol", "100", "--pitch", "0", "--verb", "0", "--angle", "0" };
} // namespace

//==============================================================================
TEST (PassSound, RisesBy32DecibelsAndSwingsFromLeftToRightEverySecond)
{
    constexpr int cycle = 44100; // "1/2" at 120 BPM
    constexpr int passes = 5;
    auto options = plainPass;
    options.addArray ({ "--tempo", "120", "--speedBpm", "1/2" });
    const auto audio = renderSine (options, passes);
    ASSERT_EQ (audio.getNumSamples(), passes * cycle);

    // Passes start at sample 0 and repeat every 44100 samples.
    const auto boundaries = findPassBoundaries (audio);
    ASSERT_EQ (boundaries.size(), (size_t) passes - 1);

    for (size_t i = 0; i < boundaries.size(); ++i)
    {
        EXPECT_NEAR (boundaries[i], (int) (i + 1) * cycle, 30) << i;

        if (i > 0)
        {
            EXPECT_NEAR (boundaries[i] - boundaries[i - 1], cycle, 2) << i;
        }
    }

    for (int pass = 0; pass < passes; ++pass)
    {
        SCOPED_TRACE ("pass " + juce::String (pass + 1));
        const int start = pass * cycle;

        // Approaching, the left channel is not panned: its level in dB is a straight
        // line from -32 dB at the start to 0 dB at the middle. Fitted past the 10 ms
        // fade-in, the line must rise 32 dB (within 0.5 dB) and stay straight.
        std::vector<double> positions, levels;

        for (int c = 3 * period; c + period < cycle / 2; c += period)
        {
            positions.push_back (c);
            levels.push_back (levelDb (audio, 0, start + c));
        }

        const auto n = static_cast<double> (positions.size());
        const double meanPosition = std::accumulate (positions.begin(), positions.end(), 0.0) / n;
        const double meanLevel = std::accumulate (levels.begin(), levels.end(), 0.0) / n;
        double covariance = 0.0, variance = 0.0;

        for (size_t i = 0; i < positions.size(); ++i)
        {
            covariance += (positions[i] - meanPosition) * (levels[i] - meanLevel);
            variance += (positions[i] - meanPosition) * (positions[i] - meanPosition);
        }

        const double slope = covariance / variance;
        EXPECT_NEAR (slope * (cycle / 2), 32.0, 0.5);

        for (size_t i = 0; i < positions.size(); ++i)
            EXPECT_NEAR (levels[i], meanLevel + slope * (positions[i] - meanPosition), 0.3) << positions[i];

        // The balance moves steadily from the far left to the far right: at a tenth of
        // the way in, the right side is at 0.1 of the left, (0.1 - 1) / (0.1 + 1) = -0.82;
        // in the middle the two are even; a tenth before the end it mirrors the start.
        std::vector<double> swing;

        for (int tenth = 0; tenth < 10; ++tenth)
            swing.push_back (balance (audio, start + (2 * tenth + 1) * cycle / 20));

        EXPECT_LT (swing.front(), -0.75);
        EXPECT_GT (swing.back(), 0.75);
        EXPECT_NEAR (balance (audio, start + cycle / 2), 0.0, 0.05);

        for (size_t i = 1; i < swing.size(); ++i)
            EXPECT_GT (swing[i], swing[i - 1]) << i;
    }
}

TEST (PassSound, FirstPassAlreadyHasTheChosenLength)
{
    struct Case
    {
        const char* name;
        juce::StringArray options;
        int cycle;
    };

    const Case cases[] {
        { "free, 500 ms", { "--speedSync", "off", "--speedFree", "500 ms" }, 22050 },
        { "1/4 at 90 BPM", { "--tempo", "90", "--speedBpm", "1/4" }, 29400 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto options = plainPass;
        options.addArray (c.options);
        const auto audio = renderSine (options, 3.0);
        const auto boundaries = findPassBoundaries (audio);

        ASSERT_EQ (boundaries.size(), (size_t) ((audio.getNumSamples() - 1) / c.cycle));

        for (size_t i = 0; i < boundaries.size(); ++i)
            EXPECT_NEAR (boundaries[i], (int) (i + 1) * c.cycle, 30) << i;
    }
}
} // namespace tarnwell::render
