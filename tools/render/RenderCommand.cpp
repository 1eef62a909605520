/*
 * Runs the tarnwell-render command: runRenderCommand parses the arguments, then prints help or the
 * preset list, renders one input through renderToFiles, or hands a batch to renderBatch. Both
 * paths meet in renderFile, which reads or synthesises the audio, hosts a PluginRenderer through
 * an OnMessageThread callable, renders, draws the pass picture and moves the WAV and PNG into
 * place as a pair. A single render makes the hosting calls directly on the current thread. A batch
 * runs renderFile on worker threads and serves their hosting calls from this thread's message
 * loop. The interruptRequested flag, set by the signal handler, is polled by the progress
 * callbacks and the batch loop to stop work.
 */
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
#include <thread>
#include <vector>

#include <unistd.h>

namespace tarnwell::render
{
namespace
{
    // Shared by the signal handler and every thread that polls it; a progress callback that sees
    // it set returns false, which stops the render mid-file.
    std::atomic<bool> interruptRequested { false };
    static_assert (std::atomic<bool>::is_always_lock_free, "set from a signal handler");

    // Only stores the flag, so the handler does nothing that is unsafe inside a signal; the render
    // notices it at its next progress callback.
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
            // Cleared first so that a flag left set by an earlier run in the same process does not
            // stop this one at once.
            interruptRequested = false;
            previousInterrupt = std::signal (SIGINT, requestInterrupt);
            previousTerminate = std::signal (SIGTERM, requestInterrupt);
        }

        ~ScopedInterruptHandler()
        {
            // Puts back whatever handlers were installed before, so Ctrl-C after the render
            // behaves as it did before it.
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

        void update (double fraction, const juce::String& note = {})
        {
            // Example: 0.456 gives 45; values outside 0 to 1 are clamped, so 1.2 draws 100 and a
            // negative fraction draws 0.
            const int percent = juce::jlimit (0, 100, static_cast<int> (fraction * 100.0));

            // Redraws only when the shown percentage or note changes, so a render that calls back
            // after every small block does not flood standard error.
            if (! enabled || (percent == lastPercent && note == lastNote))
                return;

            lastPercent = percent;
            lastNote = note;
            constexpr int width = 40;
            // At 45 %, 45 * 40 / 100 = 18 marks and 22 dashes; the integer division rounds down.
            const int filled = percent * width / 100;
            std::fprintf (stderr, "\rrendering [%s%s] %3d%%%s", juce::String::repeatedString ("#", filled).toRawUTF8(),
                          juce::String::repeatedString ("-", width - filled).toRawUTF8(), percent,
                          note.isEmpty() ? "" : (" " + note).toRawUTF8());
            std::fflush (stderr);
        }

        void clear()
        {
            // Erases only when a bar was drawn since the last clear, so a disabled or unused bar
            // writes nothing.
            if (enabled && lastPercent >= 0)
            {
                std::fputs ("\r\033[K", stderr);
                std::fflush (stderr);
            }

            // Reset to -1 so the next update draws again even at the same percentage, after other
            // output has replaced the bar.
            lastPercent = -1;
        }

    private:
        bool enabled;
        int lastPercent = -1;
        juce::String lastNote;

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
        // 48000 leaves no remainder and shows as "48 kHz"; 44100 leaves 100 and shows with one
        // decimal as "44.1 kHz".
        const bool whole = juce::exactlyEqual (std::fmod (sampleRate, 1000.0), 0.0);
        return juce::String (sampleRate / 1000.0, whole ? 0 : 1) + " kHz";
    }

    juce::String durationText (int numSamples, double sampleRate)
    {
        // 88200 samples at 44100 Hz give 2 seconds, printed with two decimals.
        return juce::String (numSamples / sampleRate, 2) + " s";
    }

    using ParameterValues = std::array<double, Parameters::count>;

