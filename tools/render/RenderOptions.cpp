/*
 * Turns the tarnwell-render command line into a RenderSettings and writes the --help text.
 * parseCommandLine walks the arguments once, sending host options to applyHostOption and parameter
 * options to parseParameterValue, and collects input paths. Only after the walk does it lay the
 * parameter values over any preset and expand inputs and folders into batch jobs named by
 * outputFor. Numbers with units go through readQuantity and readNumber, which share the unit
 * tables and the range checks used in messages. parameterTextForPlugin turns a parsed value back
 * into text for the plug-in's own parser, and helpText builds its table from the same parameter
 * table and limits.
 */
#include "RenderOptions.h"

#include "FactoryPresets.h"
#include "TypedValues.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#ifndef TARNWELL_BUILD_BUNDLE
 // The build can define the path of the bundle it produced; defaultPluginBundle falls back to it.
 #define TARNWELL_BUILD_BUNDLE ""
#endif

namespace tarnwell::render
{
namespace
{
    // Host settings a DAW offers; the engine itself would take any positive tempo.
    constexpr double minTempo = 20.0, maxTempo = 999.0;
    // Limits for --rate, --block, --seconds and --jobs; values outside them are rejected, and
    // helpText prints the same numbers.
    constexpr int minSampleRate = 8000, maxSampleRate = 384000;
    constexpr int minBlockSize = 1, maxBlockSize = 16384;
    constexpr double minDemoSeconds = 0.1, maxDemoSeconds = 600.0;
    constexpr int maxJobs = 256;

    /** Our own outputs in a folder given as input are not rendered again. */
    const juce::String outputSuffix { "-tarnwell.wav" };

    /** The .wav files of a folder (not its sub-folders), by name. */
    juce::Array<juce::File> wavFilesIn (const juce::File& folder)
    {
        juce::Array<juce::File> files;

        // Only this folder's own files; names ending in outputSuffix and hidden names starting
        // with '.' are skipped, so running again on a folder does not render its earlier outputs.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            if (file.hasFileExtension ("wav") && ! file.getFileName().endsWithIgnoreCase (outputSuffix)
                && ! file.getFileName().startsWithChar ('.'))
                files.add (file);

        // Sorted, so the batch order and the order of reports are the same on every run.
        files.sort();
        return files;
    }

    struct UnitScale
    {
        const char* unit; // lower case; "" for a bare number
        double scale;
    };

    std::optional<double> readQuantity (const juce::String& text, std::initializer_list<UnitScale> units)
    {
        // A decimal number (no exponent, no hex, no "inf") and one of the units.
        const auto number = TypedValues::leadingNumber (text.trim(), false);

        if (! number || ! std::isfinite (number->value))
            return {};

        // The rest after the number is trimmed and lower-cased, so "48kHz", "48 KHZ" and "48 khz"
        // all match "khz"; a non-finite number or a unit not in the list gives no value.
        const auto unit = number->rest.trim().toLowerCase();

        // The first matching unit wins and "" matches a bare number; with { "khz", 1000 }, 48 kHz
        // gives 48000.
        for (const auto& u : units)
            if (unit == u.unit)
                return number->value * u.scale;

        return {};
    }

    juce::String compactNumber (double value)
    {
        // juce::String's own formatting of a double, used for the tempo and demo-length limits in
        // --help.
        return juce::String (value);
    }

    const char* examplesFor (ValueKind kind)
    {
        // Each text follows "is not" in a message, as in "'x' is not a gain such as -3.5 or -3.5
        // dB".
        switch (kind)
        {
            case ValueKind::degrees:      return "a number of degrees such as 135 or 135 deg";
            case ValueKind::milliseconds: return "a time such as 1500, 1500 ms or 1.5 s";
            case ValueKind::percent:      return "a percentage such as 80 or 80 %";
            case ValueKind::decibels:     return "a gain such as -3.5 or -3.5 dB";
            case ValueKind::division:     return "a note value";
            case ValueKind::toggle:       return "on or off";
        }

        // Reached only for a value outside the enum.
        return "";
    }

