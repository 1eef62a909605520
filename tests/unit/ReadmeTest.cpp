/*
 * Builds two markdown tables, one from Parameters::table and one from Parameters::noteValues. Each
 * is compared with the README text between its begin and end markers. When TARNWELL_WRITE_README
 * is 1, each table is spliced between its markers instead, and the whole file is written back once
 * both are done.
 */
#include "Parameters.h"

#include <gtest/gtest.h>

#include <cmath>

// The README's tables of the controls and of the note values are written from the
// parameter table; this test fails when they drift apart. Running it with
// TARNWELL_WRITE_README=1 rewrites the two tables in place.
namespace
{
juce::String stepText (const Parameters::Info& info)
{
    // Toggles and divisions have no step, so their column is left empty.
    if (info.kind == Parameters::Kind::toggle || info.kind == Parameters::Kind::division)
        return "";

    return Parameters::quantityText (info.kind, info.step);
}

/** A length in quarter notes as the smallest fraction that gives it exactly. */
juce::String fraction (float quarterNotes)
{
    // The first denominator that reproduces the value exactly is the smallest one. For example,
    // 1.5 fails at 1 (2 / 1) and matches at 2, which gives "3/2". A value with no exact match up
    // to 96 is written as a plain number.
    for (int denominator = 1; denominator <= 96; ++denominator)
    {
        const auto numerator = std::round (quarterNotes * (float) denominator);

        if (juce::exactlyEqual ((float) numerator / (float) denominator, quarterNotes))
            return denominator == 1 ? juce::String ((int) numerator)
                                    : juce::String ((int) numerator) + "/" + juce::String (denominator);
    }

    return juce::String (quarterNotes);
}

juce::String controlsTable()
{
    juce::String text;
    text << "| Parameter | Identifier | Range | Step | Default |\n"
         << "|---|---|---|---|---|\n";

    for (const auto& info : Parameters::table)
        text << "| " << info.name << " | `" << info.identifier << "` | " << Parameters::rangeText (info) << " | "
             << stepText (info) << " | " << Parameters::valueText (info, info.defaultValue) << " |\n";

    return text;
}

juce::String noteValuesTable()
{
    juce::String text;
    text << "| Note value | Length in quarter notes | Seconds at 120 BPM |\n"
         << "|---|---|---|\n";

    for (const auto& note : Parameters::noteValues)
        text << "| " << note.text << " | " << fraction (note.quarterNotes) << " | "
             << juce::String (0.5 * (double) note.quarterNotes, 4) << " |\n";

    return text;
}

struct GeneratedBlock
{
    const char* name;
    juce::String (*generate)();
};

const GeneratedBlock blocks[] {
    { "controls", controlsTable },
    { "note values", noteValuesTable },
};

juce::String beginMarker (const char* name)
{
    // The marker must match the README text exactly, including the newline. The table's content
    // starts right after it.
    return juce::String ("<!-- ") + name + " table: written from source/Parameters.h, checked by tests/unit/ReadmeTest.cpp -->\n";
}

juce::String endMarker (const char* name)
{
    return juce::String ("<!-- end of ") + name + " table -->";
}
} // namespace

TEST (ReadmeTest, TablesMatchTheParameterTable)
{
    const juce::File readme { TARNWELL_README };
    auto text = readme.loadFileAsString();
    ASSERT_TRUE (text.isNotEmpty()) << readme.getFullPathName();

    const bool rewrite = juce::SystemStats::getEnvironmentVariable ("TARNWELL_WRITE_README", {}) == "1";

    for (const auto& block : blocks)
    {
        SCOPED_TRACE (block.name);
        const auto begin = text.indexOf (beginMarker (block.name));
        const auto end = text.indexOf (endMarker (block.name));
        ASSERT_GE (begin, 0) << "missing: " << beginMarker (block.name);
        // The end marker has to come after the begin marker, or the substring between them would
        // be meaningless.
        ASSERT_GT (end, begin) << "missing: " << endMarker (block.name);

        const auto contentStart = begin + beginMarker (block.name).length();
        const auto expected = block.generate();

        if (rewrite)
        {
            // end points at the start of the end marker, so both markers stay in the file around
            // the new table.
            text = text.substring (0, contentStart) + expected + text.substring (end);
        }
        else
        {
            EXPECT_EQ (text.substring (contentStart, end), expected);
        }
    }

    if (rewrite)
    {
        // Passing nullptr for the line endings writes the text without changing its line endings,
        // and without a Unicode header.
        ASSERT_TRUE (readme.replaceWithText (text, false, false, nullptr));
    }
}
