#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** Reading the values a user types into the window's labels. Pure functions: any thread. */
namespace TypedValues
{
/** Reads a committed free-speed text as milliseconds: the leading number, taken as
    seconds when "s" (not "ms") follows it, else as milliseconds ("1.50 s", as the label
    shows 1500 ms, is 1500; "500" and "500 ms" are 500); no number reads as 0. */
double parseMilliseconds (const juce::String& text);
} // namespace TypedValues
