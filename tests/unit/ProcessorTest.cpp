/*
 * Tests QMTarnwellAudioProcessor from the host's side. It checks the processor's fixed answers,
 * the bus layouts it accepts, and that parameter changes reach the engine's atomics in the
 * engine's units. It also checks that prepareToPlay followed by processBlock matches
 * reference::Engine to the last bit. The tests read the engine's fields through processor.engine.
 * setReal sets a parameter by its real value, and noiseAt supplies fixed input that differs
 * between channels.
 */
#include "PluginProcessor.h"
#include "common/ParameterValues.h"
#include "unit/ReferenceEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The tests pass real values here, such as 1500 for speedFree and 21 for a speedBpm index.
constexpr auto& setReal = tarnwell::test::setRealValue;

// The sine and the hashed noise each stay within ±0.3, so every sample lies within ±0.6. The
// channel term gives each channel its own noise, so a swapped or copied channel would change the
// output.
float noiseAt (int channel, int index)
{
    const auto seed = static_cast<juce::uint32> (index) * 2654435761u + static_cast<juce::uint32> (channel) * 40503u;
    return 0.3f * std::sin (0.05f * (float) index) + 0.3f * (static_cast<float> ((seed >> 8) & 0xffff) / 32768.0f - 1.0f);
}
} // namespace

// There is one program and it has no name. Both setCurrentProgram and changeProgramName leave the
// answers unchanged.
TEST (Processor, AnswersToTheHost)
{
    QMTarnwellAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Tarnwell");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_TRUE (processor.getProgramName (7).isEmpty());
    processor.changeProgramName (0, "x");
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
}

// A layout is accepted only when input and output are the same set and that set is mono or stereo.
// discreteChannels (2) is refused even though it has two channels, because it is not the stereo
// set.
TEST (Processor, AcceptsOnlyMatchingMonoOrStereo)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };

    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },       { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::createLCR(), Set::createLCR(), false }, { Set::quadraphonic(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), false },    { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::disabled(), false },  { Set::discreteChannels (2), Set::discreteChannels (2), false },
    };

    QMTarnwellAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // A layout without any input bus is refused too.
    juce::AudioProcessor::BusesLayout outputOnly;
    outputOnly.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (outputOnly));

    // A refused layout leaves the current one alone.
    juce::AudioProcessor::BusesLayout refused;
    refused.inputBuses.add (Set::mono());
    refused.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.setBusesLayout (refused));
    // The output is still the default stereo layout, so it has two channels.
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    EXPECT_TRUE (processor.setBusesLayout (mono));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
}

// Each change goes through the parameter, and the engine's matching atomic must then hold the real
// value, not the normalised one.
TEST (Processor, ParameterChangesReachTheEngineConverted)
{
    QMTarnwellAudioProcessor processor;

    // Before any change the engine keeps its own defaults (a free length of 500 ms).
    EXPECT_EQ (processor.engine._speedMs.load(), 500.0f);

    struct Case
    {
        const juce::String* id;
        float value;
    };
    // The values chosen lie away from every default, so each engine field shows whether its own
    // change arrived.
    const Case changes[] = { { &angleID, 200.0f }, { &speedBpmID, 21.0f }, { &speedFreeID, 1500.0f },
                             { &speedSyncID, 0.0f }, { &volID, 12.34f },   { &pitchID, 0.4f },
                             { &verbID, 99.0f },    { &inputID, -3.5f },  { &mixID, 25.0f },
                             { &outputID, 7.25f } };

    for (const auto& c : changes)
        setReal (processor, *c.id, c.value);

    const auto& e = processor.engine;
    EXPECT_EQ (e._angle.load(), 200.0f);
    EXPECT_EQ (e._syncIndex.load(), 21);
    EXPECT_EQ (e._speedMs.load(), 1500.0f);
    EXPECT_FALSE (e._syncOn.load());
    // Values with an interval of 0.01 are compared within a tolerance, because snapping them
    // leaves float error. Whole values are compared exactly.
    EXPECT_NEAR (e._vol.load(), 12.34f, 1.0e-4f);
    EXPECT_NEAR (e._pitch.load(), 0.4f, 1.0e-4f);
    EXPECT_EQ (e._verb.load(), 99.0f);
    EXPECT_NEAR (e._inputDb.load(), -3.5f, 1.0e-4f);
    EXPECT_EQ (e._mix.load(), 25.0f);
    EXPECT_NEAR (e._outputDb.load(), 7.25f, 1.0e-4f);

    // Switching back checks that both the index and the toggle follow later changes as well, not
    // only the first ones.
    setReal (processor, speedBpmID, 16.0f);
    setReal (processor, speedSyncID, 1.0f);
    EXPECT_EQ (e._syncIndex.load(), 16);
    EXPECT_TRUE (e._syncOn.load());
}

