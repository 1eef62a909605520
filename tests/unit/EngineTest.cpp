/*
 * Checks the Tarnwell engine in two ways: sample for sample against the step-by-step
 * `reference::Engine`, and by probing single pieces directly (cycle length, level curve, panning,
 * Doppler delay, soft clipper, tempo and sample-rate guards). The helpers build one path that most
 * tests share. `makeProcessor` sets the bus layout and play head before preparing, `apply` pushes
 * a `Settings` through the processor's parameters, and `render` feeds the `testSignal` in blocks.
 * Because `fill` indexes the signal by absolute sample, the same input results however the run is
 * split into blocks, so outputs from different block patterns can be compared directly.
 */
#include "PluginProcessor.h"
#include "common/ParameterValues.h"
#include "TransportPlayHead.h"
#include "unit/ReferenceEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using TestPlayHead = tarnwell::hosting::TransportPlayHead;

/** A bright, deterministic test signal: two partials plus noise. */
float testSignal (int channel, int index)
{
    // Mixes the sample index and channel into a 32-bit seed, so the noise is repeatable and
    // differs between channels without any generator state.
    const auto seed = static_cast<juce::uint32> (index) * 2654435761u + static_cast<juce::uint32> (channel) * 40503u;
    // Takes 16 bits of the seed (0 to 65535) and maps them to [-1, 1): 0 gives -1 and 65535 gives
    // about 0.99997.
    const float noise = static_cast<float> ((seed >> 8) & 0xffff) / 32768.0f - 1.0f;
    // The peak magnitude is at most 0.45 + 0.2 + 0.15 = 0.8, so the input itself never reaches the
    // clipper's ±1 limit.
    return 0.45f * std::sin (0.031f * (float) index + (float) channel) + 0.2f * std::sin (0.37f * (float) index)
           + 0.15f * noise;
}

// Writes the signal from `firstIndex` on, so a block starting at sample 512 continues exactly
// where the previous 512-sample block ended.
void fill (juce::AudioBuffer<float>& buffer, int firstIndex)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int s = 0; s < buffer.getNumSamples(); ++s)
            buffer.setSample (ch, s, testSignal (ch, firstIndex + s));
}

constexpr auto& setReal = tarnwell::test::setRealValue;

struct Settings
{
    // With these defaults the cycle is tempo-synced with division index 16; at 120 BPM that gives
    // a 44100-sample cycle at 44.1 kHz, as the cycle-length cases show.
    float angle = 45, speedBpm = 16, speedFree = 1000, speedSync = 1, vol = 50, pitch = 50, verb = 50, input = 0, mix = 100,
          output = 0;
};

// Sets every parameter, not just the ones a case changes, so each processor starts from the same
// complete set of values; call it after `makeProcessor`.
void apply (QMTarnwellAudioProcessor& processor, const Settings& s)
{
    setReal (processor, angleID, s.angle);
    setReal (processor, speedBpmID, s.speedBpm);
    setReal (processor, speedFreeID, s.speedFree);
    setReal (processor, speedSyncID, s.speedSync);
    setReal (processor, volID, s.vol);
    setReal (processor, pitchID, s.pitch);
    setReal (processor, verbID, s.verb);
    setReal (processor, inputID, s.input);
    setReal (processor, mixID, s.mix);
    setReal (processor, outputID, s.output);
}

/** Copies the processor's parameter values (as the engine received them) into the model. */
void mirror (const Tarnwell<float>& e, reference::Engine& r)
{
    r.angle = e._angle;
    r.syncIndex = e._syncIndex;
    r.speedMs = e._speedMs;
    r.syncOn = e._syncOn;
    r.vol = e._vol;
    r.pitch = e._pitch;
    r.verb = e._verb;
    r.inputDb = e._inputDb;
    r.mix = e._mix;
    r.outputDb = e._outputDb;
}

/** Runs the processor block by block over `totalSamples` of the test signal. */
std::vector<std::vector<float>> render (QMTarnwellAudioProcessor& processor, int channels, int totalSamples,
                                        const std::vector<int>& blockSizes)
{
    // One output vector per channel; each grows by one block at a time.
    std::vector<std::vector<float>> out ((size_t) channels);
    int done = 0;
    // Block sizes repeat cyclically: with { 3, 500, 1 } and 4096 samples the blocks run 3, 500, 1,
    // 3, … and the last one is cut short to land exactly on the total.
    for (size_t i = 0; done < totalSamples; ++i)
    {
        const int n = juce::jmin (blockSizes[i % blockSizes.size()], totalSamples - done);
        juce::AudioBuffer<float> buffer (channels, n);
        // Filling from `done` keeps the input continuous across block boundaries.
        fill (buffer, done);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < channels; ++ch)
            out[(size_t) ch].insert (out[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
        done += n;
    }
    return out;
}

// The play head is only pointed to, not owned: each caller declares it before the processor, so it
// outlives the processor.
std::unique_ptr<QMTarnwellAudioProcessor> makeProcessor (int channels, double sampleRate, int blockSize, TestPlayHead* playHead)
{
    auto processor = std::make_unique<QMTarnwellAudioProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    // Any count other than 1 gets stereo, and input and output use the same set.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT.
    EXPECT_TRUE (processor->setBusesLayout (layout));
    // The play head is attached before preparing, so the first block already reads the test's
    // tempo and transport state.
    processor->setPlayHead (playHead);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}
} // namespace

