/*
 * Hosts the plug-in for offline rendering. load must succeed before any other call: it records the
 * settings, loads the bundle, checks that every expected parameter exists, sets matching mono or
 * stereo buses, installs the renderer's own play head and prepares the plug-in. Parameters are set
 * and read back through their display text, presets arrive through the VST3 extension, and render
 * runs a buffer through processBlock in place, blockSize samples at a time, advancing the play
 * head only while playing. processSilence is the shared helper that pushes a short silent block so
 * that pending changes reach the plug-in.
 */
#include "PluginRenderer.h"

#include "PluginFormats.h"

#include <array>

namespace tarnwell::render
{
//==============================================================================
PluginRenderer::~PluginRenderer()
{
    // Only a loaded plug-in was prepared, so only one is released.
    if (plugin != nullptr)
        plugin->releaseResources();
}

juce::Result PluginRenderer::load (const juce::File& bundle, double newSampleRate, int newBlockSize, int newNumChannels)
{
    // The settings are stored before any check, so a failed load still leaves them set.
    bundlePath = bundle;
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    numChannels = newNumChannels;
    const auto path = bundle.getFullPathName();

    if (! bundle.exists())
        return juce::Result::fail ("no plug-in at " + path + " (build and install it, or name it with --plugin)");

    juce::String error;
    plugin = hosting::loadBundle (bundle, sampleRate, blockSize, error);

    if (plugin == nullptr)
        return juce::Result::fail ("cannot load " + path + ": " + error);

    // Every option the renderer knows must match a parameter by name, which rules out other
    // plug-ins before anything is set.
    for (const auto& option : parameterOptions())
        if (findParameter (option) == nullptr)
            return juce::Result::fail ("cannot use " + path + ": it has no parameter named '" + option.name
                                       + "', so it is not a Tarnwell build");

    // One channel gets mono buses; any other count gets stereo.
    const auto channelSet = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    if (! plugin->setBusesLayout (layout))
        return juce::Result::fail ("cannot use " + path + ": it refuses " + channelSet.getDescription().toLowerCase()
                                   + " input and output");

    // The play head starts at sample 0 and is handed over before prepareToPlay.
    playHead.sampleRate = sampleRate;
    playHead.timeInSamples = 0;
    plugin->setPlayHead (&playHead);
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, blockSize);
    return juce::Result::ok();
}

juce::AudioProcessorParameter* PluginRenderer::findParameter (const ParameterOption& option) const
{
    return hosting::findParameter (*plugin, option.name);
}

juce::Result PluginRenderer::setParameter (const ParameterOption& option, double value)
{
    auto* parameter = findParameter (option);
    jassert (parameter != nullptr); // load() checked them all

    // The value goes through the plug-in's own text parsing, so its rounding and limits apply, and
    // is then read back to see what it kept.
    parameter->setValueNotifyingHost (parameter->getValueForText (parameterTextForPlugin (option, value)));

    double heldValue = 0.0;

    if (const auto result = getParameter (option, heldValue); result.failed())
        return result;

    // Half a step of tolerance: with a step of 1, asking for 3 and holding 3.4 passes, while
    // holding 3.6 fails.
    if (std::abs (heldValue - value) > option.step * 0.5)
        return juce::Result::fail (juce::String ("the plug-in took --") + option.identifier + " "
                                   + Parameters::valueText (option, value) + " as "
                                   + Parameters::valueText (option, heldValue));

    return juce::Result::ok();
}

juce::Result PluginRenderer::getParameter (const ParameterOption& option, double& value) const
{
    const auto* parameter = findParameter (option);
    jassert (parameter != nullptr);

    // The value is read from the display text, parsed by the same rules as a command-line value.
    const auto text = parameter->getCurrentValueAsText();
    juce::String error;

    if (const auto parsed = parseParameterValue (option, text, error))
    {
        value = *parsed;
        return juce::Result::ok();
    }

    return juce::Result::fail ("the plug-in shows '" + text + "' for " + option.name + ", which this renderer cannot read");
}