TEST (Processor, PrepareSetsUpTheEngineAndReadsEveryParameter)
{
    struct Case
    {
        double sampleRate;
        int cycleLength; // 120 BPM, "1/2"
    };

    for (const auto& c : { Case { 44100.0, 44100 }, Case { 48000.0, 48000 }, Case { 96000.0, 96000 } })
    {
        SCOPED_TRACE (c.sampleRate);
        QMTarnwellAudioProcessor processor;
        setReal (processor, angleID, 90.0f);
        // A block size of 256 matches the blocks sent below.
        processor.prepareToPlay (c.sampleRate, 256);

        const auto& e = processor.engine;
        EXPECT_EQ (e._sampleRate, static_cast<float> (c.sampleRate));
        EXPECT_EQ (e.getCounter(), 0);
        EXPECT_EQ (e._angle.load(), 90.0f);
        // 1000 ms is the speedFree parameter's default, which replaces the engine's own 500 ms
        // once prepare has read the parameters.
        EXPECT_FLOAT_EQ (e._speedMs.load(), 1000.0f);

        // The cycle of prepare is computed before the parameters are re-read: sync on
        // with the engine's own defaults, 120 BPM and "1/2".
        EXPECT_EQ (e.getCycleLength(), c.cycleLength);

        // Faders of 10 ms, the reverb's fully wet room, JUCE's 2400 Hz and 7000 Hz
        // low-passes and two delay lines, all for this rate: a whole pass, in which each
        // of them is heard, and the start of the next sound as the step-by-step model
        // prepared for the same rate, to the last bit.
        reference::Engine model;
        // The model is prepared for the same rate, block size and two channels. It is then given
        // the engine's values, so both start from the same state.
        model.prepare (c.sampleRate, 256, 2);
        model.angle = e._angle;
        model.syncIndex = e._syncIndex;
        model.speedMs = e._speedMs;
        model.syncOn = e._syncOn;
        model.vol = e._vol;
        model.pitch = e._pitch;
        model.verb = e._verb;
        model.inputDb = e._inputDb;
        model.mix = e._mix;
        model.outputDb = e._outputDb;

        // Running cycleLength + 1024 samples in blocks of 256 crosses the cycle's restart. At
        // 44100 Hz the last block starts at 45056 and ends at 45312.
        for (int done = 0; done < c.cycleLength + 1024; done += 256)
        {
            juce::AudioBuffer<float> actual (2, 256), expected (2, 256);
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < 256; ++s)
                    actual.setSample (ch, s, noiseAt (ch, done + s));
            // Both sides receive the same input, because expected is a copy of actual.
            expected.makeCopyOf (actual);

            juce::MidiBuffer midi;
            processor.processBlock (actual, midi); // no play head: 120 BPM, playing
            {
                const juce::ScopedNoDenormals noDenormals; // as the plug-in runs
                model.processBlock (expected, 120.0f, true);
            }

            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < 256; ++s)
                    ASSERT_EQ (actual.getSample (ch, s), expected.getSample (ch, s)) << "channel " << ch << ", sample " << done + s;
        }
    }
}
