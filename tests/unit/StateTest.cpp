/*
 * Tests how the processor saves and restores its parameters. A saved block is four magic bytes, a
 * little-endian 32-bit byte count, that many bytes of UTF-8 XML, and a zero byte. makeBlock builds
 * such blocks by hand, with a count that may disagree with the data, and savedDocument parses the
 * text back out of a new save. Tests start processors from a known value set, restore a block
 * mostly through SavedState::read, then compare rawValues and engineValues with what was expected
 * and inspect what the next save writes.
 */
#include "PluginProcessor.h"
#include "SavedState.h"
#include "common/ParameterValues.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace
{
//==============================================================================
using namespace tarnwell::test;

// Ends in a space because the saved text puts one between the declaration and the root element, as
// the first format test requires.
const juce::String xmlDeclaration { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " };

int indexOf (const juce::String& id)
{
    // Position in host order, which is also the order of the Values arrays; StringArray returns -1
    // for an unknown id.
    return Parameters::allIDs().indexOf (id);
}

/** A state block around the bytes of `text`: magic, length, text, zero byte; `count`
    overrides the length. */
juce::MemoryBlock makeBlock (const std::string& text, std::optional<juce::uint32> count = {})
{
    juce::MemoryBlock block;

    {
        // With false, the stream writes from the block's start and trims the block to the written
        // bytes when destroyed. That is why the stream lives in its own scope.
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        // Written little-endian. By default the count is the text size without the trailing zero,
        // so a 100-byte text makes a 109-byte block.
        out.writeInt ((int) count.value_or ((juce::uint32) text.size()));
        out.write (text.data(), text.size());
        out.writeByte (0);
    }

    return block;
}

juce::MemoryBlock makeBlock (const juce::String& xmlText, std::optional<juce::uint32> count = {})
{
    // toStdString yields UTF-8, so the count is in bytes rather than characters.
    return makeBlock (xmlText.toStdString(), count);
}

/** A document with the given PARAM attributes ("id=\"angle\" value=\"3\"" ...) under `root`. */
juce::String makeDocument (const juce::StringArray& params, const juce::String& root = "PARAMETERS")
{
    // Elements have no whitespace between them, and attributes are pasted verbatim, so tests can
    // write repeated attributes or raw references.
    juce::String xml = xmlDeclaration + "<" + root + ">";

    for (const auto& attributes : params)
        xml << "<PARAM " << attributes << "/>";

    return xml + "</" + root + ">";
}

juce::MemoryBlock save (QMTarnwellAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** Reads a block straight into the processor's parameters, as setStateInformation does. */
void restore (QMTarnwellAudioProcessor& processor, const juce::MemoryBlock& block)
{
    SavedState::read (processor.valueTreeState, block.getData(), (int) block.getSize());
}

/** The document of a saved block, parsed back. */
std::unique_ptr<juce::XmlElement> savedDocument (QMTarnwellAudioProcessor& processor)
{
    const auto block = save (processor);
    // Skips the 8-byte header and drops the trailing zero; the result is null if the text does not
    // parse.
    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                                   (int) block.getSize() - 9));
}

juce::StringArray savedIDs (QMTarnwellAudioProcessor& processor)
{
    juce::StringArray ids;

    if (const auto xml = savedDocument (processor))
        for (const auto* child : xml->getChildIterator())
            ids.add (child->getStringAttribute ("id", "<" + child->getTagName() + ">"));

    return ids;
}

// The defaults, and two sets with every parameter away from them, in host order.
constexpr Values defaultValues { 45.0f, 16.0f, 1000.0f, 1.0f, 50.0f, 50.0f, 50.0f, 0.0f, 100.0f, 0.0f };
// Host order is angle, speedBpm, speedFree, speedSync, vol, pitch, verb, input, mix, output. The
// hand-written document in ValuesReachTheEngineBeforeAndAfterPrepare lists the same numbers under
// sorted ids.
constexpr Values firstValues { 270.0f, 3.0f, 4321.0f, 0.0f, 12.34f, 87.65f, 3.21f, -7.5f, 42.42f, 9.99f };
constexpr Values secondValues { 10.0f, 20.0f, 250.0f, 1.0f, 99.0f, 1.5f, 77.7f, 11.0f, 0.5f, -11.11f };

/** A processor set to `values`, so that a restore that changes nothing can be told apart. */
std::unique_ptr<QMTarnwellAudioProcessor> processorWith (const Values& values)
{
    auto processor = std::make_unique<QMTarnwellAudioProcessor>();
    setValues (*processor, values);
    return processor;
}

/** Records which parameters notified their listeners. */
struct ChangeRecorder final : public juce::AudioProcessorValueTreeState::Listener
{
    // A repeated change adds the id again, so any entry at all means the parameter moved.
    void parameterChanged (const juce::String& id, float) override { changed.add (id); }
    juce::StringArray changed;
};

//==============================================================================
TEST (StateFormat, FreshProcessorSavesTheSortedDefaultsInTheBlockLayout)
{
    QMTarnwellAudioProcessor processor;
    const auto block = save (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Eight header bytes plus the trailing zero, so a larger block holds at least one byte of
    // text.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (block.getData()), 4), "VC2!");
    // The same four magic bytes, read as one little-endian integer.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The count covers only the text, which is the block size minus the 8-byte header and the zero
    // byte.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    // Elements are sorted by id rather than host order, and whole numbers are written with one
    // decimal.
    EXPECT_EQ (text, xmlDeclaration
                         + "<PARAMETERS>"
                           "<PARAM id=\"angle\" value=\"45.0\"/>"
                           "<PARAM id=\"input\" value=\"0.0\"/>"
                           "<PARAM id=\"mix\" value=\"100.0\"/>"
                           "<PARAM id=\"output\" value=\"0.0\"/>"
                           "<PARAM id=\"pitch\" value=\"50.0\"/>"
                           "<PARAM id=\"speedBpm\" value=\"16.0\"/>"
                           "<PARAM id=\"speedFree\" value=\"1000.0\"/>"
                           "<PARAM id=\"speedSync\" value=\"1.0\"/>"
                           "<PARAM id=\"verb\" value=\"50.0\"/>"
                           "<PARAM id=\"vol\" value=\"50.0\"/>"
                           "</PARAMETERS>");
}

TEST (StateFormat, SaveReplacesWhateverTheBlockHeld)
{
    QMTarnwellAudioProcessor processor;
    // A larger block filled with junk. The save must replace its contents and size rather than
    // append, so it equals a save into an empty block.
    juce::MemoryBlock block (10000);
    block.fillWith (0xab);

    processor.getStateInformation (block);

    EXPECT_EQ (block, save (processor));
}

//==============================================================================
TEST (StateRestore, BringsBackAllTenSavedValues)
{
    auto processor = processorWith (firstValues);
    const auto saved = rawValues (*processor);
    const auto block = save (*processor);

    setValues (*processor, secondValues);
    // Checks that the second set really differs, so the restore below has something to undo.
    ASSERT_NE (rawValues (*processor), saved);

    // The way a host restores: through the processor.
    processor->setStateInformation (block.getData(), (int) block.getSize());

    // Exact: the restored values go through the same conversions as the saved ones.
    EXPECT_EQ (rawValues (*processor), saved);
    EXPECT_EQ (engineValues (*processor), saved);

    // A fresh processor restores the same values, so the result does not depend on the state
    // before the restore.
    QMTarnwellAudioProcessor fresh;
    fresh.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (rawValues (fresh), saved);
}

// The ids appear in sorted order, as a save writes them, carrying firstValues as text. The 1e-4
// tolerance allows for text such as "12.34" reading back to a float slightly off the constant.
TEST (StateRestore, ValuesReachTheEngineBeforeAndAfterPrepare)
{
    // The identifiers are the keys of every saved project: a block like this one must
    // load the same values in every version.
    const auto block = makeBlock (makeDocument ({ "id=\"angle\" value=\"270.0\"",
                                                  "id=\"input\" value=\"-7.5\"",
                                                  "id=\"mix\" value=\"42.42\"",
                                                  "id=\"output\" value=\"9.99\"",
                                                  "id=\"pitch\" value=\"87.65\"",
                                                  "id=\"speedBpm\" value=\"3.0\"",
                                                  "id=\"speedFree\" value=\"4321.0\"",
                                                  "id=\"speedSync\" value=\"0.0\"",
                                                  "id=\"verb\" value=\"3.21\"",
                                                  "id=\"vol\" value=\"12.34\"" }));

    QMTarnwellAudioProcessor processor;
    restore (processor, block);

    for (size_t i = 0; i < firstValues.size(); ++i)
    {
        SCOPED_TRACE (Parameters::allIDs()[(int) i]);
        EXPECT_NEAR (rawValues (processor)[i], firstValues[i], 1.0e-4f);
    }

    EXPECT_EQ (engineValues (processor), rawValues (processor));

    // Preparing must leave the restored values in place.
    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (engineValues (processor), rawValues (processor));
}

TEST (StateRestore, LowerCaseRootIsAcceptedAndSavedInCapitals)
{
    auto processor = processorWith (firstValues);
    // The root is in lower case: the read accepts it, and the next save writes it in capitals.
    const auto block = makeBlock (makeDocument ({ "id=\"angle\" value=\"12\"", "id=\"vol\" value=\"66\"" }, "parameters"));

    restore (*processor, block);

    EXPECT_EQ (rawValues (*processor)[(size_t) indexOf (angleID)], 12.0f);
    EXPECT_EQ (rawValues (*processor)[(size_t) indexOf (volID)], 66.0f);

    const auto xml = savedDocument (*processor);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
}

TEST (StateRestore, ParameterTheDocumentLacksKeepsItsValueAndIsAppended)
{
    auto processor = processorWith (firstValues);
    ChangeRecorder recorder;
    // Only mix is watched, so any notification means mix changed, even if it ended where it
    // started.
    processor->valueTreeState.addParameterListener (mixID, &recorder);

    // Restored in host order, "mix" left out.
    juce::StringArray params;
    for (size_t i = 0; i < secondValues.size(); ++i)
        if (Parameters::allIDs()[(int) i] != mixID)
            params.add ("id=\"" + Parameters::allIDs()[(int) i] + "\" value=\"" + juce::String (secondValues[i]) + "\"");

    restore (*processor, makeBlock (makeDocument (params)));
    processor->valueTreeState.removeParameterListener (mixID, &recorder);

    auto expected = rawValues (*processorWith (secondValues));
    // Expected values come from processors set the same way, so conversions match; only mix keeps
    // its value from firstValues.
    expected[(size_t) indexOf (mixID)] = rawValues (*processorWith (firstValues))[(size_t) indexOf (mixID)];

    EXPECT_EQ (rawValues (*processor), expected);
    EXPECT_EQ (engineValues (*processor), expected);
    EXPECT_TRUE (recorder.changed.isEmpty()) << "mix passed through another value";

    // The restored order is kept; the element for "mix" follows it.
    auto expectedOrder = Parameters::allIDs();
    // The document's elements keep their order, and the element for the missing parameter follows
    // them.
    expectedOrder.removeString (mixID);
    expectedOrder.add (mixID);
    EXPECT_EQ (savedIDs (*processor), expectedOrder);
}

TEST (StateRestore, ParametersTheDocumentLacksAreAppendedInSortedOrder)
{
    auto processor = processorWith (firstValues);
    const auto before = rawValues (*processor);

    // Only vol is given, so every other value stays. The nine elements for the unnamed parameters
    // follow vol in sorted order.
    restore (*processor, makeBlock (makeDocument ({ "id=\"vol\" value=\"1\"" })));

    auto expected = before;
    expected[(size_t) indexOf (volID)] = 1.0f;
    EXPECT_EQ (rawValues (*processor), expected);
    EXPECT_EQ (savedIDs (*processor),
               juce::StringArray ({ "vol", "angle", "input", "mix", "output", "pitch", "speedBpm", "speedFree",
                                    "speedSync", "verb" }));
}

TEST (StateRestore, UnknownElementsAreKeptAndWrittenBack)
{
    auto processor = processorWith (firstValues);
    const auto mixBefore = rawValues (*processor)[(size_t) indexOf (mixID)];
    // Five direct children: angle, an unknown element with non-ASCII text, a PARAM with an unknown
    // id, a group holding a PARAM, and a PARAM without an id. The root also carries an extra
    // attribute.
    const auto document = xmlDeclaration
                          + juce::String (juce::CharPointer_UTF8 ("<PARAMETERS version=\"9\">"
                                                                  "<PARAM id=\"angle\" value=\"5\"/>"
                                                                  "<EXTRA note=\"kept \xc3\xa9\"/>"
                                                                  "<PARAM id=\"future\" value=\"7\"/>"
                                                                  "<GROUP><PARAM id=\"mix\" value=\"1\"/></GROUP>"
                                                                  "<PARAM value=\"3\"/>"
                                                                  "</PARAMETERS>"));

    restore (*processor, makeBlock (document));

    EXPECT_EQ (rawValues (*processor)[(size_t) indexOf (angleID)], 5.0f);
    // Only a direct child names a parameter.
    EXPECT_EQ (rawValues (*processor)[(size_t) indexOf (mixID)], mixBefore);

    const auto xml = savedDocument (*processor);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("version"), "9");
    // The five original children plus the nine parameters not named by a direct child, appended
    // after them: 5 + 9 = 14.
    ASSERT_EQ (xml->getNumChildElements(), 14);

    // Unknown children keep their positions and contents, including the non-ASCII text.
    const auto* extra = xml->getChildElement (1);
    EXPECT_TRUE (extra->hasTagName ("EXTRA"));
    EXPECT_EQ (extra->getStringAttribute ("note"), juce::String (juce::CharPointer_UTF8 ("kept \xc3\xa9")));

    const auto* future = xml->getChildElement (2);
    EXPECT_EQ (future->getStringAttribute ("id"), "future");
    EXPECT_EQ (future->getStringAttribute ("value"), "7");

    const auto* group = xml->getChildElement (3);
    ASSERT_TRUE (group->hasTagName ("GROUP"));
    ASSERT_NE (group->getFirstChildElement(), nullptr);
    EXPECT_EQ (group->getFirstChildElement()->getStringAttribute ("value"), "1");

    EXPECT_FALSE (xml->getChildElement (4)->hasAttribute ("id"));
    EXPECT_EQ (xml->getChildElement (4)->getStringAttribute ("value"), "3");
}

TEST (StateRestore, RepeatedAttributesAreReadAndSavedAsTheirFirstOccurrence)
{
    auto processor = processorWith (firstValues);
    const auto before = rawValues (*processor);

    // vol has two values and the second element has two ids. The first occurrence wins, so vol
    // becomes 5 and the second element names "future", leaving pitch untouched.
    restore (*processor, makeBlock (makeDocument ({ "id=\"vol\" value=\"5\" value=\"7\"",
                                                    "id=\"future\" id=\"pitch\" value=\"9\"" })));

    auto expected = before;
    expected[(size_t) indexOf (volID)] = 5.0f;
    ASSERT_EQ (rawValues (*processor), expected);

    // The save must say the same, or the next load would set "vol" to 7 and "pitch" to 9.
    QMTarnwellAudioProcessor other;
    // Restoring this save into another processor shows that only the first occurrences were
    // written.
    restore (other, save (*processor));
    EXPECT_EQ (rawValues (other), expected);
}

//==============================================================================
struct ValueCase
{
    const char* id;
    const char* text;
    // The value the parameter must hold after reading `text`. For example, speedFree "50" clamps
    // up to 200, angle "45.6" rounds to 46, and vol "12.346" snaps to 12.35. mix's decimal and
    // hexadecimal character references are resolved to the text 42 before it is read.
    float expected;
};

// Out-of-range values are clamped, off-step values snapped, and text that doesn't begin
// with a decimal number reads as 0 (then clamped). Tolerance 1e-4 for the 0.01 steps.
const ValueCase valueCases[] = {
    { "speedFree", "50", 200.0f },
    { "speedFree", "99999", 10000.0f },
    { "speedFree", "1234.4", 1234.0f },
    { "speedFree", "abc", 200.0f },
    { "speedFree", "nan", 200.0f },
    { "angle", "abc", 0.0f },
    { "angle", "", 0.0f },
    { "angle", "12abc", 12.0f },
    { "angle", "  7", 7.0f },
    { "angle", "+8", 8.0f },
    { "angle", "45.6", 46.0f },
    { "angle", "400", 360.0f },
    { "angle", "-5", 0.0f },
    { "angle", "nan", 0.0f },
    { "angle", "NaN", 0.0f },
    { "angle", "inf", 0.0f },
    { "angle", "-inf", 0.0f },
    { "angle", "1e999", 360.0f },
    { "angle", "-1e999", 0.0f },
    { "angle", "1e99999999999", 360.0f },
    { "angle", "1e-99999999999", 0.0f },
    { "angle", "100000000000000000000000000000000000000000000000000000000000000000000000000000000000000", 360.0f },
    { "angle", "3.0e2", 300.0f },
    { "speedBpm", "3.4", 3.0f },
    { "speedBpm", "3.6", 4.0f },
    { "speedBpm", "99", 21.0f },
    { "speedBpm", "-1", 0.0f },
    { "speedSync", "0.3", 0.0f },
    { "speedSync", "0.7", 1.0f },
    { "speedSync", "5", 1.0f },
    { "speedSync", "abc", 0.0f },
    { "vol", "12.346", 12.35f },
    { "vol", "1e-50", 0.0f },
    { "input", "-20", -12.0f },
    { "output", "12.5", 12.0f },
    { "mix", "&#52;&#50;", 42.0f },
    { "mix", "&#x34;&#X32;", 42.0f },
};

TEST (StateRestore, ValuesAreReadClampedAndSnapped)
{
    for (const auto& c : valueCases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = \"" + c.text + "\"");

        // Start from a value the case cannot leave in place by doing nothing.
        QMTarnwellAudioProcessor reference;
        auto* parameter = reference.valueTreeState.getParameter (c.id);
        ASSERT_NE (parameter, nullptr);
        const auto& range = parameter->getNormalisableRange();
        auto start = firstValues;
        // Starts at the range's lower end, or at its upper end when the expected value equals the
        // lower end, so a restore that did nothing fails the case.
        start[(size_t) indexOf (c.id)] = juce::approximatelyEqual (c.expected, range.start) ? range.end : range.start;

        auto processor = processorWith (start);
        restore (*processor, makeBlock (makeDocument ({ juce::String ("id=\"") + c.id + "\" value=\"" + c.text + "\"" })));

        auto expected = start;
        expected[(size_t) indexOf (c.id)] = c.expected;
        const auto values = rawValues (*processor);

        // All ten values are checked, so the case must not disturb any other parameter.
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR (values[i], expected[i], 1.0e-4f) << Parameters::allIDs()[(int) i];

        EXPECT_EQ (engineValues (*processor), values);

        // The next save writes the value the parameter holds, not the text it came from.
        const auto xml = savedDocument (*processor);
        ASSERT_NE (xml, nullptr);
        const auto* element = xml->getChildByAttribute ("id", c.id);
        ASSERT_NE (element, nullptr);
        // Compared as float: the saved text must read back to exactly the held value.
        EXPECT_EQ ((float) element->getDoubleAttribute ("value"), values[(size_t) indexOf (c.id)]);
    }
}

