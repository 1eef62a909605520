/*
 * Turns the parameter table into the host's parameters and the texts the window shows: read-outs,
 * typed-entry texts and ranges, each chosen by the parameter's kind. It also turns the speed
 * settings into one cycle length in samples. valueText gives the rounded read-out and quantityText
 * the unrounded number with its unit, and rangeText builds on quantityText.
 */
#include "Parameters.h"

// Read from the same table createParameterLayout uses, so lookups by these strings find the host's
// parameters.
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
    // Filled once, on the first call, in table order; later calls return the same array.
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

namespace
{
    // The window shows values this close to zero as a plain "0".
    bool showsAsZero (double value) noexcept { return value > -0.005 && value < 0.005; }

    // The index is truncated toward zero and held to the list: 25.7 reads "8 BARS" and -3 reads
    // "1/64 T".
    juce::String noteText (double index)
    {
        return noteValues[(size_t) juce::jlimit (0, (int) noteValues.size() - 1, (int) index)].text;
    }
} // namespace

juce::String valueText (const Info& info, double value)
{
    switch (info.kind)
    {
        case Kind::degrees:
            // A value of 0.003 shows "0 deg"; any other angle goes through quantityText, without
            // fixed decimals.
            return showsAsZero (value) ? juce::String ("0 deg") : quantityText (info.kind, value);

        case Kind::division:
            // The index truncated toward zero; outside the list: an empty text.
            if (value > -1.0 && value < (double) noteValues.size())
                return noteValues[(size_t) (int) value].text;
            // Reached from -1 down or from 22 up; -0.5 instead truncates to 0 and reads "1/64 T".
            return {};

        case Kind::milliseconds:
        {
            // In single precision, as the parameter holds it.
            const auto ms = static_cast<float> (value);
            if (showsAsZero ((double) ms))
                return "0 ms";
            // From a whole second up, the unit turns to seconds: 1500 reads "1.50 s", and 999.5
            // reads "999.50 ms".
            if (ms >= 1000.0f)
                return juce::String ((double) (ms / 1000.0f), 2) + " s";
            return juce::String ((double) ms, 2) + " ms";
        }

        case Kind::toggle:
            return quantityText (info.kind, value);

        case Kind::percent:
            // Only a parameter with zeroShownPlain gets the plain zero, so Mix at 0 reads "0.00
            // %".
            return info.zeroShownPlain && showsAsZero (value) ? juce::String ("0 %") : juce::String (value, 2) + " %";

        case Kind::decibels:
            return showsAsZero (value) ? juce::String ("0 dB") : juce::String (value, 2) + " dB";
    }

    return {};
}

juce::String entryText (const Info& info, double value)
{
    // Degrees are typed as the bare number, and the field shows it unrounded.
    if (info.kind == Kind::degrees)
        return juce::String (value);

    return valueText (info, value);
}

juce::String quantityText (Kind kind, double value)
{
    switch (kind)
    {
        case Kind::degrees:      return juce::String (value) + " deg";
        // Switches to seconds at 1000 and up, dividing the number by 1000.
        case Kind::milliseconds: return value >= 1000.0 ? juce::String (value / 1000.0) + " s"
                                                        : juce::String (value) + " ms";
        case Kind::percent:      return juce::String (value) + " %";
        case Kind::decibels:     return juce::String (value) + " dB";
        case Kind::division:     return noteText (value);
        case Kind::toggle:       return isOn (value) ? "on" : "off";
    }

    return juce::String (value);
}

juce::String rangeText (const Info& info)
{
    switch (info.kind)
    {
        case Kind::toggle:
            return "on or off";

        case Kind::division:
        case Kind::milliseconds:
            // "200 ms to 10 s" needs both units; elsewhere "0 to 100 %" reads better.
            return quantityText (info.kind, info.minimum) + " to " + quantityText (info.kind, info.maximum);

        case Kind::degrees:
        case Kind::percent:
        case Kind::decibels:
            break;
    }

    // Degrees, percent and decibels keep one unit across the range, so only the maximum carries
    // it.
    return juce::String (info.minimum) + " to " + quantityText (info.kind, info.maximum);
}

int cycleLengthInSamples (bool synced, int noteIndex, float freeMilliseconds, float bpm, float sampleRate) noexcept
{
    // The free length in seconds times the rate: 1000 ms at 48000 Hz gives 48000 samples.
    float length = (freeMilliseconds / 1000.0f) * sampleRate;

    if (synced)
    {
        const auto last = static_cast<int> (noteValues.size()) - 1;
        // An index outside 0 to 21 is held to the nearest note, as noteText does.
        const auto index = static_cast<size_t> (juce::jlimit (0, last, noteIndex));
        // Seconds per quarter note times the note's quarters: 120 BPM and "1/4 D" (1.5) at 48000
        // Hz give 48000 × 0.5 × 1.5 = 36000.
        length = sampleRate * ((60.0f / bpm) * noteValues[index].quarterNotes);
    }

    // Written negated so that NaN lands here too: any length below one sample, or NaN, becomes 1.
    if (! (length >= 1.0f))
        return 1;

    // Compared in float before the cast, so a length past int's range, such as an infinite one
    // from 0 BPM, stays at maxCycleLength.
    return length >= static_cast<float> (maxCycleLength) ? maxCycleLength : static_cast<int> (length);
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
                params.push_back (std::make_unique<juce::AudioParameterBool> (id, info.name, isOn (info.defaultValue)));
                break;

            case Kind::degrees:
            case Kind::milliseconds:
            case Kind::percent:
            case Kind::decibels:
                // Range, step and skew come from the table in float; a skew below 1, such as Speed
                // Free's 0.4, gives the low end more of the knob's travel.
                params.push_back (std::make_unique<juce::AudioParameterFloat> (
                    id, info.name,
                    juce::NormalisableRange<float> ((float) info.minimum, (float) info.maximum, (float) info.step,
                                                    (float) info.skew),
                    (float) info.defaultValue));
                break;
        }
    }

    // The layout takes ownership of every parameter, in table order.
    return { params.begin(), params.end() };
}
} // namespace Parameters