    /** The placeholder for a value in --help. */
    const char* valueNameFor (ValueKind kind)
    {
        switch (kind)
        {
            case ValueKind::degrees:      return "DEG";
            case ValueKind::division:     return "NOTE";
            case ValueKind::milliseconds: return "TIME";
            case ValueKind::toggle:       return "on|off";
            case ValueKind::percent:      return "PCT";
            case ValueKind::decibels:     return "DB";
        }

        return "";
    }

    /** What --help adds to a parameter's meaning: --output is easily taken for the file. */
    juce::String remarkFor (const ParameterOption& option)
    {
        // Only the "output" parameter gets a remark.
        return juce::String (option.identifier) == "output" ? " (the file is -o)" : "";
    }

    juce::String withoutSpaces (const juce::String& text)
    {
        // Spaces and tabs are removed and letters upper-cased, so "1/4d" and "1/4 D" compare
        // equal.
        return text.removeCharacters (" \t").toUpperCase();
    }

    //==============================================================================
    /** The options that are not plug-in parameters. */
    enum class HostOption
    {
        output,
        plugin,
        tempo,
        rate,
        block,
        transport,
        seconds,
        preset,
        outDir,
        jobs
    };

    struct HostOptionName
    {
        const char* name;
        HostOption option;
    };

    // Matched exactly and case-sensitively; -o and --out both map to HostOption::output, and
    // parseCommandLine counts them as one option.
    constexpr HostOptionName hostOptionNames[] {
        { "-o", HostOption::output },       { "--out", HostOption::output },   { "--plugin", HostOption::plugin },
        { "--tempo", HostOption::tempo },   { "--rate", HostOption::rate },    { "--block", HostOption::block },
        { "--transport", HostOption::transport }, { "--seconds", HostOption::seconds },
        { "--preset", HostOption::preset }, { "--out-dir", HostOption::outDir }, { "--jobs", HostOption::jobs },
    };

    std::optional<HostOption> findHostOption (const juce::String& name)
    {
        for (const auto& entry : hostOptionNames)
            if (name == entry.name)
                return entry.option;

        return {};
    }

