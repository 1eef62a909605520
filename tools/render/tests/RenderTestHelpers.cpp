/*
 * Test helpers for the render tool: they locate the built VST3, LV2 and renderer from compile-time
 * paths, load the VST3 straight through JUCE hosting, run the renderer through the shell, read and
 * write WAV files and make test signals. Failures go to the current test through gtest, and the
 * helper returns nullptr or whatever it managed to read. ScratchFolder owns a uniquely named
 * temporary folder and deletes it on destruction. runRenderer uses one to hold the program's
 * captured standard output and error.
 */
#include "RenderTestHelpers.h"

#include "AudioFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace tarnwell::render::test
{
juce::File builtBundle()
{
    return juce::File (juce::String (TARNWELL_VST3_BUNDLE));
}

juce::File builtLv2Bundle()
{
    return juce::File (juce::String (TARNWELL_LV2_BUNDLE));
}

juce::File renderProgram()
{
    return juce::File (juce::String (TARNWELL_RENDER_PROGRAM));
}

std::unique_ptr<juce::AudioPluginInstance> loadBuiltBundle (double sampleRate, int blockSize, int numChannels)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, builtBundle().getFullPathName());

    if (found.isEmpty())
    {
        ADD_FAILURE() << "no plug-in in " << builtBundle().getFullPathName();
        return nullptr;
    }

    juce::String error;
    // Only the first description found in the bundle is instantiated.
    auto plugin = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);

    if (plugin == nullptr)
    {
        ADD_FAILURE() << "cannot load " << builtBundle().getFullPathName() << ": " << error;
        return nullptr;
    }

    // Any channel count other than 1 gets stereo, so 2 and 6 both mean stereo.
    const auto channels = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);
    // A refused layout is only recorded, so the plug-in is still prepared and returned.
    EXPECT_TRUE (plugin->setBusesLayout (layout));

    plugin->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

namespace
{
    juce::String shellQuoted (const juce::String& text)
    {
        // Single quotes stop the shell from expanding anything; an embedded quote closes, escapes
        // and reopens, so it's becomes 'it'\''s'.
        return "'" + text.replace ("'", "'\\''") + "'";
    }
} // namespace

ProgramRun runRenderer (const juce::StringArray& arguments, const juce::File& workingFolder)
{
    const ScratchFolder streams;
    const auto outFile = streams.file ("stdout.txt");
    const auto errFile = streams.file ("stderr.txt");

    juce::String command;

    // The default empty File means no cd, so the program runs in this process's working folder.
    if (workingFolder != juce::File())
        command << "cd " << shellQuoted (workingFolder.getFullPathName()) << " && ";

    command << shellQuoted (renderProgram().getFullPathName());

    for (const auto& argument : arguments)
        command << " " << shellQuoted (argument);

    // Reading from /dev/null keeps the program from waiting on input.
    command << " >" << shellQuoted (outFile.getFullPathName()) << " 2>" << shellQuoted (errFile.getFullPathName())
            << " </dev/null";

    ProgramRun run;
    const int status = std::system (command.toRawUTF8());
    // A run killed by a signal is not an exit, so it reports -1, which no real exit status (0 to
    // 255) can be.
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    // Both files must be read here, because the streams folder is deleted when this function
    // returns.
    run.out = outFile.loadFileAsString();
    run.err = errFile.loadFileAsString();
    return run;
}

ScratchFolder::ScratchFolder()
    // A unique name: a free name looked up first could be taken by a test run beside this one.
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("tarnwell-render-test-" + juce::Uuid().toDashedString()))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}

juce::StringArray ScratchFolder::fileNames() const
{
    juce::StringArray names;

    // Not recursive, and files only, so subfolders are not listed.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());

    // A case-sensitive sort gives the same order on every platform.
    names.sort (false);
    return names;
}

juce::AudioBuffer<float> readWav (const juce::File& file, double* sampleRate)
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    const auto result = readWavFile (file, audio, rate);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();

    // The rate stays 0.0 when reading fails.
    if (sampleRate != nullptr)
        *sampleRate = rate;

    return audio;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto result = writeFloatWavFile (file, audio, sampleRate);
    // ASSERT_TRUE in a void helper returns only from writeWav; the calling test carries on.
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
}

juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double hz, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);

    for (int s = 0; s < numSamples; ++s)
    {
        // For example, 441 Hz at 44100 Hz repeats every 100 samples.
        const auto value = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * s / sampleRate));

        for (int ch = 0; ch < numChannels; ++ch)
            audio.setSample (ch, s, value);
    }

    return audio;
}

juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);
    // The fixed seed makes every call identical; channel 0 is 330 Hz and channel 1 is 440 Hz, and
    // the peak stays within 0.3.
    juce::Random random (42);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int s = 0; s < numSamples; ++s)
            audio.setSample (ch, s, 0.2f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * (330.0 + 110.0 * ch) * s / sampleRate))
                                        + 0.1f * (random.nextFloat() * 2.0f - 1.0f));

    return audio;
}
} // namespace tarnwell::render::test
