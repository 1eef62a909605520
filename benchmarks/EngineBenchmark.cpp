// Cost of one audio block, side by side with what the design cannot avoid (the
// reverb) and with the gain stages alone. Prints the ratios the targets are set in:
//   playing block / juce::Reverb::processStereo  (goal: at most 1.5)
//   our reverb / juce::Reverb::processStereo     (goal: at most 0.6)
//   stopped block / gain stages                  (goal: about 1)
//   shortest cycle / longest cycle               (goal: at most 1.3)
#include "PluginProcessor.h"
#include "TransportPlayHead.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using BenchPlayHead = tarnwell::hosting::TransportPlayHead;

void fillNoise (juce::AudioBuffer<float>& buffer)
{
    juce::Random random (1234);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int s = 0; s < buffer.getNumSamples(); ++s)
            buffer.setSample (ch, s, random.nextFloat() * 0.5f - 0.25f);
}

struct Fixture
{
    Fixture (bool playing, int divisionIndex, double bpm)
    {
        playHead.playing = playing;
        playHead.bpm = bpm;
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        auto* division = processor.valueTreeState.getParameter (speedBpmID);
        division->setValueNotifyingHost (division->convertTo0to1 ((float) divisionIndex));
        processor.prepareToPlay (sampleRate, blockSize);
        fillNoise (input);
    }

    void run (benchmark::State& state)
    {
        juce::MidiBuffer midi;
        for (auto _ : state)
        {
            buffer.makeCopyOf (input, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }

    BenchPlayHead playHead;
    QMTarnwellAudioProcessor processor;
    juce::AudioBuffer<float> input { 2, blockSize }, buffer { 2, blockSize };
};

/** A reverb on the block with the engine's own room. */
template <typename Reverb>
void runReverb (benchmark::State& state)
{
    juce::Reverb::Parameters room;
    room.roomSize = 0.8f;
    room.damping = 0.1f;
    room.wetLevel = 1.0f;
    room.dryLevel = 0.0f;

    Reverb reverb;
    reverb.setSampleRate (sampleRate);
    reverb.setParameters (room);

    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    fillNoise (input);
    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

void BM_ReverbProcessStereo (benchmark::State& state) { runReverb<juce::Reverb> (state); }
void BM_StereoReverb (benchmark::State& state)        { runReverb<StereoReverb> (state); }

void BM_BlockPlaying (benchmark::State& state)
{
    Fixture fixture (true, 16, 120.0);
    fixture.run (state);
}

void BM_BlockStopped (benchmark::State& state)
{
    Fixture fixture (false, 16, 120.0);
    fixture.run (state);
}

void BM_GainStagesOnly (benchmark::State& state)
{
    Fixture fixture (false, 16, 120.0);
    auto& engine = fixture.processor.engine;
    juce::AudioBuffer<float> wet (2, blockSize);
    for (auto _ : state)
    {
        fixture.buffer.makeCopyOf (fixture.input, true);
        engine.processInputStage (fixture.buffer, 2);
        wet.makeCopyOf (fixture.buffer, true);
        engine.processOutputStage (fixture.buffer, 0, blockSize, wet, 2);
        benchmark::DoNotOptimize (fixture.buffer.getReadPointer (0));
    }
}

void BM_ShortestCycle (benchmark::State& state)
{
    Fixture fixture (true, 0, 300.0); // "1/64 T" at 300 BPM: 400 samples
    fixture.run (state);
}

void BM_LongestCycle (benchmark::State& state)
{
    Fixture fixture (true, 21, 20.0); // "8 BARS" at 20 BPM
    fixture.run (state);
}

BENCHMARK (BM_ReverbProcessStereo);
BENCHMARK (BM_StereoReverb);
BENCHMARK (BM_BlockPlaying);
BENCHMARK (BM_BlockStopped);
BENCHMARK (BM_GainStagesOnly);
BENCHMARK (BM_ShortestCycle);
BENCHMARK (BM_LongestCycle);

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // On a shared machine a single timing of each can land in a slow moment of one and a
    // quiet one of the other (single runs of the playing block ranged from 1.2 to 1.7 times
    // the reverb): each is timed nine times, in random order among the others, and the
    // ratios take the medians. Flags given on the command line come after these and win.
    static char repetitions[] = "--benchmark_repetitions=9";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char minTime[] = "--benchmark_min_time=0.1";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> arguments { argv[0], repetitions, interleaving, minTime, aggregatesOnly };
    arguments.insert (arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int> (arguments.size());
    benchmark::Initialize (&count, arguments.data());
    tarnwell::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto ratio = [&reporter] (const char* a, const char* b) { return reporter.ratio (a, b); };

    std::printf ("\nplaying block / reverb alone:  %.2f  (goal <= 1.5)\n", ratio ("BM_BlockPlaying", "BM_ReverbProcessStereo"));
    std::printf ("our reverb / juce::Reverb:     %.2f  (goal <= 0.6)\n", ratio ("BM_StereoReverb", "BM_ReverbProcessStereo"));
    std::printf ("stopped block / gain stages:   %.2f  (goal about 1)\n", ratio ("BM_BlockStopped", "BM_GainStagesOnly"));
    std::printf ("shortest / longest cycle:      %.2f  (goal <= 1.3)\n", ratio ("BM_ShortestCycle", "BM_LongestCycle"));
    benchmark::Shutdown();
    return 0;
}
