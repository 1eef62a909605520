// The engine's reverb must give juce::Reverb's output to the last bit: every sample of
// every case below is compared bit for bit (tolerance zero; any NaN equals any NaN,
// since a NaN's payload depends on the order the compiler picks for an addition).
#include "StereoReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using Parameters = juce::Reverb::Parameters;

bool sameBits (float a, float b)
{
    if (std::isnan (a) && std::isnan (b))
        return true;
    juce::uint32 x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}

Parameters makeParameters (float roomSize, float damping, float wetLevel, float dryLevel, float width, float freezeMode)
{
    Parameters p;
    p.roomSize = roomSize;
    p.damping = damping;
    p.wetLevel = wetLevel;
    p.dryLevel = dryLevel;
    p.width = width;
    p.freezeMode = freezeMode;
    return p;
}

// What the engine sets after preparing.
const Parameters engineRoom = makeParameters (0.8f, 0.1f, 1.0f, 0.0f, 1.0f, 0.0f);
const Parameters defaults;
const Parameters bigBright = makeParameters (1.0f, 0.0f, 0.6f, 0.2f, 0.3f, 0.0f);
const Parameters smallDull = makeParameters (0.0f, 1.0f, 0.25f, 1.0f, 0.0f, 0.0f);
const Parameters frozen = makeParameters (0.8f, 0.1f, 1.0f, 0.0f, 1.0f, 1.0f);

enum class Signal
{
    noise,        // bright noise with two partials
    denormal,     // the same scaled into the subnormal range, with zeros and rare full-size samples
    burst,        // noise for the first tenth, then silence: the tail must decay alike
    nonFinite,    // noise with a NaN and an infinity, then a reset and noise again
};

float signalAt (Signal signal, int channel, int index, int total)
{
    const auto seed = static_cast<juce::uint32> (index) * 2654435761u + static_cast<juce::uint32> (channel) * 40503u;
    const float noise = static_cast<float> ((seed >> 8) & 0xffff) / 32768.0f - 1.0f;
    const float x = 0.4f * std::sin (0.013f * (float) index + (float) channel) + 0.1f * std::sin (0.41f * (float) index)
                    + 0.3f * noise;

    switch (signal)
    {
        case Signal::noise:
            return x;
        case Signal::denormal:
            if (index % 2000 == 0)
                return x; // keeps the network ringing above the subnormal range
            return index % 5 == 0 ? 0.0f : x * 1.0e-38f;
        case Signal::burst:
            return index < total / 10 ? x : 0.0f;
        case Signal::nonFinite:
            if (index == total / 3 + channel)
                return channel == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
            return x;
    }
    return 0.0f;
}

struct Case
{
    const char* name;
    double sampleRate;
    Signal signal;
    bool flushDenormals;              // as the plug-in runs its blocks
    std::vector<Parameters> settings; // the next one applied every `changeEvery` blocks, cycled
    int changeEvery;
    std::vector<int> blocks; // block sizes, cycled
    int totalSamples;
};

void runCase (const Case& c)
{
    SCOPED_TRACE (c.name);
    const std::unique_ptr<juce::ScopedNoDenormals> noDenormals (c.flushDenormals ? new juce::ScopedNoDenormals() : nullptr);

    juce::Reverb expected;
    StereoReverb actual;
    // The engine's order: sample rate first, then its room, which then glides in.
    expected.setSampleRate (c.sampleRate);
    actual.setSampleRate (c.sampleRate);

    std::vector<float> e0, e1, a0, a1;
    bool sawReverb = false;
    bool resetDone = false;
    size_t nextSetting = 0;
    int done = 0;

    for (size_t block = 0; done < c.totalSamples; ++block)
    {
        if (block % (size_t) c.changeEvery == 0)
        {
            const auto& p = c.settings[nextSetting++ % c.settings.size()];
            expected.setParameters (p);
            actual.setParameters (p);
        }

        // After the NaN has gone round the network for a while, a reset clears it.
        if (c.signal == Signal::nonFinite && ! resetDone && done >= c.totalSamples / 2)
        {
            ASSERT_TRUE (std::isnan (e0.back())) << "the NaN should still circulate before the reset";
            expected.reset();
            actual.reset();
            resetDone = true;
        }

        const int n = juce::jmin (c.blocks[block % c.blocks.size()], c.totalSamples - done);

        for (auto* v : { &e0, &e1, &a0, &a1 })
            v->resize ((size_t) n);
        for (int s = 0; s < n; ++s)
        {
            e0[(size_t) s] = a0[(size_t) s] = signalAt (c.signal, 0, done + s, c.totalSamples);
            e1[(size_t) s] = a1[(size_t) s] = signalAt (c.signal, 1, done + s, c.totalSamples);
        }

        expected.processStereo (e0.data(), e1.data(), n);
        actual.processStereo (a0.data(), a1.data(), n);

        for (int s = 0; s < n; ++s)
        {
            ASSERT_TRUE (sameBits (a0[(size_t) s], e0[(size_t) s]))
                << "left, sample " << done + s << ": " << a0[(size_t) s] << " vs " << e0[(size_t) s];
            ASSERT_TRUE (sameBits (a1[(size_t) s], e1[(size_t) s]))
                << "right, sample " << done + s << ": " << a1[(size_t) s] << " vs " << e1[(size_t) s];
            // For a burst, only the tail after it counts.
            const bool counts = c.signal != Signal::burst || done + s >= c.totalSamples / 10;
            sawReverb = sawReverb || (counts && std::isfinite (e0[(size_t) s]) && std::abs (e0[(size_t) s]) > 0.0f);
        }

        done += n;
    }

    // A comparison of silence with silence would prove nothing.
    EXPECT_TRUE (sawReverb);
    if (c.signal == Signal::nonFinite)
    {
        EXPECT_TRUE (resetDone);
        EXPECT_TRUE (std::isfinite (e0.back()) && std::isfinite (a0.back())) << "a reset clears the NaN";
    }
}
} // namespace

