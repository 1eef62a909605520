#pragma once

#include "RenderOptions.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace tarnwell::render
{
//==============================================================================
/** One factory preset: a named starting point with all ten parameter values. */
struct FactoryPreset
{
    juce::String name, category, description;

    /** In parameterOptions() order and units, as RenderSettings::parameters holds them. */
    std::array<double, Parameters::count> values {};
};

/** Reads a preset table (resources/presets.json): every preset needs a unique name, a
    category, a description and all ten values, each as tarnwell-render's option takes it.
    On failure the result names the preset and what is wrong with it. */
juce::Result parseFactoryPresets (const juce::String& json, std::vector<FactoryPreset>& presets);

/** The factory presets compiled into this program, in the table's order (none if the
    table is not valid, which checkFactoryPresets() explains). */
const std::vector<FactoryPreset>& factoryPresets();

/** Whether the table compiled into this program reads without fault. */
juce::Result checkFactoryPresets();

/** The preset of that name (case does not matter), or nullptr. */
const FactoryPreset* findFactoryPreset (const juce::String& name);

/** The --list-presets text: name, category and description of each, one per line. */
juce::String factoryPresetListText();

/** A file name for a preset, without extension: its name with only the characters that
    every file system takes ("Jet Fly-By" stays "Jet Fly-By"). */
juce::String presetFileStem (const FactoryPreset& preset);

/** The tail of an LV2 preset's URI: lower case, words joined by '-' ("jet-fly-by"). */
juce::String presetSlug (const FactoryPreset& preset);
} // namespace tarnwell::render
