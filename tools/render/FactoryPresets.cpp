/*
 * Parses the JSON factory preset table into FactoryPreset records. Each JSON value is turned into
 * the text the command line would accept and handed to parseParameterValue, so the table and the
 * options share one reading. The table compiled into the program is parsed once, on first use, and
 * kept with its result; factoryPresets, checkFactoryPresets and findFactoryPreset all read that
 * single copy. The slug and file-stem helpers derive names from a preset, and the slug also serves
 * the duplicate check during parsing.
 */
#include "FactoryPresets.h"

#include <BinaryData.h>

namespace tarnwell::render
{
namespace
{
    /** A value in the table as the command line would give it: JSON numbers are taken in
        the parameter's unit, strings as typed. */
    juce::String valueTextOf (const juce::var& value)
    {
        // Booleans map to on and off, the words a switch option takes.
        if (value.isBool())
            return static_cast<bool> (value) ? "on" : "off";

        // Numbers are formatted with six decimals and without scientific notation, so the
        // parameter parser sees a plain number.
        if (value.isInt() || value.isInt64() || value.isDouble())
            return juce::String (static_cast<double> (value), 6, false);

        return value.toString();
    }

    juce::Result readPreset (const juce::var& entry, int position, FactoryPreset& preset)
    {
        // Positions in messages count from 1.
        const auto where = "preset " + juce::String (position + 1);

        if (! entry.isObject())
            return juce::Result::fail (where + " is not an object");

        preset.name = entry["name"].toString().trim();
        preset.category = entry["category"].toString().trim();
        preset.description = entry["description"].toString().trim();

        if (preset.name.isEmpty() || preset.category.isEmpty() || preset.description.isEmpty())
            return juce::Result::fail (where + " needs a name, a category and a description");

        const auto* values = entry["values"].getDynamicObject();

        if (values == nullptr)
            return juce::Result::fail ("'" + preset.name + "' has no values");

        // Unknown keys are checked before missing ones, so a misspelt key is reported by its own
        // name rather than as a missing value.
        for (const auto& property : values->getProperties())
            if (findParameterOption (property.name.toString()) < 0)
                return juce::Result::fail ("'" + preset.name + "' sets '" + property.name.toString()
                                           + "', which is not a parameter");

        for (size_t i = 0; i < Parameters::count; ++i)
        {
            const auto& option = parameterOptions()[i];

            if (! values->hasProperty (option.identifier))
                return juce::Result::fail ("'" + preset.name + "' has no value for " + option.identifier);

            juce::String error;
            // The option reader's error is passed on with the preset's name in front.
            const auto parsed = parseParameterValue (option, valueTextOf (values->getProperty (option.identifier)), error);

            if (! parsed)
                return juce::Result::fail ("'" + preset.name + "': " + error);

            preset.values[i] = *parsed;
        }

        return juce::Result::ok();
    }
} // namespace

juce::Result parseFactoryPresets (const juce::String& json, std::vector<FactoryPreset>& presets)
{
    // The vector is cleared first; on failure it holds only the presets read before the faulty
    // one.
    presets.clear();
    juce::var root;

    if (const auto result = juce::JSON::parse (json, root); result.failed())
        return juce::Result::fail ("the preset table is not JSON: " + result.getErrorMessage());

    const auto* entries = root["presets"].getArray();

    // An empty list is refused with the same message as a missing one.
    if (entries == nullptr || entries->isEmpty())
        return juce::Result::fail ("the preset table has no \"presets\" list");

    for (int i = 0; i < entries->size(); ++i)
    {
        FactoryPreset preset;

        if (const auto result = readPreset (entries->getReference (i), i, preset); result.failed())
            return result;

        // Names clash when they match ignoring case or give the same slug: "Car Pass" and
        // "Car-Pass" both give car-pass.
        for (const auto& other : presets)
            if (other.name.equalsIgnoreCase (preset.name) || presetSlug (other) == presetSlug (preset))
                return juce::Result::fail ("two presets are named '" + preset.name + "'");

        presets.push_back (preset);
    }

    return juce::Result::ok();
}

namespace
{
    /** The table compiled into this program, read once, with what reading it said. */
    struct CompiledTable
    {
        std::vector<FactoryPreset> presets;
        juce::Result result = juce::Result::ok();
    };

    const CompiledTable& compiledTable()
    {
        // This is a function-local static, so the table is parsed on the first call only, and C++
        // runs that initialisation once even with concurrent callers.
        static const CompiledTable table = []
        {
            CompiledTable read;
            read.result = parseFactoryPresets (juce::String::fromUTF8 (BinaryData::temp_binary_data_2,
                                                                       BinaryData::temp_binary_data_2Size),
                                               read.presets);
            // The build makes the preset files from this same table and stops on any fault.
            if (read.result.failed())
                read.presets.clear();

            // On failure the list was emptied above, so callers never see a half-read table, while
            // the result keeps the reason.
            return read;
        }();

        return table;
    }
} // namespace

juce::Result checkFactoryPresets()
{
    return compiledTable().result;
}

const std::vector<FactoryPreset>& factoryPresets()
{
    return compiledTable().presets;
}

const FactoryPreset* findFactoryPreset (const juce::String& name)
{
    // The query is trimmed and must match the whole name. The returned pointer refers into the
    // static table and stays valid while the program runs.
    for (const auto& preset : factoryPresets())
        if (preset.name.equalsIgnoreCase (name.trim()))
            return &preset;

    return nullptr;
}

juce::String factoryPresetListText()
{
    // Each column is as wide as its longest entry plus two spaces; with names of 10 and 11
    // characters, every name is padded to 13.
    int nameWidth = 0, categoryWidth = 0;

    for (const auto& preset : factoryPresets())
    {
        nameWidth = juce::jmax (nameWidth, preset.name.length());
        categoryWidth = juce::jmax (categoryWidth, preset.category.length());
    }

    juce::String text;

    for (const auto& preset : factoryPresets())
        text << preset.name.paddedRight (' ', nameWidth + 2) << preset.category.paddedRight (' ', categoryWidth + 2)
             << preset.description << "\n";

    return text;
}

juce::String presetFileStem (const FactoryPreset& preset)
{
    // createLegalFileName drops characters that file systems reject, and trim removes spaces left
    // at either end.
    return juce::File::createLegalFileName (preset.name).trim();
}

juce::String presetSlug (const FactoryPreset& preset)
{
    juce::String slug;
    bool pendingDash = false;

    for (const auto c : preset.name.toLowerCase())
    {
        // Only ASCII letters and digits are kept; any other character, accented letters included,
        // acts as a separator.
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
        {
            // A run of separators becomes one dash, and no dash goes before the first kept
            // character; a trailing run is never written.
            if (pendingDash && slug.isNotEmpty())
                slug << '-';

            slug << juce::String::charToString (c);
            pendingDash = false;
        }
        else
        {
            pendingDash = true;
        }
    }

    return slug;
}
} // namespace tarnwell::render
