/*
 * Hosts the built plug-in bundles to write the factory preset files, or the README's preset table
 * and its pictures. `run` checks the preset table first, then picks one of two jobs from the
 * options given. Each job hosts a bundle through `render::PluginRenderer`, walks
 * `render::factoryPresets()` in order and writes through `writeIfChanged`, so an output whose
 * bytes are unchanged is not rewritten. Files a job did not produce are deleted only after every
 * preset succeeded. Any failure comes back as a `juce::Result`, which `run` prints before
 * returning 1.
 */
#include "PresetFiles.h"
#include "RenderCommand.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <iostream>

// tarnwell-presets: makes the factory presets of resources/presets.json by hosting the
// built bundles, so every preset file holds exactly the state the plug-in saves.
//
//   tarnwell-presets --vst3 Tarnwell.vst3 --vst3-out DIR --lv2 Tarnwell.lv2
//       one DIR/<name>.vstpreset per preset; presets.ttl in the LV2 bundle, declared in
//       its manifest.ttl
//   tarnwell-presets --vst3 Tarnwell.vst3 --readme README.md --pictures DIR
//       the README's preset table and a small pass picture per preset in DIR
namespace
{
using namespace tarnwell;

// Both preset jobs prepare the plug-in at this rate and block size; `pictureWidth` is the pixel
// width every README picture is scaled to, with the height following the aspect ratio.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int pictureWidth = 400;

// An existing file with identical bytes is left alone. Otherwise the data goes to a hidden
// temporary file beside the target, which then replaces it, so a failed write leaves the old file
// as it was.
juce::Result writeIfChanged (const juce::File& file, const void* data, size_t size)
{
    juce::MemoryBlock existing;

    if (file.existsAsFile() && file.loadFileAsData (existing) && existing.matches (data, size))
        return juce::Result::ok();

    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    if (! temporary.getFile().replaceWithData (data, size) || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write '" + file.getFullPathName() + "'");

    return juce::Result::ok();
}

juce::Result writeIfChanged (const juce::File& file, const juce::String& text)
{
    // `getNumBytesAsUTF8` leaves out the terminating NUL, so the file holds the text's bytes only.
    return writeIfChanged (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

/** Deletes files of that pattern in the folder that are not in `keep`. */
void removeOthers (const juce::File& folder, const juce::String& pattern, const juce::StringArray& keep)
{
    // Searches only the folder itself, not its subfolders. Callers run this after every write has
    // succeeded, so a failing run deletes nothing.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, pattern))
        if (! keep.contains (file.getFileName()))
            file.deleteFile();
}

// One hosted instance serves every preset, because `makeVst3Preset` sets all parameter values
// before it reads the state back. The function returns at the first failure, before
// `removeOthers`, so earlier files stay.
juce::Result makeVst3Presets (const juce::File& bundle, const juce::File& folder)
{
    render::PluginRenderer renderer;

    if (const auto result = renderer.load (bundle, sampleRate, blockSize, 2); result.failed())
        return result;

    // `createDirectory` also succeeds when the folder already exists.
    if (! folder.createDirectory())
        return juce::Result::fail ("cannot create '" + folder.getFullPathName() + "'");

    juce::StringArray written;

    for (const auto& preset : render::factoryPresets())
    {
        juce::MemoryBlock file;

        if (const auto result = presets::makeVst3Preset (renderer, preset, file); result.failed())
            return result;

        const auto name = render::presetFileStem (preset) + ".vstpreset";

        if (const auto result = writeIfChanged (folder.getChildFile (name), file.getData(), file.getSize()); result.failed())
            return result;

        // The names kept by `removeOthers`: a `.vstpreset` left from a preset that is no longer in
        // the table is deleted at the end.
        written.add (name);
    }

    removeOthers (folder, "*.vstpreset", written);
    return juce::Result::ok();
}

juce::Result makeLv2Presets (const juce::File& bundle)
{
    render::PluginRenderer renderer;

    if (const auto result = renderer.load (bundle, sampleRate, blockSize, 2); result.failed())
        return result;

    // The LV2 plug-in's URI, as JUCE's hosting describes it. Every preset URI, bank URI and the
    // StateString property in `presets.ttl` are built on it.
    const auto pluginUri = renderer.getPlugin().getPluginDescription().fileOrIdentifier;
    juce::StringArray states;

    // All states are gathered before anything is written, so a preset that fails leaves both
    // Turtle files untouched.
    for (const auto& preset : render::factoryPresets())
    {
        juce::String state;

        if (const auto result = presets::makeLv2State (renderer, preset, state); result.failed())
            return result;

        states.add (state);
    }

    const auto manifest = bundle.getChildFile ("manifest.ttl");

    if (const auto result = writeIfChanged (bundle.getChildFile ("presets.ttl"),
                                            presets::lv2PresetsTurtle (pluginUri, render::factoryPresets(), states));
        result.failed())
        return result;

    // The manifest is read only at this point. A missing file reads as empty text, and the result
    // then holds just the preset block.
    return writeIfChanged (manifest, presets::manifestWithPresets (manifest.loadFileAsString(), pluginUri, render::factoryPresets()));
}

juce::Result makeReadme (const juce::File& bundle, const juce::File& readme, const juce::File& pictures)
{
    // A unique temporary name, used as a folder for the rendered WAVs and the pictures written
    // beside them.
    const juce::TemporaryFile renders ("tarnwell-presets");

    if (! renders.getFile().createDirectory() || ! pictures.createDirectory())
        return juce::Result::fail ("cannot create the picture folders");

    juce::StringArray written;

    for (const auto& preset : render::factoryPresets())
    {
        // The renderer's own pass picture of its demo signal, as `tarnwell-render --preset` draws it.
        const auto wav = renders.getFile().getChildFile (render::presetSlug (preset) + ".wav");

        // Runs the render tool's command in this process, with the arguments its command line
        // takes. It leaves a PNG of the same stem beside the WAV, which is loaded below.
        if (render::runRenderCommand ({ "--preset", preset.name, "--plugin", bundle.getFullPathName(), "--out", wav.getFullPathName() })
            != render::exitSuccess)
            return juce::Result::fail ("rendering '" + preset.name + "' failed");

        const auto picture = juce::ImageFileFormat::loadFrom (wav.withFileExtension ("png"));

        if (! picture.isValid())
            return juce::Result::fail ("no picture for '" + preset.name + "'");

        // The height keeps the aspect ratio through integer division: a 1200×600 picture becomes
        // 400×200.
        const auto small = picture.rescaled (pictureWidth, picture.getHeight() * pictureWidth / picture.getWidth(),
                                             juce::Graphics::highResamplingQuality);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (small, png);

        if (const auto result = writeIfChanged (pictures.getChildFile (presets::pictureFileName (preset)), png.getData(), png.getDataSize());
            result.failed())
            return result;

        written.add (presets::pictureFileName (preset));
    }

    removeOthers (pictures, "*.png", written);

    auto text = readme.loadFileAsString();
    // Relative to the README's folder so that its links still resolve when the repository is
    // moved. For example, `README.md` at the root and pictures in `docs/presets` give
    // `docs/presets`.
    const auto folder = pictures.getRelativePathFrom (readme.getParentDirectory());

    // A README without the markers fails here, before the README is written, although the pictures
    // have already been written.
    if (const auto result = presets::replaceReadmePresetTable (text, presets::readmePresetTable (render::factoryPresets(), folder));
        result.failed())
        return result;

    return writeIfChanged (readme, text);
}

int run (const juce::StringArray& arguments)
{
    // Returns the argument after the flag, resolved against the working directory. A flag that is
    // absent, or is the last argument, gives a default `File`, which the checks below treat as not
    // given.
    const auto option = [&arguments] (const char* name)
    {
        const auto index = arguments.indexOf (name);
        return index >= 0 && index + 1 < arguments.size()
                   ? juce::File::getCurrentWorkingDirectory().getChildFile (arguments[index + 1])
                   : juce::File();
    };

    const auto vst3 = option ("--vst3"), vst3Out = option ("--vst3-out"), lv2 = option ("--lv2");
    const auto readme = option ("--readme"), pictures = option ("--pictures");

    // A bad presets table ends the run with 1 before any bundle is loaded.
    if (const auto table = render::checkFactoryPresets(); table.failed())
    {
        std::cerr << "tarnwell-presets: resources/presets.json: " << table.getErrorMessage() << "\n";
        return 1;
    }

    juce::Result result = juce::Result::ok();

    // The README job wins when its three options are present, even if the preset options are given
    // too. The exit codes are 2 for usage, 1 for failure and 0 for success.
    if (readme != juce::File() && pictures != juce::File() && vst3 != juce::File())
        result = makeReadme (vst3, readme, pictures);
    else if (vst3 != juce::File() && vst3Out != juce::File() && lv2 != juce::File())
    {
        // The LV2 presets are made only after the VST3 presets succeeded.
        result = makeVst3Presets (vst3, vst3Out);

        if (result.wasOk())
            result = makeLv2Presets (lv2);
    }
    else
    {
        std::cerr << "usage: tarnwell-presets --vst3 BUNDLE --vst3-out DIR --lv2 BUNDLE\n"
                     "       tarnwell-presets --vst3 BUNDLE --readme README.md --pictures DIR\n";
        return 2;
    }

    if (result.failed())
    {
        std::cerr << "tarnwell-presets: " << result.getErrorMessage() << "\n";
        return 1;
    }

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Hosting a plug-in needs JUCE's message thread: this one.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray arguments;

    // Skips `argv[0]` and reads each argument as UTF-8.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    return run (arguments);
}
