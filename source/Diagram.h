#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The pass-by diagram in editor pixels: the direction line across the rhombus of the
    background picture, and the circle that travels along it. A plain value: any thread. */
struct Diagram
{
    juce::Point<float> start, end, centre;
    float diameter = 0.0f;
};

/** The diagram of an angle in degrees and a position within a cycle of `cycleLength`
    samples. A cycle length that is not positive draws the circle at the line's start
    with diameter 0; a position outside the cycle is held to its ends, so nothing is ever NaN. */
Diagram computeDiagram (float angleDegrees, int position, int cycleLength) noexcept;

/** What of the window the circle of a diagram covers, and what its line covers, in
    editor pixels, with a margin for the antialiased edges. */
juce::Rectangle<int> circleArea (const Diagram&) noexcept;
juce::Rectangle<int> lineArea (const Diagram&) noexcept;

//==============================================================================
/** The diagram as a window shows it, and what of the window has to be painted again for
    it to show another. Message thread only: the editor's frames and paint use it. */
class ShownDiagram final
{
public:
    ShownDiagram() = default;

    /** Takes the diagram and the scale the window (`window`, at the origin) shows from
        now on, and returns the area, in editor pixels, that has to be painted again for
        it to show them: where the circle was and now is, the line's old and new place
        too when the angle moved it, the whole window when the scale changed; nothing
        when nothing did. */
    juce::RectangleList<int> update (const Diagram& next, float scale, juce::Rectangle<int> window);

    /** Draws the diagram last taken by update: the white direction line, then the cyan ring. */
    void paint (juce::Graphics&) const;

private:
    // The diagram as the last frame took it, so that every pixel the window shows of it
    // is repainted when it moves, and the scale it was taken at.
    Diagram shown;
    float shownScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShownDiagram)
};
