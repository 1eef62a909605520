#include "SavedState.h"
#include "Parameters.h"
#include "TypedValues.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace
{
//==============================================================================
// The state block: "VC2!", the length of the XML text, the text, a zero byte.
constexpr juce::uint32 stateMagic = 0x21324356;

// A state this plug-in writes is about half a kilobyte with a dozen elements. JUCE's
// XML parser recurses once per nesting level and grows attribute text one entity at a
// time, so a document far beyond that could exhaust the host's stack or stall it; no
// version of this plug-in writes one, so it is refused before it is parsed.
constexpr int maxStateTextBytes = 64 * 1024;
constexpr int maxStateMarkup = 256; // '<' characters: bounds both elements and nesting

// A parser that does not recurse (pugixml, say) would not make these checks go: it
// takes the oversized, deeply nested, mis-encoded and entity-laden documents refused here
// as well-formed, and reads two that JUCE accepts differently (a missing closing root tag,
// "&#X32;"), so what a project restores would change.

const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

/** True when every '&' begins a predefined entity or a character reference, as XML
    requires. JUCE's parser reads on past the end of the text when a hexadecimal reference
    is cut off there, and expands any other entity name, be it one declared in a document
    type declaration or markup after the '&', recursively and without a limit. */
bool referencesAreWellFormed (std::string_view text)
{
    constexpr std::string_view predefined[] { "lt;", "gt;", "amp;", "quot;", "apos;" };

    const auto digitsAt = [&text] (size_t start, bool hex)
    {
        auto end = start;

        while (end < text.size() && (hex ? std::isxdigit ((unsigned char) text[end]) : std::isdigit ((unsigned char) text[end])))
            ++end;

        return end - start;
    };

    for (auto amp = text.find ('&'); amp != std::string_view::npos; amp = text.find ('&', amp + 1))
    {
        const auto rest = text.substr (amp + 1);

        if (std::any_of (std::begin (predefined), std::end (predefined),
                         [&rest] (std::string_view name) { return rest.substr (0, name.size()) == name; }))
            continue;

        if (rest.substr (0, 1) != "#")
            return false;

        const bool hex = rest.substr (1, 1) == "x" || rest.substr (1, 1) == "X";
        const auto first = amp + (hex ? 3 : 2);
        const auto digits = digitsAt (first, hex);

        // The longest references JUCE reads: 8 hexadecimal or 12 decimal digits.
        if (digits == 0 || digits > (hex ? 8u : 12u) || first + digits >= text.size() || text[first + digits] != ';')
            return false;
    }

    return true;
}

/** True when the text up to its first zero byte is well-formed UTF-8. JUCE keeps the
    bytes as they are, and its parser steps over as many bytes as a lead byte announces,
    which past the end of a cut sequence is past the end of the text. */
bool isWellFormedUtf8 (std::string_view text)
{
    for (size_t i = 0; i < text.size() && text[i] != 0;)
    {
        const auto lead = (unsigned char) text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t length = 0;

        if (lead >= 0xc2 && lead <= 0xdf)        length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)   length = 3;
        else if (lead >= 0xf0 && lead <= 0xf4)   length = 4;
        else                                     return false;

        // The second byte's range rules out overlong forms, surrogates and code points
        // beyond U+10FFFF.
        const unsigned char low = lead == 0xe0 ? 0xa0 : (lead == 0xf0 ? 0x90 : 0x80);
        const unsigned char high = lead == 0xed ? 0x9f : (lead == 0xf4 ? 0x8f : 0xbf);

        if (i + length > text.size())
            return false;

        for (size_t k = 1; k < length; ++k)
        {
            const auto byte = (unsigned char) text[i + k];

            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xbf))
                return false;
        }

        i += length;
    }

    return true;
}

/** True when the block's XML text is one that may safely go to the parser. The header
    rules are those of getXmlFromBinary, which makes the final decision. */
