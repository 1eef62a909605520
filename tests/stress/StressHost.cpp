// tarnwell_stress: drives the built Tarnwell.vst3 through JUCE's VST3 hosting the way a
// busy host does, for a bounded time. An audio thread streams blocks of changing sizes
// with the transport starting and stopping and the tempo changing, while the message
// thread automates all ten parameters, saves and restores the state and opens and closes
// the editor. Between runs the plug-in is prepared again at another sample rate.
//
// It fails (exit code 1) when an output sample is not finite or beyond +-1, when the state
// saved at the end loads to other values, or when a thread stops making progress. The
// longest processBlock and the longest call on the message thread are printed, not judged:
// the run is meant for the sanitizers as much as for itself.
//
//   tarnwell_stress [--seconds 30] [--seed 1] [--no-editor] [--plugin <path to Tarnwell.vst3>]

#include "TransportPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

//==============================================================================
struct Options
{
    double seconds = 30.0;
    unsigned seed = 1;
    bool editor = true;
    juce::String plugin = TARNWELL_VST3_BUNDLE;
};

Options parseOptions (int argc, char** argv)
{
    Options options;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const auto next = [&] { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };

        if (arg == "--seconds")         options.seconds = juce::jmax (1.0, next().getDoubleValue());
        else if (arg == "--seed")       options.seed = (unsigned) next().getLargeIntValue();
        else if (arg == "--no-editor")  options.editor = false;
        else if (arg == "--plugin")     options.plugin = next();
        else
        {
            std::fprintf (stderr, "usage: tarnwell_stress [--seconds s] [--seed n] [--no-editor] [--plugin path]\n");
            std::exit (2);
        }
    }

    return options;
}

/** The longest duration seen, and what it was spent on. */
struct Longest
{
    void update (double seconds, const juce::String& what)
    {
        if (seconds > longest)
        {
            longest = seconds;
            description = what;
        }
    }

    double longest = 0.0;
    juce::String description;
};

//==============================================================================
/** Streams blocks through the plug-in on a thread of its own until stopped. */
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance& p, int maxBlock, double rate, unsigned seed,
                 std::atomic<juce::int64>& heartbeatToBump)
        : plugin (p), maxBlockSize (maxBlock), sampleRate (rate), random (seed), heartbeat (heartbeatToBump)
    {
        playHead.timeInSamples = 0;
        plugin.setPlayHead (&playHead);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop();
        plugin.setPlayHead (nullptr);
    }

    void stop()
    {
        keepGoing = false;

        if (thread.joinable())
            thread.join();
    }

    // Read after stop().
    juce::int64 blocks = 0, samples = 0, transportChanges = 0, tempoChanges = 0;
    Longest longestBlock;
    juce::String failure;

    // Set together with `failure`, for the message thread to stop early.
    std::atomic<bool> failed { false };

private:
    int nextBlockSize()
    {
        // Mostly small and odd sizes, now and then up to the prepared maximum.
        switch (std::uniform_int_distribution<int> (0, 3) (random))
        {
            case 0:  return std::uniform_int_distribution<int> (1, 16) (random);
            case 1:  return std::uniform_int_distribution<int> (1, 512) (random);
            default: return std::uniform_int_distribution<int> (1, maxBlockSize) (random);
        }
    }

    void changeTransportAndTempo()
    {
        std::uniform_real_distribution<double> chance (0.0, 1.0);

        if (chance (random) < 0.02)
        {
            playHead.playing = ! playHead.playing;
            ++transportChanges;
        }

        if (chance (random) < 0.02)
        {
            playHead.bpm = std::uniform_real_distribution<double> (20.0, 300.0) (random);
            ++tempoChanges;
        }
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, maxBlockSize);
        juce::MidiBuffer midi;
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        while (keepGoing && failure.isEmpty())
        {
            const auto numSamples = nextBlockSize();
            changeTransportAndTempo();

            buffer.setSize (2, numSamples, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < numSamples; ++s)
                    buffer.setSample (ch, s, noise (random));

            const auto start = Clock::now();
            plugin.processBlock (buffer, midi);
            longestBlock.update (secondsSince (start), juce::String (numSamples) + " samples at "
                                                           + juce::String (sampleRate) + " Hz");

            for (int ch = 0; ch < 2 && failure.isEmpty(); ++ch)
                for (int s = 0; s < numSamples; ++s)
                {
                    const auto y = buffer.getSample (ch, s);

                    if (! std::isfinite (y) || std::abs (y) > 1.0f)
                    {
                        failure = "output " + juce::String (y) + " at channel " + juce::String (ch) + ", sample "
                                  + juce::String (s) + " of block " + juce::String (blocks) + " ("
                                  + juce::String (numSamples) + " samples, " + juce::String (playHead.bpm) + " BPM, "
                                  + (playHead.playing ? "playing" : "stopped") + ")";
                        failed = true;
                        break;
                    }
                }

            playHead.advance (numSamples);
            samples += numSamples;
            ++blocks;
            ++heartbeat;
        }
    }

    juce::AudioPluginInstance& plugin;
    const int maxBlockSize;
    const double sampleRate;
    std::mt19937 random;
    std::atomic<juce::int64>& heartbeat;
    // Written and read on the audio thread only.
    tarnwell::hosting::TransportPlayHead playHead;
    std::atomic<bool> keepGoing { true };
    std::thread thread;
};