    juce::File fileFromArgument (const juce::String& path)
    {
        // A relative path resolves against the current folder; an absolute path is kept as it is.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    /** Reads a number within a range (a whole one for an integral `Number`) in one of the
        given units; `what` names the option in messages. */
    template <typename Number>
    juce::Result readNumber (const juce::String& what, const juce::String& text, Number minimum, Number maximum,
                             std::initializer_list<UnitScale> units, const juce::String& unitName,
                             const juce::String& examples, Number& result)
    {
        // readQuantity checks the form and the unit and scales; the whole-number and range checks
        // then work on the scaled value.
        const auto value = readQuantity (text, units);

        if (! value)
            return juce::Result::fail (what + ": '" + text + "' is not " + examples);

        auto number = *value;

        if constexpr (std::is_integral_v<Number>)
        {
            // Rounding allows for floating-point error from scaling: "44.1 kHz" scales to about
            // 44100 and passes, while "44.1005 kHz" is 44100.5 and is refused as not whole.
            number = std::round (*value);

            if (std::abs (*value - number) > 1.0e-6)
                return juce::Result::fail (what + ": '" + text + "' is not a whole number of " + unitName);
        }

        // The range is checked after scaling and rounding, so "8 kHz" is compared as 8000 against
        // 8000 to 384000.
        if (number < minimum || number > maximum)
            return juce::Result::fail (what + ": '" + text + "' is out of range: " + juce::String (minimum) + " to "
                                       + juce::String (maximum) + " " + unitName);

        result = static_cast<Number> (number);
        return juce::Result::ok();
    }

    /** A factory preset's name fills in every value; a .vstpreset file is loaded into the
        plug-in before the values given as options. */
    juce::Result readPreset (const juce::String& name, const juce::String& value, RenderSettings& settings)
    {
        // A factory preset name is tried first; it sets every parameter, and parameter options are
        // laid over it later by parseCommandLine.
        if (const auto* preset = findFactoryPreset (value))
        {
            for (size_t i = 0; i < settings.parameters.size(); ++i)
                settings.parameters[i] = preset->values[i];

            return juce::Result::ok();
        }

        const auto file = fileFromArgument (value);

        // A name ending in .vstpreset is taken as a file even when missing, so a mistyped path
        // reports a missing file rather than an unknown preset; any existing file counts, whatever
        // its extension.
        if (value.endsWithIgnoreCase (".vstpreset") || file.existsAsFile())
        {
            if (! file.existsAsFile())
                return juce::Result::fail (name + ": there is no preset file '" + value + "'");

            // Only the path is kept here; the file's contents are read when the plug-in is loaded.
            settings.presetFile = file;
            return juce::Result::ok();
        }

        return juce::Result::fail (name + ": '" + value + "' is neither a factory preset nor a .vstpreset file; "
                                   "--list-presets lists the factory presets");
    }

    juce::Result applyHostOption (HostOption option, const juce::String& name, const juce::String& value,
                                  RenderSettings& settings)
    {
        switch (option)
        {
            case HostOption::output:
                // The .wav ending is required because the PNG path is made by changing the
                // extension of this one.
                if (! value.endsWithIgnoreCase (".wav"))
                    return juce::Result::fail (name + ": '" + value + "' must end in .wav (the picture goes beside it as .png)");
                settings.output = fileFromArgument (value);
                return juce::Result::ok();

            case HostOption::plugin:
                settings.plugin = fileFromArgument (value);
                return juce::Result::ok();

            case HostOption::tempo:
                return readNumber (name, value, minTempo, maxTempo, { { "", 1.0 }, { "bpm", 1.0 } }, "BPM",
                                 "a tempo such as 120 or 120 BPM", settings.tempo);

            case HostOption::rate:
                return readNumber (name, value, minSampleRate, maxSampleRate,
                                        { { "", 1.0 }, { "hz", 1.0 }, { "khz", 1000.0 } }, "Hz",
                                        "a sample rate such as 48000, 48000 Hz or 48 kHz", settings.sampleRate);

            case HostOption::block:
                return readNumber (name, value, minBlockSize, maxBlockSize, { { "", 1.0 }, { "samples", 1.0 } },
                                        "samples", "a number of samples such as 512", settings.blockSize);

            case HostOption::transport:
                // Case-insensitive: "Playing" and "STOPPED" are accepted.
                if (value.equalsIgnoreCase ("playing"))
                    settings.playing = true;
                else if (value.equalsIgnoreCase ("stopped"))
                    settings.playing = false;
                else
                    return juce::Result::fail (name + ": '" + value + "' is neither playing nor stopped");
                return juce::Result::ok();

            case HostOption::seconds:
                return readNumber (name, value, minDemoSeconds, maxDemoSeconds, { { "", 1.0 }, { "s", 1.0 } }, "s",
                                 "a length in seconds such as 8 or 8 s", settings.demoSeconds);

            case HostOption::preset:
                return readPreset (name, value, settings);

            case HostOption::outDir:
                settings.outDir = fileFromArgument (value);
                // The folder must already exist; it is not created.
                if (! settings.outDir.isDirectory())
                    return juce::Result::fail (name + ": '" + value + "' is not a folder");
                return juce::Result::ok();

            case HostOption::jobs:
                return readNumber (name, value, 1, maxJobs, { { "", 1.0 }, { "threads", 1.0 } }, "threads",
                                        "a number of worker threads such as 2", settings.jobs);
        }

        // Reached only for a value outside the enum.
        return juce::Result::ok();
    }
} // namespace

//==============================================================================
const std::array<ParameterOption, Parameters::count>& parameterOptions()
{
    return Parameters::table;
}

// Linear search by exact identifier; -1 when none matches, which parseCommandLine reads as "not a
// parameter option".
int findParameterOption (const juce::String& identifier)
{
    const auto& options = parameterOptions();

    for (size_t i = 0; i < options.size(); ++i)
        if (identifier == options[i].identifier)
            return static_cast<int> (i);

    return -1;
}

const juce::StringArray& divisionTexts()
{
    // Built once on first use and shared; a division value is an index into this list.
    static const juce::StringArray texts = Parameters::divisionTexts();
    return texts;
}

//==============================================================================
std::optional<double> parseParameterValue (const ParameterOption& option, const juce::String& text, juce::String& error)
{
    const auto name = juce::String ("--") + option.identifier;

    // A note value is matched as text and becomes its index into divisionTexts, which is the value
    // stored for the parameter.
    if (option.kind == ValueKind::division)
    {
        // Spaces and letter case carry no meaning in a note value, so "1/4d" is "1/4 D".
        const auto wanted = withoutSpaces (text);

        // The emptiness check keeps a blank value from matching any entry.
        for (int i = 0; i < divisionTexts().size(); ++i)
            if (wanted.isNotEmpty() && withoutSpaces (divisionTexts()[i]) == wanted)
                return static_cast<double> (i);

        error = name + ": '" + text + "' is not a note value; use one of " + divisionTexts().joinIntoString (", ");
        return {};
    }

    if (option.kind == ValueKind::toggle)
    {
        // Trimmed and case-insensitive; only on and off are accepted, not 1, 0, yes or no.
        if (text.trim().equalsIgnoreCase ("on"))
            return 1.0;
        if (text.trim().equalsIgnoreCase ("off"))
            return 0.0;

        error = name + ": '" + text + "' is neither on nor off";
        return {};
    }

    std::optional<double> value;

    switch (option.kind)
    {
        // Unit tables per kind: for milliseconds a bare number or "ms" is taken as is and "s" is
        // multiplied by 1000, so "1.5 s" gives 1500.
        case ValueKind::degrees:      value = readQuantity (text, { { "", 1.0 }, { "deg", 1.0 }, { "degrees", 1.0 }, { "\xc2\xb0", 1.0 } }); break;
        case ValueKind::milliseconds: value = readQuantity (text, { { "", 1.0 }, { "ms", 1.0 }, { "s", 1000.0 } }); break;
        case ValueKind::percent:      value = readQuantity (text, { { "", 1.0 }, { "%", 1.0 } }); break;
        case ValueKind::decibels:     value = readQuantity (text, { { "", 1.0 }, { "db", 1.0 } }); break;
        case ValueKind::division:
        case ValueKind::toggle:       break;
    }

    if (! value)
    {
        error = name + ": '" + text + "' is not " + examplesFor (option.kind);
        return {};
    }

    // Checked on the scaled value before snapping, so a value just outside the range is refused
    // rather than pulled in; snapping then counts steps from the minimum: with minimum 0 and step
    // 0.5, 1.3 gives round (2.6) = 3 steps, so 1.5.
    if (*value < option.minimum || *value > option.maximum)
    {
        error = name + ": '" + text + "' is out of range: " + Parameters::rangeText (option);
        return {};
    }

    // The plug-in keeps its values on a grid; snapping here lets the picture and the
    // text sent to the plug-in show the value that is actually used.
    return option.minimum + option.step * std::round ((*value - option.minimum) / option.step);
}

juce::String parameterTextForPlugin (const ParameterOption& option, double value)
{
    switch (option.kind)
    {
        // A division value is an index into divisionTexts, and a toggle becomes "On" or "Off".
        case ValueKind::division: return divisionTexts()[(int) value];
        case ValueKind::toggle:   return Parameters::isOn (value) ? "On" : "Off";
        case ValueKind::degrees:
        case ValueKind::milliseconds:
        case ValueKind::percent:
        case ValueKind::decibels: break;
    }

    // Two decimals when the step is finer than 1, none otherwise: 135 becomes "135", and -3.5 with
    // a step of 0.1 becomes "-3.50".
    return juce::String (value, option.step < 1.0 ? 2 : 0);
}

juce::File defaultPluginBundle()
{
    // A bundle installed in the user's ~/.vst3 folder takes precedence over the one the build
    // names.
    const auto installed = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Tarnwell.vst3");

    if (installed.isDirectory())
        return installed;

    return juce::File (juce::String (TARNWELL_BUILD_BUNDLE));
}

//==============================================================================
juce::Result parseCommandLine (const juce::StringArray& arguments, RenderSettings& settings)
{
    // Starts from the defaults, so nothing from an earlier parse carries over.
    settings = {};

    // Help and the preset list are looked for anywhere among the arguments before anything is
    // parsed, so they work even beside invalid options.
    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        settings.showHelp = true;
        return juce::Result::ok();
    }

