#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The window's background picture (3200 x 2000, embedded), drawn from a copy reduced to
    the physical size that a paint fills and kept for as long as that size stays.
    Message thread only: the editor's paint and its controls' pictures draw it. */
class ReducedBackground final
{
public:
    ReducedBackground() = default;

    /** Draws the part of the background that g's clip shows, for a window of `window`
        editor pixels (at the origin), at the scale of g's context. */
    void draw (juce::Graphics& g, juce::Rectangle<int> window);

private:
    juce::Image reduced;
    juce::Point<int> reducedSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReducedBackground)
};
