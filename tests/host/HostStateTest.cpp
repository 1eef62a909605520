// The saved state through the VST3 wrapper, as a host stores it with a project.
#include "host/TestHost.h"

#include <gtest/gtest.h>

namespace
{
using tarnwell::test::findParameter;
using tarnwell::test::loadPlugin;
using tarnwell::test::setParameterText;

// One parameter, found by its display name, with two texts. Each text must read back exactly as
// getCurrentValueAsText prints it, because the test compares strings.
struct Setting
{
    const char* name;
    const char* first;
    const char* second;
};

// Every parameter away from its default, twice over.
const Setting settings[] = {
    { "Angle", "270", "10" },        { "Speed BPM", "1/32 T", "2 BARS" }, { "Speed Free", "4321", "250" },
    { "Speed Sync", "Off", "On" },   { "Vol", "12.34", "99.00" },         { "Pitch", "87.65", "1.50" },
    { "Verb", "3.21", "77.70" },     { "Input", "-7.50", "11.00" },       { "Mix", "42.42", "0.50" },
    { "Output", "9.99", "-11.11" },
};

/** The plug-in's own block inside what the host stored: the component state that JUCE's
    VST3 hosting keeps base64-encoded under "IComponent". */
juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
{
    // Stays empty when the host's data is not JUCE's binary XML or has no IComponent child, so
    // callers check its size before reading.
    juce::MemoryBlock component;

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

    return component;
}
} // namespace

TEST (HostState, AllTenParametersComeBackThroughTheWrapper)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // Normalised values in the order of settings, so the restore can be checked for the exact
    // float as well as the text.
    std::vector<float> saved;

    for (const auto& s : settings)
    {
        setParameterText (*plugin, s.name, s.first);
        auto* parameter = findParameter (*plugin, s.name);
        ASSERT_NE (parameter, nullptr);
        ASSERT_EQ (parameter->getCurrentValueAsText(), s.first) << s.name;
        saved.push_back (parameter->getValue());
    }

    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    // Moving every parameter to its second text first means that a restore which did nothing would
    // fail the checks below.
    for (const auto& s : settings)
    {
        setParameterText (*plugin, s.name, s.second);
        ASSERT_EQ (findParameter (*plugin, s.name)->getCurrentValueAsText(), s.second) << s.name;
    }

    plugin->setStateInformation (state.getData(), (int) state.getSize());

    for (size_t i = 0; i < std::size (settings); ++i)
    {
        const auto& s = settings[i];
        auto* parameter = findParameter (*plugin, s.name);
        EXPECT_EQ (parameter->getCurrentValueAsText(), s.first) << s.name;
        // Exact equality: the stored state must carry each value without rounding.
        EXPECT_EQ (parameter->getValue(), saved[i]) << s.name;
    }

    plugin->releaseResources();
}

TEST (HostState, TheWrapperAppendsItsOwnSectionAfterOurBlock)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    setParameterText (*plugin, "Mix", "42.42");

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    const auto component = componentState (state);
    // Leaves room for at least the four-byte tag, the four-byte length and something after them.
    ASSERT_GT (component.getSize(), 9u);

    const auto* bytes = static_cast<const char*> (component.getData());
    const auto count = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The XML text starts at offset 8, runs for count bytes and is followed by a zero at 8 +
    // count. A size above count + 9 leaves room for the wrapper's section after it: with count 300
    // the zero sits at 308 and the block needs at least 310 bytes.
    ASSERT_LT ((size_t) count + 9, component.getSize());

    EXPECT_EQ (juce::String::fromUTF8 (bytes, 4), "VC2!");
    EXPECT_EQ (bytes[8 + count], 0);

    const auto document = juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) count));
    ASSERT_NE (document, nullptr);
    EXPECT_TRUE (document->hasTagName ("PARAMETERS"));
    // Ten children, one per parameter; the wrapper's bypass is not part of this block.
    EXPECT_EQ (document->getNumChildElements(), 10);
    ASSERT_NE (document->getChildByAttribute ("id", "mix"), nullptr);
    // The stored value is 42.42 as the user sees it, not its form from 0 to 1.
    EXPECT_NEAR (document->getChildByAttribute ("id", "mix")->getDoubleAttribute ("value"), 42.42, 1.0e-4);

    const juce::String privateTag ("JUCEPrivateData");
    EXPECT_EQ (juce::String::fromUTF8 (bytes + component.getSize() - (size_t) privateTag.length(), privateTag.length()),
               privateTag);
    plugin->releaseResources();
}
