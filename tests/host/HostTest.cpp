// The built Tarnwell.vst3, loaded the way a DAW loads it.
#include "common/DirectVst3.h"
#include "host/TestHost.h"
#include "unit/ReferenceEngine.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

namespace
{
using tarnwell::hosting::TransportPlayHead;
using tarnwell::test::loadPlugin;

// The SDK's info structs hold zero-terminated UTF-8 in fixed char8 arrays.
juce::String text (const Steinberg::char8* s)
{
    return juce::String::fromUTF8 (s);
}
} // namespace

TEST (Host, ScanSeesTarnwellByQuillmoor)
{
    // If the scan finds nothing, the description is empty and every check below fails.
    const auto description = tarnwell::test::describePlugin();
    EXPECT_EQ (description.name, "Tarnwell");
    EXPECT_EQ (description.manufacturerName, "Quillmoor");
    EXPECT_EQ (description.version, "1.4.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_FALSE (description.isInstrument);
}

TEST (Host, FactoryRecords)
{
    // Opens the bundle's binary directly, without JUCE's hosting, so the factory records are read
    // as the SDK defines them; RTLD_LOCAL keeps its symbols out of the test's namespace.
    auto* module = dlopen (tarnwell::test::bundleBinary (tarnwell::test::bundlePath().toStdString()).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();

    using ModuleEntry = bool (*) (void*);
    // ModuleEntry is called only when it is exported, and before the factory is asked for
    // anything; ModuleExit runs before dlclose at the end.
    if (auto entry = reinterpret_cast<ModuleEntry> (dlsym (module, "ModuleEntry")))
    {
        ASSERT_TRUE (entry (module));
    }

    using GetFactory = Steinberg::IPluginFactory* (*) ();
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
    ASSERT_NE (getFactory, nullptr);
    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_EQ (text (info.vendor), "Quillmoor");
    EXPECT_EQ (text (info.url), "https://quillmoor.example");
    EXPECT_EQ (text (info.email), "plugins@quillmoor.example");
    EXPECT_EQ (info.flags, 16);

    // The component, the controller, and JUCE's "Plugin Compatibility Class".
    ASSERT_EQ (factory->countClasses(), 3);

    // Category, subcategories, vendor and versions come from IPluginFactory2. queryInterface adds
    // a reference, which is released before the factory's own.
    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)), Steinberg::kResultOk);

    // Listed by class index: the component is class 0 and the controller is class 1. The third
    // class is not examined.
    const char* categories[] = { "Audio Module Class", "Component Controller Class" };
    juce::StringArray ids;
    for (int i = 0; i < 2; ++i)
    {
        Steinberg::PClassInfo2 c {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &c), Steinberg::kResultOk);
        EXPECT_EQ (text (c.category), categories[i]);
        EXPECT_EQ (text (c.name), "Tarnwell");
        EXPECT_EQ (c.cardinality, Steinberg::PClassInfo::kManyInstances);
        EXPECT_EQ (c.classFlags, 0u);
        EXPECT_EQ (text (c.subCategories), "Fx");
        EXPECT_EQ (text (c.vendor), "Quillmoor");
        EXPECT_EQ (text (c.version), "1.4.0");
        EXPECT_EQ (text (c.sdkVersion), "VST 3.7.12");
        // The last eight bytes are the manufacturer and plug-in codes.
        EXPECT_EQ (juce::String (c.cid + 8, 8), "QlmrTwel");
        // All sixteen bytes in hex. Both IDs end in the same eight bytes, so the check below needs
        // their first eight to differ.
        ids.add (juce::String::toHexString (c.cid, 16, 0));
    }
    EXPECT_NE (ids[0], ids[1]);

    factory2->release();
    factory->release();
    if (auto exitFn = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit")))
        exitFn();
    dlclose (module);
}

TEST (Host, SeesTenParametersPlusBypass)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    struct Expected
    {
        const char* name;
        const char* text;
        float normalisedDefault;
    };
    const Expected expected[] = {
        { "Angle", "45", 0.125f },       { "Speed BPM", "1/2", 16.0f / 21.0f },
        { "Speed Free", "1000", 0.367f }, { "Speed Sync", "On", 1.0f },
        { "Vol", "50.00", 0.5f },        { "Pitch", "50.00", 0.5f },
        { "Verb", "50.00", 0.5f },       { "Input", "0.00", 0.5f },
        { "Mix", "100.00", 1.0f },       { "Output", "0.00", 0.5f },
    };

    const auto& params = plugin->getParameters();
    // The plug-in's ten parameters plus the wrapper's bypass, which is checked only by name.
    ASSERT_EQ (params.size(), 11);
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (params[i]->getName (100), expected[i].name);
        EXPECT_EQ (params[i]->getCurrentValueAsText(), expected[i].text);
        EXPECT_NEAR (params[i]->getDefaultValue(), expected[i].normalisedDefault, 1.0e-3f);
        // A freshly loaded instance sits at its defaults, so its current value must match the
        // default as well.
        EXPECT_NEAR (params[i]->getValue(), expected[i].normalisedDefault, 1.0e-3f);
        EXPECT_TRUE (params[i]->isAutomatable());
    }
    EXPECT_EQ (params[10]->getName (100), "Bypass"); // added by the VST3 wrapper
}