//==============================================================================
// Every sample of the shipped engine equals the step-by-step model, whatever the
// settings, layout, sample rate, block sizes, tempo changes and transport changes.
TEST (Engine, MatchesTheStepByStepModelBitForBit)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        int channels;
        Settings settings;
        int totalSamples;
        std::vector<int> blocks;
        std::vector<double> tempi;      // per block, cycled
        std::vector<bool> playing;      // per block, cycled
        // When a case lists fewer channels than it was prepared for, the buffers hold only that
        // many, as a host that leaves a channel out would send.
        std::vector<int> sent {};       // channels the host sends per block, cycled; all when empty
    };

    Settings loudFast;
    loudFast.angle = 135;
    loudFast.vol = 100;
    loudFast.pitch = 100;
    loudFast.verb = 100;
    loudFast.speedSync = 0;
    loudFast.speedFree = 200;

    Settings shortest;
    shortest.speedBpm = 0;
    shortest.angle = 300;

    Settings gains;
    gains.input = 12;
    gains.output = -12;
    gains.mix = 37.5f;
    gains.angle = 200;

    Settings bypassed;
    bypassed.pitch = 0.4f;
    bypassed.angle = 90;

    Settings dry;
    dry.mix = 0;
    dry.angle = 270;

    Settings edges;
    edges.angle = 360;
    edges.vol = 0;
    edges.verb = 0;
    edges.speedBpm = 10;

    Settings straight;
    straight.angle = 0;
    straight.vol = 100;
    // 0.4 % in `bypassed` is below this threshold, so that case takes the pitch-bypass path.
    straight.pitch = 0.5f; // not bypassed: 0.5 % is the first setting that bends
    straight.speedBpm = 13;

    Settings left;
    left.angle = 180;
    left.speedBpm = 12;
    left.input = -7.3f;

    // Each case prepares with a 1024-sample maximum, so cases with 8192-sample or 77-sample blocks
    // also cover blocks larger or smaller than prepared.
    const Case cases[] = {
        { "defaults stereo 44.1k", 44100, 2, {}, 100000, { 512 }, { 120 }, { true } },
        { "mono 48k", 48000, 1, {}, 60000, { 480 }, { 120 }, { true } },
        // A new cycle length applies from the second cycle, after the first one of 44100 samples.
        { "short free cycles, everything at full", 44100, 2, loudFast, 70000, { 256, 77 }, { 120 }, { true } },
        { "1/64 T at 300 BPM", 48000, 2, shortest, 20000, { 64 }, { 300 }, { true } },
        { "gain stages and mix", 44100, 2, gains, 30000, { 1000 }, { 120 }, { true } },
        { "pitch bypass", 44100, 2, bypassed, 30000, { 333 }, { 90 }, { true } },
        { "mix 0 still runs the engine", 44100, 2, dry, 30000, { 512 }, { 120 }, { true } },
        { "angle 360, vol 0, verb 0", 44100, 2, edges, 30000, { 512 }, { 140 }, { true } },
        { "pitch 0.5 %", 96000, 2, straight, 50000, { 1024 }, { 240 }, { true } },
        { "tempo changes and transport stops", 44100, 2, left, 60000, { 500, 1, 499 },
          { 120, 119.995, 120.004, 133, 60 }, { true, true, false, true, true, true, false } },
        // The second channel restarts and rewinds with the cycle while the host leaves it
        // out: the first cycle (44100 samples, the settings apply from the second) restarts
        // in a one-channel block, and the next block, in stereo, is still within the second
        // channel's fade-in; the second cycle changes half in a one-channel block.
        { "stereo, every other block one channel", 44100, 2, loudFast, 60000, { 100 }, { 120 }, { true }, { 2, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestPlayHead playHead;
        // Built afresh for each case, so no state carries over from one case to the next.
        auto processor = makeProcessor (c.channels, c.sampleRate, 1024, &playHead);
        apply (*processor, c.settings);

        reference::Engine model;
        model.prepare (c.sampleRate, 1024, c.channels);
        // Must come after `apply`, since the engine's fields only hold the case's settings once
        // they have been set.
        mirror (processor->engine, model);

        int done = 0;
        for (size_t block = 0; done < c.totalSamples; ++block)
        {
            const int n = juce::jmin (c.blocks[block % c.blocks.size()], c.totalSamples - done);
            // In the tempo case, the lists of blocks (3), tempi (5) and playing flags (7) have
            // lengths with no common factor, so the combinations keep changing over the run.
            playHead.bpm = c.tempi[block % c.tempi.size()];
            playHead.playing = c.playing[block % c.playing.size()];

            const int sent = c.sent.empty() ? c.channels : c.sent[block % c.sent.size()];
            // Both buffers get the same channel count and input, so any difference comes from the
            // processing alone.
            juce::AudioBuffer<float> actual (sent, n), expected (sent, n);
            fill (actual, done);
            fill (expected, done);
            juce::MidiBuffer midi;
            processor->processBlock (actual, midi);
            {
                // Flushing denormals changes float results; without this the model would run in a
                // different floating-point mode and the bit-for-bit comparison could fail on tiny
                // tails.
                const juce::ScopedNoDenormals noDenormals; // as the plug-in runs
                // The model gets the tempo and transport state straight from the play head's
                // fields, while the processor reads them through the play head interface.
                model.processBlock (expected, (float) playHead.bpm, playHead.playing);
            }

            // ASSERT_EQ compares exactly and stops at the first mismatch, reporting its channel
            // and absolute sample.
            for (int ch = 0; ch < sent; ++ch)
                for (int s = 0; s < n; ++s)
                    ASSERT_EQ (actual.getSample (ch, s), expected.getSample (ch, s))
                        << "channel " << ch << ", sample " << done + s;
            done += n;
        }

        // Matching end state shows that both sides also agree on where they stand in the cycle,
        // not just on the samples written.
        EXPECT_EQ (processor->engine.getCounter(), model.counter);
        EXPECT_EQ (processor->engine.getCycleLength(), model.cycleLength);
    }
}

//==============================================================================
TEST (Engine, CycleLengthFromTempoOrFreeLength)
{
    struct Case
    {
        float sampleRate;
        bool sync;
        int index;
        float bpm;
        float speedMs;
        int expected;
    };

    const Case cases[] = {
        { 44100, true, 16, 120, 500, 44100 },    // "1/2" at 120 BPM: one second
        { 48000, true, 16, 120, 500, 48000 },
        { 44100, true, 21, 120, 500, 705600 },   // "8 BARS": 16 seconds
        { 44100, true, 18, 120, 500, 88200 },    // "1 BAR"
        { 44100, true, 0, 300, 500, 367 },       // "1/64 T" at 300 BPM: 8.33 ms
        { 48000, true, 14, 97, 500, 44536 },     // "1/4 D" at 97 BPM, truncated
        { 44100, false, 16, 120, 1000, 44100 },
        { 48000, false, 16, 120, 200, 9600 },
        { 44100, false, 0, 120, 10000, 441000 },
        { 44100, false, 0, 120, 1234, 54419 },   // odd length
    };

    for (const auto& c : cases)
    {
        Tarnwell<float> engine;
        // The fields are set before `prepare`, because `prepare` derives the cycle length from
        // them.
        engine._syncOn = c.sync;
        engine._syncIndex = c.index;
        engine._speedMs = c.speedMs;
        engine._bpm = c.bpm;
        engine.prepare (c.sampleRate, 64, 2);

        // Sync: samples per beat times the division's quarter notes; free: milliseconds to
        // samples. For example, 97 BPM at 48 kHz with 1.5 quarter notes gives 44536.08, and 1234
        // ms at 44.1 kHz gives 54419.4.
        const float exact = c.sync ? c.sampleRate * ((60.0f / c.bpm) * Parameters::noteValues[(size_t) c.index].quarterNotes)
                                   : (c.speedMs / 1000.0f) * c.sampleRate;
        // Casting to int truncates, so 44536.08 becomes 44536 and 54419.4 becomes 54419.
        EXPECT_EQ (engine.getCycleLength(), (int) exact);
        EXPECT_EQ (engine.getCycleLength(), c.expected) << c.sampleRate << " " << c.index << " " << c.speedMs;
    }

    // A change of the free length waits for the end of the cycle.
    QMTarnwellAudioProcessor processor;
    // Prepared with no play head; this block checks the free length only.
    processor.prepareToPlay (44100, 512);
    setReal (processor, speedSyncID, 0);
    setReal (processor, speedFreeID, 300);
    // Still the 44100 of the default synced setting: the new free length is waiting for the cycle
    // to end.
    EXPECT_EQ (processor.engine.getCycleLength(), 44100);
    juce::AudioBuffer<float> stopped (2, 1);
    // A single sample with the transport stopped is enough to restart the cycle and bring in 300
    // ms, which is 0.3 × 44100 = 13230 samples.
    processor.engine.process (stopped, 120.0f, false); // a stopped transport restarts the cycle
    EXPECT_EQ (processor.engine.getCycleLength(), 13230);
}

TEST (Engine, DivisionTableInQuarterNotes)
{
    struct Case
    {
        float quarterNotes;
        // For example, 1/24 of a quarter note is 48000 / 24 = 2000 samples.
        int cycleLength; // at 60 BPM and 48 kHz, where a quarter note lasts 48000 samples
    };
    const Case cases[] = {
        { 1.0f / 24, 2000 },  { 1.0f / 16, 3000 },  { 3.0f / 32, 4500 },   { 1.0f / 12, 4000 },   { 1.0f / 8, 6000 },
        { 3.0f / 16, 9000 },  { 1.0f / 6, 8000 },   { 1.0f / 4, 12000 },   { 3.0f / 8, 18000 },   { 1.0f / 3, 16000 },
        { 1.0f / 2, 24000 },  { 3.0f / 4, 36000 },  { 2.0f / 3, 32000 },   { 1, 48000 },          { 1.5f, 72000 },
        { 4.0f / 3, 64000 },  { 2, 96000 },         { 3, 144000 },         { 4, 192000 },         { 8, 384000 },
        { 16, 768000 },       { 32, 1536000 },
    };
    // Fails at once if the engine's division table gains or loses an entry.
    ASSERT_EQ (std::size (cases), Parameters::noteValues.size());

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        // Exact float equality, so each table entry must be computed as this literal is, such as
        // 3.0f / 32.
        EXPECT_EQ (Parameters::noteValues[(size_t) i].quarterNotes, cases[i].quarterNotes) << i;

        Tarnwell<float> engine;
        engine._syncIndex = i;
        engine._bpm = 60.0f;
        engine.prepare (48000.0, 64, 2);
        // `_syncOn` is not set here, so these expected lengths rely on the engine's default mode
        // being synced.
        EXPECT_EQ (engine.getCycleLength(), cases[i].cycleLength) << i;
    }
}