    double valueOf (const ParameterValues& values, const char* identifier)
    {
        // The identifier must be one of parameterOptions(); values is indexed in the same order as
        // that table.
        return values[(size_t) findParameterOption (identifier)];
    }

    juce::String shownValue (const ParameterValues& values, const char* identifier)
    {
        // Formats through the parameter's own value text, so the summary reads like the plug-in's
        // window.
        return Parameters::valueText (parameterOptions()[(size_t) findParameterOption (identifier)], valueOf (values, identifier));
    }

    /** The plug-in's settings as its window would show them, the active speed only. */
    juce::String parameterSummary (const ParameterValues& values)
    {
        juce::StringArray items;

        // The list gives the order shown; "speed" stands for one of two parameters, chosen by
        // speedSync.
        for (const auto* identifier : { "angle", "speed", "vol", "pitch", "verb", "input", "mix", "output" })
        {
            if (juce::String (identifier) == "speed")
                items.add (Parameters::isOn (valueOf (values, "speedSync")) ? "speed " + shownValue (values, "speedBpm") + " (sync)"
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
        // Example: with the home folder /home/u, /home/u/x/a.vst3 becomes ~/x/a.vst3; a path
        // outside the home folder stays full.
        return file.isAChildOf (home) ? "~/" + file.getRelativePathFrom (home) : file.getFullPathName();
    }

    juce::Result checkOutputPlace (const juce::File& file)
    {
        // Called for both outputs before any audio is read, so a wrong destination fails before
        // any rendering time is spent.
        if (file.isDirectory())
            return juce::Result::fail ("cannot write " + file.getFullPathName() + ": it is a folder");

        if (! file.getParentDirectory().isDirectory())
            return juce::Result::fail ("cannot write " + file.getFullPathName() + ": the folder "
                                       + file.getParentDirectory().getFullPathName() + " does not exist");

        return juce::Result::ok();
    }

    void printError (const juce::String& message)
    {
        std::cerr << "tarnwell-render: " << message << std::endl;
    }

    /** Runs a function on JUCE's message thread and waits for it: hosting a plug-in
        (loading it, setting its parameters, deleting it) happens there. */
    using OnMessageThread = std::function<void (const std::function<void()>&)>;

    // Used for a single render, where the caller is already on the message thread.
    void callDirectly (const std::function<void()>& function)
    {
        function();
    }

    void callOnMessageThread (const std::function<void()>& function)
    {
        // The std::function travels through the void* argument; callFunctionOnMessageThread blocks
        // until it has run, so the reference stays valid for the whole call.
        juce::MessageManager::getInstance()->callFunctionOnMessageThread ([] (void* f) -> void*
        {
            (*static_cast<const std::function<void()>*> (f))();
            return nullptr;
        }, const_cast<std::function<void()>*> (&function));
    }

    /** Called with the fraction done and the length of the audio in seconds; returning
        false stops the render. */
    using FileProgress = std::function<bool (double fraction, double seconds)>;

    /** Renders one input (or the demo signal) to its WAV and PNG through a plug-in
        instance of its own. The processing runs on the calling thread, the hosting on
        the message thread; `report` gets the lines to print on success. */
    juce::Result renderFile (const RenderSettings& settings, const RenderJob& job, const OnMessageThread& onMessageThread,
                             const FileProgress& progress, juce::String& report)
    {
        // The picture shares the WAV's name: out/song-tarnwell.wav pairs with
        // out/song-tarnwell.png.
        const auto pngFile = job.output.withFileExtension ("png");

        for (const auto& file : { job.output, pngFile })
            if (const auto result = checkOutputPlace (file); result.failed())
                return result;

        //==============================================================================
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
        juce::String sourceName;

        if (job.input != juce::File())
        {
            if (const auto result = readWavFile (job.input, audio, sampleRate); result.failed())
                return result;

            // A rate not above 0 cannot come from --rate, whose minimum is 8000, so it means the
            // file keeps its own rate; otherwise a 44100 Hz input with 48000 asked is resampled to
            // 48000 before the plug-in is loaded at that rate.
            if (settings.sampleRate > 0 && ! juce::exactlyEqual (static_cast<double> (settings.sampleRate), sampleRate))
            {
                resample (audio, sampleRate, settings.sampleRate);
                sampleRate = settings.sampleRate;
            }

            sourceName = job.input.getFileName();
        }
        else
        {
            // The demo has no rate of its own, so it takes the asked rate or
            // defaultDemoSampleRate.
            sampleRate = settings.sampleRate > 0 ? settings.sampleRate : defaultDemoSampleRate;
            audio = makeDemoSignal (sampleRate, settings.demoSeconds);
            sourceName = "demo signal";
        }

        //==============================================================================
        std::unique_ptr<PluginRenderer> renderer;
        // Filled from the plug-in after loading, so the picture shows the values actually in
        // effect, including those that came from a preset file.
        ParameterValues values {};
        auto hosting = juce::Result::ok();

        // The instance goes on the message thread too, whatever way this returns.
        const juce::ScopeGuard deleteRenderer { [&] { onMessageThread ([&renderer] { renderer.reset(); }); } };

        // Loading, the preset, the parameter changes and the read-back all happen in one
        // message-thread call; the first failure skips the remaining steps and is returned right
        // after.
        onMessageThread ([&]
        {
            renderer = std::make_unique<PluginRenderer>();
            hosting = renderer->load (settings.plugin, sampleRate, settings.blockSize, audio.getNumChannels());

            // The preset file goes in before the option values, so those values override single
            // parameters of it.
            if (hosting.wasOk() && settings.presetFile != juce::File())
                hosting = renderer->loadPresetFile (settings.presetFile);

            for (size_t i = 0; i < values.size() && hosting.wasOk(); ++i)
            {
                const auto& parameter = parameterOptions()[i];

                if (settings.parameters[i])
                    hosting = renderer->setParameter (parameter, *settings.parameters[i]);

                // Every parameter is read back, given or not, so values also holds defaults and
                // preset values.
                if (hosting.wasOk())
                    hosting = renderer->getParameter (parameter, values[i]);
            }
        });

        if (hosting.failed())
            return hosting;

        // The audio's length, used by the progress callback (a single render shows a bar only
        // above one second) and for the real-time factor.
        const double seconds = audio.getNumSamples() / sampleRate;
        const double startTime = juce::Time::getMillisecondCounterHiRes();

        // Runs on the calling thread, a worker in a batch or the message thread for a single file;
        // the lambda adds the length so the caller can decide whether to draw a bar.
        if (const auto result = renderer->render (audio, settings.tempo, settings.playing,
                                                  [&progress, seconds] (double fraction) { return progress (fraction, seconds); });
            result.failed())
            return result;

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

        // A stopped transport leaves cycleLength unset; when playing it is computed from
        // speedSync, the synced and free speed values, the tempo and the rate.
        if (settings.playing)
            info.cycleLength = Parameters::cycleLengthInSamples (Parameters::isOn (valueOf (values, "speedSync")),
                                                                 static_cast<int> (valueOf (values, "speedBpm")),
                                                                 static_cast<float> (valueOf (values, "speedFree")),
                                                                 static_cast<float> (settings.tempo), static_cast<float> (sampleRate));

        const auto png = encodePng (drawPassPicture (audio, info));

        if (png.isEmpty())
            return juce::Result::fail ("cannot encode the picture as PNG");

        //==============================================================================
        // Both files are written beside their targets first and only then moved into
        // place, so that a failure leaves neither a partial nor a mismatched pair.
        const juce::TemporaryFile wavTemp (job.output, juce::TemporaryFile::useHiddenFile);
        const juce::TemporaryFile pngTemp (pngFile, juce::TemporaryFile::useHiddenFile);

        // The writer's error names the hidden temporary path; it is swapped for the target path
        // the user gave.
        if (const auto result = writeFloatWavFile (wavTemp.getFile(), audio, sampleRate); result.failed())
            return juce::Result::fail (result.getErrorMessage().replace (wavTemp.getFile().getFullPathName(),
                                                                         job.output.getFullPathName()));

        if (! pngTemp.getFile().replaceWithData (png.getData(), png.getSize()))
            return juce::Result::fail ("cannot write " + pngFile.getFullPathName());

        // Checked last before anything is moved into place, so an interrupt leaves the targets
        // untouched and the temporaries are removed when they go out of scope.
        if (interruptRequested.load())
            return juce::Result::fail ("interrupted");

        if (! wavTemp.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("cannot write " + job.output.getFullPathName());

        // If the PNG cannot be moved after the WAV was, the new WAV is deleted so no WAV is left
        // without its picture.
        if (! pngTemp.overwriteTargetFileWithTemporary())
        {
            job.output.deleteFile();
            return juce::Result::fail ("cannot write " + pngFile.getFullPathName());
        }

        report.clear();
        // Example: 8 s of audio rendered in 0.5 s reports 16x real time; the jmax keeps a
        // near-zero time from dividing by zero.
        report << "Rendered the " << (job.input != juce::File() ? "file " : "") << sourceName << " ("
               << durationText (audio.getNumSamples(), sampleRate) << ", " << channelsText (audio.getNumChannels()) << ", "
               << rateText (sampleRate) << ") through " << settings.plugin.getFullPathName() << " in "
               << juce::String (renderSeconds, 2) << " s, " << juce::roundToInt (seconds / juce::jmax (renderSeconds, 1.0e-6))
               << "x real time.\n"
               << "WAV: " << job.output.getFullPathName() << "\n"
               << "PNG: " << pngFile.getFullPathName() << "\n";

        return juce::Result::ok();
    }

    juce::Result renderToFiles (const RenderSettings& settings)
    {
        const ScopedInterruptHandler interruptHandler;
        juce::String report;
        auto result = juce::Result::ok();

        {
            // Drawn only when standard error is a terminal; the scope ends before the report is
            // printed, so the destructor clears the bar first.
            ProgressBar progressBar (isatty (fileno (stderr)) != 0);

            result = renderFile (settings, { settings.input, settings.output }, callDirectly, [&progressBar] (double fraction, double seconds)
            {
                // Audio of one second or less draws no bar.
                if (seconds > 1.0)
                    progressBar.update (fraction);

                // Returning false once interrupted stops the render.
                return ! interruptRequested.load();
            }, report);
        }

        if (result.wasOk())
            std::cout << report << std::flush;

        return result;
    }

    /** Several files on a pool of worker threads, each through its own plug-in instance;
        this thread runs JUCE's message loop for their hosting meanwhile and draws one
        progress bar for the whole batch. A file that fails is reported and the others go on. */
    int renderBatch (const RenderSettings& settings)
    {
        const ScopedInterruptHandler interruptHandler;
        const auto& jobs = settings.batch;
        const auto numFiles = jobs.size();
        // Never more threads than files or than asked: --jobs 8 with 3 files starts 3.
        const int numWorkers = juce::jlimit (1, (int) numFiles, settings.jobs);

        struct Outcome
        {
            std::atomic<float> fraction { 0.0f };
            std::atomic<bool> finished { false };
            juce::Result result = juce::Result::ok();
            juce::String report;
        };

        // Built at full size once and never resized: Outcome holds atomics, which cannot be moved,
        // and workers keep references into the vector.
        std::vector<Outcome> outcomes (numFiles);
        // Each fetch-and-increment hands out one index, so every file goes to exactly one worker.
        std::atomic<size_t> nextJob { 0 };
        std::atomic<int> workersRunning { numWorkers };
        const double startTime = juce::Time::getMillisecondCounterHiRes();

        const auto work = [&]
        {
            // Once interrupted, workers take no new file; the one in progress stops through its
            // callback.
            for (auto index = nextJob++; index < numFiles && ! interruptRequested.load(); index = nextJob++)
            {
                auto& outcome = outcomes[index];
                outcome.result = renderFile (settings, jobs[index], callOnMessageThread, [&outcome] (double fraction, double)
                {
                    outcome.fraction = static_cast<float> (fraction);
                    return ! interruptRequested.load();
                }, outcome.report);
                // Set after result and report are written, so the main thread reads those only
                // after it sees finished.
                outcome.finished = true;
            }

            // The main loop watches this count to know when no more hosting calls can arrive.
            --workersRunning;
        };

        std::vector<std::thread> workers;

        for (int i = 0; i < numWorkers; ++i)
            workers.emplace_back (work);

        // Touched only by the main thread; each file is printed at most once.
        std::vector<bool> printed (numFiles, false);
        int succeeded = 0, failed = 0;

        {
            ProgressBar progressBar (isatty (fileno (stderr)) != 0);

            const auto printFinished = [&]
            {
                for (size_t i = 0; i < numFiles; ++i)
                {
                    if (printed[i] || ! outcomes[i].finished.load())
                        continue;

                    printed[i] = true;
                    // The bar is cleared before a line is printed so the line starts clean; the
                    // next update redraws the bar.
                    progressBar.clear();

                    if (outcomes[i].result.wasOk())
                    {
                        ++succeeded;
                        std::cout << outcomes[i].report << std::flush;
                    }
                    else if (! interruptRequested.load())
                    {
                        // While interrupted, a failed file is neither counted nor printed; the run
                        // ends with a single "interrupted" line instead.
                        ++failed;
                        printError (jobs[i].input.getFullPathName() + ": " + outcomes[i].result.getErrorMessage());
                    }
                }
            };

            // The workers' hosting calls are served here until the last of them is done.
            while (workersRunning.load() > 0)
            {
                // Serves the workers' callOnMessageThread requests for up to 20 ms at a time;
                // without this loop their hosting calls would wait for ever.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
                printFinished();

                double done = 0.0;

                // A finished file counts 1 and a running one its fraction: with 4 files, one
                // finished and one half done, the bar shows 1.5 / 4 = 37 %.
                for (const auto& outcome : outcomes)
                    done += outcome.finished.load() ? 1.0 : (double) outcome.fraction.load();

                progressBar.update (done / (double) numFiles,
                                    "(" + juce::String (succeeded + failed) + " of " + juce::String ((int) numFiles) + " files)");
            }

            // Every worker has already left its loop; joining only waits for the threads to end.
            for (auto& worker : workers)
                worker.join();

            // A last pass for files that finished after the loop's final check.
            printFinished();
        }

        if (interruptRequested.load())
        {
            printError ("interrupted");
            return exitInterrupted;
        }

        const double seconds = (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0;
        std::cout << "Rendered " << succeeded << " of " << (int) numFiles << " files in " << juce::String (seconds, 2)
                  << " s on " << numWorkers << (numWorkers == 1 ? " thread" : " threads")
                  << (failed > 0 ? "; " + juce::String (failed) + " failed." : juce::String (".")) << std::endl;

        // One failed file gives exitFailure even though the others were written.
        return failed > 0 ? exitFailure : exitSuccess;
    }

} // namespace

//==============================================================================
int runRenderCommand (const juce::StringArray& arguments)
{
    RenderSettings settings;

    // Command-line errors exit with exitUsage, before any plug-in is loaded.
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

    // Any batch job means a batch; otherwise one input file, or the demo signal when none was
    // given.
    if (! settings.batch.empty())
        return renderBatch (settings);

    if (const auto result = renderToFiles (settings); result.failed())
    {
        printError (result.getErrorMessage());
        // An interrupted single render exits with exitInterrupted rather than exitFailure.
        return interruptRequested.load() ? exitInterrupted : exitFailure;
    }

    return exitSuccess;
}
} // namespace tarnwell::render
