/*
 * Makes the contents of the preset files from a hosted plug-in, plus the text blocks that go into
 * the LV2 bundle and the README. `applyPreset` pushes a preset's table values into the plug-in.
 * `makeVst3Preset` and `makeLv2State` then read back the state the plug-in itself saves: the VST3
 * one is rewritten with metadata, and the LV2 one is cut out of the host's Turtle. The Turtle,
 * manifest and README functions only build strings. The manifest and README ones find their
 * earlier output by the marker lines defined at the top, so text made again replaces the old block
 * instead of adding another.
 */
#include "PresetFiles.h"

#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/vstpresetfile.h>

namespace tarnwell::presets
{
namespace
{
    // Found by exact match, trailing newline included. With changed marker text, an old manifest
    // block is no longer found and a second one is appended, and `replaceReadmePresetTable` fails
    // on a README that still carries the old markers.
    const juce::String tableStart { "<!-- presets table: written from resources/presets.json by tarnwell-presets --readme -->\n" };
    const juce::String tableEnd { "<!-- end of presets table -->\n" };
    const juce::String manifestStart { "# Factory presets, declared by tarnwell-presets; their states are in presets.ttl.\n" };
    const juce::String manifestEnd { "# End of the factory presets.\n" };

    /** A Turtle string literal. */
    juce::String turtleString (const juce::String& text)
    {
        // Backslashes are escaped first, so that the backslashes added for quotes and newlines are
        // not doubled: `a"b` becomes `"a\"b"`.
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n") + "\"";
    }

    juce::String bankSlug (const juce::String& category)
    {
        // A throwaway preset named after the category, so that a bank gets the same slug rule as a
        // preset. Categories with equal slugs share one bank URI.
        FactoryPreset named;
        named.name = category;
        return tarnwell::render::presetSlug (named);
    }

    /** Gets at the bundle's own .vstpreset writing through JUCE's VST3 hosting. */
    struct PresetReader final : juce::ExtensionsVisitor
    {
        // Stays empty when JUCE never visits a VST3 client, which `makeVst3Preset` reports as a
        // failure.
        void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }

        juce::MemoryBlock preset;
    };

    /** A chunk of a .vstpreset as a stream of its own, for the SDK's preset writer. */
    Steinberg::IPtr<Steinberg::MemoryStream> chunkStream (juce::MemoryBlock& file, const Steinberg::Vst::PresetFile::Entry* entry)
    {
        // Copies the entry's byte range out of the whole file. A missing entry, or one reaching
        // past the file's end, gives an empty stream. The seek back to 0 lets the writer read the
        // chunk from its start.
        auto stream = Steinberg::owned (new Steinberg::MemoryStream());

        if (entry != nullptr && entry->offset >= 0 && entry->size >= 0
            && static_cast<juce::uint64> (entry->offset + entry->size) <= file.getSize())
        {
            Steinberg::int32 written = 0;
            stream->write (static_cast<char*> (file.getData()) + entry->offset, static_cast<Steinberg::int32> (entry->size), &written);
            stream->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
        }

        return stream;
    }
} // namespace

//==============================================================================
juce::Result applyPreset (PluginRenderer& renderer, const FactoryPreset& preset)
{
    // `preset.values[i]` belongs to `options[i]`, so `values` needs at least as many entries as
    // there are options. The first value the plug-in refuses fails the whole preset, with the
    // preset's name added.
    const auto& options = tarnwell::render::parameterOptions();

    for (size_t i = 0; i < options.size(); ++i)
        if (const auto result = renderer.setParameter (options[i], preset.values[i]); result.failed())
            return juce::Result::fail ("'" + preset.name + "': " + result.getErrorMessage());

    // Called once, after every value is set, so the plug-in takes in all the changes before its
    // state is read.
    renderer.applyParameterChanges();
    return juce::Result::ok();
}

juce::String vst3MetaInfo (const FactoryPreset& preset, const juce::PluginDescription& plugin)
{
    // The plug-in's name, category and vendor come from the description JUCE's hosting made; the
    // preset's name, category and comment come from the table.
    juce::XmlElement metaInfo ("MetaInfo");

    const auto attribute = [&metaInfo] (const char* id, const juce::String& value, const char* flags)
    {
        auto* attr = metaInfo.createNewChildElement ("Attr");
        attr->setAttribute ("id", id);
        attr->setAttribute ("value", value);
        attr->setAttribute ("type", "string");
        attr->setAttribute ("flags", flags);
    };

    attribute ("MediaType", "VstPreset", "writeProtected");
    attribute ("PlugInName", plugin.name, "writeProtected");
    attribute ("PlugInCategory", plugin.category, "writeProtected");
    attribute ("PlugInVendor", plugin.manufacturerName, "writeProtected");
    attribute ("Name", preset.name, "");
    attribute ("MusicalCategory", preset.category, "");
    attribute ("Comment", preset.description, "");

    return metaInfo.toString();
}

