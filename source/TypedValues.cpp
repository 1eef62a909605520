/*
 * Turns typed text into numbers. leadingNumber scans an optional sign, digits, fraction and
 * exponent to find where the number ends, then hands only that prefix to decimalNumber, which
 * reads it under the classic locale. parseMilliseconds uses the text after the number to pick the
 * unit.
 */
#include "TypedValues.h"

#include <locale>
#include <sstream>

namespace TypedValues
{
double decimalNumber (const juce::String& text)
{
    std::istringstream stream (text.toStdString());
    stream.imbue (std::locale::classic());

    double number = 0.0;
    stream >> number;
    return number;
}

std::optional<LeadingNumber> leadingNumber (const juce::String& text, bool withExponent)
{
    const auto n = text.length();
    int i = 0;
    bool digits = false;

    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;

    while (i < n && juce::CharacterFunctions::isDigit (text[i]))
        ++i, digits = true;

    if (i < n && text[i] == '.')
        for (++i; i < n && juce::CharacterFunctions::isDigit (text[i]); ++i)
            digits = true;

    // A lone sign or point, such as "-" or ".", has no digit and yields nothing, while ".5" counts
    // through its fraction.
    if (! digits)
        return {};

    // An 'e' without digits after it is the start of what follows, not an exponent.
    if (withExponent && i < n && (text[i] == 'e' || text[i] == 'E'))
    {
        int j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        // For "2e+x", no digit follows, so i stays at the 'e' and the rest is "e+x".
        if (j < n && juce::CharacterFunctions::isDigit (text[j]))
        {
            while (j < n && juce::CharacterFunctions::isDigit (text[j]))
                ++j;
            i = j;
        }
    }

    return LeadingNumber { decimalNumber (text.substring (0, i)), text.substring (i) };
}

double parseMilliseconds (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    const auto number = leadingNumber (trimmed, true);

    if (! number)
        return 0.0;

    // "1.50 s", as the label pre-fills 1500 ms, is seconds; "ms" or no unit is milliseconds.
    const auto unit = number->rest.trimStart();

    if (unit.startsWithIgnoreCase ("ms"))
        return number->value;

    // Any unit starting with "s", such as "sec", reads as seconds: "1.5 sec" gives 1500.
    if (unit.startsWithIgnoreCase ("s"))
        return number->value * 1000.0;

    // Other trailing text, such as "500 min", reads as milliseconds.
    return number->value;
}
} // namespace TypedValues