//==============================================================================
class LevelTrajectory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Full depth and pitch 50 %, free mode; each test then picks its own cycle.
        engine._vol = 100.0f;
        engine._pitch = 50.0f;
        engine._syncOn = false;
    }

    /** Prepares for a cycle of `cycleLength` samples at 44.1 kHz. */
    void prepareCycle (float speedMs)
    {
        engine._speedMs = speedMs;
        // 1000 ms at 44.1 kHz gives a 44100-sample cycle.
        engine.prepare (44100.0, 64, 2);
    }

    float at (int counter, int channel = 0, bool reverbPath = false)
    {
        // The counter is set directly, so any point of the cycle can be probed without running up
        // to it.
        engine._counter = counter;
        // A unit input makes the return value the gain itself. Each call also moves the fader for
        // its channel and path one step, so calls are not free of side effects.
        return engine._applyVolChange (1.0f, channel, reverbPath);
    }

    Tarnwell<float> engine;
};

TEST_F (LevelTrajectory, RisesThirtyTwoDecibelsToTheMiddleAndFallsBack)
{
    prepareCycle (1000.0f); // N = 44100, half 22050
    ASSERT_EQ (engine.getCycleLength(), 44100);

    // The fade-in starts from silence: the first sample of a cycle is 0.
    EXPECT_EQ (at (0), 0.0f);
    // With the counter held at 0, these 440 calls plus the one above complete the 441-sample
    // fade-in (10 ms at 44.1 kHz).
    for (int i = 1; i < 441; ++i)
        at (0);
    // -32 dB is a gain of about 0.0251, the level at the start of the approach.
    const float g0 = juce::Decibels::decibelsToGain (-32.0f);
    EXPECT_EQ (at (0), g0);
    EXPECT_NEAR (g0, 0.0251189f, 1.0e-6f);

    struct Case
    {
        int counter;
        float expectedDb;
    };
    const float half = 22050.0f;
    // Approaching: dB = -32 × (1 - c / 22050); receding: dB = -32 × ((c - 22050) / 22050).
    // Counters 11025 and 33075 both give -16 dB.
    const Case cases[] = {
        { 11025, -32.0f * (1.0f - 11025.0f / half) },   // quarter: -16 dB
        { 22049, -32.0f * (1.0f - 22049.0f / half) },   // last approach sample
        { 22050, -32.0f * ((22050.0f - half) / half) }, // first recede sample: 0 dB
        { 33075, -32.0f * ((33075.0f - half) / half) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (at (c.counter), juce::Decibels::decibelsToGain (c.expectedDb)) << c.counter;

    EXPECT_EQ (at (22050), 1.0f);
    // Shows that the formula at the quarter point rounds to within 1e-6 of -16 dB itself.
    EXPECT_NEAR (juce::Decibels::decibelsToGain (-32.0f * (1.0f - 11025.0f / half)),
                 juce::Decibels::decibelsToGain (-16.0f), 1.0e-6f);
}

TEST_F (LevelTrajectory, OddCycleStartsTheRecedeHalfJustBelowZero)
{
    engine._syncOn = true;
    engine._bpm = 120.0f;
    engine._syncIndex = 16;
    // 1/2 at 120 BPM is half a second, and half of 44101 Hz is 44100.5 samples, truncated to
    // 44101? No: it is one second of 44101 samples, since index 16 is two quarter notes; the
    // midpoint 22050.5 falls between samples.
    engine.prepare (44101.0, 64, 2); // N = 44101, half 22050.5, h 22050
    ASSERT_EQ (engine.getCycleLength(), 44101);

    // Counter 22050 is already in the recede half, with u = -0.5 / 22050.5.
    const float u = (22050.0f - 22050.5f) / 22050.5f;
    EXPECT_LT (u, 0.0f);
    EXPECT_EQ (at (22050), juce::Decibels::decibelsToGain (-32.0f * u));
    // On an odd cycle, the first receding sample is therefore slightly above unity gain.
    EXPECT_GT (at (22050), 1.0f);
}

TEST_F (LevelTrajectory, ClosingStretchFadesOutAndStaysSilent)
{
    prepareCycle (1000.0f);
    // Run one sample so the delay swing of pitch 50 % (0.025 s) is in force.
    juce::AudioBuffer<float> one (2, 1);
    one.clear();
    // With the transport playing, this sample puts the pitch setting's delay swing into force, and
    // the swing moves where the fade-out begins.
    engine.process (one, 120.0f, true);

    // 0.035 s = 1543.5 samples: the fade-out begins at counter 42557, whose level is the
    // fade's first sample, the full gain.
    const float g = juce::Decibels::decibelsToGain (-32.0f * ((42556.0f - 22050.0f) / 22050.0f));
    EXPECT_EQ (at (42556), g);

    // The fade-out lasts 441 calls: 42557 to 42997 are still above zero, and from 42998 to the end
    // of the cycle the level is exactly 0.
    for (int c = 42557; c < 44100; ++c)
    {
        const float level = at (c);
        const float gain = juce::Decibels::decibelsToGain (-32.0f * (((float) c - 22050.0f) / 22050.0f));
        if (c == 42557)
            EXPECT_EQ (level, gain);
        else if (c < 42557 + 441)
            EXPECT_GT (level, 0.0f) << c;
        else
            ASSERT_EQ (level, 0.0f) << c;
    }
    EXPECT_EQ (at (43000), 0.0f);

    // The odd channels and the reverb path fade with faders of their own: called for the
    // first time now, each starts its fade-out from the full gain.
    const float late = juce::Decibels::decibelsToGain (-32.0f * ((43000.0f - 22050.0f) / 22050.0f));
    // Each of these faders is called here for the first time, so each starts its fade-out at 43000
    // from the full trajectory gain instead of at 0.
    EXPECT_EQ (at (43000, 1), late);
    EXPECT_EQ (at (43000, 0, true), late);
    EXPECT_EQ (at (43000, 1, true), late);
}

TEST_F (LevelTrajectory, ZeroDepthLeavesOnlyTheFades)
{
    // Zero depth takes the ±32 dB curve away, leaving only the fade-in and fade-out.
    engine._vol = 0.0f;
    prepareCycle (1000.0f);
    // Warms up the same fader that is checked below (channel 1, reverb path), since each channel
    // and path has its own.
    for (int i = 0; i < 441; ++i)
        at (0, 1, true);
    // All these counters lie before the fade-out at 42557, so unity gain is expected at every one.
    for (const int c : { 0, 5000, 22049, 22050, 30000 })
        EXPECT_EQ (at (c, 1, true), 1.0f) << c;
}

//==============================================================================
TEST (Engine, PanningFactorsAtStartMiddleAndEnd)
{
    struct Case
    {
        float angle;
        float leftStart, rightStart, leftEnd, rightEnd;
    };
    // At 45°, for example, the right side starts at 0.5 and the left side ends at 0.5; 179.99 and
    // 269.99 must land on the results for 180 and 270 within the tolerance.
    const Case cases[] = {
        { 0, 1, 0, 0, 1 },       { 45, 1, 0.5f, 0.5f, 1 },   { 90, 1, 1, 1, 1 },    { 135, 0.5f, 1, 1, 0.5f },
        { 180, 0, 1, 1, 0 },     { 225, 0.5f, 1, 1, 0.5f },  { 270, 1, 1, 1, 1 },   { 315, 1, 0.5f, 0.5f, 1 },
        { 360, 1, 0, 0, 1 },     { 179.99f, 0, 1, 1, 0 },    { 269.99f, 1, 1, 1, 1 },
    };

    // The factor of the scaled parity is (1 - k) + k * t approaching, (1 - k) + k * (1 - u) receding.
    const auto factor = [] (float angle, bool approach, float progress, int parity)
    {
        // Only the channel whose parity matches `scaledParity` is attenuated; the other one stays
        // at 1.
        const auto p = Tarnwell<float>::panningFor (angle, approach);
        if (p.scaledParity != parity)
            return 1.0f;
        return (1.0f - p.k) + p.k * (approach ? progress : 1.0f - progress);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.angle);
        // Start of approach (t = 0) and end of recede (u = 1) are where k has its full effect.
        EXPECT_NEAR (factor (c.angle, true, 0.0f, 0), c.leftStart, 2.0e-4f);
        EXPECT_NEAR (factor (c.angle, true, 0.0f, 1), c.rightStart, 2.0e-4f);
        EXPECT_NEAR (factor (c.angle, false, 1.0f, 0), c.leftEnd, 2.0e-4f);
        EXPECT_NEAR (factor (c.angle, false, 1.0f, 1), c.rightEnd, 2.0e-4f);
        // Both sides are at full level at the closest point.
        for (int parity : { 0, 1 })
        {
            // Approach at t = 1 and recede at u = 0 both give (1 - k) + k = 1, whatever the angle.
            EXPECT_FLOAT_EQ (factor (c.angle, true, 1.0f, parity), 1.0f);
            EXPECT_FLOAT_EQ (factor (c.angle, false, 0.0f, parity), 1.0f);
        }
    }
}

TEST (Engine, DopplerDelayFollowsTheCosineAtTheQuarterPoints)
{
    // Pitch 50 % at 48 kHz: a swing of 0.025 s, 1200 samples, over a cycle of 48000 samples.
    // The engine reads it at every sample of the cycle: the step-by-step model above holds
    // each delayed sample to the same cosine.
    const float swing = 0.5f * 0.05f * 48000.0f;
    // The cap used below: ten seconds at 48 kHz is 480000 samples.
    const float longest = 10.0f * 48000.0f;

    struct Case
    {
        int counter;
        float delay;
    };
    const Case cases[] = { { 0, 600.0f }, { 12000, 1200.0f }, { 24000, 600.0f }, { 36000, 1.0f }, { 47999, 600.0f } };

    for (const auto& c : cases)
    {
        const float phase = (float) c.counter / 48000.0f;
        // One cosine period per cycle, starting a quarter of a period in: counter 0 gives 600,
        // 12000 gives 1200, and 36000 gives 0, raised to the 1-sample minimum.
        const float exact = juce::jmax (1.0f, swing * ((1.0f - std::cos (6.2831855f * (phase + 0.25f))) * 0.5f));
        // Exact equality: the engine must evaluate this same float expression in the same order.
        EXPECT_EQ (Tarnwell<float>::dopplerDelay (swing, phase, longest), exact) << c.counter;
        EXPECT_NEAR (exact, c.delay, 0.1f) << c.counter;
    }

    // Never longer than the delay lines hold.
    EXPECT_EQ (Tarnwell<float>::dopplerDelay (1.0e9f, 0.25f, longest), longest);
}

TEST (Engine, SoftClipperCurve)
{
    struct Case
    {
        float in, out;
    };
    // Odd-symmetric, fixed at ±1 and flat beyond it; the points inside the range fit 1.5x − 0.5x³,
    // as 0.5 → 0.75 − 0.0625 = 0.6875 shows.
    const Case cases[] = { { 0.5f, 0.6875f }, { 0.25f, 0.3671875f }, { 1.0f, 1.0f },   { 0.0f, 0.0f },
                           { -0.5f, -0.6875f }, { 3.0f, 1.0f },       { -7.0f, -1.0f } };
    for (const auto& c : cases)
        EXPECT_EQ (Tarnwell<float>::softClip (c.in), c.out) << c.in;
}

//==============================================================================
TEST (Engine, StoppedTransportPassesThroughTheGainStagesOnly)
{
    struct Case
    {
        float mix, input, output, in, expected;
    };
    const auto clip = [] (float y) { return Tarnwell<float>::softClip (y); };
    // The input and output stages each clip once, so 0.5 becomes 0.6875 and then 0.868774.
    const float twice = clip (clip (0.5f));
    const float m = 37.0f / 100.0f;
    // While the transport is stopped the wet and dry signals are both clip(0.5), so mix 0, 37 and
    // 100 differ only in how the float blend rounds.
    const Case cases[] = {
        { 100, 0, 0, 0.5f, twice },
        { 0, 0, 0, 0.5f, twice },
        { 37, 0, 0, 0.5f, clip (clip (0.5f) * (1.0f - m) + clip (0.5f) * m) },
        { 100, 12, 0, 0.5f, 1.0f }, // 0.5 x 3.98 is limited to 1 in the input stage
        { 100, 0, -12, 0.5f,
          Tarnwell<float>::softClip (Tarnwell<float>::softClip (0.5f) * juce::Decibels::decibelsToGain (-12.0f)) },
    };
    EXPECT_NEAR (twice, 0.868774f, 1.0e-6f);

    for (const auto& c : cases)
    {
        TestPlayHead playHead;
        playHead.playing = false;
        auto processor = makeProcessor (2, 44100, 64, &playHead);
        setReal (*processor, mixID, c.mix);
        setReal (*processor, inputID, c.input);
        setReal (*processor, outputID, c.output);

        // Three blocks in a row show that nothing creeps in over time, such as a fade or a cycle
        // that starts running.
        for (int block = 0; block < 3; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 64);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), c.in, 64);
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < 64; ++s)
                    ASSERT_EQ (buffer.getSample (ch, s), c.expected) << c.mix << " " << c.input << " " << c.output;
            // A stopped transport keeps restarting the cycle, so the counter stays at 0.
            EXPECT_EQ (processor->engine.getCounter(), 0);
        }
    }
}