//==============================================================================
/** Aborts the process when the audio thread or the message thread stops making progress. */
class Watchdog
{
public:
    Watchdog (const std::atomic<juce::int64>& messageHeartbeat, const std::atomic<juce::int64>& audioHeartbeat,
              double limitSeconds)
        : message (messageHeartbeat), audio (audioHeartbeat), limit (limitSeconds)
    {
        thread = std::thread ([this] { run(); });
    }

    ~Watchdog()
    {
        done = true;
        thread.join();
    }

    /** Whether the audio thread is expected to make progress now. */
    void watchAudio (bool shouldWatch) { audioRunning = shouldWatch; }

private:
    void run()
    {
        auto lastMessage = message.load(), lastAudio = audio.load();
        auto messageSince = Clock::now(), audioSince = Clock::now();

        while (! done)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (200));

            if (const auto m = message.load(); m != lastMessage)
            {
                lastMessage = m;
                messageSince = Clock::now();
            }

            if (const auto a = audio.load(); a != lastAudio || ! audioRunning)
            {
                lastAudio = a;
                audioSince = Clock::now();
            }

            const bool messageStuck = secondsSince (messageSince) > limit;
            const bool audioStuck = secondsSince (audioSince) > limit;

            if (messageStuck || audioStuck)
            {
                std::fprintf (stderr, "[stress] FAIL: the %s thread made no progress for %.0f s\n",
                              messageStuck ? "message" : "audio", limit);
                std::abort();
            }
        }
    }

    const std::atomic<juce::int64>& message;
    const std::atomic<juce::int64>& audio;
    const double limit;
    std::atomic<bool> audioRunning { false }, done { false };
    std::thread thread;
};

//==============================================================================
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& path, double rate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);

    if (found.isEmpty())
        return nullptr;

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*found.getFirst(), rate, blockSize, error);

    if (plugin != nullptr)
    {
        plugin->setPlayConfigDetails (2, 2, rate, blockSize);
        plugin->prepareToPlay (rate, blockSize);
    }

    return plugin;
}

/** The ten parameters of the effect, without the bypass the wrapper adds. */
juce::Array<juce::AudioProcessorParameter*> effectParameters (juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> parameters;

    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) != "Bypass")
            parameters.add (parameter);

    return parameters;
}

/** The parameter values in the plug-in's own block inside a state that JUCE's VST3 hosting
    saved: the component state, base64 under "IComponent", starts with the plug-in's block
    ("VC2!", the length of the XML text, the text). */
std::map<juce::String, double> savedValues (const juce::MemoryBlock& hostState)
{
    std::map<juce::String, double> values;
    juce::MemoryBlock component;

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

    if (component.getSize() < 9)
        return values;

    const auto* bytes = static_cast<const char*> (component.getData());
    const auto length = (int) juce::jmin ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), component.getSize() - 8);

    if (const auto document = juce::parseXML (juce::String::fromUTF8 (bytes + 8, length)))
        for (const auto* param : document->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");

    return values;
}

//==============================================================================
/** The message-thread side: automation, state saves and restores, the editor. */
class MessageThreadWork
{
public:
    MessageThreadWork (juce::AudioPluginInstance& p, unsigned seed, bool withEditor)
        : plugin (p), parameters (effectParameters (p)), random (seed), editorEnabled (withEditor)
    {
    }