    if (arguments.contains ("--list-presets"))
    {
        settings.listPresets = true;
        return juce::Result::ok();
    }

    // Values given as options change single values of a preset, wherever they stand.
    std::array<std::optional<double>, Parameters::count> givenValues;

    juce::StringArray given;
    juce::Array<juce::File> inputs;
    // Which options and inputs appeared, for the checks after the loop.
    bool outputGiven = false, pluginGiven = false, secondsGiven = false, inputGiven = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // Anything not starting with '-', and a lone "-", is taken as an input path.
        if (! argument.startsWith ("-") || argument == "-")
        {
            inputs.add (fileFromArgument (argument));
            inputGiven = true;
            continue;
        }

        juce::String name = argument, value;
        bool hasValue = false;

        // Only long options take the --name=value form; "-o=x" is looked up whole and rejected as
        // unknown.
        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            name = argument.upToFirstOccurrenceOf ("=", false, false);
            value = argument.fromFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }

        const auto hostOption = findHostOption (name);
        // A name is tried both as a host option and as a parameter; "--out" is a host option while
        // "--output" is the parameter, and the hostOption branch below is taken first.
        const int parameterIndex = name.startsWith ("--") ? findParameterOption (name.substring (2)) : -1;

        if (! hostOption && parameterIndex < 0)
            return juce::Result::fail ("unknown option '" + name + "'; see --help");

        if (! hasValue)
        {
            // The next argument is the value whatever it looks like: "--tempo -o" takes "-o" as
            // the tempo and fails there.
            if (i + 1 >= arguments.size())
                return juce::Result::fail (name + " needs a value");

            value = arguments[++i];
        }

        if (value.trim().isEmpty())
            return juce::Result::fail (name + " needs a value");

        // -o and --out are one option.
        const auto canonicalName = (hostOption && *hostOption == HostOption::output) ? juce::String ("--out") : name;

        // Each option may appear once; "-o a.wav --out b.wav" is refused as given twice.
        if (given.contains (canonicalName))
            return juce::Result::fail (name + " is given twice");

        given.add (canonicalName);

        if (hostOption)
        {
            if (const auto result = applyHostOption (*hostOption, name, value, settings); result.failed())
                return result;

            outputGiven = outputGiven || *hostOption == HostOption::output;
            pluginGiven = pluginGiven || *hostOption == HostOption::plugin;
            secondsGiven = secondsGiven || *hostOption == HostOption::seconds;
            continue;
        }

        juce::String error;
        const auto parsed = parseParameterValue (parameterOptions()[(size_t) parameterIndex], value, error);

        if (! parsed)
            return juce::Result::fail (error);

        // Kept aside rather than applied, so that --preset, wherever it stands, is laid down
        // first.
        givenValues[(size_t) parameterIndex] = *parsed;
    }

    // Given values override single preset values: "--mix 50 --preset X" keeps X but with mix 50.
    for (size_t i = 0; i < givenValues.size(); ++i)
        if (givenValues[i])
            settings.parameters[i] = givenValues[i];

    // --seconds sizes the demo signal only.
    if (secondsGiven && inputGiven)
        return juce::Result::fail ("--seconds sets the length of the demo signal and cannot be used with an input file");

    // One plain file is a single render; two or more inputs, or one folder, make a batch.
    const bool isBatch = inputs.size() > 1 || (inputs.size() == 1 && inputs[0].isDirectory());

    if (isBatch)
    {
        if (outputGiven)
            return juce::Result::fail ("--out names the output of one input; with several, use --out-dir");

        for (const auto& input : inputs)
        {
            const auto files = input.isDirectory() ? wavFilesIn (input) : juce::Array<juce::File> { input };

            // An empty folder is an error rather than a batch with nothing in it.
            if (input.isDirectory() && files.isEmpty())
                return juce::Result::fail ("there are no .wav files in the folder '" + input.getFullPathName() + "'");

            for (const auto& file : files)
            {
                // Each job's output comes from outputFor, placed in --out-dir when given.
                const RenderJob job { file, outputFor (file, settings.outDir) };

                // A file named twice (itself and by its folder, say) is rendered once.
                if (std::any_of (settings.batch.begin(), settings.batch.end(), [&file] (const auto& other) { return other.input == file; }))
                    continue;

                // With --out-dir d, a/x.wav and b/x.wav would both map to d/x-tarnwell.wav; such a
                // pair fails the whole command line.
                for (const auto& other : settings.batch)
                    if (other.output == job.output)
                        return juce::Result::fail ("'" + other.input.getFullPathName() + "' and '" + file.getFullPathName()
                                                   + "' would both be written to '" + job.output.getFullPathName() + "'");

                settings.batch.push_back (job);
            }
        }
    }
    else if (inputGiven)
    {
        settings.input = inputs[0];
    }

    // Without --out: beside the input (or in --out-dir), or tarnwell-demo.wav in the current
    // folder for the demo signal.
    if (! outputGiven)
        settings.output = inputGiven ? outputFor (settings.input, settings.outDir) : fileFromArgument ("tarnwell-demo.wav");

    // Checked after the inputs are known, so a folder input counts as an input here.
    if (settings.outDir != juce::File() && ! inputGiven)
        return juce::Result::fail ("--out-dir is for input files; the demo signal goes to --out");

    // --jobs cannot yield 0 since its minimum is 1, so 0 here means it was not given; 12 CPUs give
    // 12 jobs, capped at maxJobs.
    if (settings.jobs == 0)
        settings.jobs = juce::jlimit (1, maxJobs, juce::SystemStats::getNumCpus());

    // An explicit --plugin path is kept even if it does not exist; load() reports that later.
    if (! pluginGiven)
        settings.plugin = defaultPluginBundle();

    return juce::Result::ok();
}