TEST (Engine, TempoChangesCountInWholeHundredths)
{
    struct Case
    {
        float reported;
        float expectedBpm;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A report 0.005 below 120 replaces the tempo, while one 0.004 above leaves 120 in place.
    const Case cases[] = { { 119.995f, 119.995f }, { 120.004f, 120.0f }, { 121.0f, 121.0f },
                           // Reports a cycle can't be built from keep the last valid tempo.
                           { 0.0f, 120.0f },       { -40.0f, 120.0f },  { nan, 120.0f },
                           { inf, 120.0f },        { 1.0e12f, 120.0f } };

    for (const auto& c : cases)
    {
        Tarnwell<float> engine;
        engine.prepare (44100, 16, 2);
        juce::AudioBuffer<float> block (2, 16);
        block.clear();
        // Every case starts from a fresh engine, so the kept tempo is always the initial 120.
        engine.process (block, c.reported, true);
        EXPECT_EQ (engine._bpm, c.expectedBpm) << c.reported;
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 16; ++s)
                EXPECT_TRUE (std::isfinite (block.getSample (ch, s)));
    }
}

TEST (Engine, ExtremeTempiAndRatesKeepASaneCycle)
{
    struct Case
    {
        double sampleRate;
        float bpm;
        int index;
        int expected;
    };
    // 8000 × 60 / 99999 / 24 is 0.2 samples, raised to 1; 192000 × 3 × 32 = 18432000; at 0.001 BPM
    // the length would exceed int range and is capped.
    const Case cases[] = {
        { 8000, 99999.0f, 0, 1 },                              // would be 0.2 samples
        { 384000, 1.0f, 21, 737280000 },                       // 8 bars at 1 BPM still fits
        { 384000, 0.001f, 21, Parameters::maxCycleLength }, // would overflow
        { 192000, 20.0f, 21, 18432000 },
    };

    for (const auto& c : cases)
    {
        Tarnwell<float> engine;
        engine._syncIndex = c.index;
        engine.prepare (c.sampleRate, 32, 2);
        juce::AudioBuffer<float> block (2, 32);
        fill (block, 0);
        engine.process (block, c.bpm, true); // the new tempo reaches the cycle at the next restart
        // The stopped block restarts the cycle, and it is this restart that brings in the tempo
        // received by the block before.
        engine.process (block, c.bpm, false);
        EXPECT_EQ (engine.getCycleLength(), c.expected) << c.sampleRate << " " << c.bpm;
        for (int i = 0; i < 3; ++i)
            engine.process (block, c.bpm, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 32; ++s)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, s)));
    }

    // At low sample rates the 7000 Hz low-pass would sit at or above Nyquist and blow up.
    for (const double rate : { 8000.0, 11025.0, 14000.0 })
    {
        Tarnwell<float> engine;
        engine._vol = 100.0f;
        engine.prepare (rate, 256, 2);
        juce::AudioBuffer<float> block (2, 256);
        // Three seconds of full-depth processing, long enough for an unstable filter to grow; a
        // bound of 8 is far above anything the clipped output could reach.
        for (int i = 0; i < (int) rate * 3 / 256; ++i)
        {
            fill (block, i * 256);
            engine.process (block, 120.0f, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < 256; ++s)
                    ASSERT_LT (std::abs (block.getSample (ch, s)), 8.0f) << rate << " at " << i * 256 + s;
        }
    }

    // Sample rates that are no audio stream fall back to sane ones.
    for (const double rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), 1.0e12 })
    {
        Tarnwell<float> engine;
        engine.prepare (rate, 64, 2);
        // Zero, negative, NaN and absurdly high rates are all pulled into [1, 768000] Hz.
        EXPECT_TRUE (engine._sampleRate >= 1.0f && engine._sampleRate <= 768000.0f) << rate;
        EXPECT_GE (engine.getCycleLength(), 1);
    }
}

