/*
 * Checks the parameter layout of a newly built QMTarnwellAudioProcessor as a host sees it: order,
 * identifiers, names, ranges, defaults, shown texts, the mapping from normalised values and the
 * clamping of real ones. The fixture builds one processor per test and looks each parameter up by
 * identifier in its valueTreeState. floatCases gives, for each float parameter, the range and
 * default the layout must declare. The last two tests call the Parameters namespace's free
 * functions directly, with no processor: the cycle length in samples and the value and entry
 * texts.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The identifier and name point at the global strings the processor registers with, and the four
// numbers after them are compared field by field against the parameter's juce::NormalisableRange.
struct FloatParameterCase
{
    const juce::String* id;
    const juce::String* name;
    float start, end, interval, skew, defaultValue;
    const char* defaultText;
};

// Only speedFree is skewed (0.4); every other float is linear. The default texts show two decimals
// where the interval is 0.01 and none where it is 1.
const FloatParameterCase floatCases[] = {
    { &angleID, &angleName, 0.0f, 360.0f, 1.0f, 1.0f, 45.0f, "45" },
    { &speedFreeID, &speedFreeName, 200.0f, 10000.0f, 1.0f, 0.4f, 1000.0f, "1000" },
    { &volID, &volName, 0.0f, 100.0f, 0.01f, 1.0f, 50.0f, "50.00" },
    { &pitchID, &pitchName, 0.0f, 100.0f, 0.01f, 1.0f, 50.0f, "50.00" },
    { &verbID, &verbName, 0.0f, 100.0f, 0.01f, 1.0f, 50.0f, "50.00" },
    { &inputID, &inputName, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, "0.00" },
    { &mixID, &mixName, 0.0f, 100.0f, 0.01f, 1.0f, 100.0f, "100.00" },
    { &outputID, &outputName, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, "0.00" },
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    // A missing identifier is reported as a failure that names the identifier.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.valueTreeState.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // gtest builds a new fixture for each test, so values set in one test never reach another.
    QMTarnwellAudioProcessor processor;
};
} // namespace

TEST_F (ParameterLayoutTest, TenParametersInHostOrderWithTheirNames)
{
    const juce::StringArray expectedIds { "angle", "speedBpm", "speedFree", "speedSync", "vol",
                                          "pitch", "verb", "input", "mix", "output" };
    const juce::StringArray expectedNames { "Angle", "Speed BPM", "Speed Free", "Speed Sync", "Vol",
                                            "Pitch", "Verb", "Input", "Mix", "Output" };
    const auto& params = processor.getParameters();
    // Stopping here keeps the loop below from indexing past the end of the list.
    ASSERT_EQ (params.size(), 10);

    for (int i = 0; i < 10; ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), expectedIds[i]);
        // A maximum length of 100 is long enough that no name comes back shortened.
        EXPECT_EQ (ranged->getName (100), expectedNames[i]);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_TRUE (ranged->getLabel().isEmpty());
        // The ids in Parameters::allIDs() must follow the host order too, so the table and the
        // registered layout cannot drift apart.
        EXPECT_EQ (Parameters::allIDs()[i], expectedIds[i]);
    }
}

TEST_F (ParameterLayoutTest, FloatRangesDefaultsAndTexts)
{
    for (const auto& c : floatCases)
    {
        SCOPED_TRACE (c.id->toStdString());
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (&parameter (*c.id));
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (100), *c.name);
        EXPECT_EQ (p->range.start, c.start);
        EXPECT_EQ (p->range.end, c.end);
        EXPECT_EQ (p->range.interval, c.interval);
        EXPECT_EQ (p->range.skew, c.skew);
        EXPECT_FALSE (p->range.symmetricSkew);
        EXPECT_EQ (p->get(), c.defaultValue);
        // The default is read twice: once through the parameter object, and once through the value
        // tree state's raw atomic.
        EXPECT_FLOAT_EQ (processor.valueTreeState.getRawParameterValue (*c.id)->load(), c.defaultValue);
        EXPECT_EQ (p->getCurrentValueAsText(), juce::String (c.defaultText));
    }
}

TEST_F (ParameterLayoutTest, SpeedBpmChoicesAndSyncToggle)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter (speedBpmID));
    ASSERT_NE (choice, nullptr);
    const juce::StringArray expected { "1/64 T", "1/64", "1/64 D", "1/32 T", "1/32", "1/32 D", "1/16 T", "1/16",
                                       "1/16 D", "1/8 T",  "1/8",  "1/8 D",  "1/4 T", "1/4",  "1/4 D",  "1/2 T",
                                       "1/2",    "1/2 D",  "1 BAR", "2 BARS", "4 BARS", "8 BARS" };
    EXPECT_EQ (choice->choices, expected);
    // The default is index 16, "1/2". With 22 choices the normalised value of index i is i / 21,
    // which gives the 16 / 21 checked below.
    EXPECT_EQ (choice->getIndex(), 16);
    EXPECT_EQ (choice->getCurrentValueAsText(), "1/2");
    // getValue is called through the base class interface and returns the normalised value, not
    // the index.
    EXPECT_FLOAT_EQ (static_cast<juce::AudioProcessorParameter*> (choice)->getValue(), 16.0f / 21.0f);

    auto* sync = dynamic_cast<juce::AudioParameterBool*> (&parameter (speedSyncID));
    ASSERT_NE (sync, nullptr);
    EXPECT_TRUE (sync->get());
    EXPECT_EQ (processor.valueTreeState.getRawParameterValue (speedSyncID)->load(), 1.0f);
}

// setValueNotifyingHost takes a normalised value, and the raw value read back is the real one
// after JUCE's range conversion and snapping.
TEST_F (ParameterLayoutTest, NormalisedValueMapping)
{
    struct Case
    {
        const juce::String* id;
        float normalised;
        float expectedReal;
    };

    // speedFree: 200 + 9800 p^2.5, snapped to whole milliseconds.
    const Case cases[] = {
        { &speedFreeID, 0.0f, 200.0f },   { &speedFreeID, 0.5f, 1932.0f },   { &speedFreeID, 1.0f, 10000.0f },
        { &angleID, 0.0f, 0.0f },         { &angleID, 1.0f, 360.0f },        { &angleID, 0.125f, 45.0f },
        { &speedBpmID, 0.0f, 0.0f },      { &speedBpmID, 1.0f, 21.0f },      { &speedBpmID, 16.0f / 21.0f, 16.0f },
        { &speedBpmID, 0.49f, 10.0f },    { &speedSyncID, 0.49f, 0.0f },     { &speedSyncID, 0.5f, 1.0f },
        { &volID, 0.5f, 50.0f },          { &inputID, 0.5f, 0.0f },          { &inputID, 0.0f, -12.0f },
        { &mixID, 1.0f, 100.0f },         { &outputID, 1.0f, 12.0f },
    };

    // For speedFree at 0.5: 0.5^2.5 = 0.1768, times 9800 gives 1732.4, plus 200 gives 1932.4,
    // which snaps to 1932. For speedBpm at 0.49: 0.49 × 21 = 10.29, which rounds to choice 10. For
    // speedSync, 0.49 stays off and only 0.5 turns it on.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id->toStdString() + " at " + std::to_string (c.normalised));
        auto& p = parameter (*c.id);
        p.setValueNotifyingHost (c.normalised);
        EXPECT_NEAR (processor.valueTreeState.getRawParameterValue (*c.id)->load(), c.expectedReal, 1.0e-4f);
    }

    // The normalised defaults a host sees.
    const auto defaultOf = [this] (const juce::String& id) { return parameter (id).getDefaultValue(); };
    // This is the inverse of the skewed mapping: ((1000 − 200) / 9800)^0.4 = 0.0816^0.4 ≈ 0.367.
    EXPECT_NEAR (defaultOf (speedFreeID), std::pow (800.0f / 9800.0f, 0.4f), 1.0e-6f);
    EXPECT_NEAR (defaultOf (speedFreeID), 0.367f, 1.0e-3f);
    EXPECT_FLOAT_EQ (defaultOf (speedBpmID), 16.0f / 21.0f);
    EXPECT_FLOAT_EQ (defaultOf (volID), 0.5f);
    EXPECT_FLOAT_EQ (defaultOf (inputID), 0.5f);
    EXPECT_FLOAT_EQ (defaultOf (angleID), 0.125f);
    EXPECT_FLOAT_EQ (defaultOf (mixID), 1.0f);
}

// Assigning a real value goes through the range, so it is clamped to the ends and snapped to the
// interval. For example, 44.6 becomes 45 at an interval of 1, 50.004 becomes 50.00 at 0.01, and
// 1e6 becomes 10000.
TEST_F (ParameterLayoutTest, OutOfRangeValuesAreClampedAndSnapped)
{
    struct Case
    {
        const juce::String* id;
        float real;
        float expected;
    };

    const Case cases[] = {
        { &angleID, 400.0f, 360.0f }, { &angleID, -5.0f, 0.0f },        { &angleID, 44.6f, 45.0f },
        { &angleID, 360.0f, 360.0f }, { &speedFreeID, 50.0f, 200.0f }, { &speedFreeID, 1e6f, 10000.0f },
        { &volID, 50.004f, 50.0f },   { &inputID, -20.0f, -12.0f },     { &outputID, 12.5f, 12.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id->toStdString() + " = " + std::to_string (c.real));
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (&parameter (*c.id));
        ASSERT_NE (p, nullptr);
        *p = c.real;
        // The tolerance of 1e-3 allows for the float error in snapping to 0.01.
        EXPECT_NEAR (p->get(), c.expected, 1.0e-3f);
    }
}

// The one formula the engine restarts by and the renderer marks passes by.
TEST (Parameters, CycleLengthFollowsTheTempoOrTheFreeLength)
{
    struct Case
    {
        bool synced;
        int division;
        float milliseconds, bpm, sampleRate;
        int expected;
    };

    // The synced expectations are quarter notes × 60 / bpm × sampleRate, truncated. For "1/4 D",
    // 1.5 × 60 / 97 × 44100 = 40917.5, which gives 40917. Free ones are milliseconds × sampleRate
    // / 1000, so 1500 ms at 44100 Hz gives 66150.
    const Case cases[] {
        { true, 16, 1000.0f, 120.0f, 44100.0f, 44100 },   // "1/2" at 120 BPM: one second
        { true, 21, 1000.0f, 120.0f, 44100.0f, 705600 },  // "8 BARS" at 120 BPM: 16 s
        { true, 0, 1000.0f, 120.0f, 48000.0f, 1000 },     // "1/64 T": 1/24 of a quarter note
        { true, 14, 1000.0f, 97.0f, 44100.0f, 40917 },    // "1/4 D" at 97 BPM: 0.9278 s, truncated
        { false, 16, 1000.0f, 120.0f, 44100.0f, 44100 },  // free: the tempo does not count
        { false, 16, 200.0f, 97.0f, 48000.0f, 9600 },
        { false, 16, 1500.0f, 120.0f, 44100.0f, 66150 },
        { true, 0, 1000.0f, 1.0e9f, 44100.0f, 1 },          // absurd tempo: at least one sample
        { true, 21, 1000.0f, 0.001f, 384000.0f, Parameters::maxCycleLength }, // would overflow
        { true, 99, 1000.0f, 120.0f, 44100.0f, 705600 },    // index beyond the table: the last
    };

    // On a failure the message prints every input of the case.
    for (const auto& c : cases)
        EXPECT_EQ (Parameters::cycleLengthInSamples (c.synced, c.division, c.milliseconds, c.bpm, c.sampleRate), c.expected)
            << c.synced << " " << c.division << " " << c.milliseconds << " " << c.bpm << " " << c.sampleRate;
}

// The window's read-outs and the pre-fills of its labels' fields, the renderer's and the
// README's value texts: all of them are these.
TEST (Parameters, ValueTextsAndEntryTexts)
{
    using namespace Parameters;
    // The cases show these rules. Angles drop trailing zeros. speedFree reads in ms below 1000 and
    // in s from 1000. A value that rounds to zero at two decimals reads as a bare "0" with its
    // unit, except for mix. Entry texts match value texts except for angle, which has no unit and
    // no zero rule.
    const struct
    {
        Index parameter;
        double value;
        const char* valueText;
        const char* entryText;
    } cases[] = {
        { angle, 45.0, "45 deg", "45" },
        { angle, 12.5, "12.5 deg", "12.5" },
        { angle, 0.0, "0 deg", "0" },
        { angle, 0.004, "0 deg", "0.004" },           // the zero rule is not in the entry text
        { angle, 360.0, "360 deg", "360" },
        { speedBpm, 16.0, "1/2", "1/2" },
        { speedBpm, 14.9, "1/4 D", "1/4 D" },         // the index truncated toward zero
        { speedBpm, 21.0, "8 BARS", "8 BARS" },
        { speedBpm, 22.0, "", "" },                   // outside the list: empty
        { speedBpm, -1.0, "", "" },
        { speedFree, 200.0, "200.00 ms", "200.00 ms" },
        { speedFree, 999.0, "999.00 ms", "999.00 ms" },
        { speedFree, 999.5, "999.50 ms", "999.50 ms" },
        { speedFree, 1000.0, "1.00 s", "1.00 s" },
        { speedFree, 1932.0, "1.93 s", "1.93 s" },
        { speedFree, 10000.0, "10.00 s", "10.00 s" },
        { speedFree, 0.004, "0 ms", "0 ms" },
        { speedFree, 0.0, "0 ms", "0 ms" },
        { speedSync, 1.0, "on", "on" },
        { speedSync, 0.0, "off", "off" },
        { vol, 0.0, "0 %", "0 %" },
        { vol, 50.0, "50.00 %", "50.00 %" },
        { pitch, -0.0049, "0 %", "0 %" },
        { verb, 12.34, "12.34 %", "12.34 %" },
        { vol, 0.005, "0.01 %", "0.01 %" },           // the band's edges are not zero
        { mix, 0.0, "0.00 %", "0.00 %" },             // mix: no zero rule
        { mix, 0.004, "0.00 %", "0.00 %" },
        { mix, 100.0, "100.00 %", "100.00 %" },
        { input, 0.0, "0 dB", "0 dB" },
        { input, -0.01, "-0.01 dB", "-0.01 dB" },
        { output, 0.0049, "0 dB", "0 dB" },
        { output, -0.005, "-0.01 dB", "-0.01 dB" },
        { output, -3.5, "-3.50 dB", "-3.50 dB" },
        { input, 12.0, "12.00 dB", "12.00 dB" },
    };

    for (const auto& c : cases)
    {
        // Each trace names the parameter's identifier and the value, so a failing row can be
        // found.
        SCOPED_TRACE (juce::String (table[c.parameter].identifier) + " at " + juce::String (c.value));
        EXPECT_EQ (valueText (table[c.parameter], c.value), c.valueText);
        EXPECT_EQ (entryText (table[c.parameter], c.value), c.entryText);
    }
}
