#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwell::hosting
{
/** The format that loads the given bundle: JUCE's VST3 hosting for a .vst3 folder, its
    LV2 hosting for a .lv2 folder, nullptr for anything else. Lives for the whole process.

    JUCE's LV2 hosting reads every bundle in the user's and the system's LV2 folders when
    it starts, and an installed Tarnwell.lv2 has the same URI as any other build of it;
    the LV2 format is therefore made without the user's folders, so that exactly the
    bundle asked for is loaded. */
juce::AudioPluginFormat* formatForBundle (const juce::File& bundle);

/** Loads the plug-in in a bundle (the first one it holds). Fills `error` on failure. */
std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle, double sampleRate, int blockSize,
                                                       juce::String& error);

/** The plug-in's parameter with the given name, or nullptr. A VST3 host sees numeric
    parameter IDs only; the names are what identify the parameters in every format. */
juce::AudioProcessorParameter* findParameter (const juce::AudioPluginInstance& plugin, const juce::String& name);
} // namespace tarnwell::hosting