juce::Result makeVst3Preset (PluginRenderer& vst3Renderer, const FactoryPreset& preset, juce::MemoryBlock& file)
{
    if (const auto result = applyPreset (vst3Renderer, preset); result.failed())
        return result;

    PresetReader reader;
    vst3Renderer.getPlugin().getExtensions (reader);

    // An empty result means the bundle gave no preset bytes, so there is nothing to rewrite.
    if (reader.preset.isEmpty())
        return juce::Result::fail ("the VST3 bundle gave no preset for '" + preset.name + "'");

    // The bundle's own preset has its state but no name; it is written again with one.
    auto bundlePreset = Steinberg::owned (new Steinberg::MemoryStream (reader.preset.getData(), (Steinberg::TSize) reader.preset.getSize()));
    // The component state is required; the controller state is optional.
    Steinberg::Vst::PresetFile parsed (bundlePreset);

    if (! parsed.readChunkList() || ! parsed.contains (Steinberg::Vst::kComponentState))
        return juce::Result::fail ("the VST3 bundle's preset for '" + preset.name + "' cannot be read back");

    const auto component = chunkStream (reader.preset, parsed.getEntry (Steinberg::Vst::kComponentState));
    // An absent controller entry yields an empty stream here, and the call below then passes
    // nullptr instead.
    const auto controller = chunkStream (reader.preset, parsed.getEntry (Steinberg::Vst::kControllerState));
    const auto metaInfo = vst3MetaInfo (preset, vst3Renderer.getPlugin().getPluginDescription());

    auto out = Steinberg::owned (new Steinberg::MemoryStream());

    // Keeps the class ID the bundle wrote, so the file applies to the same plug-in.
    if (! Steinberg::Vst::PresetFile::savePreset (out, parsed.getClassID(), component,
                                                  parsed.contains (Steinberg::Vst::kControllerState) ? controller.get() : nullptr,
                                                  metaInfo.toRawUTF8(), (Steinberg::int32) metaInfo.getNumBytesAsUTF8()))
        return juce::Result::fail ("cannot write the preset '" + preset.name + "'");

    // Replaces the whole of `file` with the new preset.
    file.replaceAll (out->getData(), static_cast<size_t> (out->getSize()));
    return juce::Result::ok();
}

juce::Result makeLv2State (PluginRenderer& lv2Renderer, const FactoryPreset& preset, juce::String& stateString)
{
    if (const auto result = applyPreset (lv2Renderer, preset); result.failed())
        return result;

    // JUCE's LV2 hosting gives the state as the host saves it, a Turtle document in which
    // the plug-in's own state is the string stored under its StateString property.
    juce::MemoryBlock saved;
    lv2Renderer.getPlugin().getStateInformation (saved);
    const auto turtle = saved.toString();
    // Finds the first property whose name ends in `:StateString>` and skips the whitespace after
    // it. A triple-quoted long literal is refused, since only the short form is read.
    const auto afterKey = turtle.fromFirstOccurrenceOf (":StateString>", false, false).trimStart();

    if (! afterKey.startsWithChar ('"') || afterKey.startsWith ("\"\"\""))
        return juce::Result::fail ("the LV2 bundle saved no state string for '" + preset.name + "'");

    // Reads up to the next quote without handling escapes. That is why only letters, digits and `+
    // / = . $` are allowed below: an escaped quote or backslash would fall outside that set and
    // fail.
    stateString = afterKey.substring (1).upToFirstOccurrenceOf ("\"", false, false);

    if (stateString.isEmpty() || ! stateString.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=.$"))
        return juce::Result::fail ("the LV2 bundle's state for '" + preset.name + "' is not the expected text");

    return juce::Result::ok();
}

//==============================================================================
juce::String lv2PresetUri (const juce::String& pluginUri, const FactoryPreset& preset)
{
    // With plug-in URI U and a preset slug S this gives `U/presets/S`. `presets.ttl` and the
    // manifest both call this, so they name the same resource.
    return pluginUri + "/presets/" + tarnwell::render::presetSlug (preset);
}

juce::String lv2PresetsTurtle (const juce::String& pluginUri, const std::vector<FactoryPreset>& presets,
                               const juce::StringArray& stateStrings)
{
    // One state string per preset, matched by index.
    jassert ((int) presets.size() == stateStrings.size());

    juce::String text;
    text << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
            "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
            "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
            "\n";

    // The property under which the plug-in keeps its whole state (JUCE's LV2 wrapper names it).
    text << "<" << pluginUri << ":StateString>\n"
         << "\ta rdf:Property ;\n"
         << "\trdfs:label \"state\" ;\n"
         << "\trdfs:comment \"The plug-in's whole state, as it saves it with a project.\" .\n\n";

    // Each category once, in the order it first appears; every preset then points at its bank
    // through the same `bankSlug`.
    juce::StringArray categories;

    for (const auto& preset : presets)
        categories.addIfNotAlreadyThere (preset.category);

    for (const auto& category : categories)
        text << "<" << pluginUri << "/banks/" << bankSlug (category) << ">\n"
             << "\ta pset:Bank ;\n"
             << "\trdfs:label " << turtleString (category) << " .\n\n";

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        text << "<" << lv2PresetUri (pluginUri, preset) << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label " << turtleString (preset.name) << " ;\n"
             << "\trdfs:comment " << turtleString (preset.description) << " ;\n"
             << "\tpset:bank <" << pluginUri << "/banks/" << bankSlug (preset.category) << "> ;\n"
             << "\tstate:state [\n"
             << "\t\t<" << pluginUri << ":StateString> " << turtleString (stateStrings[(int) i]) << "\n"
             << "\t] .\n\n";
    }

    return text;
}

