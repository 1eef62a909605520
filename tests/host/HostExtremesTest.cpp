// The built bundle at the edges of what a host may hand it: sample rates, block sizes,
// tempi and transport changes far from the usual. Nothing may crash, hang or overflow, and
// every output sample stays finite and within +-1 (the output stage ends in a soft clipper).
//
// A block longer than the prepared maximum is not sent through the bundle: VST3 forbids
// it, and JUCE's VST3 wrapper copies such a block into a scratch buffer of the prepared
// size before the plug-in sees it. The processor's own handling of it is tested in-process.
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using tarnwell::hosting::TransportPlayHead;
using tarnwell::test::loadPlugin;
using tarnwell::test::setParameterText;

struct ExtremeCase
{
    const char* name;
    double sampleRate;
    int blockSize;                 // also the prepared maximum
    std::vector<double> tempi;     // one per block, repeated
    bool toggleTransport;          // stop and start on every block
    const char* division;          // "Speed BPM" text, or nullptr to keep "1/2"
    double seconds;                // of audio
};

const ExtremeCase extremeCases[] = {
    { "8 kHz", 8000.0, 512, { 120.0 }, false, nullptr, 4.0 },
    { "384 kHz", 384000.0, 512, { 120.0 }, false, nullptr, 1.5 },
    { "block of 1 sample", 44100.0, 1, { 120.0 }, false, nullptr, 1.2 },
    { "block of 8192 samples", 44100.0, 8192, { 120.0 }, false, nullptr, 3.0 },
    { "1 BPM", 44100.0, 512, { 1.0 }, false, nullptr, 2.0 },
    { "999 BPM", 44100.0, 512, { 999.0 }, false, nullptr, 2.0 },
    { "0 BPM", 44100.0, 512, { 0.0 }, false, nullptr, 2.0 },
    { "tempo jumping between 0, 1 and 999", 44100.0, 64, { 0.0, 1.0, 999.0, 120.0 }, false, nullptr, 2.0 },
    { "transport toggling every block", 44100.0, 32, { 120.0 }, true, nullptr, 2.0 },
    { "1/64 T at 300 BPM", 44100.0, 512, { 300.0 }, false, "1/64 T", 2.0 },
    { "1/64 T at 300 BPM, 8 kHz", 8000.0, 7, { 300.0 }, false, "1/64 T", 2.0 },
};

struct Rendered
{
    std::vector<float> picked; // the left channel at the requested positions
    juce::String failure;
};

/** Noise at full scale through the bundle. */
Rendered render (juce::AudioPluginInstance& plugin, TransportPlayHead& playHead, int blockSize,
                 const std::vector<double>& tempi, bool toggleTransport, juce::int64 totalSamples,
                 const std::vector<juce::int64>& positionsToPick = {})
{
    Rendered result;
    std::mt19937 random (17);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 done = 0, block = 0; done < totalSamples; done += blockSize, ++block)
    {
        playHead.bpm = tempi[(size_t) block % tempi.size()];
        if (toggleTransport)
            playHead.playing = (block % 2) == 0;

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < blockSize; ++s)
                buffer.setSample (ch, s, noise (random));

        plugin.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < blockSize; ++s)
            {
                const auto y = buffer.getSample (ch, s);

                if (! std::isfinite (y) || std::abs (y) > 1.0f)
                {
                    result.failure << "sample " << (done + s) << " of channel " << ch << " is " << y;
                    return result;
                }
            }

        for (const auto position : positionsToPick)
            if (position >= done && position < done + blockSize)
                result.picked.push_back (buffer.getSample (0, (int) (position - done)));
    }

    return result;
}
} // namespace

TEST (HostExtremes, OutputStaysFiniteAndBounded)
{
    for (const auto& c : extremeCases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = loadPlugin (c.sampleRate, c.blockSize);
        ASSERT_NE (plugin, nullptr);

        TransportPlayHead playHead;
        plugin->setPlayHead (&playHead);

        if (c.division != nullptr)
            setParameterText (*plugin, "Speed BPM", c.division);

        const auto rendered = render (*plugin, playHead, c.blockSize, c.tempi, c.toggleTransport,
                                      (juce::int64) (c.seconds * c.sampleRate));
        EXPECT_TRUE (rendered.failure.isEmpty()) << rendered.failure;

        plugin->setPlayHead (nullptr);
        plugin->releaseResources();
    }
}

// The longest cycle the parameters allow: "8 BARS" (32 quarter notes) at 20 BPM and
// 192 kHz is 192000 * 3 * 32 = 18432000 samples. New settings and a new tempo reach the
// cycle length only at the next restart, so the first cycle keeps the length of the
// prepare: "1/2" at 120 BPM, 192000 samples. Every cycle starts from silence: the output
// is exactly 0 where each begins, which also shows the counter running the whole length
// without overflowing.
TEST (HostExtremes, LongestCycleRunsItsWholeLength)
{
    constexpr double sampleRate = 192000.0;
    constexpr int blockSize = 8192;
    constexpr juce::int64 firstCycle = 192000, cycleLength = 18432000;

    auto plugin = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    TransportPlayHead playHead;
    playHead.bpm = 20.0;
    plugin->setPlayHead (&playHead);
    setParameterText (*plugin, "Speed BPM", "8 BARS");
    setParameterText (*plugin, "Vol", "0"); // no level swing: loud everywhere but at the fades

    const std::vector<juce::int64> positions { 0, firstCycle, firstCycle + cycleLength / 2, firstCycle + cycleLength };
    const auto rendered = render (*plugin, playHead, blockSize, { 20.0 }, false, positions.back() + 1, positions);
    ASSERT_TRUE (rendered.failure.isEmpty()) << rendered.failure;
    ASSERT_EQ (rendered.picked.size(), positions.size());

    EXPECT_EQ (rendered.picked[0], 0.0f);
    EXPECT_EQ (rendered.picked[1], 0.0f);
    EXPECT_GT (std::abs (rendered.picked[2]), 0.0f);
    EXPECT_EQ (rendered.picked[3], 0.0f);

    plugin->setPlayHead (nullptr);
    plugin->releaseResources();
}
