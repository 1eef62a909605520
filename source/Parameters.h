#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace Parameters
{
/** How a parameter's value reads: the unit the window shows and accepts when typed. */
enum class Kind
{
    degrees,      // "45 deg"
    division,     // one of the note values, "1/4 D"
    milliseconds, // "500.00 ms", "1.50 s"
    toggle,       // on or off
    percent,      // "80.00 %"
    decibels      // "-3.50 dB"
};

/** Everything known about one parameter. The identifier texts are the keys of saved
    projects and the host's parameter IDs: they must never change. */
struct Info
{
    const char* identifier;
    const char* name; // what a host shows (a VST3 host identifies parameters by it)
    Kind kind;
    // In the unit of `kind`; a note value's index for `division`, 0 / 1 for `toggle`.
    double minimum, maximum, step, skew, defaultValue;
    // The window shows values within +-0.005 as a plain "0"; Mix's read-out keeps its decimals.
    bool zeroShownPlain;
    const char* meaning; // what it does to the sound, in a few words (--help, README)
};

/** Index of each parameter in `table`: the order the host sees them in. */
enum Index : size_t
{
    angle, speedBpm, speedFree, speedSync, vol, pitch, verb, input, mix, output, count
};

inline constexpr std::array<Info, count> table { {
    { "angle",     "Angle",      Kind::degrees,      0.0,   360.0,   1.0,  1.0, 45.0,   true,  "direction of the pass" },
    { "speedBpm",  "Speed BPM",  Kind::division,     0.0,   21.0,    1.0,  1.0, 16.0,   true,  "cycle as a note value while speedSync is on" },
    { "speedFree", "Speed Free", Kind::milliseconds, 200.0, 10000.0, 1.0,  0.4, 1000.0, true,  "cycle length while speedSync is off" },
    { "speedSync", "Speed Sync", Kind::toggle,       0.0,   1.0,     1.0,  1.0, 1.0,    true,  "cycle follows the tempo through speedBpm" },
    { "vol",       "Vol",        Kind::percent,      0.0,   100.0,   0.01, 1.0, 50.0,   true,  "level swing (100 % is 32 dB)" },
    { "pitch",     "Pitch",      Kind::percent,      0.0,   100.0,   0.01, 1.0, 50.0,   true,  "Doppler delay swing (100 % is 50 ms)" },
    { "verb",      "Verb",       Kind::percent,      0.0,   100.0,   0.01, 1.0, 50.0,   true,  "reverb at the far ends" },
    { "input",     "Input",      Kind::decibels,     -12.0, 12.0,    0.01, 1.0, 0.0,    true,  "input gain" },
    { "mix",       "Mix",        Kind::percent,      0.0,   100.0,   0.01, 1.0, 100.0,  false, "dry/wet" },
    { "output",    "Output",     Kind::decibels,     -12.0, 12.0,    0.01, 1.0, 0.0,    true,  "output gain" },
} };

/** A tempo-synced cycle length: the text the window shows and its length in quarter
    notes. Triplets are two thirds of the plain value, dotted ones one and a half times. */
struct NoteValue
{
    const char* text;
    float quarterNotes;
};

inline constexpr std::array<NoteValue, 22> noteValues { {
    { "1/64 T", 1.0f / 24.0f }, { "1/64", 1.0f / 16.0f }, { "1/64 D", 3.0f / 32.0f },
    { "1/32 T", 1.0f / 12.0f }, { "1/32", 1.0f / 8.0f },  { "1/32 D", 3.0f / 16.0f },
    { "1/16 T", 1.0f / 6.0f },  { "1/16", 1.0f / 4.0f },  { "1/16 D", 3.0f / 8.0f },
    { "1/8 T", 1.0f / 3.0f },   { "1/8", 1.0f / 2.0f },   { "1/8 D", 3.0f / 4.0f },
    { "1/4 T", 2.0f / 3.0f },   { "1/4", 1.0f },          { "1/4 D", 3.0f / 2.0f },
    { "1/2 T", 4.0f / 3.0f },   { "1/2", 2.0f },          { "1/2 D", 3.0f },
    { "1 BAR", 4.0f },          { "2 BARS", 8.0f },       { "4 BARS", 16.0f },
    { "8 BARS", 32.0f },
} };

static_assert (static_cast<size_t> (table[speedBpm].maximum) + 1 == noteValues.size(), "speedBpm chooses among the note values");

/** The longest cycle, far from integer overflow at absurd tempi or sample rates. */
inline constexpr int maxCycleLength = 1 << 30;

/** One cycle's length in samples: a note value at the tempo while synced, the free length
    otherwise; at least one sample and at most maxCycleLength. The engine restarts its
    pass by it and the tools mark passes by it, so both take these single-precision steps. */
int cycleLengthInSamples (bool synced, int noteIndex, float freeMilliseconds, float bpm, float sampleRate) noexcept;

/** A toggle's raw value as every reader takes it: on when not zero. */
inline bool isOn (double toggleValue) noexcept
{
    return ! juce::exactlyEqual (toggleValue, 0.0);
}

/** The identifiers in host order ("angle" ... "output"). */
const juce::StringArray& allIDs();

/** The texts of the "speedBpm" choices, index 0 ("1/64 T") to 21 ("8 BARS"). */
juce::StringArray divisionTexts();

/** A value as the window shows it: "45 deg", "1/4 D", "1.00 s", "on", "50.00 %", "0 dB". */
juce::String valueText (const Info&, double value);

/** The text a label's field opens with for typing a new value: the value's text, except
    that an angle is the number alone and without the zero rule ("0.004", not "0 deg"). */
juce::String entryText (const Info&, double value);

/** The range with its unit, without the window's fixed decimals: "0 to 360 deg",
    "200 ms to 10 s", "1/64 T to 8 BARS", "on or off". */
juce::String rangeText (const Info&);

/** A number with its unit, without fixed decimals ("1 s", "0.01 %"). */
juce::String quantityText (Kind, double value);

/** The parameters in the order the host sees them, built from `table`. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace Parameters

// The identifiers and names as JUCE strings, for the code that looks parameters up.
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
