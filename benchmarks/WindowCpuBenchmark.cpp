// What an open, animating window costs the host, as a user would feel it: the built
// Tarnwell.vst3 loaded through JUCE's VST3 hosting, its audio processed in real-time-paced
// blocks under a playing transport (so the diagram moves), and the host process' CPU time
// measured over a few seconds of the message loop with the window closed, then open at
// scale 1 and at scale 2. Prints
//   window open - closed, scale 1 / scale 2   (goal: at most 1 % / 2 % of one core)
//
// Run:  cmake --build build -- tarnwell_window_benchmark
//       xvfb-run -a -s "-screen 0 1920x1200x24" build/benchmarks/tarnwell_window_benchmark [seconds] [rounds]
// (the screen is large enough for the 1600 x 1000 window at scale 2). With several rounds
// each share is the median of its rounds.
#include "PluginFormats.h"
#include "common/FixedPlayHead.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** Processes blocks of quiet noise on a thread of its own, each at the moment a sound
    card would ask for it, as a host's audio thread does. */
class AudioThread final
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p), thread ([this] { run(); }) {}

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1234);
        const auto period = std::chrono::duration<double> ((double) blockSize / sampleRate);
        auto next = std::chrono::steady_clock::now();

        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < blockSize; ++s)
                    buffer.setSample (ch, s, random.nextFloat() * 0.02f - 0.01f);

            plugin.processBlock (buffer, midi);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::thread thread;
};

/** The process' CPU time over `seconds` of the message loop, in % of one core. */
double measureShare (double seconds)
{
    const auto wallStart = std::chrono::steady_clock::now();
    const auto cpuStart = processCpuSeconds();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (juce::roundToInt (seconds * 1000.0));
    const auto cpu = processCpuSeconds() - cpuStart;
    const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    return 100.0 * cpu / wall;
}

/** The share with the host's window for the plug-in open at `scale`, after a second for
    the embedded view to attach, size itself and paint its first frames. */
double measureOpen (juce::AudioPluginInstance& plugin, float scale, double seconds)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return -1.0;

    editor->setScaleFactor (scale);
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);

    const auto share = measureShare (seconds);

    editor->removeFromDesktop();
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    return share;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? juce::jmax (0.5, std::atof (argv[1])) : 3.0;
    const int rounds = argc > 2 ? juce::jmax (1, std::atoi (argv[2])) : 1;

    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::String error;
    auto plugin = tarnwell::hosting::loadBundle (juce::File (TARNWELL_VST3_BUNDLE), sampleRate, blockSize, error);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", TARNWELL_VST3_BUNDLE, error.toRawUTF8());
        return 1;
    }

    tarnwell::test::FixedPlayHead playHead; // playing at 120 BPM: the cycle runs
    plugin->setPlayHead (&playHead);
    plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);

    std::vector<double> closed, open1, open2;
    {
        AudioThread audio (*plugin);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

        for (int round = 0; round < rounds; ++round)
        {
            closed.push_back (measureShare (seconds));
            open1.push_back (measureOpen (*plugin, 1.0f, seconds));
            open2.push_back (measureOpen (*plugin, 2.0f, seconds));
            std::printf ("round %d: closed %.2f %%, open at scale 1 %.2f %%, at scale 2 %.2f %% of one core\n",
                         round + 1, closed.back(), open1.back(), open2.back());
        }
    }

    plugin->releaseResources();

    const auto c = median (closed), o1 = median (open1), o2 = median (open2);
    std::printf ("\nhost process, cycle running, %.1f s each (median of %d):\n", seconds, rounds);
    std::printf ("window open - closed, scale 1: %.2f %% of one core (goal <= 1 %%)\n", o1 - c);
    std::printf ("window open - closed, scale 2: %.2f %% of one core (goal <= 2 %%)\n", o2 - c);
    return 0;
}