TEST (StateRestore, ElementWithoutValueRestoresTheDefault)
{
    auto processor = processorWith (firstValues);
    // Elements with an id but no value attribute: these three parameters go to their defaults, and
    // the rest keep firstValues.
    restore (*processor, makeBlock (makeDocument ({ "id=\"speedFree\"", "id=\"angle\"", "id=\"speedSync\"" })));

    auto expected = rawValues (*processorWith (firstValues));
    for (const auto& id : { speedFreeID, angleID, speedSyncID })
        expected[(size_t) indexOf (id)] = defaultValues[(size_t) indexOf (id)];

    EXPECT_EQ (rawValues (*processor), expected);

    const auto xml = savedDocument (*processor);
    ASSERT_NE (xml, nullptr);
    // The save writes the default, 1000, for an element that came without a value.
    EXPECT_EQ (xml->getChildByAttribute ("id", "speedFree")->getDoubleAttribute ("value"), 1000.0);
}

TEST (StateRestore, LengthBeyondTheBlockIsCutToTheData)
{
    auto processor = processorWith (firstValues);
    const auto document = makeDocument ({ "id=\"angle\" value=\"33\"" });

    // The count claims 1000 bytes more than exist. The read uses the bytes present, which still
    // hold the whole document and its zero.
    restore (*processor, makeBlock (document, (juce::uint32) document.getNumBytesAsUTF8() + 1000));

    EXPECT_EQ (rawValues (*processor)[(size_t) indexOf (angleID)], 33.0f);
}

