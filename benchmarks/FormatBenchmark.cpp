// The same playing block through the built bundles in two formats, each through JUCE's
// hosting of that format: what a host pays for the LV2 against the VST3.
//   LV2 block / VST3 block  (goal: about 1)
#include "PluginFormats.h"
#include "TransportPlayHead.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>


namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Times one hosted block per iteration: the bundle is loaded, given a playing transport and
// prepared for stereo at the benchmark's rate and block size before the loop, and released after
// it.
void runHosted (benchmark::State& state, const char* bundle)
{
    juce::String error;
    auto plugin = tarnwell::hosting::loadBundle (juce::File (bundle), sampleRate, blockSize, error);
    if (plugin == nullptr)
    {
        // A bundle that fails to load ends this benchmark with the loader's message instead of a
        // time.
        state.SkipWithError (("cannot load " + juce::String (bundle) + ": " + error).toRawUTF8());
        return;
    }

    tarnwell::hosting::TransportPlayHead playHead;
    plugin->setPlayHead (&playHead);
    plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    // The fixed seed gives both formats the same noise, within a quarter of full scale either side
    // of zero.
    juce::Random random (1234);
    for (int ch = 0; ch < 2; ++ch)
        for (int s = 0; s < blockSize; ++s)
            input.setSample (ch, s, random.nextFloat() * 0.5f - 0.25f);

    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        // Each block starts from the same input, so no iteration processes the previous one's
        // output.
        buffer.makeCopyOf (input, true);
        plugin->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    plugin->releaseResources();
}

// The bundle paths are fixed when the benchmark is built.
void BM_HostedVst3 (benchmark::State& state) { runHosted (state, TARNWELL_VST3_BUNDLE); }
void BM_HostedLv2 (benchmark::State& state) { runHosted (state, TARNWELL_LV2_BUNDLE); }

BENCHMARK (BM_HostedVst3);
BENCHMARK (BM_HostedLv2);

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    tarnwell::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    // Reads 0 when either benchmark was filtered out of the run.
    const auto ratio = reporter.ratio ("BM_HostedLv2", "BM_HostedVst3");
    std::printf ("\nLV2 block / VST3 block (each through JUCE's hosting):  %.2f  (goal about 1)\n", ratio);
    benchmark::Shutdown();
    return 0;
}
