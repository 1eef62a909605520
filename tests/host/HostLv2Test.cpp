// The built Tarnwell.lv2 through JUCE's LV2 hosting, held against the built Tarnwell.vst3
// through its VST3 hosting: the same parameters, the same saved values and the same
// sound to the last bit.
#include "Parameters.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
using tarnwell::test::findParameter;
using tarnwell::hosting::TransportPlayHead;
using tarnwell::test::loadLv2Plugin;
using tarnwell::test::loadPlugin;
using tarnwell::test::setParameterText;

constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 512;

// On the parameters' steps, so that both hosts' conversions land on the same values.
const std::pair<const char*, const char*> settings[] = {
    { "Angle", "270" }, { "Speed BPM", "1/8" }, { "Speed Free", "1500" }, { "Speed Sync", "On" },
    { "Vol", "75" },    { "Pitch", "87.5" },    { "Verb", "25" },         { "Input", "-3" },
    { "Mix", "87.5" },  { "Output", "1.5" },
};

/** One block of the session: its length and what the host's transport does there. */
struct Step
{
    int length;
    double bpm;
    bool playing;
    bool jump;   // the position jumps (a locate) at this block
};

/** About four seconds with uneven blocks, a tempo change, a stop and start, and a jump. */
std::vector<Step> session()
{
    static const int lengths[] = { 1, 17, 512, 300, 64, 5, 511, 128, 333, 2, 480, 256 };
    std::vector<Step> steps;
    int total = 0;

    for (int i = 0; total < (int) (4 * sampleRate); ++i)
    {
        const auto length = lengths[i % (int) std::size (lengths)];
        const auto seconds = total / sampleRate;
        const auto playing = ! (seconds > 2.0 && seconds < 2.4);
        steps.push_back ({ length, seconds < 1.3 ? 120.0 : 97.5, playing, i == 600 });
        total += length;
    }

    return steps;
}

/** What the process writes to its standard error while `run` runs. */
template <typename Fn>
juce::String standardErrorOf (Fn&& run)
{
    const auto file = juce::File::createTempFile ("stderr");
    std::fflush (stderr);
    const auto saved = dup (STDERR_FILENO);
    const auto capture = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2 (capture, STDERR_FILENO);
    close (capture);

    run();

    std::fflush (stderr);
    dup2 (saved, STDERR_FILENO);
    close (saved);
    const auto text = file.loadFileAsString();
    file.deleteFile();
    return text;
}

juce::AudioBuffer<float> input (int length, int offset)
{
    juce::AudioBuffer<float> buffer (2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto t = (float) (offset + i);
        buffer.setSample (0, i, 0.5f * std::sin (t * 0.031f) + 0.1f * std::sin (t * 0.9f));
        buffer.setSample (1, i, 0.4f * std::sin (t * 0.047f + 1.0f));
    }
    return buffer;
}

void applySettings (juce::AudioPluginInstance& plugin)
{
    for (const auto& [name, text] : settings)
        setParameterText (plugin, name, text);
}
} // namespace

TEST (Lv2, TheTenParametersAsInTheVst3)
{
    auto lv2 = loadLv2Plugin (sampleRate, maxBlock);
    auto vst3 = loadPlugin (sampleRate, maxBlock);
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);

    EXPECT_EQ (lv2->getPluginDescription().fileOrIdentifier, TARNWELL_LV2_URI);
    EXPECT_EQ (lv2->getPluginDescription().name, "Tarnwell");
    EXPECT_EQ (lv2->getLatencySamples(), 0);
    EXPECT_EQ (lv2->getTotalNumInputChannels(), 2);
    EXPECT_EQ (lv2->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (lv2->acceptsMidi());

    // The ten and the host's bypass switch (the LV2 "enabled" port), as the VST3's
    // wrapper adds its own. An LV2 host lists parameters in an order of its own (JUCE's
    // by URI), so the names are compared as a set.
    const auto& parameters = lv2->getParameters();
    ASSERT_EQ (parameters.size(), 11);
    ASSERT_NE (lv2->getBypassParameter(), nullptr);

    juce::StringArray lv2Names, vst3Names;
    for (auto* parameter : parameters)
    {
        if (parameter == lv2->getBypassParameter())
            continue;
        lv2Names.add (parameter->getName (1024));
        EXPECT_TRUE (parameter->isAutomatable()) << parameter->getName (1024);
    }
    for (int i = 0; i < 10; ++i)
        vst3Names.add (vst3->getParameters()[i]->getName (1024));

    lv2Names.sort (false);
    vst3Names.sort (false);
    EXPECT_EQ (lv2Names.joinIntoString (", "), vst3Names.joinIntoString (", "));

    // The same identifiers (the end of each parameter's URI), and the note values and the
    // switch show the VST3's texts.
    juce::StringArray ids;
    for (auto* parameter : parameters)
        if (parameter != lv2->getBypassParameter())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                ids.add (hosted->getParameterID().fromLastOccurrenceOf (":", false, false));
    ids.sort (false);
    auto expectedIds = Parameters::allIDs();
    expectedIds.sort (false);
    EXPECT_EQ (ids.joinIntoString (", "), expectedIds.joinIntoString (", "));

    for (const auto* name : { "Speed BPM", "Speed Sync" })
        EXPECT_EQ (findParameter (*lv2, name)->getCurrentValueAsText(), findParameter (*vst3, name)->getCurrentValueAsText()) << name;
}

