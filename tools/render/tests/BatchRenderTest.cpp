/*
 * Runs the renderer as its own process on several inputs at once and checks two things. First,
 * each batch output must match, byte for byte, what a render of that file alone gives, whether on
 * 1, 3 or 8 worker threads. Second, a file that fails must be reported while the others still
 * finish. Every run uses the inputs from writeInputs and the same settingsArguments, so runs
 * differ only in how the files are given. Exit codes, the summary line on stdout, the lines on
 * stderr, output counts and leftover dot-named files are checked as well.
 */
#include "RenderTestHelpers.h"

#include <gtest/gtest.h>

// tarnwell-render with several files: each through its own plug-in instance on a pool of
// worker threads, with exactly the files a render of each alone gives.
namespace tarnwell::render
{
using namespace tarnwell::render::test;

namespace
{
    // A file that cannot be read gives an empty block, so the byte comparisons rely on the file
    // counts below to show the outputs exist.
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    /** A few inputs that differ in channels, rate and length. */
    void writeInputs (const juce::File& folder)
    {
        // The four inputs differ in channels (mono, stereo), rate (22050, 44100, 48000) and
        // length, so every combination goes through the pool.
        writeWav (folder.getChildFile ("a.wav"), makeTestSignal (2, 30000, 44100.0), 44100.0);
        writeWav (folder.getChildFile ("b.wav"), makeTestSignal (1, 24000, 48000.0), 48000.0);
        writeWav (folder.getChildFile ("c.wav"), makeSine (2, 50000, 330.0, 44100.0, 0.5f), 44100.0);
        writeWav (folder.getChildFile ("d.wav"), makeSine (1, 9000, 880.0, 22050.0, 0.25f), 22050.0);
    }

    const juce::StringArray inputNames { "a", "b", "c", "d" };
    // The same options go to every run, whether single or batch, so the outputs can only differ by
    // how the run was started.
    const juce::StringArray settingsArguments { "--angle", "150", "--speedFree", "0.4 s", "--speedSync", "off", "--verb", "80" };
}

TEST (BatchRender, EveryFileEqualsItsRenderAloneWhateverTheNumberOfThreads)
{
    const ScratchFolder folder;
    const auto inputs = folder.file ("in");
    ASSERT_TRUE (inputs.createDirectory());
    writeInputs (inputs);

    // Each alone, the reference.
    const auto alone = folder.file ("alone");
    ASSERT_TRUE (alone.createDirectory());

    for (const auto& name : inputNames)
    {
        // A fresh copy each time, so arguments of one file never carry over to the next.
        auto arguments = settingsArguments;
        // The single-file form with -o named like the batch's "<name>-tarnwell.wav", so the two
        // output folders can be compared name by name.
        arguments.addArray ({ inputs.getChildFile (name + ".wav").getFullPathName(), "--plugin", builtBundle().getFullPathName(),
                              "-o", alone.getChildFile (name + "-tarnwell.wav").getFullPathName() });
        ASSERT_EQ (runRenderer (arguments).exitCode, 0) << name;
    }

    for (const auto* jobs : { "1", "3", "8" })
    {
        SCOPED_TRACE (jobs);
        const auto out = folder.file (juce::String ("out-") + jobs);
        ASSERT_TRUE (out.createDirectory());

        auto arguments = settingsArguments;
        // A folder and a file of it named again: the batch is the folder's files, once each.
        arguments.addArray ({ inputs.getFullPathName(), inputs.getChildFile ("b.wav").getFullPathName(),
                              "--out-dir", out.getFullPathName(), "--jobs", jobs,
                              "--plugin", builtBundle().getFullPathName() });
        const auto run = runRenderer (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        // Four, not five: b.wav given both in the folder and by itself counts once.
        EXPECT_TRUE (run.out.contains ("Rendered 4 of 4 files")) << run.out;

        for (const auto& name : inputNames)
            for (const auto* extension : { ".wav", ".png" })
                EXPECT_EQ (bytesOf (out.getChildFile (name + "-tarnwell" + extension)),
                           bytesOf (alone.getChildFile (name + "-tarnwell" + extension)))
                    << name << extension;

        // 8 is the four inputs times one WAV and one PNG each.
        EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 8);
        // Dot-named files in the output folder are taken as temporaries; none may be left after
        // the run.
        EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0) << "temporary files left";
    }

