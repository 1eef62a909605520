/*
 * Checks the renderer's command-line reader without running the program. parseCommandLine fills a
 * RenderSettings and returns a result that either succeeds or carries a one-line error.
 * Parameters::valueText formats a value for display. Parameter options are looked up by identifier
 * through findParameterOption, whose index selects both the optional value in
 * RenderSettings::parameters and the entry in parameterOptions(). Table-driven cases build their
 * argument lists with words, and each one is labelled with SCOPED_TRACE so a failure names the
 * command line that caused it.
 */
#include "RenderOptions.h"

#include <gtest/gtest.h>

namespace tarnwell::render
{
namespace
{
    // Builds an argument list as the program would receive it. Each item is read through
    // CharPointer_UTF8, so a case may hold non-ASCII bytes, which JUCE's plain char pointer
    // conversion would treat as ASCII.
    juce::StringArray words (std::initializer_list<const char*> items)
    {
        juce::StringArray result;

        for (const auto* item : items)
            result.add (juce::CharPointer_UTF8 (item));

        return result;
    }

    // Parses into fresh default settings and returns the optional value stored for this
    // identifier. An unset parameter comes back empty, and the caller asserts against that.
    std::optional<double> parameterAfter (const juce::StringArray& arguments, const char* identifier)
    {
        RenderSettings settings;
        const auto result = parseCommandLine (arguments, settings);
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // returning void. On failure the error message is printed and the value is still read.
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        // The position returned by findParameterOption is the index into settings.parameters.
        return settings.parameters[(size_t) findParameterOption (identifier)];
    }
} // namespace

//==============================================================================
TEST (RenderOptions, ParameterValuesAreReadInTheUnitsTheWindowShows)
{
    // One command line, the identifier whose stored value is checked, and the expected value.
    // Worked rounding: "44.6" on the angle grid of 1 becomes 45, "33.333" on the 0.01 grid becomes
    // 33.33, and "1.5 s" for speedFree is scaled to 1500. Note values are expected as counts along
    // the note list that errors and help print, starting at 0 for 1/64 T, so "1/4 D" and "1/4d"
    // are 14 and "8 bars" is 21.
    struct Case
    {
        std::initializer_list<const char*> arguments;
        const char* identifier;
        double expected;
    };

    // Values snap to the parameter's grid (1 for angle and speedFree, 0.01 elsewhere).
    const Case cases[] {
        { { "--angle", "135" }, "angle", 135.0 },
        { { "--angle", "135 deg" }, "angle", 135.0 },
        { { "--angle", "135\xc2\xb0" }, "angle", 135.0 },
        { { "--angle=360" }, "angle", 360.0 },
        { { "--angle", "0" }, "angle", 0.0 },
        { { "--angle", "44.6" }, "angle", 45.0 },
        { { "--speedBpm", "1/4 D" }, "speedBpm", 14.0 },
        { { "--speedBpm", "1/4d" }, "speedBpm", 14.0 },
        { { "--speedBpm", "1/64 T" }, "speedBpm", 0.0 },
        { { "--speedBpm", "8 bars" }, "speedBpm", 21.0 },
        { { "--speedBpm=1 BAR" }, "speedBpm", 18.0 },
        { { "--speedFree", "1500" }, "speedFree", 1500.0 },
        { { "--speedFree", "1500 ms" }, "speedFree", 1500.0 },
        { { "--speedFree", "1.5 s" }, "speedFree", 1500.0 },
        { { "--speedFree", "1.00 s" }, "speedFree", 1000.0 },
        { { "--speedFree", "0.2s" }, "speedFree", 200.0 },
        { { "--speedFree", "10 s" }, "speedFree", 10000.0 },
        { { "--speedFree", "999.6" }, "speedFree", 1000.0 },
        { { "--speedSync", "off" }, "speedSync", 0.0 },
        { { "--speedSync", "ON" }, "speedSync", 1.0 },
        { { "--vol", "80" }, "vol", 80.0 },
        { { "--vol", "80 %" }, "vol", 80.0 },
        { { "--vol", "33.333" }, "vol", 33.33 },
        { { "--pitch", "0.4%" }, "pitch", 0.4 },
        { { "--verb", "100" }, "verb", 100.0 },
        { { "--input", "-3.5 dB" }, "input", -3.5 },
        { { "--input", "+12dB" }, "input", 12.0 },
        { { "--input", "-12" }, "input", -12.0 },
        { { "--mix", "0" }, "mix", 0.0 },
        { { "--output", "-0.5" }, "output", -0.5 },
    };

    // Each case parses into its own settings inside parameterAfter, so a value from one case
    // cannot carry into the next.
    for (const auto& c : cases)
    {
        const auto arguments = words (c.arguments);
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto value = parameterAfter (arguments, c.identifier);
        // Stops this test when no value was stored, before the dereference below.
        ASSERT_TRUE (value.has_value());
        // The 1e-9 tolerance absorbs binary rounding of decimals such as 33.33 or 0.4 read from
        // text.
        EXPECT_NEAR (*value, c.expected, 1.0e-9);
    }
}

// Host options must set transport and file settings while leaving every plug-in parameter unset.
// "97.5 BPM" and "44.1 kHz" show that unit suffixes are accepted, the rate being scaled to 44100.
TEST (RenderOptions, HostSettingsAreRead)
{
    RenderSettings settings;
    ASSERT_TRUE (parseCommandLine (words ({ "--tempo", "97.5 BPM", "--rate", "44.1 kHz", "--block", "100", "--transport",
                                            "stopped", "--seconds", "60", "-o", "out/pass.wav", "--plugin", "/opt/T.vst3" }),
                                   settings)
                     .wasOk());

    EXPECT_EQ (settings.tempo, 97.5);
    EXPECT_EQ (settings.sampleRate, 44100);
    EXPECT_EQ (settings.blockSize, 100);
    EXPECT_FALSE (settings.playing);
    EXPECT_EQ (settings.demoSeconds, 60.0);
    // A relative output path is resolved against the current working directory; the absolute
    // plug-in path is kept as given.
    EXPECT_EQ (settings.output, juce::File::getCurrentWorkingDirectory().getChildFile ("out/pass.wav"));
    EXPECT_EQ (settings.plugin, juce::File ("/opt/T.vst3"));
    // No positional argument was given, so input stays the default empty File.
    EXPECT_EQ (settings.input, juce::File());

    for (const auto& parameter : settings.parameters)
        EXPECT_FALSE (parameter.has_value());
}

TEST (RenderOptions, DefaultsDependOnTheInput)
{
    // With no arguments the settings describe the demo: tarnwell-demo.wav in the working
    // directory, tempo 120, sample rate left at 0, block 512, transport playing, and the plug-in
    // from defaultPluginBundle().
    RenderSettings demo;
    ASSERT_TRUE (parseCommandLine ({}, demo).wasOk());
    EXPECT_EQ (demo.output, juce::File::getCurrentWorkingDirectory().getChildFile ("tarnwell-demo.wav"));
    EXPECT_EQ (demo.tempo, 120.0);
    EXPECT_EQ (demo.sampleRate, 0);
    EXPECT_EQ (demo.blockSize, 512);
    EXPECT_TRUE (demo.playing);
    EXPECT_EQ (demo.plugin, defaultPluginBundle());

    RenderSettings file;
    // A single positional path is the input, space included, since each list item is one argument.
    // Its output goes beside it with "-tarnwell" added before the extension.
    ASSERT_TRUE (parseCommandLine (words ({ "/music/take 3.wav" }), file).wasOk());
    EXPECT_EQ (file.input, juce::File ("/music/take 3.wav"));
    EXPECT_EQ (file.output, juce::File ("/music/take 3-tarnwell.wav"));
    EXPECT_TRUE (file.batch.empty());
    // Without --jobs the worker count equals the number of CPUs.
    EXPECT_EQ (file.jobs, juce::SystemStats::getNumCpus());

    // Several inputs are a batch, each output beside its input or in --out-dir.
    RenderSettings batch;
    // Two inputs give two batch entries in the order given, and --jobs overrides the CPU count.
    ASSERT_TRUE (parseCommandLine (words ({ "/music/a.wav", "/drums/b.wav", "--jobs", "3" }), batch).wasOk());
    ASSERT_EQ (batch.batch.size(), 2u);
    EXPECT_EQ (batch.batch[0].output, juce::File ("/music/a-tarnwell.wav"));
    EXPECT_EQ (batch.batch[1].output, juce::File ("/drums/b-tarnwell.wav"));
    EXPECT_EQ (batch.jobs, 3);

    // The temp directory is used because --out-dir must name an existing folder, as an error case
    // below shows.
    const auto tmp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    RenderSettings intoFolder;
    ASSERT_TRUE (parseCommandLine (words ({ "/music/a.wav", "--out-dir", tmp.getFullPathName().toRawUTF8() }), intoFolder).wasOk());
    // With one input, --out-dir only moves the output and does not turn the run into a batch.
    EXPECT_TRUE (intoFolder.batch.empty());
    EXPECT_EQ (intoFolder.output, tmp.getChildFile ("a-tarnwell.wav"));
}

TEST (RenderOptions, HelpWinsOverEverythingElse)
{
    RenderSettings settings;
    // 500 is outside the volume range, yet parsing succeeds because --help is present, even though
    // it comes after that value.
    ASSERT_TRUE (parseCommandLine (words ({ "--vol", "500", "--help" }), settings).wasOk());
    EXPECT_TRUE (settings.showHelp);
}

TEST (RenderOptions, EveryMistakeIsNamedInOneLine)
{
    struct Case
    {
        std::initializer_list<const char*> arguments;
        const char* expected;
    };

    // Covers a missing value (absent, empty, or empty after '='), ranges, units belonging to
    // another kind of value, number forms other than plain decimals, option names in the wrong
    // case, repeats (with -o counting as --out), and options that fit only the demo or only file
    // input.
    const Case cases[] {
        { { "--vol" }, "--vol needs a value" },
        { { "--vol", "" }, "--vol needs a value" },
        { { "--vol=" }, "--vol needs a value" },
        { { "--vol", "120" }, "--vol: '120' is out of range: 0 to 100 %" },
        { { "--vol", "-1" }, "--vol: '-1' is out of range: 0 to 100 %" },
        { { "--vol", "80 dB" }, "--vol: '80 dB' is not a percentage" },
        { { "--vol", "abc" }, "--vol: 'abc' is not a percentage" },
        { { "--vol", "nan" }, "--vol: 'nan' is not a percentage" },
        { { "--vol", "1e2" }, "--vol: '1e2' is not a percentage" },
        { { "--vol", "0x10" }, "--vol: '0x10' is not a percentage" },
        { { "--mix", "100.01" }, "--mix: '100.01' is out of range: 0 to 100 %" },
        { { "--angle", "361" }, "--angle: '361' is out of range: 0 to 360 deg" },
        { { "--angle", "90 rad" }, "--angle: '90 rad' is not a number of degrees" },
        { { "--speedBpm", "1/3" }, "--speedBpm: '1/3' is not a note value; use one of 1/64 T, 1/64," },
        { { "--speedBpm", "quarter" }, "--speedBpm: 'quarter' is not a note value" },
        { { "--speedFree", "100" }, "--speedFree: '100' is out of range: 200 ms to 10 s" },
        { { "--speedFree", "10.5 s" }, "--speedFree: '10.5 s' is out of range: 200 ms to 10 s" },
        { { "--speedFree", "5 min" }, "--speedFree: '5 min' is not a time" },
        { { "--speedSync", "yes" }, "--speedSync: 'yes' is neither on nor off" },
        { { "--input", "13" }, "--input: '13' is out of range: -12 to 12 dB" },
        { { "--output", "-12.5 dB" }, "--output: '-12.5 dB' is out of range: -12 to 12 dB" },
        { { "--tempo", "0" }, "--tempo: '0' is out of range: 20 to 999 BPM" },
        { { "--tempo", "fast" }, "--tempo: 'fast' is not a tempo" },
        { { "--rate", "44100.5" }, "--rate: '44100.5' is not a whole number of Hz" },
        { { "--rate", "1000" }, "--rate: '1000' is out of range: 8000 to 384000 Hz" },
        { { "--block", "0" }, "--block: '0' is out of range: 1 to 16384 samples" },
        { { "--block", "12.5" }, "--block: '12.5' is not a whole number of samples" },
        { { "--transport", "paused" }, "--transport: 'paused' is neither playing nor stopped" },
        { { "--seconds", "0" }, "--seconds: '0' is out of range: 0.1 to 600 s" },
        { { "--seconds", "5", "in.wav" }, "--seconds sets the length of the demo signal" },
        { { "-o", "out.mp3" }, "-o: 'out.mp3' must end in .wav" },
        { { "--frobnicate", "1" }, "unknown option '--frobnicate'; see --help" },
        { { "-x" }, "unknown option '-x'; see --help" },
        { { "--Vol", "50" }, "unknown option '--Vol'" },
        { { "--vol", "50", "--vol", "60" }, "--vol is given twice" },
        { { "-o", "a.wav", "--out", "b.wav" }, "--out is given twice" },
        { { "a.wav", "b.wav", "-o", "c.wav" }, "--out names the output of one input; with several, use --out-dir" },
        { { "a.wav", "--jobs", "0" }, "--jobs: '0' is out of range: 1 to 256 threads" },
        { { "a.wav", "--jobs", "two" }, "--jobs: 'two' is not a number of worker threads" },
        { { "a.wav", "--out-dir", "/no/such/folder" }, "--out-dir: '/no/such/folder' is not a folder" },
        { { "--out-dir", "/tmp" }, "--out-dir is for input files" },
        { { "/music/a.wav", "/drums/a.wav", "--out-dir", "/tmp" }, "'/music/a.wav' and '/drums/a.wav' would both be written to '/tmp/a-tarnwell.wav'" },
        { { "--preset", "No Such One" }, "--preset: 'No Such One' is neither a factory preset nor a .vstpreset file" },
    };

    for (const auto& c : cases)
    {
        const auto arguments = words (c.arguments);
        SCOPED_TRACE (arguments.joinIntoString (" | "));
        RenderSettings settings;
        const auto result = parseCommandLine (arguments, settings);

        ASSERT_TRUE (result.failed());
        // startsWith lets longer messages match, such as the one that goes on to list every note
        // value.
        EXPECT_TRUE (result.getErrorMessage().startsWith (c.expected)) << result.getErrorMessage();
        // containsAnyOf treats its argument as a set of characters, so any carriage return or line
        // feed in the message fails the case.
        EXPECT_FALSE (result.getErrorMessage().containsAnyOf ("\r\n"));
    }
}

//==============================================================================
TEST (RenderOptions, ValuesAreShownAsInTheWindow)
{
    // Identifier, value on the parameter's own scale, and the text expected for it.
    struct Case
    {
        const char* identifier;
        double value;
        const char* expected;
    };

    // These cases pin where speedFree switches units: 999.5 shows as "999.50 ms" and 1000 as "1.00
    // s", while 1932 rounds to "1.93 s". Note values come back as names, so 16 is "1/2" and 21 is
    // "8 BARS".
    const Case cases[] {
        { "angle", 45.0, "45 deg" },     { "angle", 0.0, "0 deg" },          { "speedBpm", 16.0, "1/2" },
        { "speedBpm", 21.0, "8 BARS" },  { "speedFree", 200.0, "200.00 ms" }, { "speedFree", 999.5, "999.50 ms" },
        { "speedFree", 1000.0, "1.00 s" }, { "speedFree", 1932.0, "1.93 s" }, { "speedFree", 10000.0, "10.00 s" },
        { "speedSync", 1.0, "on" },      { "speedSync", 0.0, "off" },        { "vol", 50.0, "50.00 %" },
        { "vol", 0.0, "0 %" },           { "mix", 0.0, "0.00 %" },           { "mix", 100.0, "100.00 %" },
        { "input", 0.0, "0 dB" },        { "input", -0.01, "-0.01 dB" },     { "output", -3.5, "-3.50 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.identifier) + " " + juce::String (c.value));
        // The same index from findParameterOption selects the option in parameterOptions().
        EXPECT_EQ (Parameters::valueText (parameterOptions()[(size_t) findParameterOption (c.identifier)], c.value), c.expected);
    }
}

} // namespace tarnwell::render