//==============================================================================
TEST (Engine, BlockSizeDoesNotChangeTheOutput)
{
    const int total = 4096;
    std::vector<std::vector<float>> reference;

    for (const auto& blocks : std::vector<std::vector<int>> { { 4096 }, { 1 }, { 7 }, { 64 }, { 512 }, { 3, 500, 1 } })
    {
        TestPlayHead playHead;
        auto processor = makeProcessor (2, 44100, 4096, &playHead);
        // At 120 BPM and 44.1 kHz: 44100 × 0.5 × 0.125 = 2756.25, truncated to 2756.
        setReal (*processor, speedBpmID, 4.0f); // "1/32": 2756 samples, so a restart falls inside
        // Preparing again brings in the new division from the first sample, instead of waiting for
        // the 44100-sample default cycle to end.
        processor->prepareToPlay (44100, 4096);
        const auto out = render (*processor, 2, total, blocks);
        // One restart falls inside the 4096 samples, leaving the counter at 4096 − 2756 = 1340.
        EXPECT_EQ (processor->engine.getCounter(), total - 2756);

        // The first pattern, a single 4096-sample block, sets the reference for all the others.
        if (reference.empty())
            reference = out;
        else
            EXPECT_EQ (out, reference) << "first block size " << blocks.front();
    }
}