TEST (StereoReverb, BitIdenticalToJuceReverb)
{
    const std::vector<int> hostBlocks { 512 };
    const std::vector<int> oddBlocks { 1, 7, 64, 3, 500, 2, 13 };
    const std::vector<int> tinyBlocks { 1, 2, 3 }; // the per-sample loop only
    const std::vector<Parameters> engine { engineRoom };
    const std::vector<Parameters> table { engineRoom, defaults, bigBright, smallDull, frozen };

    const Case cases[] = {
        // The engine's room at the rates it meets, in host-sized blocks.
        { "engine room 44.1k", 44100, Signal::noise, true, engine, 1000000, hostBlocks, 600000 },
        { "engine room 48k", 48000, Signal::noise, true, engine, 1000000, oddBlocks, 600000 },
        { "engine room 96k", 96000, Signal::noise, false, engine, 1000000, { 1024 }, 400000 },
        { "engine room 8k", 8000, Signal::noise, true, engine, 1000000, oddBlocks, 100000 },
        { "engine room 768k", 768000, Signal::noise, true, engine, 1000000, { 4096 }, 400000 },
        { "engine room per sample", 44100, Signal::noise, true, engine, 1000000, tinyBlocks, 200000 },

        // Every setting in turn, changed while the previous change still glides.
        { "settings table", 44100, Signal::noise, true, table, 3, oddBlocks, 400000 },
        { "settings table 48k", 48000, Signal::noise, true, table, 3, oddBlocks, 300000 },
        { "settings table, per sample", 22050, Signal::noise, false, table, 50, tinyBlocks, 100000 },
        { "settings table, settled", 44100, Signal::noise, true, table, 300, { 256 }, 400000 },

        // Lines shorter than four samples: the per-sample loop in blocks of any size.
        { "500 Hz", 500, Signal::noise, true, table, 20, oddBlocks, 30000 },

        // Subnormal input, with and without the CPU flushing it.
        { "subnormal input", 44100, Signal::denormal, false, table, 40, oddBlocks, 200000 },
        { "subnormal input, flushed", 44100, Signal::denormal, true, table, 40, oddBlocks, 100000 },
        { "subnormal input, engine room 48k", 48000, Signal::denormal, false, engine, 1000000, oddBlocks, 100000 },

        // Silence after sound: the tail, down to the last subnormal step, and a frozen tail.
        { "tail", 44100, Signal::burst, false, engine, 1000000, hostBlocks, 400000 },
        { "tail of a small dull room", 44100, Signal::burst, false, { smallDull }, 1000000, oddBlocks, 200000 },
        { "frozen tail", 48000, Signal::burst, true, { bigBright, frozen }, 100, hostBlocks, 200000 },

        // A NaN and an infinity spread through the network until a reset.
        { "non-finite input", 44100, Signal::nonFinite, true, engine, 1000000, oddBlocks, 100000 },
        { "non-finite input, settings table", 44100, Signal::nonFinite, false, table, 7, hostBlocks, 100000 },
    };

    for (const auto& c : cases)
        runCase (c);
}

TEST (StereoReverb, NewSampleRateAndResetMidStream)
{
    // The engine prepares the same instance again whenever the host changes its rate or
    // block size; the glide then starts from the previous targets, as in juce::Reverb.
    // Every other step sets the room before the rate: a new rate keeps the room it was
    // given, a frozen one included.
    juce::Reverb expected;
    StereoReverb actual;
    const double rates[] = { 96000.0, 44100.0, 44100.0, 22050.0 };
    const Parameters rooms[] = { bigBright, engineRoom, engineRoom, frozen };

    for (size_t step = 0; step < std::size (rates); ++step)
    {
        const bool roomFirst = step % 2 == 1;
        if (roomFirst)
        {
            expected.setParameters (rooms[step]);
            actual.setParameters (rooms[step]);
        }
        expected.setSampleRate (rates[step]);
        actual.setSampleRate (rates[step]);
        if (! roomFirst)
        {
            expected.setParameters (rooms[step]);
            actual.setParameters (rooms[step]);
        }

        for (int half = 0; half < 2; ++half)
        {
            std::vector<float> le (3001), re (3001);
            for (size_t i = 0; i < le.size(); ++i)
            {
                le[i] = signalAt (Signal::noise, 0, (int) i, 3001);
                re[i] = signalAt (Signal::noise, 1, (int) i, 3001);
            }
            auto la = le, ra = re;
            expected.processStereo (le.data(), re.data(), (int) le.size());
            actual.processStereo (la.data(), ra.data(), (int) la.size());

            for (size_t i = 0; i < le.size(); ++i)
                ASSERT_TRUE (sameBits (la[i], le[i]) && sameBits (ra[i], re[i])) << step << " " << half << " " << i;

            // The first half leaves a tail in the lines; a reset must clear every one.
            expected.reset();
            actual.reset();
        }
    }
}
