#pragma once

#include "PluginFormats.h"
#include "TransportPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarnwell::test
{
/** Path of the freshly built Tarnwell.vst3 bundle. */
juce::String bundlePath();

/** The plug-in's description as a VST3 host's scan reports it. */
juce::PluginDescription describePlugin();

/** Loads the built bundle through JUCE's VST3 hosting, as a DAW would, and prepares
    it with the given stream settings and stereo in/out (unless `prepare` is false). */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 44100.0, int blockSize = 512,
                                                       bool prepare = true);

/** Path of the freshly built Tarnwell.lv2 bundle. */
juce::String lv2BundlePath();

/** Loads the built LV2 bundle through JUCE's LV2 hosting (never a copy installed in the
    user's folders) and prepares it like loadPlugin. */
std::unique_ptr<juce::AudioPluginInstance> loadLv2Plugin (double sampleRate = 44100.0, int blockSize = 512,
                                                          bool prepare = true);

using hosting::findParameter;

/** Sets a hosted parameter from text, through the plug-in's own text parser. */
void setParameterText (juce::AudioPluginInstance& plugin, const juce::String& name, const juce::String& text);
} // namespace tarnwell::test