// A host may prepare as often as it likes (JUCE's VST3 wrapper prepares in setupProcessing
// and again in setActive, an LV2 host activates again after a run): whatever came before,
// a prepared engine sounds exactly as one prepared once, from the first sample on.
TEST (Engine, EveryPrepareSoundsAsTheFirst)
{
    const struct { const char* what; int playedBefore; int prepares; } cases[] = {
        { "prepared again", 0, 1 },
        { "prepared four times more", 0, 4 },
        { "played, then prepared again", 30000, 1 },
    };

    TestPlayHead playHead;
    Settings settings;
    settings.verb = 100;
    settings.pitch = 100;
    // The reference processor is prepared only once, inside `makeProcessor`.
    auto once = makeProcessor (2, 48000, 512, &playHead);
    apply (*once, settings);
    const auto expected = render (*once, 2, 6000, { 512 });

    for (const auto& c : cases)
    {
        auto processor = makeProcessor (2, 48000, 512, &playHead);
        apply (*processor, settings);
        // With 0 samples the render loop does not run, so the first two cases only prepare again.
        render (*processor, 2, c.playedBefore, { 512 });
        for (int i = 0; i < c.prepares; ++i)
            processor->prepareToPlay (48000, 512);

        // The next 6000 samples must match from the first sample on, showing that preparing clears
        // the delay, reverb and cycle state left by earlier playing.
        EXPECT_EQ (render (*processor, 2, 6000, { 512 }), expected) << c.what;
    }
}

