#include "PresetFiles.h"
#include "RenderTestHelpers.h"

#include <gtest/gtest.h>

// The preset files the build made, loaded the way hosts load them: .vstpreset files
// through JUCE's VST3 hosting, the LV2 presets through JUCE's LV2 hosting (lilv).
namespace
{
using namespace tarnwell;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

juce::File vst3PresetFile (const render::FactoryPreset& preset)
{
    return juce::File (TARNWELL_VST3_PRESETS).getChildFile (render::presetFileStem (preset) + ".vstpreset");
}

/** The normalised value of every parameter, as the host holds them. */
std::vector<float> hostValues (render::PluginRenderer& renderer)
{
    std::vector<float> values;

    for (const auto& option : render::parameterOptions())
        values.push_back (render::test::findParameter (renderer.getPlugin(), option.name)->getValue());

    return values;
}

/** The normalised values the preset's table values are in this plug-in. */
std::vector<float> expectedValues (render::PluginRenderer& renderer, const render::FactoryPreset& preset)
{
    std::vector<float> values;

    for (size_t i = 0; i < Parameters::count; ++i)
    {
        const auto& option = render::parameterOptions()[i];
        const auto* parameter = render::test::findParameter (renderer.getPlugin(), option.name);
        values.push_back (parameter->getValueForText (render::parameterTextForPlugin (option, preset.values[i])));
    }

    return values;
}

/** The file's bytes, NULs and all, to search in. */
std::string bytesOf (const juce::MemoryBlock& data)
{
    return { static_cast<const char*> (data.getData()), data.getSize() };
}

juce::Result load (render::PluginRenderer& renderer, const juce::File& bundle)
{
    return renderer.load (bundle, sampleRate, blockSize, 2);
}

TEST (Vst3Presets, EachFileGivesExactlyTheTablesValues)
{
    render::PluginRenderer renderer;
    ASSERT_TRUE (load (renderer, render::test::builtBundle()).wasOk());

    // Every file is a preset of the table; nothing else is in the folder.
    EXPECT_EQ (juce::File (TARNWELL_VST3_PRESETS).findChildFiles (juce::File::findFiles, false, "*").size(),
               (int) render::factoryPresets().size());

    for (const auto& preset : render::factoryPresets())
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (vst3PresetFile (preset).loadFileAsData (data)) << preset.name;
        ASSERT_TRUE (renderer.loadPresetData (data).wasOk()) << preset.name;

        // Tolerance: none, the normalised values are compared as floats.
        EXPECT_EQ (hostValues (renderer), expectedValues (renderer, preset)) << preset.name;

        // The metadata hosts' browsers show.
        const auto bytes = bytesOf (data);
        EXPECT_NE (bytes.find ("id=\"Name\" value=\"" + preset.name.toStdString() + "\""), std::string::npos) << preset.name;
        EXPECT_NE (bytes.find ("id=\"MusicalCategory\" value=\"" + preset.category.toStdString() + "\""), std::string::npos) << preset.name;
        EXPECT_NE (bytes.find ("id=\"PlugInName\" value=\"Tarnwell\""), std::string::npos) << preset.name;
    }
}

TEST (Vst3Presets, ADamagedOrForeignFileLeavesTheValuesAsTheyWere)
{
    render::PluginRenderer renderer;
    ASSERT_TRUE (load (renderer, render::test::builtBundle()).wasOk());

    const auto& presets = render::factoryPresets();
    juce::MemoryBlock first, second;
    ASSERT_TRUE (vst3PresetFile (presets.front()).loadFileAsData (first));
    ASSERT_TRUE (vst3PresetFile (presets.back()).loadFileAsData (second));
    ASSERT_TRUE (renderer.loadPresetData (first).wasOk());
    const auto before = hostValues (renderer);

    const auto changed = [&second] (const std::function<void (juce::MemoryBlock&)>& change)
    {
        auto copy = second;
        change (copy);
        return copy;
    };

    // The chunk offsets of a .vstpreset: "VST3", version, 32 characters of class ID.
    constexpr size_t classIdOffset = 8;
    const auto componentChunk = bytesOf (second).find ("VC2!");
    ASSERT_NE (componentChunk, std::string::npos);

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "empty", juce::MemoryBlock() },
        { "cut in half", changed ([] (auto& m) { m.setSize (m.getSize() / 2); }) },
        { "cut inside its state", changed ([componentChunk] (auto& m) { m.setSize (componentChunk + 40); }) },
        { "another plug-in's class ID", changed ([] (auto& m) { static_cast<char*> (m.getData())[classIdOffset] ^= 0x01; }) },
        { "not a preset at all", changed ([] (auto& m) { m.fillWith (0x5a); }) },
        { "its state damaged", changed ([componentChunk] (auto& m)
          {
              for (auto i = componentChunk + 12; i < componentChunk + 60; ++i)
                  static_cast<char*> (m.getData())[i] = '#';
          }) },
    };

    for (const auto& [what, data] : cases)
    {
        renderer.loadPresetData (data);
        EXPECT_EQ (hostValues (renderer), before) << what;
    }
}

TEST (Lv2Presets, EachPresetRestoresTheTablesValuesThroughAnLv2Host)
{
    render::PluginRenderer renderer;
    ASSERT_TRUE (load (renderer, render::test::builtLv2Bundle()).wasOk());
    auto& plugin = renderer.getPlugin();

    // JUCE's LV2 hosting offers the bundle's presets as programs, in lilv's order.
    ASSERT_EQ (plugin.getNumPrograms(), (int) render::factoryPresets().size());
    juce::StringArray seen;

    for (int program = 0; program < plugin.getNumPrograms(); ++program)
    {
        const auto name = plugin.getProgramName (program);
        const auto* preset = render::findFactoryPreset (name);
        ASSERT_NE (preset, nullptr) << name;
        seen.add (name);

        plugin.setCurrentProgram (program);
        renderer.applyParameterChanges();
        EXPECT_EQ (hostValues (renderer), expectedValues (renderer, *preset)) << name;
    }

    EXPECT_EQ (seen.size(), (int) render::factoryPresets().size());
}
} // namespace
