#include "RenderCommand.h"

#include "AudioFiles.h"
#include "DemoSignal.h"
#include "FactoryPresets.h"
#include "PassPicture.h"
#include "PluginRenderer.h"
#include "RenderOptions.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>

#include <unistd.h>

namespace tarnwell::render
{
namespace
{
    std::atomic<bool> interruptRequested { false };
    static_assert (std::atomic<bool>::is_always_lock_free, "set from a signal handler");

    extern "C" void requestInterrupt (int)
    {
        interruptRequested = true;
    }

    /** Ctrl-C or a kill stops the render cleanly, so that no temporary file is left. */
    class ScopedInterruptHandler final
    {
    public:
        ScopedInterruptHandler()
        {
            interruptRequested = false;
            previousInterrupt = std::signal (SIGINT, requestInterrupt);
            previousTerminate = std::signal (SIGTERM, requestInterrupt);
        }

        ~ScopedInterruptHandler()
        {
            std::signal (SIGINT, previousInterrupt);
            std::signal (SIGTERM, previousTerminate);
        }

    private:
        void (*previousInterrupt) (int) = SIG_DFL;
        void (*previousTerminate) (int) = SIG_DFL;

        JUCE_DECLARE_NON_COPYABLE (ScopedInterruptHandler)
    };

    //==============================================================================
    /** A one-line bar on standard error, redrawn in place; nothing at all when disabled. */
    class ProgressBar final
    {
    public:
        explicit ProgressBar (bool shouldDraw) : enabled (shouldDraw) {}

        ~ProgressBar() { clear(); }

        void update (double fraction)
        {
            const int percent = juce::jlimit (0, 100, static_cast<int> (fraction * 100.0));

            if (! enabled || percent == lastPercent)
                return;

            lastPercent = percent;
            constexpr int width = 40;
            const int filled = percent * width / 100;
            std::fprintf (stderr, "\rrendering [%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                          juce::String::repeatedString ("-", width - filled).toRawUTF8(), percent);
            std::fflush (stderr);
        }

        void clear()
        {
            if (enabled && lastPercent >= 0)
            {
                std::fputs ("\r\033[K", stderr);
                std::fflush (stderr);
            }

            lastPercent = -1;
        }

    private:
        bool enabled;
        int lastPercent = -1;

        JUCE_DECLARE_NON_COPYABLE (ProgressBar)
    };

    //==============================================================================
    const juce::String separator = juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));

    juce::String channelsText (int numChannels)
    {
        return numChannels == 1 ? "mono" : "stereo";
    }

    juce::String rateText (double sampleRate)
    {
        const bool whole = std::fmod (sampleRate, 1000.0) == 0.0;
        return juce::String (sampleRate / 1000.0, whole ? 0 : 1) + " kHz";
    }

    juce::String durationText (int numSamples, double sampleRate)
    {
        return juce::String (numSamples / sampleRate, 2) + " s";
    }

    using ParameterValues = std::array<double, Parameters::count>;

    double valueOf (const ParameterValues& values, const char* identifier)
    {
        return values[(size_t) findParameterOption (identifier)];
    }

    juce::String shownValue (const ParameterValues& values, const char* identifier)
    {
        return Parameters::valueText (parameterOptions()[(size_t) findParameterOption (identifier)], valueOf (values, identifier));
    }

    /** The plug-in's settings as its window would show them, the active speed only. */
    juce::String parameterSummary (const ParameterValues& values)
    {
        juce::StringArray items;

        for (const auto* identifier : { "angle", "speed", "vol", "pitch", "verb", "input", "mix", "output" })
        {
            if (juce::String (identifier) == "speed")
                items.add (valueOf (values, "speedSync") != 0.0 ? "speed " + shownValue (values, "speedBpm") + " (sync)"
                                                                : "speed " + shownValue (values, "speedFree") + " (free)");
            else
                items.add (juce::String (identifier) + " " + shownValue (values, identifier));
        }

        return items.joinIntoString (separator);
    }

