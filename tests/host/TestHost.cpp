#include "host/TestHost.h"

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

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate, int blockSize, bool prepare)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describePlugin(), sampleRate, blockSize, error);

    if (instance == nullptr)
    {
        ADD_FAILURE() << "cannot load " << bundlePath() << ": " << error;
        return nullptr;
    }

    if (prepare)
    {
        instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

void setParameterText (juce::AudioPluginInstance& plugin, const juce::String& name, const juce::String& text)
{
    auto* parameter = findParameter (plugin, name);
    ASSERT_NE (parameter, nullptr) << name;
    parameter->setValueNotifyingHost (parameter->getValueForText (text));
}
} // namespace tarnwell::test