TEST (Engine, BlockLongerThanPreparedGivesTheSameOutput)
{
    TestPlayHead playHead;
    auto big = makeProcessor (2, 48000, 8192, &playHead);
    auto small = makeProcessor (2, 48000, 100, &playHead);
    // The small processor was prepared for 100 samples but receives 8192 at once, and must still
    // match the one prepared for 8192.
    EXPECT_EQ (render (*small, 2, 8192, { 8192 }), render (*big, 2, 8192, { 8192 }));
    // 8192 is below the 44100-sample cycle, so the counter has not wrapped.
    EXPECT_EQ (small->engine.getCounter(), 8192);
}

TEST (Engine, CounterRunsOnAcrossBlocks)
{
    TestPlayHead playHead;
    auto processor = makeProcessor (2, 44100, 512, &playHead);
    render (*processor, 2, 3 * 512, { 512 });
    EXPECT_EQ (processor->engine.getCounter(), 1536);
    // Adds 42574 samples for 44110 in total, which is one full 44100-sample cycle plus 10.
    render (*processor, 2, 44100 - 1536 + 10, { 512 });
    EXPECT_EQ (processor->engine.getCounter(), 10);
    EXPECT_EQ (processor->engine.getCycleLength(), 44100);
}

TEST (Engine, NonFiniteInputIsSilenceAndDoesNotPoisonTheState)
{
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };

    for (const float bad : poison)
    {
        TestPlayHead playHead;
        auto poisoned = makeProcessor (2, 44100, 256, &playHead);
        auto clean = makeProcessor (2, 44100, 256, &playHead);

        for (int block = 0; block < 40; ++block)
        {
            juce::AudioBuffer<float> a (2, 256), b (2, 256);
            fill (a, block * 256);
            fill (b, block * 256);
            // In block 3 only, the poisoned run gets non-finite samples where the clean run gets
            // zeros.
            if (block == 3)
            {
                a.setSample (0, 17, bad);
                a.setSample (1, 200, bad);
                b.setSample (0, 17, 0.0f);
                b.setSample (1, 200, 0.0f);
            }
            juce::MidiBuffer midi;
            poisoned->processBlock (a, midi);
            clean->processBlock (b, midi);
            // The comparison runs through all 40 blocks, so any trace left in filter or delay
            // state by the bad samples would show up later too.
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < 256; ++s)
                    ASSERT_EQ (a.getSample (ch, s), b.getSample (ch, s)) << bad << " block " << block;
        }
    }
}

