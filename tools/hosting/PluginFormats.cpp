/*
 * Picks a plug-in format from a bundle's file extension, loads the first plug-in that format finds
 * in the bundle, and looks up parameters by exact name. Each format is built on first use and
 * never deleted, so it stays alive as long as any instance made from it.
 */
#include "PluginFormats.h"

#include <cstdlib>

namespace tarnwell::hosting
{
namespace
{
juce::AudioPluginFormat& lv2Format()
{
    // Kept to the very end: hosted instances refer to its plug-in world.
    static auto* format = []
    {
        // HOME points at a fresh empty folder only while the LV2 format is built, so anything it
        // reads from the home directory is empty. An unset HOME comes back as an empty string.
        const auto emptyHome = juce::File::createTempFile ("home");
        emptyHome.createDirectory();
        const juce::String realHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
        setenv ("HOME", emptyHome.getFullPathName().toRawUTF8(), 1);
        auto* made = new juce::LV2PluginFormat();
        setenv ("HOME", realHome.toRawUTF8(), 1);
        emptyHome.deleteRecursively();
        return made;
    }();

    return *format;
}

juce::AudioPluginFormat& vst3Format()
{
    static auto* format = new juce::VST3PluginFormat();
    return *format;
}
} // namespace

juce::AudioPluginFormat* formatForBundle (const juce::File& bundle)
{
    if (bundle.hasFileExtension ("vst3"))
        return &vst3Format();

    if (bundle.hasFileExtension ("lv2"))
        return &lv2Format();

    return nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle, double sampleRate, int blockSize,
                                                       juce::String& error)
{
    auto* format = formatForBundle (bundle);

    if (format == nullptr)
    {
        error = "it is neither a .vst3 nor a .lv2 bundle";
        return nullptr;
    }

    // When a bundle holds several plug-ins, only the first description found is used.
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "it is not a " + format->getName() + " plug-in bundle";
        return nullptr;
    }

    auto instance = format->createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);

    // Gives the caller a message even when the format reported none.
    if (instance == nullptr && error.isEmpty())
        error = "the plug-in refused";

    return instance;
}

juce::AudioProcessorParameter* findParameter (const juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // Returns the first parameter whose name, read up to 1024 characters, matches exactly, or
    // nullptr if none does.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}
} // namespace tarnwell::hosting