// Both formats over the same session must give the same samples, bit for bit: with the
// position in every block, and with it only where a host that follows the LV2 time
// extension sends one (at the start, a tempo change, a stop, a start and a jump).
TEST (Lv2, SameSoundAsTheVst3)
{
    for (const bool everyBlock : { true, false })
    {
        auto lv2 = loadLv2Plugin (sampleRate, maxBlock);
        auto vst3 = loadPlugin (sampleRate, maxBlock);
        ASSERT_NE (lv2, nullptr);
        ASSERT_NE (vst3, nullptr);

        applySettings (*lv2);
        applySettings (*vst3);

        // The LV2's play head reports a position only in the blocks a host would send one in.
        TransportPlayHead vst3Head, lv2Head;
        vst3->setPlayHead (&vst3Head);
        lv2->setPlayHead (&lv2Head);

        juce::MidiBuffer midi;
        int offset = 0;
        juce::int64 position = 0;
        const Step* previous = nullptr;
        int compared = 0;

        for (const auto& step : session())
        {
            if (step.jump)
                position += 96000;

            vst3Head.bpm = lv2Head.bpm = step.bpm;
            vst3Head.playing = lv2Head.playing = step.playing;
            lv2Head.timeInSamples = position;
            lv2Head.hasPosition = everyBlock || previous == nullptr || step.jump || ! juce::exactlyEqual (step.bpm, previous->bpm)
                             || step.playing != previous->playing;

            auto a = input (step.length, offset);
            auto b = input (step.length, offset);
            vst3->processBlock (a, midi);
            lv2->processBlock (b, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < step.length; ++i)
                    if (! juce::exactlyEqual (a.getSample (ch, i), b.getSample (ch, i)))
                        FAIL() << (everyBlock ? "every block" : "sparse") << ": sample " << offset + i
                               << " channel " << ch << ": VST3 " << a.getSample (ch, i) << ", LV2 " << b.getSample (ch, i);

            compared += step.length;
            offset += step.length;
            if (step.playing)
                position += step.length;
            previous = &step;
        }

        EXPECT_GE (compared, (int) (4 * sampleRate));
    }
}

// A project saved with the LV2 reopens with the same ten values; a damaged one changes
// nothing.
TEST (Lv2, StateRoundTrip)
{
    auto saved = loadLv2Plugin (sampleRate, maxBlock);
    ASSERT_NE (saved, nullptr);
    applySettings (*saved);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    saved->processBlock (block, midi);   // an LV2 plug-in takes values with the next block

    juce::MemoryBlock state;
    saved->getStateInformation (state);

    auto reopened = loadLv2Plugin (sampleRate, maxBlock);
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (state.getData(), (int) state.getSize());
    reopened->processBlock (block, midi);   // and reports the restored values with one

    for (const auto& [name, text] : settings)
    {
        auto* parameter = findParameter (*reopened, name);
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_EQ (parameter->getValue(), findParameter (*saved, name)->getValue()) << name;
    }
}

// The LV2 state holds the plug-in's own block as base64 text. A damaged one (here cut in
// half) is ignored whole, as in the VST3: every value stays.
TEST (Lv2, DamagedStateChangesNothing)
{
    auto plugin = loadLv2Plugin (sampleRate, maxBlock);
    ASSERT_NE (plugin, nullptr);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    // The block is the string value of the plug-in's "StateString" property.
    const auto text = state.toString();
    const auto key = text.indexOf ("StateString> \"");
    ASSERT_GE (key, 0) << text;
    const auto start = key + (int) std::strlen ("StateString> \"");
    const auto end = text.indexOf (start, "\"");
    ASSERT_GT (end - start, 200) << text;
    const auto damaged = text.substring (0, start + (end - start) / 2) + text.substring (end);

    applySettings (*plugin);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    plugin->processBlock (block, midi);
    std::vector<float> before;
    for (auto* parameter : plugin->getParameters())
        before.push_back (parameter->getValue());

    plugin->setStateInformation (damaged.toRawUTF8(), (int) damaged.getNumBytesAsUTF8());
    plugin->processBlock (block, midi);

    std::vector<float> after;
    for (auto* parameter : plugin->getParameters())
        after.push_back (parameter->getValue());
    EXPECT_EQ (after, before);
}

// Loading the bundle by its path, as the renderer and run.sh do, says nothing on the
// standard error: a user reads any "error" there as a fault.
TEST (Lv2, LoadingTheBundleByPathPrintsNoError)
{
    const auto printed = standardErrorOf ([]
    {
        auto plugin = loadLv2Plugin (sampleRate, maxBlock);
        EXPECT_NE (plugin, nullptr);
    });

    EXPECT_EQ (printed, juce::String()) << printed;
}