TEST (Engine, MoreChannelsThanPreparedStayInBounds)
{
    TestPlayHead playHead;
    auto processor = makeProcessor (2, 44100, 128, &playHead);

    juce::AudioBuffer<float> buffer (6, 128);
    fill (buffer, 0);
    juce::AudioBuffer<float> copy (buffer);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    // Channels 2 to 5 lie beyond the stereo layout it was prepared for and must come back
    // untouched.
    for (int ch = 2; ch < 6; ++ch)
        for (int s = 0; s < 128; ++s)
            EXPECT_EQ (buffer.getSample (ch, s), copy.getSample (ch, s));

    // The engine itself processes only the channels it was prepared for.
    Tarnwell<float> engine;
    engine.prepare (44100, 128, 1);
    juce::AudioBuffer<float> wide (4, 128);
    fill (wide, 0);
    juce::AudioBuffer<float> before (wide);
    engine.process (wide, 120, true);
    // Only channel 3 is checked for being left unchanged by an engine prepared for one channel.
    for (int s = 0; s < 128; ++s)
        EXPECT_EQ (wide.getSample (3, s), before.getSample (3, s));
}

TEST (Engine, WithoutPlayHeadOrBeforePrepareNothingBreaks)
{
    // No play head: 120 BPM, counted as playing.
    QMTarnwellAudioProcessor processor;
    processor.prepareToPlay (44100, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    fill (buffer, 0);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // With no play head, the block counts as playing and the cycle advances by its 64 samples.
    EXPECT_EQ (processor.engine.getCounter(), 64);
    EXPECT_EQ (processor.engine._bpm, 120.0f);

    // A host that sends a block before preparing gets the gain stages only.
    QMTarnwellAudioProcessor unprepared;
    juce::AudioBuffer<float> early (2, 64);
    fill (early, 0);
    unprepared.processBlock (early, midi);
    // An unprepared processor applies only the two clipping stages, as with a stopped transport.
    EXPECT_EQ (early.getSample (0, 5), Tarnwell<float>::softClip (Tarnwell<float>::softClip (testSignal (0, 5))));

    // An empty block changes nothing.
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    // A zero-length block leaves the counter where the last real block put it.
    EXPECT_EQ (processor.engine.getCounter(), 64);
}