    ~MessageThreadWork() { closeEditor(); }

    /** One round of work; returns once the message loop has had a turn. */
    void step()
    {
        std::uniform_real_distribution<double> chance (0.0, 1.0);

        automate();

        if (chance (random) < 0.05)
            saveState();

        if (chance (random) < 0.02 && ! savedStates.empty())
            restoreState();

        if (editorEnabled && chance (random) < 0.01)
        {
            if (window == nullptr)
                openEditor();
            else
                closeEditor();
        }

        // Timers, repaints and the parameter tree's own updates run here.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        ++heartbeat;
    }

    void closeEditor()
    {
        if (window == nullptr)
            return;

        timed ("closing the editor", [this]
        {
            window->clearContentComponent();
            window = nullptr;
            editor = nullptr;
        });
    }

    juce::int64 parameterChanges = 0, saves = 0, restores = 0, editorOpenings = 0;
    Longest longestCall;
    std::atomic<juce::int64> heartbeat { 0 };

private:
    template <typename Fn>
    void timed (const juce::String& what, Fn&& fn)
    {
        const auto start = Clock::now();
        fn();
        longestCall.update (secondsSince (start), what);
    }

    void automate()
    {
        // A few parameters per round, as automation lanes do, with gestures around them.
        const auto count = std::uniform_int_distribution<int> (1, 4) (random);

        for (int i = 0; i < count; ++i)
        {
            auto* parameter = parameters[std::uniform_int_distribution<int> (0, parameters.size() - 1) (random)];
            const auto value = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);

            timed ("automating " + parameter->getName (64), [&]
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (value);
                parameter->endChangeGesture();
            });

            ++parameterChanges;
        }
    }

    void saveState()
    {
        juce::MemoryBlock block;
        timed ("saving the state", [&] { plugin.getStateInformation (block); });
        savedStates.push_back (std::move (block));

        if (savedStates.size() > 8)
            savedStates.erase (savedStates.begin());

        ++saves;
    }

    void restoreState()
    {
        const auto& block = savedStates[(size_t) std::uniform_int_distribution<int> (0, (int) savedStates.size() - 1) (random)];
        timed ("restoring a state", [&] { plugin.setStateInformation (block.getData(), (int) block.getSize()); });
        ++restores;
    }

    void openEditor()
    {
        timed ("opening the editor", [this]
        {
            editor.reset (plugin.createEditorIfNeeded());

            if (editor == nullptr)
                return;

            window = std::make_unique<juce::DocumentWindow> ("Tarnwell stress", juce::Colours::black, 0);
            window->setContentNonOwned (editor.get(), true);
            window->setVisible (true);
        });

        ++editorOpenings;
    }

    juce::AudioPluginInstance& plugin;
    const juce::Array<juce::AudioProcessorParameter*> parameters;
    std::mt19937 random;
    const bool editorEnabled;
    std::vector<juce::MemoryBlock> savedStates;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
};

