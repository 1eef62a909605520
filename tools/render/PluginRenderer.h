#pragma once

#include "RenderOptions.h"
#include "TransportPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace tarnwell::render
{
//==============================================================================
/** Hosts one Tarnwell.vst3 bundle through JUCE's VST3 hosting, the way a DAW does, and
    runs audio through it offline.

    Call load(), then setParameter() for any parameters to change, then render().
    Everything happens on the calling thread, which must be JUCE's message thread.
*/
class PluginRenderer final
{
public:
    PluginRenderer() = default;
    ~PluginRenderer();

    /** Loads the bundle and prepares it for mono or stereo blocks of up to blockSize. */
    juce::Result load (const juce::File& bundle, double sampleRate, int blockSize, int numChannels);

    /** Loads a .vstpreset file into the VST3 plug-in, as a host's preset browser does;
        fails, changing nothing, for a file that is not a Tarnwell preset. */
    juce::Result loadPresetFile (const juce::File& presetFile);

    /** The same for the bytes of a .vstpreset file. */
    juce::Result loadPresetData (const juce::MemoryBlock& data);

    /** Hands the parameter changes made so far to the plug-in's processing, as the next
        block of a host would, so that its saved state holds them. */
    void applyParameterChanges();

    /** The hosted plug-in, after a successful load(). */
    juce::AudioPluginInstance& getPlugin() const noexcept { jassert (plugin != nullptr); return *plugin; }

    /** Sets a parameter through the plug-in's own text parser, as a host's generic
        editor does; the value reaches the plug-in with the next block. */
    juce::Result setParameter (const ParameterOption& option, double value);

    /** The value the plug-in holds for a parameter, read back through its own texts. */
    juce::Result getParameter (const ParameterOption& option, double& value) const;

    /** Called after each block with the fraction done; returning false stops the render. */
    using ProgressCallback = std::function<bool (double)>;

    /** Runs the audio through the plug-in in place, block by block, at the given tempo
        and transport state. The first sample meets the start of a pass with every
        parameter and the tempo already in effect. */
    juce::Result render (juce::AudioBuffer<float>& audio, double tempo, bool playing,
                         const ProgressCallback& progress = {});

private:
    juce::AudioProcessorParameter* findParameter (const ParameterOption& option) const;
    void processSilence (int numSamples, bool playing);

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    hosting::TransportPlayHead playHead;
    juce::File bundlePath;
    double sampleRate = 44100.0;
    int blockSize = 512;
    int numChannels = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginRenderer)
};
} // namespace tarnwell::render
