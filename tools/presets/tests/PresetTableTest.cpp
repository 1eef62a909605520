/*
 * Checks the factory preset table compiled into the render tool. It also checks
 * parseFactoryPresets on small hand-built JSON tables, the slug and file-name helpers, and the
 * generators that write the README table and the LV2 manifest. tableWith, carValues and car build
 * valid JSON for one preset, so each faulty case changes a single thing. The README test reads the
 * real README at TARNWELL_README and demands that it match what the generator would write now. The
 * manifest test demands that adding the presets twice gives the same text as adding them once.
 */
#include "PresetFiles.h"

#include <gtest/gtest.h>

// The factory preset table as the generators read it, and the README's copy of it.
namespace
{
using namespace tarnwell;

juce::String tableWith (const juce::String& presetsJson)
{
    // Wraps comma-separated preset objects in the top-level shape that parseFactoryPresets
    // expects; an empty argument gives an empty list.
    return "{ \"presets\": [" + presetsJson + "] }";
}

// Holds all ten values as strings, as typed on the command line. The failure cases below edit this
// text with replace, so each search string must match it exactly.
const juce::String carValues = R"("values": { "angle": "0", "speedBpm": "1/2", "speedFree": "3 s", "speedSync": "off", "vol": "70", "pitch": "45", "verb": "25", "input": "0", "mix": "100", "output": "0" })";

juce::String car (const juce::String& name = "Car", const juce::String& values = carValues)
{
    // The name is spliced in raw, so car ("") yields "name": "" for the needs-a-name case.
    return "{ \"name\": \"" + name + R"(", "category": "Fly-by", "description": "A car.", )" + values + " }";
}

TEST (PresetTable, EveryFactoryPresetIsCompleteAndDistinct)
{
    // The message is printed so a broken table shows its reason rather than only an empty list.
    ASSERT_TRUE (render::checkFactoryPresets().wasOk()) << render::checkFactoryPresets().getErrorMessage();
    const auto& presets = render::factoryPresets();
    // The table must hold at least ten presets.
    ASSERT_GE (presets.size(), 10u);

    juce::StringArray categories;

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        categories.addIfNotAlreadyThere (preset.category);

        for (size_t p = 0; p < Parameters::count; ++p)
        {
            const auto& option = render::parameterOptions()[p];
            // Each value must lie within its option's minimum and maximum.
            EXPECT_GE (preset.values[p], option.minimum) << preset.name << " " << option.identifier;
            EXPECT_LE (preset.values[p], option.maximum) << preset.name << " " << option.identifier;
        }

        // Distinct sounds: no two presets share all ten values.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE (presets[j].values, preset.values) << presets[j].name << " and " << preset.name;
    }

    // Both kinds of cycle are among them.
    const auto synced = std::count_if (presets.begin(), presets.end(), [] (const auto& p) { return Parameters::isOn (p.values[Parameters::speedSync]); });
    // Counts the presets whose speedSync is on; the count must be neither zero nor all of them.
    EXPECT_GT (synced, 0);
    EXPECT_LT (synced, (long) presets.size());
    EXPECT_GT (categories.size(), 2);

    // The lookup ignores case but needs the whole name, so "Jet" alone finds nothing.
    EXPECT_EQ (render::findFactoryPreset ("jet fly-by"), render::findFactoryPreset ("Jet Fly-By"));
    EXPECT_NE (render::findFactoryPreset ("Jet Fly-By"), nullptr);
    EXPECT_EQ (render::findFactoryPreset ("Jet"), nullptr);
}

TEST (PresetTable, ValuesReadAsTheCommandLineTakesThem)
{
    std::vector<render::FactoryPreset> presets;
    // Numbers, a bool and strings with units all go through the same text path as command-line
    // options.
    ASSERT_TRUE (render::parseFactoryPresets (tableWith (car ("Car", R"("values": { "angle": 12, "speedBpm": "1/8 D", "speedFree": "2.5 s", "speedSync": true, "vol": 70.5, "pitch": "45 %", "verb": 0, "input": "-3 dB", "mix": 100, "output": -1.25 })")),
                                             presets).wasOk());
    ASSERT_EQ (presets.size(), 1u);

    // The expected values line up with the JSON as written: "2.5 s" becomes 2500, true becomes 1,
    // "-3 dB" becomes -3 and bare numbers stay as they are.
    const std::array<double, Parameters::count> expected { 12.0, 11.0, 2500.0, 1.0, 70.5, 45.0, 0.0, -3.0, 100.0, -1.25 };
    EXPECT_EQ (presets[0].values, expected);
}

