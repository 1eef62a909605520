#include "TypedValues.h"

namespace TypedValues
{
double parseMilliseconds (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    const auto value = trimmed.getDoubleValue();

    // Find where the leading number ends: sign, digits, fraction, exponent.
    const auto n = trimmed.length();
    int i = 0;
    bool digits = false;

    if (i < n && (trimmed[i] == '+' || trimmed[i] == '-'))
        ++i;

    while (i < n && juce::CharacterFunctions::isDigit (trimmed[i]))
        ++i, digits = true;

    if (i < n && trimmed[i] == '.')
        for (++i; i < n && juce::CharacterFunctions::isDigit (trimmed[i]); ++i)
            digits = true;

    if (! digits)
        return value;

    if (i < n && (trimmed[i] == 'e' || trimmed[i] == 'E'))
    {
        int j = i + 1;
        if (j < n && (trimmed[j] == '+' || trimmed[j] == '-'))
            ++j;
        if (j < n && juce::CharacterFunctions::isDigit (trimmed[j]))
        {
            while (j < n && juce::CharacterFunctions::isDigit (trimmed[j]))
                ++j;
            i = j;
        }
    }

    // "1.50 s", as the label pre-fills 1500 ms, is seconds; "ms" or no unit is milliseconds.
    const auto unit = trimmed.substring (i).trimStart();

    if (unit.startsWithIgnoreCase ("ms"))
        return value;

    if (unit.startsWithIgnoreCase ("s"))
        return value * 1000.0;

    return value;
}
} // namespace TypedValues
