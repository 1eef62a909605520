#pragma once

#include "FactoryPresets.h"
#include "PluginRenderer.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tarnwell::presets
{
using tarnwell::render::FactoryPreset;
using tarnwell::render::PluginRenderer;

//==============================================================================
/** Sets every value of the preset in the hosted plug-in and hands the changes to its
    processing, so that the state it saves next is the preset's. */
juce::Result applyPreset (PluginRenderer& renderer, const FactoryPreset& preset);

/** The .vstpreset file of the preset's values in the hosted VST3 bundle: the component
    and controller state the bundle saves, under its own class ID, with a metadata chunk
    that names the preset and its category for hosts' preset browsers. */
juce::Result makeVst3Preset (PluginRenderer& vst3Renderer, const FactoryPreset& preset, juce::MemoryBlock& file);

/** The metadata chunk of a .vstpreset (the XML that hosts' preset browsers read). */
juce::String vst3MetaInfo (const FactoryPreset& preset, const juce::PluginDescription& plugin);

/** The state the hosted LV2 bundle stores for the preset's values: the text it keeps
    under its StateString property. */
juce::Result makeLv2State (PluginRenderer& lv2Renderer, const FactoryPreset& preset, juce::String& stateString);

//==============================================================================
/** The presets.ttl of the LV2 bundle: every preset with its label, comment, bank (its
    category) and state. `stateStrings` holds one entry per preset, in the same order. */
juce::String lv2PresetsTurtle (const juce::String& pluginUri, const std::vector<FactoryPreset>& presets,
                               const juce::StringArray& stateStrings);

/** The bundle's manifest.ttl with the presets declared in it. A block that an earlier
    run added is replaced, so running this again changes nothing. */
juce::String manifestWithPresets (const juce::String& manifest, const juce::String& pluginUri,
                                  const std::vector<FactoryPreset>& presets);

/** An LV2 preset's URI. */
juce::String lv2PresetUri (const juce::String& pluginUri, const FactoryPreset& preset);

//==============================================================================
/** The README's preset table: one row per preset with its picture from `pictureFolder`
    (relative to the README). */
juce::String readmePresetTable (const std::vector<FactoryPreset>& presets, const juce::String& pictureFolder);

/** The file name of a preset's picture in that folder. */
juce::String pictureFileName (const FactoryPreset& preset);

/** Replaces the text between the README's preset-table markers; fails without them. */
juce::Result replaceReadmePresetTable (juce::String& readme, const juce::String& table);

/** The text between the README's preset-table markers, or an empty string. */
juce::String readmePresetTableOf (const juce::String& readme);
} // namespace tarnwell::presets
