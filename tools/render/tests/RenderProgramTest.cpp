/*
 * Runs the render program as a separate process through runRenderer, then checks the files it
 * writes and the text it prints. The reference for its audio is hostDirectly, which loads the same
 * built bundle in-process and sets parameters by their host names and texts. It then primes the
 * transport with two silent one-sample blocks and processes the input block by block, so the
 * rendered file can be compared sample for sample. Every test works in its own ScratchFolder,
 * whose file listing also shows that failed runs add nothing. Further tests cover resampling, the
 * demo run, help text, LV2 against VST3 output, and option ranges read back from the plug-in's own
 * parameter texts.
 */
#include "RenderOptions.h"
#include "RenderTestHelpers.h"
#include "TransportPlayHead.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <functional>

namespace tarnwell::render
{
using namespace tarnwell::render::test;

namespace
{
    using TestPlayHead = tarnwell::hosting::TransportPlayHead;

    // An in-process hosting setup matching one command line. It holds the rate and block size the
    // plug-in is prepared with, the tempo the play head reports, the transport state while the
    // input is processed, and parameters as name/text pairs.
    struct HostedRender
    {
        double sampleRate;
        int blockSize;
        double bpm;
        bool playing;
        std::vector<std::pair<const char*, const char*>> parameterTexts; // host name, text for the plug-in
    };

    /** What a host gets from the bundle for this input and these settings, processing
        the blocks in place one after the other. Like the renderer, it starts the song
        with the settings in effect: a silent playing sample hands over tempo and
        parameters, a stopped one restarts the pass. */
    juce::AudioBuffer<float> hostDirectly (const juce::AudioBuffer<float>& input, const HostedRender& settings)
    {
        // The plug-in is prepared for the input's channel count. If the bundle does not load, an
        // empty buffer is returned, and the caller's length assertion then fails.
        auto plugin = loadBuiltBundle (settings.sampleRate, settings.blockSize, input.getNumChannels());

        if (plugin == nullptr)
            return {};

        // The play head is attached before the first processBlock, so the plug-in reads this tempo
        // from the start.
        TestPlayHead playHead;
        playHead.bpm = settings.bpm;
        plugin->setPlayHead (&playHead);

        // Each text goes through the parameter's own getValueForText to become a normalised value.
        // A missing parameter is reported and skipped, since fatal assertions need a void
        // function.
        for (const auto& [name, text] : settings.parameterTexts)
        {
            auto* parameter = findParameter (*plugin, name);
            EXPECT_NE (parameter, nullptr) << name;

            if (parameter != nullptr)
                parameter->setValueNotifyingHost (parameter->getValueForText (text));
        }

        juce::MidiBuffer midi;

        // Each silent buffer is one sample long and then discarded, so the input is never shifted
        // and the output stays aligned with it.
        for (const bool playing : { true, false })
        {
            playHead.playing = playing;
            juce::AudioBuffer<float> silence (input.getNumChannels(), 1);
            silence.clear();
            plugin->processBlock (silence, midi);
        }

        // Only now is the transport set to the state under test, which may be stopped.
        playHead.playing = settings.playing;
        // A copy of the input that processing overwrites in place.
        auto output = input;

        // Full blocks of blockSize, then one shorter remainder. For example, 2.5 s at 44.1 kHz is
        // 110250 samples, which with block 300 gives 367 full blocks and a last one of 150.
        for (int start = 0; start < output.getNumSamples(); start += settings.blockSize)
        {
            const int length = juce::jmin (settings.blockSize, output.getNumSamples() - start);
            // This AudioBuffer constructor refers to output's channel memory from start onwards
            // instead of allocating its own, so processBlock writes straight into output.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
            plugin->processBlock (block, midi);
        }

        plugin->releaseResources();
        return output;
    }