    // Beside the inputs; the outputs of an earlier run in that folder are not inputs again.
    auto arguments = settingsArguments;
    // Without --out-dir each output goes beside its input.
    arguments.addArray ({ inputs.getChildFile ("a.wav").getFullPathName(), inputs.getChildFile ("c.wav").getFullPathName(),
                          "--plugin", builtBundle().getFullPathName() });
    ASSERT_EQ (runRenderer (arguments).exitCode, 0);
    EXPECT_EQ (bytesOf (inputs.getChildFile ("c-tarnwell.wav")), bytesOf (alone.getChildFile ("c-tarnwell.wav")));

    arguments = settingsArguments;
    // The folder now also holds a-tarnwell.wav and c-tarnwell.wav; "4 of 4" and no
    // a-tarnwell-tarnwell.wav show they are not taken as inputs.
    arguments.addArray ({ inputs.getFullPathName(), "--plugin", builtBundle().getFullPathName() });
    const auto again = runRenderer (arguments);
    ASSERT_EQ (again.exitCode, 0) << again.err;
    EXPECT_TRUE (again.out.contains ("Rendered 4 of 4 files")) << again.out;
    EXPECT_FALSE (inputs.getChildFile ("a-tarnwell-tarnwell.wav").exists());
}

TEST (BatchRender, AFileThatFailsIsReportedAndTheOthersGoOn)
{
    const ScratchFolder folder;
    writeInputs (folder.path());
    folder.file ("broken.wav").replaceWithText ("RIFF but not really audio");
    const auto out = folder.file ("out");
    ASSERT_TRUE (out.createDirectory());
    // A stale output that must survive when c's write fails.
    out.getChildFile ("c-tarnwell.wav").replaceWithText ("an earlier render");

    // c's output place is taken by a folder: writing it fails after its render.
    out.getChildFile ("c-tarnwell.png").createDirectory();

    // The folder holds a to d plus broken.wav, five inputs; the out subfolder is not one of them.
    const auto run = runRenderer ({ folder.path().getFullPathName(), "--out-dir", out.getFullPathName(), "--jobs", "2",
                                    "--plugin", builtBundle().getFullPathName() });

    EXPECT_EQ (run.exitCode, 1);
    // broken.wav fails on reading, before any render; c.wav fails on writing, after its render.
    EXPECT_TRUE (run.err.contains ("tarnwell-render: " + folder.file ("broken.wav").getFullPathName() + ": cannot read")) << run.err;
    EXPECT_TRUE (run.err.contains ("tarnwell-render: " + folder.file ("c.wav").getFullPathName() + ": cannot write")) << run.err;
    // Exactly one stderr line for each failed file, nothing else.
    EXPECT_EQ (juce::StringArray::fromLines (run.err.trimEnd()).size(), 2) << run.err;
    EXPECT_TRUE (run.out.contains ("Rendered 3 of 5 files")) << run.out;
    EXPECT_TRUE (run.out.contains ("2 failed")) << run.out;

    for (const auto* name : { "a", "b", "d" })
        EXPECT_TRUE (out.getChildFile (juce::String (name) + "-tarnwell.wav").existsAsFile()) << name;

    // The failed write leaves c's earlier WAV as it was, even though its WAV could have been
    // written.
    EXPECT_EQ (out.getChildFile ("c-tarnwell.wav").loadFileAsString(), "an earlier render");
    EXPECT_FALSE (out.getChildFile ("broken-tarnwell.wav").exists());
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0) << "temporary files left";
}
} // namespace tarnwell::render