//==============================================================================
std::vector<char> bytesOf (const juce::MemoryBlock& block, size_t size)
{
    const auto* begin = static_cast<const char*> (block.getData());
    // Copies at most the block's size, so asking for more copies the whole block.
    return { begin, begin + juce::jmin (size, block.getSize()) };
}

/** Blocks that must leave every value and the whole saved state as they were. */
std::vector<std::pair<juce::String, std::vector<char>>> badBlocks()
{
    const auto goodText = makeDocument ({ "id=\"angle\" value=\"1\"", "id=\"mix\" value=\"2\"" });
    const auto good = makeBlock (goodText);

    std::vector<std::pair<juce::String, std::vector<char>>> blocks;
    const auto add = [&blocks] (const juce::String& name, const juce::MemoryBlock& block)
    { blocks.emplace_back (name, bytesOf (block, block.getSize())); };

    blocks.emplace_back ("empty", std::vector<char>());

    // Sizes 1 to 8 cover a partial header and a complete header with no text; the empty block is
    // added above.
    for (size_t size = 1; size <= 8; ++size)
        blocks.emplace_back ("only " + juce::String (size) + " bytes", bytesOf (good, size));

    auto wrongMagic = good;
    // The third magic byte is altered.
    static_cast<char*> (wrongMagic.getData())[2] = '3';
    add ("wrong magic", wrongMagic);

    // A zero count, the largest unsigned count, and one with only the top bit set, which is
    // negative as a signed 32-bit int.
    for (const auto count : { 0u, 0xffffffffu, 0x80000000u })
        add ("count " + juce::String::toHexString ((juce::int64) count), makeBlock (goodText, count));

    // Every cut before the closing tag; JUCE's parser forgives a missing closing tag
    // once all elements are complete, which restores the complete document anyway.
    const auto closing = goodText.indexOf ("</PARAMETERS>");
    for (int length = 1; length <= closing; ++length)
        add ("cut to " + juce::String (length) + " bytes", makeBlock (goodText, (juce::uint32) length));

    // ... and every cut of the data itself, the length still claiming the whole text.
    for (size_t size = 9; size < 8 + (size_t) closing; ++size)
        blocks.emplace_back ("data cut to " + juce::String (size) + " bytes", bytesOf (good, size));

    add ("not XML", makeBlock (std::string ("angle = 1, mix = 2")));
    // Eight bytes including an embedded zero; the explicit length keeps the string from stopping
    // at it.
    add ("binary junk", makeBlock (std::string ("\x01\x02\xff\xfe<\x80\0\x7f", 8)));
    // Well-formed documents whose root is not PARAMETERS in any letter case.
    add ("wrong root", makeBlock (makeDocument ({ "id=\"angle\" value=\"1\"" }, "PARAMETER")));
    add ("other root", makeBlock (makeDocument ({ "id=\"angle\" value=\"1\"" }, "VST3PluginState")));
    // A lead byte of a two-byte sequence as the very last byte of the block.
    const auto cutSequence = (xmlDeclaration + "<PARAMETERS><PARAM id=\"mix\" value=\"").toStdString() + "\xc3";
    auto cutBlock = makeBlock (cutSequence, (juce::uint32) cutSequence.size() + 1);
    // The count includes the lead byte, then the zero byte is dropped so the lead byte ends the
    // block.
    cutBlock.setSize (cutBlock.getSize() - 1);
    add ("UTF-8 sequence cut at the end", cutBlock);
    // The same lead byte, followed by an ASCII digit where a continuation byte belongs.
    add ("lead byte before plain text",
         makeBlock ((xmlDeclaration + "<PARAMETERS><PARAM id=\"angle\" value=\"").toStdString()
                    + "\xc3" "1\"/></PARAMETERS>"));

    // Valid documents, but deeper or larger than any state of ours.
    add ("deeply nested",
         makeBlock (xmlDeclaration + "<PARAMETERS><PARAM id=\"angle\" value=\"1\"/>"
                    + juce::String::repeatedString ("<a>", 5000) + juce::String::repeatedString ("</a>", 5000)
                    + "</PARAMETERS>"));
    // Four million four-byte references, about 16 MB of attribute text.
    add ("enormous",
         makeBlock (xmlDeclaration + "<PARAMETERS><PARAM id=\"angle\" value=\"1\" note=\""
                    + juce::String::repeatedString ("&lt;", 4000000) + "\"/></PARAMETERS>"));

    // References JUCE's parser mishandles: it would recurse on "a" until the stack runs
    // out, read past the end of the text after the cut "&#x4", and parse "<a>" as markup.
    add ("self-referencing entities",
         makeBlock (xmlDeclaration
                    + "<!DOCTYPE PARAMETERS [<!ENTITY b \"x\"> <!ENTITY c \"x\"> <!ENTITY a \"&1234567a;\">]>"
                      "<PARAMETERS><PARAM id=\"angle\" value=\"&a;\"/></PARAMETERS>"));
    const auto cutReference = (xmlDeclaration + "<PARAMETERS><PARAM id=\"mix\" value=\"&#x4").toStdString();
    auto cutReferenceBlock = makeBlock (cutReference, (juce::uint32) cutReference.size() + 1);
    // As with cutBlock, the trailing zero is removed so the unfinished reference ends the block.
    cutReferenceBlock.setSize (cutReferenceBlock.getSize() - 1);
    add ("hexadecimal reference cut at the end", cutReferenceBlock);
    // A bare ampersand followed by markup. angle must keep its old value even though the element
    // before it is complete.
    add ("markup in an entity name",
         makeBlock (xmlDeclaration + "<PARAMETERS><PARAM id=\"angle\" value=\"1\"/>&<PARAM id=\"mix\" value=\"3\"/>;</PARAMETERS>"));
    // The entity "one" is not declared, so the value cannot be resolved.
    add ("undeclared entity", makeBlock (makeDocument ({ "id=\"angle\" value=\"&one;\"" })));
    // Text follows a processing instruction inside the root.
    add ("processing instruction before text",
         makeBlock (xmlDeclaration + "<PARAMETERS><PARAM id=\"angle\" value=\"1\"/><?pi?>text</PARAMETERS>"));

    return blocks;
}

TEST (StateRestore, BadBlocksChangeNothing)
{
    auto processor = processorWith (firstValues);
    const auto values = rawValues (*processor);
    // Reference save: after every bad block, the next save must match it byte for byte, element
    // order included.
    const auto block = save (*processor);

    for (const auto& [name, bytes] : badBlocks())
    {
        SCOPED_TRACE (name);

        // A copy of exactly the block's size, so that the address sanitiser sees any
        // read past its end.
        std::unique_ptr<char[]> exact (bytes.empty() ? nullptr : new char[bytes.size()]);
        std::copy (bytes.begin(), bytes.end(), exact.get());
        // Read directly with the exact size; the empty block arrives as a null pointer with size
        // 0.
        SavedState::read (processor->valueTreeState, exact.get(), (int) bytes.size());

        EXPECT_EQ (rawValues (*processor), values);
        EXPECT_EQ (engineValues (*processor), values);
        EXPECT_EQ (save (*processor), block);
    }

    // A null pointer through the host entry point, with a zero and a non-zero size, must also
    // leave the saved state unchanged.
    processor->setStateInformation (nullptr, 0);
    processor->setStateInformation (nullptr, 100);
    EXPECT_EQ (save (*processor), block);
}
} // namespace