//==============================================================================
int runStress (const Options& options)
{
    // Host rates, in the order the runs visit them: each run starts from a fresh prepare.
    const double sampleRates[] = { 44100.0, 22050.0, 192000.0, 48000.0, 96000.0, 88200.0 };
    constexpr int maxBlockSize = 4096;
    const auto runs = (int) std::size (sampleRates);

    auto plugin = loadPlugin (options.plugin, sampleRates[0], maxBlockSize);

    if (plugin == nullptr)
    {
        std::fprintf (stderr, "[stress] FAIL: cannot load %s\n", options.plugin.toRawUTF8());
        return 1;
    }

    MessageThreadWork work (*plugin, options.seed, options.editor);
    std::atomic<juce::int64> audioHeartbeat { 0 };
    Watchdog watchdog (work.heartbeat, audioHeartbeat, 60.0);

    juce::int64 blocks = 0, samples = 0, transportChanges = 0, tempoChanges = 0;
    Longest longestBlock;
    juce::String failure;
    const auto start = Clock::now();

    for (int run = 0; run < runs && failure.isEmpty(); ++run)
    {
        const auto rate = sampleRates[run];

        if (run > 0)
        {
            plugin->releaseResources();
            plugin->setPlayConfigDetails (2, 2, rate, maxBlockSize);
            plugin->prepareToPlay (rate, maxBlockSize);
        }

        const auto runEnd = options.seconds * (run + 1) / runs;

        {
            AudioThread audio (*plugin, maxBlockSize, rate, options.seed * 7919u + (unsigned) run, audioHeartbeat);
            watchdog.watchAudio (true);

            while (secondsSince (start) < runEnd && ! audio.failed)
                work.step();

            audio.stop();
            watchdog.watchAudio (false);

            blocks += audio.blocks;
            samples += audio.samples;
            transportChanges += audio.transportChanges;
            tempoChanges += audio.tempoChanges;
            longestBlock.update (audio.longestBlock.longest, audio.longestBlock.description);
            failure = audio.failure;
        }

        work.closeEditor();
    }

    // While the transport plays, the VST3 wrapper takes parameter changes from the audio
    // stream only; a host keeps streaming, so one more block (transport stopped) brings
    // the last automation to the plug-in before the final state is read.
    {
        tarnwell::hosting::TransportPlayHead stopped;
        stopped.playing = false;
        stopped.timeInSamples = 0;
        juce::AudioBuffer<float> silence (2, 64);
        silence.clear();
        juce::MidiBuffer midi;
        plugin->setPlayHead (&stopped);
        plugin->processBlock (silence, midi);
        plugin->setPlayHead (nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    // The state read back after all this must load to the same values elsewhere.
    juce::MemoryBlock finalState;
    plugin->getStateInformation (finalState);

    auto other = loadPlugin (options.plugin, 48000.0, 512);

    if (failure.isEmpty() && other != nullptr)
    {
        other->setStateInformation (finalState.getData(), (int) finalState.getSize());
        juce::MemoryBlock reloadedState;
        other->getStateInformation (reloadedState);

        const auto saved = savedValues (finalState), reloaded = savedValues (reloadedState);

        if (saved.size() != 10)
            failure = "the final state holds " + juce::String ((int) saved.size()) + " parameter values";

        // And the host shows the same texts for both instances.
        const auto ours = effectParameters (*plugin), theirs = effectParameters (*other);

        for (int i = 0; i < ours.size() && failure.isEmpty(); ++i)
            if (ours[i]->getCurrentValueAsText() != theirs[i]->getCurrentValueAsText())
                failure = "the final state shows " + ours[i]->getName (64) + " as " + theirs[i]->getCurrentValueAsText()
                          + " instead of " + ours[i]->getCurrentValueAsText();

        for (const auto& [id, value] : saved)
            if (failure.isEmpty() && (reloaded.count (id) == 0 || ! juce::exactlyEqual (reloaded.at (id), value)))
                failure = "the final state loads \"" + id + "\" as "
                          + (reloaded.count (id) == 0 ? juce::String ("nothing") : juce::String (reloaded.at (id)))
                          + " instead of " + juce::String (value);
    }
    else if (other == nullptr)
    {
        failure = "cannot load a second instance";
    }

    other = nullptr;
    plugin->releaseResources();
    plugin = nullptr;

    std::printf ("[stress] %d runs (%.1f s): %lld blocks, %.1f M samples, %lld transport and %lld tempo changes\n",
                 runs, secondsSince (start), (long long) blocks, (double) samples / 1.0e6, (long long) transportChanges,
                 (long long) tempoChanges);
    std::printf ("[stress] message thread: %lld parameter changes, %lld saves, %lld restores, %lld editor openings\n",
                 (long long) work.parameterChanges, (long long) work.saves, (long long) work.restores,
                 (long long) work.editorOpenings);
    std::printf ("[stress] longest processBlock: %.3f ms (%s)\n", longestBlock.longest * 1000.0,
                 longestBlock.description.toRawUTF8());
    std::printf ("[stress] longest message-thread call: %.3f ms (%s)\n", work.longestCall.longest * 1000.0,
                 work.longestCall.description.toRawUTF8());

    if (failure.isNotEmpty())
    {
        std::printf ("[stress] FAIL: %s\n", failure.toRawUTF8());
        return 1;
    }

    std::printf ("[stress] PASS\n");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto options = parseOptions (argc, argv);

    // Xlib is made thread-safe and tolerant of X errors before main (XErrorTolerance.cpp):
    // the plug-in's view may talk to the X server from a thread of its own before the
    // host's run loop takes over, and windows closed a moment ago draw X errors.
    juce::ScopedJuceInitialiser_GUI juce;
    return runStress (options);
}
