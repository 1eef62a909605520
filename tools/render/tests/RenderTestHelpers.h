#pragma once

#include "PluginFormats.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarnwell::render::test
{
/** The freshly built Tarnwell.vst3, Tarnwell.lv2 and tarnwell-render. */
juce::File builtBundle();
juce::File builtLv2Bundle();
juce::File renderProgram();

/** The built bundle loaded through JUCE's VST3 hosting and prepared for mono or
    stereo, without the renderer's help; fails the test if it cannot. */
std::unique_ptr<juce::AudioPluginInstance> loadBuiltBundle (double sampleRate, int blockSize, int numChannels);

/** A hosted parameter by the name a host shows, or nullptr. */
using hosting::findParameter;

/** What one run of tarnwell-render printed and returned. */
struct ProgramRun
{
    int exitCode = -1;
    juce::String out, err;
};

/** Runs tarnwell-render with the arguments, standard output and error kept apart, in
    the given working folder (this process's when none is given). */
ProgramRun runRenderer (const juce::StringArray& arguments, const juce::File& workingFolder = {});

/** A new empty folder, removed with its contents when this goes. */
class ScratchFolder final
{
public:
    ScratchFolder();
    ~ScratchFolder();

    const juce::File& path() const { return folder; }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    /** Every file in the folder, hidden ones included. */
    juce::StringArray fileNames() const;

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};

/** Reads a WAV file whole; fails the test if it cannot. */
juce::AudioBuffer<float> readWav (const juce::File& file, double* sampleRate = nullptr);

/** Writes a 32-bit float WAV file; fails the test if it cannot. */
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

/** The same sine on every channel, starting at phase 0. */
juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double hz, double sampleRate, float amplitude);

/** A tone with noise, different on each channel and the same on every call. */
juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples, double sampleRate);
} // namespace tarnwell::render::test
