/*
 * Runs the tarnwell-render command through the test helpers to show that --preset gives the same
 * samples whether the preset is named or given as a .vstpreset file, and the same samples as
 * typing every value out as options. optionsFor turns a preset's values into option pairs.
 * renderWav adds the shared length, plugin and output options and reads the WAV back, and the
 * tests compare the files byte for byte. A second test checks --list-presets against
 * factoryPresets(), and checks that a bad --preset fails with a reason and leaves no output file.
 */
#include "PresetFiles.h"
#include "RenderTestHelpers.h"

#include <gtest/gtest.h>

// tarnwell-render --preset: a preset is a starting point that options change.
namespace
{
using namespace tarnwell;

/** The preset's values as options, the way a user would type them. */
juce::StringArray optionsFor (const render::FactoryPreset& preset)
{
    juce::StringArray arguments;

    // This builds one "--identifier value" pair per parameter, in parameterOptions() order, which
    // is also the order of preset.values.
    for (size_t i = 0; i < Parameters::count; ++i)
    {
        const auto& option = render::parameterOptions()[i];
        arguments.add (juce::String ("--") + option.identifier);
        arguments.add (Parameters::valueText (option, preset.values[i]));
    }

    return arguments;
}

juce::MemoryBlock renderWav (const render::test::ScratchFolder& folder, const juce::String& name, juce::StringArray arguments)
{
    // Every render shares these options, so two renders differ only in the arguments the test
    // passes. Each render writes its own file name inside the scratch folder.
    arguments.addArray ({ "--seconds", "1.5", "--plugin", render::test::builtBundle().getFullPathName(), "-o", name + ".wav" });
    const auto run = render::test::runRenderer (arguments, folder.path());
    // EXPECT is used rather than ASSERT so a failed run still returns what was loaded, with the
    // renderer's error text printed beside it.
    EXPECT_EQ (run.exitCode, 0) << run.err;

    juce::MemoryBlock data;
    folder.file (name + ".wav").loadFileAsData (data);
    return data;
}

TEST (RenderPreset, APresetRendersTheSameAsItsValuesGivenAsOptions)
{
    const render::test::ScratchFolder folder;
    const auto* jet = render::findFactoryPreset ("Jet Fly-By");
    ASSERT_NE (jet, nullptr);

    const auto byOptions = renderWav (folder, "options", optionsFor (*jet));
    // The size must exceed 44 bytes before the equality checks below mean anything; this keeps two
    // near-empty results from comparing equal.
    ASSERT_GT (byOptions.getSize(), 44u);

    // Sample for sample: the WAV files are compared byte for byte.
    EXPECT_EQ (renderWav (folder, "name", { "--preset", "jet fly-by" }), byOptions);
    // This renders by file path, after the lower-case name above showed that the name lookup
    // ignores case.
    EXPECT_EQ (renderWav (folder, "file", { "--preset", juce::File (TARNWELL_VST3_PRESETS).getChildFile ("Jet Fly-By.vstpreset").getFullPathName() }),
               byOptions);

    // Options change single values wherever they stand; the rest stay the preset's.
    auto changed = *jet;
    changed.values[Parameters::vol] = 12.5;
    changed.values[Parameters::angle] = 300.0;
    const auto byChangedOptions = renderWav (folder, "changed-options", optionsFor (changed));
    EXPECT_NE (byChangedOptions, byOptions);
    // Here --vol stands before --preset and still wins. An option therefore overrides the preset
    // wherever it appears on the line.
    EXPECT_EQ (renderWav (folder, "changed-name", { "--vol", "12.5", "--preset", "Jet Fly-By", "--angle", "300" }), byChangedOptions);
    EXPECT_EQ (renderWav (folder, "changed-file", { "--preset", juce::File (TARNWELL_VST3_PRESETS).getChildFile ("Jet Fly-By.vstpreset").getFullPathName(),
                                                    "--vol", "12.5", "--angle", "300" }),
               byChangedOptions);
}

TEST (RenderPreset, ListsThePresetsAndRefusesUnknownOnes)
{
    const render::test::ScratchFolder folder;
    const auto list = render::test::runRenderer ({ "--list-presets" }, folder.path());
    ASSERT_EQ (list.exitCode, 0);
    const auto lines = juce::StringArray::fromLines (list.out.trimEnd());
    // There is one line per preset, in table order. trimEnd drops the final newline so no empty
    // line is counted.
    ASSERT_EQ (lines.size(), (int) render::factoryPresets().size());

    for (size_t i = 0; i < render::factoryPresets().size(); ++i)
    {
        const auto& preset = render::factoryPresets()[i];
        EXPECT_TRUE (lines[(int) i].startsWith (preset.name + " ")) << lines[(int) i];
        EXPECT_TRUE (lines[(int) i].contains (" " + preset.category + " ")) << lines[(int) i];
        EXPECT_TRUE (lines[(int) i].endsWith (preset.description)) << lines[(int) i];
    }

    folder.file ("damaged.vstpreset").replaceWithText ("VST3 not really");
    // Each refused invocation is paired with the text its error must contain. The last case puts
    // --plugin between two --preset options.
    const std::pair<juce::StringArray, const char*> refused[] {
        { { "--preset", "No Such Preset" }, "neither a factory preset nor a .vstpreset file" },
        { { "--preset", "missing.vstpreset" }, "there is no preset file" },
        { { "--preset", "damaged.vstpreset" }, "is not a Tarnwell preset" },
        { { "--preset", "Jet Fly-By", "--plugin", render::test::builtLv2Bundle().getFullPathName(), "--preset", "Car Passing" }, "given twice" },
    };

    for (const auto& [arguments, reason] : refused)
    {
        auto withOutput = arguments;
        // The output and length options are added so that a refusal cannot come from their
        // absence.
        withOutput.addArray ({ "-o", "x.wav", "--seconds", "1" });
        const auto run = render::test::runRenderer (withOutput, folder.path());
        EXPECT_NE (run.exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.err.contains (reason)) << run.err;
        // A refused run must not leave a file behind.
        EXPECT_FALSE (folder.file ("x.wav").exists());
    }
}
} // namespace