    // Takes the arguments by value and returns the copy with the built VST3 bundle and the output
    // path appended.
    juce::StringArray withPluginAndOutput (juce::StringArray arguments, const juce::File& output)
    {
        arguments.addArray ({ "--plugin", builtBundle().getFullPathName(), "-o", output.getFullPathName() });
        return arguments;
    }
} // namespace

//==============================================================================
TEST (RenderProgram, FileEqualsWhatDirectHostingGivesBlockForBlock)
{
    // One scenario described twice: as renderer arguments, and as in-process hosting with host
    // parameter names and the plug-in's texts. For example, "0.35 s" on the command line is "350"
    // for Speed Free.
    struct Case
    {
        const char* name;
        int channels;
        double sampleRate;
        double seconds;
        juce::StringArray arguments;
        HostedRender hosted;
    };

    // Where no --tempo is given, the hosted tempo is 120, matching the parser's default. The third
    // case processes with the transport stopped.
    const Case cases[] {
        { "stereo, tempo-synced, odd block size", 2, 44100.0, 2.5,
          { "--angle", "135 deg", "--speedBpm", "1/4 D", "--tempo", "97", "--vol", "80 %", "--pitch", "70", "--verb", "30",
            "--block", "300" },
          { 44100.0, 300, 97.0, true, { { "Angle", "135" }, { "Speed BPM", "1/4 D" }, { "Vol", "80" }, { "Pitch", "70" }, { "Verb", "30" } } } },
        { "mono, free speed, gain stages", 1, 48000.0, 1.7,
          { "--speedSync", "off", "--speedFree", "0.35 s", "--input", "-3.5 dB", "--mix", "60", "--output", "2",
            "--angle", "250", "--block", "1024" },
          { 48000.0, 1024, 120.0, true,
            { { "Speed Sync", "Off" }, { "Speed Free", "350" }, { "Input", "-3.5" }, { "Mix", "60" }, { "Output", "2" }, { "Angle", "250" } } } },
        { "stereo, transport stopped", 2, 44100.0, 1.2,
          { "--transport", "stopped", "--input", "6", "--output", "-6", "--block", "64" },
          { 44100.0, 64, 120.0, false, { { "Input", "6" }, { "Output", "-6" } } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ScratchFolder folder;
        // The length in samples is seconds times rate, e.g. 1.7 s at 48 kHz is 81600.
        const auto input = makeTestSignal (c.channels, static_cast<int> (c.seconds * c.sampleRate), c.sampleRate);
        writeWav (folder.file ("in.wav"), input, c.sampleRate);

        auto arguments = withPluginAndOutput (c.arguments, folder.file ("out.wav"));
        // The input path goes first as the positional argument.
        arguments.insert (0, folder.file ("in.wav").getFullPathName());
        const auto run = runRenderer (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.err;

        double rate = 0.0;
        const auto rendered = readWav (folder.file ("out.wav"), &rate);
        const auto expected = hostDirectly (input, c.hosted);

        EXPECT_EQ (rate, c.sampleRate);
        ASSERT_EQ (rendered.getNumChannels(), c.channels);
        ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples());
        // Guards the sample loop below against an empty result from hostDirectly.
        ASSERT_EQ (expected.getNumSamples(), input.getNumSamples());

        // Requires exact equality with no tolerance. ASSERT stops at the first differing sample,
        // which keeps the failure output short.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int s = 0; s < input.getNumSamples(); ++s)
                ASSERT_EQ (rendered.getSample (ch, s), expected.getSample (ch, s)) << "channel " << ch << ", sample " << s;
    }
}

TEST (RenderProgram, InputAtAnotherRateIsResampledFirst)
{
    const ScratchFolder folder;
    writeWav (folder.file ("in.wav"), makeTestSignal (2, 22050, 44100.0), 44100.0);

    auto arguments = withPluginAndOutput ({ folder.file ("in.wav").getFullPathName(), "--rate", "48 kHz" }, folder.file ("out.wav"));
    const auto run = runRenderer (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    double rate = 0.0;
    const auto rendered = readWav (folder.file ("out.wav"), &rate);
    EXPECT_EQ (rate, 48000.0);
    // Half a second at 44.1 kHz (22050 samples) must last as long at 48 kHz, which is 24000
    // samples.
    EXPECT_EQ (rendered.getNumSamples(), 24000);
}

//==============================================================================
TEST (RenderProgram, DemoRendersWithoutArguments)
{
    const ScratchFolder folder;
    // Runs with no arguments and the scratch folder as working directory, so the default demo
    // files land there.
    const auto run = runRenderer ({}, folder.path());

    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.err, ""); // not a terminal: no progress bar

    const auto wav = folder.file ("tarnwell-demo.wav");
    const auto png = folder.file ("tarnwell-demo.png");
    EXPECT_TRUE (run.out.contains ("WAV: " + wav.getFullPathName() + "\n")) << run.out;
    EXPECT_TRUE (run.out.contains ("PNG: " + png.getFullPathName() + "\n")) << run.out;
    // Exactly the WAV and its picture, with no leftover files.
    EXPECT_EQ (folder.fileNames(), juce::StringArray ({ "tarnwell-demo.png", "tarnwell-demo.wav" }));

    juce::WavAudioFormat format;
    // The reader takes ownership of the released stream, so the header's format fields can be
    // checked directly.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    // Eight seconds at 44.1 kHz, which is 352800 samples.
    EXPECT_EQ (reader->lengthInSamples, 8 * 44100);

    // The demo source is centred; at the default angle of 45 deg the pass moves it, so
    // the two sides of the result differ.
    const auto audio = readWav (wav);
    // Tracks the largest absolute difference between left and right over the whole file.
    double difference = 0.0;
    for (int s = 0; s < audio.getNumSamples(); ++s)
        difference = juce::jmax (difference, (double) std::abs (audio.getSample (0, s) - audio.getSample (1, s)));
    EXPECT_GT (difference, 0.01);

    const auto picture = juce::ImageFileFormat::loadFrom (png);
    EXPECT_EQ (picture.getWidth(), 1600);
    EXPECT_EQ (picture.getHeight(), 940);
}

TEST (RenderProgram, DemoLengthAndRateFollowTheOptions)
{
    const ScratchFolder folder;
    // 1.5 s at 48000 Hz gives 72000 samples. The picture takes the output's name with .png.
    const auto run = runRenderer (withPluginAndOutput ({ "--seconds", "1.5", "--rate", "48000" }, folder.file ("demo.wav")));
    ASSERT_EQ (run.exitCode, 0) << run.err;

    double rate = 0.0;
    const auto audio = readWav (folder.file ("demo.wav"), &rate);
    EXPECT_EQ (rate, 48000.0);
    EXPECT_EQ (audio.getNumSamples(), 72000);
    EXPECT_TRUE (folder.file ("demo.png").existsAsFile());
}

TEST (RenderProgram, HelpListsEveryOptionWithRangeAndDefault)
{
    // Help exits with 0 and writes nothing to standard error.
    const auto run = runRenderer ({ "--help" });
    ASSERT_EQ (run.exitCode, 0);
    EXPECT_EQ (run.err, "");

    // Read as running text: where a line breaks does not matter here.
    auto text = run.out.replace ("\n", " ");
    // Collapses runs of spaces so that column alignment in the help does not affect the matches
    // below.
    while (text.contains ("  "))
        text = text.replace ("  ", " ");

    // Each option's placeholder must appear, along with each parameter's range and default as
    // displayed text.
    for (const auto* expected : { "--angle DEG", "0 to 360 deg (default: 45 deg)",
                                  "--speedBpm NOTE", "(default: 1/2)", "1/64 T, 1/64,", "4 BARS, 8 BARS",
                                  "--speedFree TIME", "200 ms to 10 s (default: 1.00 s)",
                                  "--speedSync on|off", "(default: on)",
                                  "--vol PCT", "--pitch PCT", "--verb PCT", "0 to 100 % (default: 50.00 %)",
                                  "--input DB", "--output DB", "-12 to 12 dB (default: 0 dB)",
                                  "--mix PCT", "0 to 100 % (default: 100.00 %)",
                                  "--tempo BPM", "--rate HZ", "--block N", "--transport STATE", "--seconds S",
                                  "-o, --out FILE", "--plugin PATH", "-h, --help" })
        EXPECT_TRUE (text.contains (expected)) << expected;
}
// The renderer takes the LV2 bundle as well, and it sounds the same, sample for sample.
TEST (RenderProgram, Lv2BundleRendersTheSameAsTheVst3)
{
    const ScratchFolder folder;
    // Three seconds at 48 kHz. The same settings, including free speed, a fractional tempo and
    // block 300, are rendered once per bundle format.
    writeWav (folder.file ("in.wav"), makeTestSignal (2, 3 * 48000, 48000.0), 48000.0);
    const juce::StringArray settings { folder.file ("in.wav").getFullPathName(), "--angle", "200", "--speedSync", "off",
                                       "--speedFree", "700", "--tempo", "97.5", "--block", "300" };

    // Each pair couples a bundle with the name of its output file.
    for (const auto& [bundle, name] : { std::pair { builtBundle(), "vst3.wav" }, std::pair { builtLv2Bundle(), "lv2.wav" } })
    {
        auto arguments = settings;
        arguments.addArray ({ "--plugin", bundle.getFullPathName(), "-o", folder.file (name).getFullPathName() });
        const auto run = runRenderer (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.err;
    }

    const auto vst3 = readWav (folder.file ("vst3.wav"));
    const auto lv2 = readWav (folder.file ("lv2.wav"));
    ASSERT_EQ (vst3.getNumSamples(), lv2.getNumSamples());
    ASSERT_EQ (vst3.getNumChannels(), lv2.getNumChannels());
    for (int ch = 0; ch < vst3.getNumChannels(); ++ch)
        for (int i = 0; i < vst3.getNumSamples(); ++i)
            ASSERT_TRUE (juce::exactlyEqual (vst3.getSample (ch, i), lv2.getSample (ch, i))) << "channel " << ch << ", sample " << i;
}

//==============================================================================
TEST (RenderProgram, ErrorsPrintOneLineAndLeaveNoOutput)
{
    struct Case
    {
        const char* name;
        // Built from the folder, because each case gets a fresh folder whose paths exist only at
        // run time.
        std::function<juce::StringArray (const ScratchFolder&)> arguments;
        int exitCode;
        const char* message;
    };

    const auto plugin = builtBundle().getFullPathName();
    const auto out = [] (const ScratchFolder& f) { return f.file ("out.wav").getFullPathName(); };
    const auto in = [] (const ScratchFolder& f) { return f.file ("in.wav").getFullPathName(); };

    // Exit code 2 is expected for mistakes in the options, and 1 for failures while reading,
    // loading or writing.
    const Case cases[] {
        { "value out of range", [&] (auto& f) { return juce::StringArray { in (f), "--vol", "120", "--plugin", plugin, "-o", out (f) }; },
          2, "--vol: '120' is out of range: 0 to 100 %" },
        { "unknown note value", [&] (auto& f) { return juce::StringArray { in (f), "--speedBpm", "1/3", "--plugin", plugin, "-o", out (f) }; },
          2, "--speedBpm: '1/3' is not a note value" },
        { "unknown option", [&] (auto& f) { return juce::StringArray { in (f), "--volume", "50", "--plugin", plugin, "-o", out (f) }; },
          2, "unknown option '--volume'" },
        { "missing input", [&] (auto& f) { return juce::StringArray { f.file ("gone.wav").getFullPathName(), "--plugin", plugin, "-o", out (f) }; },
          1, "cannot read " },
        { "input not a WAV file", [&] (auto& f) { return juce::StringArray { f.file ("text.wav").getFullPathName(), "--plugin", plugin, "-o", out (f) }; },
          1, "cannot read " },
        { "missing plug-in", [&] (auto& f) { return juce::StringArray { in (f), "--plugin", f.file ("None.vst3").getFullPathName(), "-o", out (f) }; },
          1, "no plug-in at " },
        { "not a plug-in", [&] (auto& f) { return juce::StringArray { in (f), "--plugin", f.file ("Fake.vst3").getFullPathName(), "-o", out (f) }; },
          1, "cannot load " },
        { "output folder missing", [&] (auto& f) { return juce::StringArray { in (f), "--plugin", plugin, "-o", f.file ("no/out.wav").getFullPathName() }; },
          1, "cannot write " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ScratchFolder folder;
        // Each folder gets a readable input, a text file with a .wav name, and an empty folder
        // named like a bundle, so cases can point at good and bad files.
        writeWav (folder.file ("in.wav"), makeTestSignal (2, 4410, 44100.0), 44100.0);
        folder.file ("text.wav").replaceWithText ("not audio");
        folder.file ("Fake.vst3").createDirectory();
        // Taken after these files exist, so the final comparison sees only what the renderer
        // added.
        const auto before = folder.fileNames();

        const auto run = runRenderer (c.arguments (folder));

        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_EQ (run.out, "");
        // Every message starts with the program name.
        EXPECT_TRUE (run.err.startsWith (juce::String ("tarnwell-render: ") + c.message)) << run.err;
        EXPECT_TRUE (run.err.endsWith ("\n"));
        // After the final newline is trimmed, exactly one line must remain.
        EXPECT_EQ (juce::StringArray::fromLines (run.err.trimEnd()).size(), 1) << run.err;
        EXPECT_EQ (folder.fileNames(), before); // no output, no temporary file
    }
}

TEST (RenderProgram, AFailedRenderLeavesEarlierFilesAlone)
{
    const ScratchFolder folder;
    folder.file ("out.wav").replaceWithText ("earlier wav");
    folder.file ("out.png").replaceWithText ("earlier png");

    // Without an input this is a demo run. It fails on the missing plug-in, and both earlier files
    // must keep their content with nothing added beside them.
    const auto run = runRenderer ({ "--plugin", folder.file ("None.vst3").getFullPathName(), "-o", folder.file ("out.wav").getFullPathName() });

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (folder.file ("out.wav").loadFileAsString(), "earlier wav");
    EXPECT_EQ (folder.file ("out.png").loadFileAsString(), "earlier png");
    EXPECT_EQ (folder.fileNames(), juce::StringArray ({ "out.png", "out.wav" }));
}

//==============================================================================
TEST (RenderProgram, OptionRangesAndDefaultsAreThePlugins)
{
    // Loaded at 44.1 kHz with block 512 and two channels.
    auto plugin = loadBuiltBundle (44100.0, 512, 2);
    ASSERT_NE (plugin, nullptr);

    for (const auto& option : parameterOptions())
    {
        SCOPED_TRACE (option.identifier);
        // Each renderer option is matched to a plug-in parameter by its name.
        auto* parameter = findParameter (*plugin, option.name);
        ASSERT_NE (parameter, nullptr);

        // Read back through the renderer's own reader of the window's units.
        const auto valueAt = [&] (float normalised)
        {
            juce::String error;
            // Asks the plug-in for its text at a normalised position and parses it with the reader
            // the command line uses. The -1e9 returned on failure makes the comparisons below fail
            // too.
            const auto value = parseParameterValue (option, parameter->getText (normalised, 1024), error);
            EXPECT_TRUE (value.has_value()) << error;
            return value.value_or (-1.0e9);
        };

        // The two ends of the normalised range must read back as the option's minimum and maximum,
        // and the plug-in's default as the option's default.
        EXPECT_DOUBLE_EQ (valueAt (0.0f), option.minimum);
        EXPECT_DOUBLE_EQ (valueAt (1.0f), option.maximum);
        EXPECT_NEAR (valueAt (parameter->getDefaultValue()), option.defaultValue, 1.0e-9);
    }
}
} // namespace tarnwell::render
