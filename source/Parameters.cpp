#include "Parameters.h"

const juce::String angleID { Parameters::table[Parameters::angle].identifier };
const juce::String angleName { Parameters::table[Parameters::angle].name };
const juce::String speedBpmID { Parameters::table[Parameters::speedBpm].identifier };
const juce::String speedBpmName { Parameters::table[Parameters::speedBpm].name };
const juce::String speedFreeID { Parameters::table[Parameters::speedFree].identifier };
const juce::String speedFreeName { Parameters::table[Parameters::speedFree].name };
const juce::String speedSyncID { Parameters::table[Parameters::speedSync].identifier };
const juce::String speedSyncName { Parameters::table[Parameters::speedSync].name };
const juce::String volID { Parameters::table[Parameters::vol].identifier };
const juce::String volName { Parameters::table[Parameters::vol].name };
const juce::String pitchID { Parameters::table[Parameters::pitch].identifier };
const juce::String pitchName { Parameters::table[Parameters::pitch].name };
const juce::String verbID { Parameters::table[Parameters::verb].identifier };
const juce::String verbName { Parameters::table[Parameters::verb].name };
const juce::String inputID { Parameters::table[Parameters::input].identifier };
const juce::String inputName { Parameters::table[Parameters::input].name };
const juce::String mixID { Parameters::table[Parameters::mix].identifier };
const juce::String mixName { Parameters::table[Parameters::mix].name };
const juce::String outputID { Parameters::table[Parameters::output].identifier };
const juce::String outputName { Parameters::table[Parameters::output].name };

namespace Parameters
{
const juce::StringArray& allIDs()
{
    static const juce::StringArray ids = []
    {
        juce::StringArray result;
        for (const auto& info : table)
            result.add (info.identifier);
        return result;
    }();
    return ids;
}

juce::StringArray divisionTexts()
{
    juce::StringArray texts;
    for (const auto& note : noteValues)
        texts.add (note.text);
    return texts;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    for (const auto& info : table)
    {
        const juce::ParameterID id { info.identifier, 1 };

        switch (info.kind)
        {
            case Kind::division:
                params.push_back (std::make_unique<juce::AudioParameterChoice> (id, info.name, divisionTexts(),
                                                                                (int) info.defaultValue));
                break;

            case Kind::toggle:
                params.push_back (std::make_unique<juce::AudioParameterBool> (id, info.name, info.defaultValue != 0.0));
                break;

            case Kind::degrees:
            case Kind::milliseconds:
            case Kind::percent:
            case Kind::decibels:
                params.push_back (std::make_unique<juce::AudioParameterFloat> (
                    id, info.name,
                    juce::NormalisableRange<float> ((float) info.minimum, (float) info.maximum, (float) info.step,
                                                    (float) info.skew),
                    (float) info.defaultValue));
                break;
        }
    }

    return { params.begin(), params.end() };
}
} // namespace Parameters