juce::String manifestWithPresets (const juce::String& manifest, const juce::String& pluginUri,
                                  const std::vector<FactoryPreset>& presets)
{
    auto text = manifest;

    // Cuts from the old start marker through its end marker. Without an end marker, everything
    // from the start marker on is dropped.
    if (const auto start = text.indexOf (manifestStart); start >= 0)
    {
        const auto end = text.indexOf (start, manifestEnd);
        text = text.substring (0, start) + (end < 0 ? juce::String() : text.substring (end + manifestEnd.length()));
    }

    // Leaves exactly one blank line before the block: `a\n` gets one more newline, `a` gets two,
    // and `a\n\n` gets none.
    if (! text.endsWith ("\n\n"))
        text << (text.endsWith ("\n") ? "\n" : "\n\n");

    text << manifestStart;

    // The manifest holds only each preset's URI, plug-in and label; `rdfs:seeAlso` points hosts at
    // `presets.ttl`, where the state is.
    for (const auto& preset : presets)
        text << "<" << lv2PresetUri (pluginUri, preset) << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label " << turtleString (preset.name) << " ;\n"
             << "\trdfs:seeAlso <presets.ttl> .\n\n";

    return text << manifestEnd;
}

//==============================================================================
juce::String pictureFileName (const FactoryPreset& preset)
{
    return tarnwell::render::presetSlug (preset) + ".png";
}

juce::String readmePresetTable (const std::vector<FactoryPreset>& presets, const juce::String& pictureFolder)
{
    using Parameters::valueText;
    const auto& options = tarnwell::render::parameterOptions();
    const auto value = [&options] (const FactoryPreset& preset, Parameters::Index index)
    {
        return valueText (options[index], preset.values[index]);
    };

    juce::String text;
    text << "| Preset | Category | What it is for | Settings | Pass |\n"
         << "|---|---|---|---|---|\n";

    for (const auto& preset : presets)
    {
        // With sync on, the tempo-synced speed is shown marked "(synced)"; otherwise the free
        // speed is shown.
        const bool synced = Parameters::isOn (preset.values[Parameters::speedSync]);
        juce::StringArray settings;
        settings.add (value (preset, Parameters::angle));
        settings.add (synced ? value (preset, Parameters::speedBpm) + " (synced)" : value (preset, Parameters::speedFree));
        settings.add ("vol " + value (preset, Parameters::vol));
        settings.add ("pitch " + value (preset, Parameters::pitch));
        settings.add ("verb " + value (preset, Parameters::verb));

        // Input, mix and output are listed only when they differ exactly from their default value,
        // with the lower-case parameter name before the value.
        for (const auto index : { Parameters::input, Parameters::mix, Parameters::output })
            if (! juce::exactlyEqual (preset.values[index], options[index].defaultValue))
                settings.add (juce::String (options[index].name).toLowerCase() + " " + value (preset, index));

        text << "| **" << preset.name << "** | " << preset.category << " | " << preset.description << " | "
             << settings.joinIntoString (", ") << " | ![" << preset.name << "](" << pictureFolder << "/"
             << pictureFileName (preset) << ") |\n";
    }

    return text;
}

juce::String readmePresetTableOf (const juce::String& readme)
{
    // Searches for the first end marker after the first start marker. If either marker is missing,
    // the result is an empty string.
    const auto start = readme.indexOf (tableStart);
    const auto end = start < 0 ? -1 : readme.indexOf (start, tableEnd);
    return end < 0 ? juce::String() : readme.substring (start + tableStart.length(), end);
}

juce::Result replaceReadmePresetTable (juce::String& readme, const juce::String& table)
{
    const auto start = readme.indexOf (tableStart);
    const auto end = start < 0 ? -1 : readme.indexOf (start, tableEnd);

    if (end < 0)
        return juce::Result::fail ("the README has no preset table markers");

    // Both markers stay, and only the text between them is replaced, so writing the same table
    // again gives the same README.
    readme = readme.substring (0, start + tableStart.length()) + table + readme.substring (end);
    return juce::Result::ok();
}
} // namespace tarnwell::presets
