#include "Parameters.h"

const juce::String angleID { "angle" };
const juce::String angleName { "Angle" };
const juce::String speedBpmID { "speedBpm" };
const juce::String speedBpmName { "Speed BPM" };
const juce::String speedFreeID { "speedFree" };
const juce::String speedFreeName { "Speed Free" };
const juce::String speedSyncID { "speedSync" };
const juce::String speedSyncName { "Speed Sync" };
const juce::String volID { "vol" };
const juce::String volName { "Vol" };
const juce::String pitchID { "pitch" };
const juce::String pitchName { "Pitch" };
const juce::String verbID { "verb" };
const juce::String verbName { "Verb" };
const juce::String inputID { "input" };
const juce::String inputName { "Input" };
const juce::String mixID { "mix" };
const juce::String mixName { "Mix" };
const juce::String outputID { "output" };
const juce::String outputName { "Output" };

namespace Parameters
{
const juce::StringArray& allIDs()
{
    static const juce::StringArray ids { angleID, speedBpmID, speedFreeID, speedSyncID, volID,
                                         pitchID, verbID,     inputID,     mixID,       outputID };
    return ids;
}

juce::StringArray divisionTexts()
{
    return { "1/64 T", "1/64", "1/64 D", "1/32 T", "1/32", "1/32 D", "1/16 T", "1/16",
             "1/16 D", "1/8 T",  "1/8",  "1/8 D",  "1/4 T", "1/4",  "1/4 D",  "1/2 T",
             "1/2",    "1/2 D",  "1 BAR", "2 BARS", "4 BARS", "8 BARS" };
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    const auto addFloat = [&params] (const juce::String& id, const juce::String& name,
                                     float start, float end, float interval, float skew, float defaultValue)
    {
        params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 },
                                                                       name,
                                                                       juce::NormalisableRange<float> (start, end, interval, skew),
                                                                       defaultValue));
    };

    addFloat (angleID, angleName, 0.0f, 360.0f, 1.0f, 1.0f, 45.0f);
    params.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { speedBpmID, 1 },
                                                                    speedBpmName,
                                                                    divisionTexts(),
                                                                    16));
    addFloat (speedFreeID, speedFreeName, 200.0f, 10000.0f, 1.0f, 0.4f, 1000.0f);
    params.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { speedSyncID, 1 },
                                                                  speedSyncName,
                                                                  true));
    addFloat (volID, volName, 0.0f, 100.0f, 0.01f, 1.0f, 50.0f);
    addFloat (pitchID, pitchName, 0.0f, 100.0f, 0.01f, 1.0f, 50.0f);
    addFloat (verbID, verbName, 0.0f, 100.0f, 0.01f, 1.0f, 50.0f);
    addFloat (inputID, inputName, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f);
    addFloat (mixID, mixName, 0.0f, 100.0f, 0.01f, 1.0f, 100.0f);
    addFloat (outputID, outputName, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f);

    return { params.begin(), params.end() };
}
} // namespace Parameters
