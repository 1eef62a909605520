/*
 * Gives the host tests their entry points. The bundle paths come from build-time definitions, and
 * both loaders share one helper that hosts the bundle through loadBundle and, unless told not to,
 * sets stereo in and out and prepares it. describePlugin runs JUCE's VST3 scan over the bundle and
 * returns the first type it finds, or an empty description. setParameterText finds a parameter by
 * name and sets it through the plug-in's own text parsing, notifying the host.
 */
#include "host/TestHost.h"

#include "PluginFormats.h"

#include <gtest/gtest.h>

namespace tarnwell::test
{
juce::String bundlePath()
{
    return TARNWELL_VST3_BUNDLE;
}

juce::PluginDescription describePlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath());

    if (found.isEmpty())
        return {};

    return *found.getFirst();
}

namespace
{
std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::String& bundle, double sampleRate, int blockSize,
                                                        bool prepare)
{
    juce::String error;
    auto instance = tarnwell::hosting::loadBundle (juce::File (bundle), sampleRate, blockSize, error);

    if (instance == nullptr)
    {
        // ADD_FAILURE records the failure but still lets this function return a value; callers
        // then assert that the pointer is not null.
        ADD_FAILURE() << "cannot load " << bundle << ": " << error;
        return nullptr;
    }

    if (prepare)
    {
        // Sets two channels in and out and the rate before prepareToPlay, so the plug-in is
        // prepared with that layout.
        instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate, int blockSize, bool prepare)
{
    return instantiate (bundlePath(), sampleRate, blockSize, prepare);
}

juce::String lv2BundlePath()
{
    return TARNWELL_LV2_BUNDLE;
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2Plugin (double sampleRate, int blockSize, bool prepare)
{
    return instantiate (lv2BundlePath(), sampleRate, blockSize, prepare);
}

void setParameterText (juce::AudioPluginInstance& plugin, const juce::String& name, const juce::String& text)
{
    auto* parameter = findParameter (plugin, name);
    // In a void function, ASSERT returns early, so an unknown name fails the test and sets
    // nothing.
    ASSERT_NE (parameter, nullptr) << name;
    parameter->setValueNotifyingHost (parameter->getValueForText (text));
}
} // namespace tarnwell::test
