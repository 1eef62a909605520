#pragma once

#include "Parameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

namespace tarnwell::render
{
//==============================================================================
// The plug-in's parameters come from its own table (source/Parameters.h): adding one
// there adds its option here.
using ValueKind = Parameters::Kind;
using ParameterOption = Parameters::Info;

/** The parameters in the plug-in's own order; defaults and ranges are the plug-in's. */
const std::array<ParameterOption, Parameters::count>& parameterOptions();

/** Index of a parameter in parameterOptions(), or -1. */
int findParameterOption (const juce::String& identifier);

/** The note values of the tempo-synced cycle, shortest first, as the window shows them. */
const juce::StringArray& divisionTexts();

//==============================================================================
/** One file to render and where its result goes (the PNG beside the WAV). */
struct RenderJob
{
    juce::File input;  // none: the built-in demo signal
    juce::File output; // the WAV
};

/** Everything one render needs, as given on the command line. */
struct RenderSettings
{
    juce::File input;  // none: the built-in demo signal
    juce::File output; // the WAV; the PNG goes beside it

    /** Several inputs (files, or the .wav files of a folder): each its own render, its
        own plug-in instance, on `jobs` worker threads. Empty for a single render. */
    std::vector<RenderJob> batch;
    juce::File outDir;    // where outputs go instead of beside their inputs
    int jobs = 0;         // worker threads; 0: one per core

    juce::File plugin; // the Tarnwell.vst3 or Tarnwell.lv2 bundle
    double tempo = 120.0;
    int sampleRate = 0; // 0: the input file's own rate
    int blockSize = 512;
    bool playing = true;
    double demoSeconds = 8.0;
    bool showHelp = false;
    bool listPresets = false;

    /** A .vstpreset file to start from (--preset PATH); a factory preset given by name
        is already filled into `parameters`. */
    juce::File presetFile;

    /** Values given for the parameters, in parameterOptions() order: real values in
        the parameter's unit, the note value's index, or 0 / 1 for the toggle. Options
        given on the command line win over the preset's values. */
    std::array<std::optional<double>, Parameters::count> parameters;
};

constexpr int defaultDemoSampleRate = 44100;

/** Reads the arguments (without the program name). On failure the result carries one
    line naming the option and what is wrong with it; defaults that depend on other
    options (output paths, plug-in bundle, the batch's files) are filled in on success. */
juce::Result parseCommandLine (const juce::StringArray& arguments, RenderSettings& settings);

/** The --help text: every option with its range and default. */
juce::String helpText();

//==============================================================================
/** Reads one parameter value as typed on the command line. */
std::optional<double> parseParameterValue (const ParameterOption& option, const juce::String& text,
                                           juce::String& error);

/** A value as plain text for the plug-in's own parser: the number without unit, the
    note value's text, "On" or "Off". */
juce::String parameterTextForPlugin (const ParameterOption& option, double value);

/** The bundle to load when --plugin is not given: the installed one if there is one,
    else the one in the build tree that this program was built with. */
juce::File defaultPluginBundle();

//==============================================================================
/** The output WAV of an input: "<name>-tarnwell.wav" beside it, or in outDir if given. */
juce::File outputFor (const juce::File& input, const juce::File& outDir);
} // namespace tarnwell::render
