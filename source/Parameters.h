#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Parameter identifiers and display names. The identifier texts are the keys of
// saved projects and the host's parameter IDs: they must never change.
extern const juce::String angleID;
extern const juce::String angleName;
extern const juce::String speedBpmID;
extern const juce::String speedBpmName;
extern const juce::String speedFreeID;
extern const juce::String speedFreeName;
extern const juce::String speedSyncID;
extern const juce::String speedSyncName;
extern const juce::String volID;
extern const juce::String volName;
extern const juce::String pitchID;
extern const juce::String pitchName;
extern const juce::String verbID;
extern const juce::String verbName;
extern const juce::String inputID;
extern const juce::String inputName;
extern const juce::String mixID;
extern const juce::String mixName;
extern const juce::String outputID;
extern const juce::String outputName;

namespace Parameters
{
    /** The ten identifiers in host order ("angle" ... "output"). */
    const juce::StringArray& allIDs();

    /** The texts of the "speedBpm" choices, index 0 ("1/64 T") to 21 ("8 BARS"). */
    juce::StringArray divisionTexts();

    /** The ten parameters in the order the host sees them. */
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
}