juce::Result PluginRenderer::loadPresetFile (const juce::File& presetFile)
{
    jassert (plugin != nullptr);
    juce::MemoryBlock data;

    if (! presetFile.loadFileAsData (data))
        return juce::Result::fail ("cannot read the preset '" + presetFile.getFullPathName() + "'");

    const auto loaded = loadPresetData (data);

    if (loaded.failed())
        return juce::Result::fail ("'" + presetFile.getFullPathName() + "' " + loaded.getErrorMessage());

    return loaded;
}

juce::Result PluginRenderer::loadPresetData (const juce::MemoryBlock& data)
{
    jassert (plugin != nullptr);

    // Preset data reaches the plug-in only through the VST3 extension.
    if (plugin->getPluginDescription().pluginFormatName != "VST3")
        return juce::Result::fail ("needs the VST3 bundle (--plugin ...Tarnwell.vst3)");

    // A .vstpreset reaches the plug-in the way a host's preset browser hands it over.
    struct PresetLoader final : public juce::ExtensionsVisitor
    {
        explicit PresetLoader (const juce::MemoryBlock& presetData) : preset (presetData) {}
        // Called only for a VST3 client; otherwise loaded stays false and the load is reported as
        // failed.
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (preset); }

        const juce::MemoryBlock& preset;
        bool loaded = false;
    };

    PresetLoader loader (data);
    plugin->getExtensions (loader);

    if (! loader.loaded)
        return juce::Result::fail ("is not a Tarnwell preset");

    // The plug-in tells its host of the new values through the message loop, once the
    // preset call has returned (hosts such as Ardour 7 hold a lock during it). JUCE's own
    // state calls update the host's values at once, so the state takes that way too.
    juce::MemoryBlock state;
    // Reading the state and writing it straight back sends the preset's values through JUCE's
    // state call.
    plugin->getStateInformation (state);
    plugin->setStateInformation (state.getData(), (int) state.getSize());

    // One silent sample lets the new values take effect before rendering.
    applyParameterChanges();
    return juce::Result::ok();
}

void PluginRenderer::applyParameterChanges()
{
    // A single stopped sample, so the play head's time does not move.
    processSilence (1, false);
}

void PluginRenderer::processSilence (int numSamples, bool playing)
{
    // The buffer matches the bus layout chosen in load.
    juce::AudioBuffer<float> silence (numChannels, numSamples);
    silence.clear();
    juce::MidiBuffer midi;
    playHead.playing = playing;
    plugin->processBlock (silence, midi);
}

juce::Result PluginRenderer::render (juce::AudioBuffer<float>& audio, double tempo, bool playing,
                                     const ProgressCallback& progress)
{
    jassert (plugin != nullptr && audio.getNumChannels() == numChannels);

    playHead.bpm = tempo;
    // Each render starts its timeline at sample 0.
    playHead.timeInSamples = 0;

    // A freshly loaded plug-in measured its first pass with its initial tempo and
    // parameters, and takes a new tempo only while playing. One silent playing sample
    // hands it the tempo and the parameters, and stopping restarts the pass with them,
    // as after a host's count-in. Silence leaves no trace in the filters or the reverb.
    processSilence (1, true);
    processSilence (1, false);

    playHead.playing = playing;
    juce::MidiBuffer midi;
    std::array<float*, 2> channels {};
    const int total = audio.getNumSamples();

    // The last block is shorter when the length is not a multiple of blockSize.
    for (int start = 0; start < total; start += blockSize)
    {
        const int length = juce::jmin (blockSize, total - start);

        for (int ch = 0; ch < numChannels; ++ch)
            channels[(size_t) ch] = audio.getWritePointer (ch, start);

        // The block wraps the audio's own memory, so the plug-in writes its output in place.
        juce::AudioBuffer<float> block (channels.data(), numChannels, length);
        midi.clear();
        plugin->processBlock (block, midi);

        // The play head only advances while playing, so a stopped render stays at sample 0.
        if (playing)
            playHead.advance (length);

        // Progress is the fraction done; a callback returning false stops the render, leaving the
        // audio only partly processed.
        if (progress != nullptr && ! progress (static_cast<double> (start + length) / total))
            return juce::Result::fail ("interrupted");
    }

    return juce::Result::ok();
}
} // namespace tarnwell::render