    /** A path with the home folder shortened to "~", as people write it. */
    juce::String pathForPeople (const juce::File& file)
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        return file.isAChildOf (home) ? "~/" + file.getRelativePathFrom (home) : file.getFullPathName();
    }

    juce::Result checkOutputPlace (const juce::File& file)
    {
        if (file.isDirectory())
            return juce::Result::fail ("cannot write " + file.getFullPathName() + ": it is a folder");

        if (! file.getParentDirectory().isDirectory())
            return juce::Result::fail ("cannot write " + file.getFullPathName() + ": the folder "
                                       + file.getParentDirectory().getFullPathName() + " does not exist");

        return juce::Result::ok();
    }

    juce::Result renderToFiles (const RenderSettings& settings)
    {
        const ScopedInterruptHandler interruptHandler;
        const auto pngFile = settings.output.withFileExtension ("png");

        for (const auto& file : { settings.output, pngFile })
            if (const auto result = checkOutputPlace (file); result.failed())
                return result;

        //==============================================================================
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
        juce::String sourceName;

        if (settings.input != juce::File())
        {
            if (const auto result = readWavFile (settings.input, audio, sampleRate); result.failed())
                return result;

            if (settings.sampleRate > 0 && settings.sampleRate != sampleRate)
            {
                resample (audio, sampleRate, settings.sampleRate);
                sampleRate = settings.sampleRate;
            }

            sourceName = settings.input.getFileName();
        }
        else
        {
            sampleRate = settings.sampleRate > 0 ? settings.sampleRate : defaultDemoSampleRate;
            audio = makeDemoSignal (sampleRate, settings.demoSeconds);
            sourceName = "demo signal";
        }

        //==============================================================================
        PluginRenderer renderer;

        if (const auto result = renderer.load (settings.plugin, sampleRate, settings.blockSize, audio.getNumChannels()); result.failed())
            return result;

        if (settings.presetFile != juce::File())
            if (const auto result = renderer.loadPresetFile (settings.presetFile); result.failed())
                return result;

        ParameterValues values {};

        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto& parameter = parameterOptions()[i];

            if (settings.parameters[i])
                if (const auto result = renderer.setParameter (parameter, *settings.parameters[i]); result.failed())
                    return result;

            if (const auto result = renderer.getParameter (parameter, values[i]); result.failed())
                return result;
        }

        const double seconds = audio.getNumSamples() / sampleRate;
        const double startTime = juce::Time::getMillisecondCounterHiRes();

        {
            ProgressBar progressBar (isatty (fileno (stderr)) != 0 && seconds > 1.0);

            const auto result = renderer.render (audio, settings.tempo, settings.playing, [&progressBar] (double fraction)
            {
                progressBar.update (fraction);
                return ! interruptRequested.load();
            });

            if (result.failed())
                return result;
        }

        const double renderSeconds = (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0;

        //==============================================================================
        PassPictureInfo info;
        info.sampleRate = sampleRate;
        info.title = "Tarnwell" + separator + sourceName + separator + durationText (audio.getNumSamples(), sampleRate) + " "
                     + channelsText (audio.getNumChannels()) + ", " + rateText (sampleRate);
        info.details.add (parameterSummary (values));
        info.details.add ("tempo " + juce::String (settings.tempo) + " BPM" + separator + "transport "
                          + (settings.playing ? "playing" : "stopped") + separator + "block " + juce::String (settings.blockSize)
                          + separator + pathForPeople (settings.plugin));

        if (settings.playing)
            info.cycleLength = cycleLengthInSamples (valueOf (values, "speedSync") != 0.0, static_cast<int> (valueOf (values, "speedBpm")),
                                                     static_cast<float> (valueOf (values, "speedFree")),
                                                     static_cast<float> (settings.tempo), static_cast<float> (sampleRate));

        const auto png = encodePng (drawPassPicture (audio, info));

        if (png.isEmpty())
            return juce::Result::fail ("cannot encode the picture as PNG");

        //==============================================================================
        // Both files are written beside their targets first and only then moved into
        // place, so that a failure leaves neither a partial nor a mismatched pair.
        const juce::TemporaryFile wavTemp (settings.output, juce::TemporaryFile::useHiddenFile);
        const juce::TemporaryFile pngTemp (pngFile, juce::TemporaryFile::useHiddenFile);

        if (const auto result = writeFloatWavFile (wavTemp.getFile(), audio, sampleRate); result.failed())
            return juce::Result::fail (result.getErrorMessage().replace (wavTemp.getFile().getFullPathName(),
                                                                         settings.output.getFullPathName()));

        if (! pngTemp.getFile().replaceWithData (png.getData(), png.getSize()))
            return juce::Result::fail ("cannot write " + pngFile.getFullPathName());

        if (interruptRequested.load())
            return juce::Result::fail ("interrupted");

        if (! wavTemp.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("cannot write " + settings.output.getFullPathName());

        if (! pngTemp.overwriteTargetFileWithTemporary())
        {
            settings.output.deleteFile();
            return juce::Result::fail ("cannot write " + pngFile.getFullPathName());
        }

        std::cout << "Rendered the " << (settings.input != juce::File() ? "file " : "") << sourceName << " ("
                  << durationText (audio.getNumSamples(), sampleRate) << ", " << channelsText (audio.getNumChannels()) << ", "
                  << rateText (sampleRate) << ") through " << settings.plugin.getFullPathName() << " in "
                  << juce::String (renderSeconds, 2) << " s, " << juce::roundToInt (seconds / juce::jmax (renderSeconds, 1.0e-6))
                  << "x real time.\n"
                  << "WAV: " << settings.output.getFullPathName() << "\n"
                  << "PNG: " << pngFile.getFullPathName() << std::endl;

        return juce::Result::ok();
    }

    void printError (const juce::String& message)
    {
        std::cerr << "tarnwell-render: " << message << std::endl;
    }
} // namespace

//==============================================================================
int runRenderCommand (const juce::StringArray& arguments)
{
    RenderSettings settings;

    if (const auto result = parseCommandLine (arguments, settings); result.failed())
    {
        printError (result.getErrorMessage());
        return exitUsage;
    }

    if (settings.showHelp)
    {
        std::cout << helpText() << std::flush;
        return exitSuccess;
    }

    if (settings.listPresets)
    {
        std::cout << factoryPresetListText() << std::flush;
        return exitSuccess;
    }

    if (const auto result = renderToFiles (settings); result.failed())
    {
        printError (result.getErrorMessage());
        return interruptRequested.load() ? exitInterrupted : exitFailure;
    }

    return exitSuccess;
}
} // namespace tarnwell::render