TEST (Host, AcceptsMatchingMonoAndStereoOnly)
{
    // Left unprepared, so no stereo layout has been applied before the checks.
    auto plugin = loadPlugin (44100.0, 512, false);
    ASSERT_NE (plugin, nullptr);

    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = { { Set::stereo(), Set::stereo(), true },        { Set::mono(), Set::mono(), true },
                           { Set::mono(), Set::stereo(), false },         { Set::stereo(), Set::mono(), false },
                           { Set::create5point1(), Set::create5point1(), false } };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // Only mono or stereo matched on both sides is accepted; mixed widths and 5.1 are refused.
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Host, StoppedTransportIsTheGainStagesOnly)
{
    auto plugin = loadPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    TransportPlayHead playHead;
    // With the transport stopped, a constant input of 0.5 must give one constant output, the
    // reference soft clip applied twice, in every sample of both channels.
    playHead.playing = false;
    plugin->setPlayHead (&playHead);

    juce::AudioBuffer<float> buffer (2, 256);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 256);
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);

    const float expected = reference::softClip (reference::softClip (0.5f));
    // Pins the reference value itself, so a change in softClip cannot shift both sides of the
    // comparison together.
    EXPECT_NEAR (expected, 0.868774f, 1.0e-6f);
    for (int ch = 0; ch < 2; ++ch)
        for (int s = 0; s < 256; ++s)
            ASSERT_EQ (buffer.getSample (ch, s), expected);
    plugin->releaseResources();
}

// Through the wrapper, with the host's tempo and transport, the bundle produces what
// the step-by-step model of the effect produces, sample for sample: at 120 BPM "1/2"
// the pass repeats every 44100 samples.
TEST (Host, PlayingMatchesTheModelAndRepeatsEverySecond)
{
    auto plugin = loadPlugin (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    TransportPlayHead playHead;
    plugin->setPlayHead (&playHead);
    tarnwell::test::setParameterText (*plugin, "Angle", "30");
    tarnwell::test::setParameterText (*plugin, "Vol", "100");

    // The model gets the same Angle and Vol by hand. speedMs 1000 is what "1/2" at 120 BPM comes
    // to, 44100 samples at this rate, which cycleLength confirms below.
    reference::Engine model;
    model.prepare (44100.0, 512, 2);
    model.angle = 30.0f;
    model.vol = 100.0f;
    model.speedMs = 1000.0f;

    juce::MidiBuffer midi;
    // Three whole cycles plus 700 samples, 133000 in all, so the last block is short: 259 full
    // blocks take 132608 samples and leave 392.
    const int total = 3 * 44100 + 700;
    std::vector<float> left;
    for (int done = 0; done < total; done += 512)
    {
        const int n = juce::jmin (512, total - done);
        juce::AudioBuffer<float> actual (2, n), expected (2, n);
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < n; ++s)
            {
                // A sine offset by +0.1 on the left and -0.1 on the right, so the channels differ
                // and neither is centred on zero.
                const float x = 0.3f * std::sin (0.05f * (float) (done + s)) + (ch == 0 ? 0.1f : -0.1f);
                actual.setSample (ch, s, x);
                expected.setSample (ch, s, x);
            }
        plugin->processBlock (actual, midi);
        {
            const juce::ScopedNoDenormals noDenormals; // as the plug-in runs
            // The tempo goes straight to the model and must agree with what the play head gives
            // the plug-in.
            model.processBlock (expected, 120.0f, true);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < n; ++s)
                ASSERT_EQ (actual.getSample (ch, s), expected.getSample (ch, s)) << ch << " " << done + s;
        // Keeps the left channel of the whole run for the cycle checks below.
        left.insert (left.end(), actual.getReadPointer (0), actual.getReadPointer (0) + n);
    }

    EXPECT_EQ (model.cycleLength, 44100);
    // Every cycle starts from silence and is loud by its middle.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        // Samples 0, 44100 and 88200 must be exactly zero, while samples 22050, 66150 and 110250
        // must exceed 0.01 in magnitude.
        EXPECT_EQ (left[(size_t) (cycle * 44100)], 0.0f) << cycle;
        EXPECT_GT (std::abs (left[(size_t) (cycle * 44100 + 22050)]), 0.01f) << cycle;
    }
    // Pairs with the prepareToPlay that loadPlugin performed.
    plugin->releaseResources();
}
