#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The editor's palette and typefaces: the colours beyond juce::Colours' named ones, and
    the embedded DM Sans fonts. Message thread only (the fonts are parsed on first use). */
namespace EditorStyle
{
juce::Colour cyan();
juce::Colour grey();

/** The typefaces of the embedded font files. The horizontal sliders' labels draw with a
    typeface object of their own over the regular font data. */
enum class Face
{
    bold,
    regular,
    horizontalLabels
};

/** A font of one of the embedded typefaces, shared by every editor of the process. */
juce::Font fontOf (Face, float height);
} // namespace EditorStyle
