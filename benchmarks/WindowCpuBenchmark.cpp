// What an open, animating window costs the host, as a user would feel it: the built
// Tarnwell.vst3 loaded through JUCE's VST3 hosting, its audio processed in real-time-paced
// blocks under a playing transport (so the diagram moves), and the host process' CPU time
// measured over a few seconds of a blocking message loop with the window closed, then
// open at scale 1 and at scale 2. Prints
//   window open - closed, scale 1 / scale 2   (goal: at most 1 % / 2 % of one core)
//
// Run:  cmake --build build -- tarnwell_window_benchmark
//       xvfb-run -a -s "-screen 0 1920x1200x24" build/benchmarks/tarnwell_window_benchmark [seconds [rounds]] [--stopped]
// (the screen is large enough for the 1600 x 1000 window at scale 2). With several rounds
// each figure is the median of the rounds' differences. --stopped measures with the
// transport stopped: what an open window costs when nothing in it moves.
#include "PluginFormats.h"
#include "TransportPlayHead.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace juce::detail
{
// JUCE's own message loop on Linux (juce_Messaging_linux.cpp): with `false` it waits
// in poll() for the next event, as a host's GUI loop does. The loop of
// MessageManager::runDispatchLoopUntil instead wakes every millisecond to look, which
// would bury what the window costs under the polling.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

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

/** Runs the message loop as a host does, blocking until something happens, for `seconds`. */
void runMessageLoop (double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    juce::Timer::callAfterDelay (juce::roundToInt (seconds * 1000.0), [] {}); // wakes the loop at the end

    while (std::chrono::steady_clock::now() < end)
        juce::detail::dispatchNextMessageOnSystemQueue (false);
}

/** The process' CPU time over `seconds` of the message loop, in % of one core. */
double measureShare (double seconds)
{
    const auto wallStart = std::chrono::steady_clock::now();
    const auto cpuStart = processCpuSeconds();
    runMessageLoop (seconds);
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
    runMessageLoop (1.0);

    const auto share = measureShare (seconds);

    editor->removeFromDesktop();
    editor.reset();
    runMessageLoop (0.3);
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
    double seconds = 3.0;
    int rounds = 1, positional = 0;
    bool stopped = false;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--stopped")
            stopped = true;
        else if (positional++ == 0)
            seconds = juce::jmax (0.5, arg.getDoubleValue());
        else
            rounds = juce::jmax (1, arg.getIntValue());
    }

    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::String error;
    auto plugin = tarnwell::hosting::loadBundle (juce::File (TARNWELL_VST3_BUNDLE), sampleRate, blockSize, error);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", TARNWELL_VST3_BUNDLE, error.toRawUTF8());
        return 1;
    }

    tarnwell::hosting::TransportPlayHead playHead; // at 120 BPM, playing: the cycle runs
    playHead.playing = ! stopped;
    plugin->setPlayHead (&playHead);
    plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);

    // Windows repaint on the display's frames; where the display does not tell its rate
    // (Xvfb), JUCE assumes 100 a second.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        std::printf ("display refresh as JUCE reads it: %.1f Hz (0: unknown, frames at 100 Hz)\n",
                     display->verticalFrequencyHz.value_or (0.0));

    std::vector<double> extra1, extra2;
    {
        AudioThread audio (*plugin);
        runMessageLoop (0.5);

        for (int round = 0; round < rounds; ++round)
        {
            const auto closed = measureShare (seconds);
            const auto open1 = measureOpen (*plugin, 1.0f, seconds);
            const auto open2 = measureOpen (*plugin, 2.0f, seconds);
            extra1.push_back (open1 - closed);
            extra2.push_back (open2 - closed);
            std::printf ("round %d: closed %.2f %%, open at scale 1 %.2f %%, at scale 2 %.2f %% of one core\n",
                         round + 1, closed, open1, open2);
        }
    }

    plugin->releaseResources();

    std::printf ("\nhost process, %s, %.1f s each (median of %d):\n",
                 stopped ? "transport stopped" : "cycle running", seconds, rounds);
    std::printf ("window open - closed, scale 1: %.2f %% of one core (goal <= 1 %%)\n", median (extra1));
    std::printf ("window open - closed, scale 2: %.2f %% of one core (goal <= 2 %%)\n", median (extra2));
    return 0;
}
