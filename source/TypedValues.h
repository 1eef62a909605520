#pragma once

#include <juce_core/juce_core.h>

#include <optional>

//==============================================================================
/** Reading the values a user types: into the window's labels, and on the renderer's
    command line. Pure functions: any thread. */
namespace TypedValues
{
/** The decimal number at the start of `text` (after any white space): 0 when it doesn't
    start with one, "inf" and "nan" included, plus or minus the largest double when it
    overflows. JUCE's own reader is not used because it overflows a signed int on a long
    exponent; the C locale keeps '.' the decimal point whatever the host's locale. */
double decimalNumber (const juce::String& text);

/** A typed number and the text that follows it. */
struct LeadingNumber
{
    double value;
    juce::String rest; // untrimmed
};

/** The number at the start of `text`: an optional sign, digits with an optional
    fraction and, when `withExponent`, an exponent ("1.5e3"). Nothing when it has no
    digit. */
std::optional<LeadingNumber> leadingNumber (const juce::String& text, bool withExponent);

/** Reads a committed free-speed text as milliseconds: the leading number, taken as
    seconds when "s" (not "ms") follows it, else as milliseconds ("1.50 s", as the label
    shows 1500 ms, is 1500; "500" and "500 ms" are 500); no number reads as 0. */
double parseMilliseconds (const juce::String& text);
} // namespace TypedValues