TEST (PresetTable, AFaultyTableIsRefusedWithTheReason)
{
    struct Case
    {
        const char* what;
        juce::String json;
        const char* reason;
    };

    // Each case names the fault, the table that has it and a fragment the error must contain. The
    // unknown-parameter case also lacks verb, yet the unknown key is what gets reported.
    const Case cases[] {
        { "not JSON", "{ \"presets\": [", "not JSON" },
        { "no list", "{ \"presets\": {} }", "no \"presets\" list" },
        { "empty list", tableWith (""), "no \"presets\" list" },
        { "no name", tableWith (car ("")), "needs a name" },
        { "missing value", tableWith (car ("Car", carValues.replace (R"("verb": "25", )", ""))), "no value for verb" },
        { "unknown parameter", tableWith (car ("Car", carValues.replace (R"("verb")", R"("reverb")"))), "'reverb', which is not a parameter" },
        { "value out of range", tableWith (car ("Car", carValues.replace (R"("vol": "70")", R"("vol": "170")"))), "--vol" },
        { "not a note value", tableWith (car ("Car", carValues.replace (R"("1/2")", R"("1/5")"))), "not a note value" },
        { "same name twice", tableWith (car ("Car") + "," + car ("car")), "two presets are named 'car'" },
        { "same file name twice", tableWith (car ("Car Pass") + "," + car ("Car-Pass")), "two presets are named" },
    };

    // "Car" and "car" clash by case. "Car Pass" and "Car-Pass" clash because both slugs are
    // car-pass.
    for (const auto& c : cases)
    {
        std::vector<render::FactoryPreset> presets;
        const auto result = render::parseFactoryPresets (c.json, presets);
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << c.what << ": " << result.getErrorMessage();
    }
}

TEST (PresetTable, SlugsAndFileNamesAreSafe)
{
    render::FactoryPreset preset;

    for (const auto& [name, slug] : { std::pair { "Jet Fly-By", "jet-fly-by" }, { "Four-Bar Riser", "four-bar-riser" },
                                      { "  A / B: \"c\"  ", "a-b-c" }, { "1/8 D Flutter", "1-8-d-flutter" } })
    {
        // Runs of spaces, slashes, colons and quotes collapse to one dash, with none at either
        // end. The file stem must hold no character that common file systems refuse.
        preset.name = name;
        EXPECT_EQ (render::presetSlug (preset), slug) << name;
        EXPECT_FALSE (render::presetFileStem (preset).containsAnyOf ("/\\:\"*?<>|")) << name;
    }
}

TEST (PresetTable, ReadmeTableAndPicturesFollowTheTable)
{
    const juce::File readme { TARNWELL_README };
    const auto text = readme.loadFileAsString();
    // This is the table the generator would write now, with picture paths under docs/presets.
    const auto expected = presets::readmePresetTable (render::factoryPresets(), "docs/presets");

    // The printed hint gives the command that rewrites the README when the table has changed.
    EXPECT_EQ (presets::readmePresetTableOf (text), expected)
        << "run `tarnwell-presets --vst3 <bundle> --readme README.md --pictures docs/presets` to write it again";

    // Every preset needs its picture file in docs/presets beside the README.
    for (const auto& preset : render::factoryPresets())
        EXPECT_TRUE (readme.getSiblingFile ("docs/presets").getChildFile (presets::pictureFileName (preset)).existsAsFile())
            << preset.name;

    // Writing it again in place changes nothing.
    auto copy = text;
    // Replacing the block with identical content must leave the whole README unchanged byte for
    // byte, including the text around the table.
    ASSERT_TRUE (presets::replaceReadmePresetTable (copy, expected).wasOk());
    EXPECT_EQ (copy, text);
}

TEST (PresetTable, Lv2ManifestBlockIsReplacedNotRepeated)
{
    const auto& table = render::factoryPresets();
    const juce::String manifest = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n\n<urn:x> a lv2:Plugin .\n";
    // The second call must find the block the first call added and replace it rather than append
    // another.
    const auto once = presets::manifestWithPresets (manifest, "urn:x", table);
    const auto twice = presets::manifestWithPresets (once, "urn:x", table);

    EXPECT_EQ (once, twice);
    EXPECT_TRUE (once.startsWith (manifest));

    // indexOf equals lastIndexOf only when the preset's URI with its closing bracket appears
    // exactly once.
    for (const auto& preset : table)
        EXPECT_EQ (once.indexOf (presets::lv2PresetUri ("urn:x", preset) + ">"),
                   once.lastIndexOf (presets::lv2PresetUri ("urn:x", preset) + ">")) << preset.name;
}
} // namespace