bool isParseableStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return false;

    const auto count = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (count <= 0)
        return false;

    const auto textBytes = juce::jmin (sizeInBytes - 8, count);

    if (textBytes > maxStateTextBytes)
        return false;

    const std::string_view text (static_cast<const char*> (data) + 8, (size_t) textBytes);

    // A processing instruction followed by text inside an element sends JUCE's parser
    // round in circles; the XML declaration at the very start is the only one we write.
    if (text.find ("<?", 1) != std::string_view::npos)
        return false;

    return std::count (text.begin(), text.end(), '<') <= maxStateMarkup && isWellFormedUtf8 (text)
           && referencesAreWellFormed (text);
}

/** A "value" read as a number: a text as TypedValues reads a typed one, a number as it
    is unless it is NaN, anything else as 0. */
double readStateNumber (const juce::var& value)
{
    if (value.isString())
        return TypedValues::decimalNumber (value.toString());

    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        const auto number = static_cast<double> (value);
        return std::isnan (number) ? 0.0 : number;
    }

    return 0.0;
}

/** The value the parameter ends up with when set to `number`: clamped into its range and
    snapped to its step. */
float legalValue (const juce::RangedAudioParameter& parameter, double number)
{
    const auto& range = parameter.getNormalisableRange();
    const auto clamped = static_cast<float> (juce::jlimit ((double) range.start, (double) range.end, number));
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (clamped));
}

/** XML may repeat an attribute; the tree reads the first but a save writes the last, so
    a save could name another parameter or value than the one restored. */
juce::ValueTree withFirstOfEachProperty (const juce::ValueTree& tree)
{
    juce::ValueTree unique (tree.getType());

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);

        if (! unique.hasProperty (name))
            unique.setProperty (name, tree.getProperty (name), nullptr);
    }

    for (const auto& child : tree)
        unique.appendChild (child.createCopy(), nullptr);

    return unique;
}

/** Makes a restored tree say exactly what the parameters will hold once it replaces the
    state: every element that names a parameter gets the clamped and snapped value (the
    default when it has none), and each parameter that no element names gets an element
    with its current value, so that the parameter tree keeps that value instead of going
    back to the default. */
void prepareRestoredState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& restored)
{
    juce::StringArray named;

    for (int i = 0; i < restored.getNumChildren(); ++i)
    {
        auto child = restored.getChild (i);
        auto unique = withFirstOfEachProperty (child);

        if (unique.getNumProperties() != child.getNumProperties())
        {
            restored.removeChild (i, nullptr);
            restored.addChild (unique, i, nullptr);
            child = unique;
        }

        const auto id = child.getProperty (idProperty).toString();
        auto* parameter = parameters.getParameter (id);

        if (parameter == nullptr)
            continue;

        named.addIfNotAlreadyThere (id);

        const auto value = child.hasProperty (valueProperty)
                               ? legalValue (*parameter, readStateNumber (child.getProperty (valueProperty)))
                               : parameter->convertFrom0to1 (parameter->getDefaultValue());
        child.setProperty (valueProperty, (double) value, nullptr);
    }

    // In the order the parameter tree itself would append them: sorted by identifier.
    auto missing = Parameters::allIDs();
    missing.sort (false);

    for (const auto& id : missing)
        if (! named.contains (id))
            restored.appendChild ({ paramType, { { idProperty, id },
                                                 { valueProperty, (double) parameters.getRawParameterValue (id)->load() } } },
                                  nullptr);
}
} // namespace

namespace SavedState
{
void write (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();

    // The tree takes its values from the parameter tree's raw copies, which JUCE leaves
    // unsnapped for a default it has never set ("speedFree" would read 1000.00006 ms);
    // what is saved is the value the parameter itself holds.
    for (auto child : state)
        if (auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString()))
            child.setProperty (valueProperty, (double) parameter->convertFrom0to1 (parameter->getValue()), nullptr);

    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void read (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes)
{
    if (! isParseableStateBlock (data, sizeInBytes))
        return;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    const auto rootType = parameters.state.getType().toString();

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootType))
        return;

    // A root of another case is accepted, and saved again as our own.
    xml->setTagName (rootType);

    auto restored = juce::ValueTree::fromXml (*xml);
    prepareRestoredState (parameters, restored);

    // The parameters that change notify their listeners (the processor's engine among
    // them) before this returns.
    parameters.replaceState (restored);
}
} // namespace SavedState