juce::File outputFor (const juce::File& input, const juce::File& outDir)
{
    // /music/take.wav gives take-tarnwell.wav, in outDir when given, else in /music.
    const auto name = input.getFileNameWithoutExtension() + outputSuffix;
    return outDir != juce::File() ? outDir.getChildFile (name) : input.getSiblingFile (name);
}

//==============================================================================
juce::String helpText()
{
    juce::String text;

    // Two columns, the right one wrapped at word boundaries to fit 80 characters;
    // glued texts (a value with its unit, a range) are never split.
    const juce::String glue { "\x01" };
    // Spaces inside glued texts become the glue character, so the word splitter sees one word;
    // flush turns them back into spaces.
    const auto glued = [&glue] (const juce::String& words) { return words.replace (" ", glue); };

    const auto line = [&text, &glue] (const juce::String& left, const juce::String& right)
    {
        // 80 columns in all: 24 for the option, 56 for its text.
        constexpr int leftWidth = 24, rightWidth = 80 - leftWidth;
        auto words = juce::StringArray::fromTokens (right, " ", "");
        juce::String current;
        bool first = true;

        const auto flush = [&]
        {
            // Only an entry's first row carries the option, indented by two spaces; continuation
            // rows pad an empty left column, and a left text longer than 22 characters pushes its
            // row's text to the right.
            text << juce::String ("  " + (first ? left : juce::String())).paddedRight (' ', leftWidth)
                 << current.replace (glue, " ") << "\n";
            current.clear();
            first = false;
        };

        for (const auto& word : words)
        {
            // A break happens only when current already holds words, so a single word longer than
            // 56 characters still gets a row of its own.
            if (current.isNotEmpty() && current.length() + 1 + word.length() > rightWidth)
                flush();

            current << (current.isEmpty() ? "" : " ") << word;
        }

        // Writes the last row; an empty right text still prints one row with the option.
        flush();
    };

    text << "Usage: tarnwell-render [options] [input.wav | inputs.wav... | folder...]\n"
            "\n"
            "Renders a WAV file (mono or stereo), or a built-in demo signal when none is\n"
            "given, through the Tarnwell plug-in (VST3 or LV2) the way a host plays it, and\n"
            "writes a 32-bit float WAV and, beside it, a PNG picture of the pass: the level\n"
            "of left and right over time with the start of every pass marked, and a\n"
            "spectrogram. Several files, or folders (their .wav files, not those ending in\n"
            "-tarnwell.wav), are rendered as a batch: each file through a plug-in instance of\n"
            "its own, on worker threads, with the same result as rendering it alone.\n"
            "\n"
            "Files and host:\n";
    line ("-o, --out FILE", "output WAV (default: <input>-tarnwell.wav beside the input, or tarnwell-demo.wav "
                            "in the current folder for the demo signal)");
    line ("--out-dir FOLDER", "write the outputs (<input>-tarnwell.wav and .png) into this folder instead of "
                              "beside their inputs");
    line ("--jobs N", "worker threads for a batch, 1 to " + juce::String (maxJobs) + " (default: one per core)");
    line ("--plugin PATH", "Tarnwell.vst3 or Tarnwell.lv2 bundle to load (default: ~/.vst3/Tarnwell.vst3 if "
                           "installed, else the one this program was built with)");
    line ("--tempo BPM", "host tempo, " + compactNumber (minTempo) + " to " + compactNumber (maxTempo) + " BPM (default: 120)");
    line ("--rate HZ", "sample rate, " + juce::String (minSampleRate) + " to " + juce::String (maxSampleRate)
                           + " Hz, or as 44.1 kHz (default: the input's own rate, " + juce::String (defaultDemoSampleRate)
                           + " for the demo; an input at another rate is resampled)");
    line ("--block N", "block size, " + juce::String (minBlockSize) + " to " + juce::String (maxBlockSize)
                           + " samples (default: 512)");
    line ("--transport STATE", "playing or stopped (default: playing); stopped passes the sound through the gain "
                               "stages only");
    line ("--seconds S", "length of the demo signal, " + compactNumber (minDemoSeconds) + " to "
                             + compactNumber (maxDemoSeconds) + " s (default: 8)");
    line ("--preset NAME", "start from a factory preset, or from a .vstpreset file given by its path; "
                           "parameter options change single values of it");
    line ("--list-presets", "list the factory presets (name, category, what it is for)");
    line ("-h, --help", "show this text");

    text << "\n"
            "Plug-in parameters, by identifier, in the units the plug-in's window shows\n"
            "(the unit may be left out; a time without unit is in ms):\n";

    for (const auto& option : parameterOptions())
    {
        // Divisions and toggles have no numeric range; divisions list their note values instead,
        // each glued so a value like "1/4 D" is not split.
        const bool hasRange = option.kind != ValueKind::division && option.kind != ValueKind::toggle;
        juce::StringArray divisions;

        if (option.kind == ValueKind::division)
            for (const auto& division : divisionTexts())
                divisions.add (glued (division));

        // Left column "--identifier PLACEHOLDER"; right column the meaning, any remark, the range,
        // the default shown through Parameters::valueText and, for divisions, the note values.
        line (juce::String ("--") + option.identifier + " " + valueNameFor (option.kind),
              juce::String (option.meaning) + remarkFor (option) + (hasRange ? ", " + glued (Parameters::rangeText (option)) : juce::String())
                  + " " + glued ("(default: " + Parameters::valueText (option, option.defaultValue) + ")")
                  + (divisions.isEmpty() ? juce::String() : ": " + divisions.joinIntoString (", ")));
    }

    text << "\n"
            "Errors print one line and exit with status 2 (command line) or 1 (anything\n"
            "else), leaving no output file behind. In a batch, a file that fails is reported\n"
            "and the others go on; the status is 1 if any failed. Progress goes to standard\n"
            "error when it is a terminal; the paths written go to standard output.\n";
    return text;
}
} // namespace tarnwell::render
