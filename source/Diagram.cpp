#include "Diagram.h"

#include "EditorStyle.h"

#include <cmath>
#include <utility>

namespace
{
// The rhombus of the background picture that the direction line's ends run along, in
// editor pixels: tools/background/BackgroundGenerator.cpp draws it from the same corners.
constexpr float rhombusLeft = 191.75f, rhombusRight = 607.5f, rhombusWidth = rhombusRight - rhombusLeft;
constexpr float rhombusMiddleY = 223.75f, rhombusHalfHeight = 98.5f;
constexpr float rhombusTop = rhombusMiddleY - rhombusHalfHeight, rhombusBottom = rhombusMiddleY + rhombusHalfHeight;

// The window's drawing of the pass: the circle grows from nothing at the line's start to
// 35 pixels across halfway, where the sound passes closest, and shrinks again to the end.
constexpr float circleMaxDiameter = 35.0f, circleGrowth = 2.0f * circleMaxDiameter;

// The strokes of the diagram: the direction line and the circle's ring.
constexpr float lineThickness = 1.0f, ringThickness = 3.0f;

// Antialiasing touches only the pixels an outline passes through, which the whole pixels
// around the exact outline already hold; one more leaves room for the flattening of the
// ring's curves.
constexpr float antialiasMargin = 1.0f;
} // namespace

//==============================================================================
Diagram computeDiagram (float angle, int position, int cycleLength) noexcept
{
    // Over the second half turn the line is that of the first half with its ends swapped.
    const float a = std::isfinite (angle) ? angle : 0.0f;
    const bool secondHalf = a >= 180.0f;
    const float h = secondHalf ? a - 180.0f : a;
    const float u = h / 180.0f;

    float xs = rhombusLeft + rhombusWidth * u, xe = rhombusRight - rhombusWidth * u;
    float ys, ye;

    if (h < 90.0f)
    {
        const float v = h / 90.0f;
        ys = rhombusMiddleY - rhombusHalfHeight * v;
        ye = rhombusMiddleY + rhombusHalfHeight * v;
    }
    else
    {
        const float v = (h - 90.0f) / 90.0f;
        ys = rhombusTop + rhombusHalfHeight * v;
        ye = rhombusBottom - rhombusHalfHeight * v;
    }

    if (secondHalf)
    {
        std::swap (xs, xe);
        std::swap (ys, ye);
    }

    // A length that is not positive (no stream prepared) puts the circle at the start;
    // a position read from another cycle than the length is held to the cycle's ends.
    const float p = cycleLength > 0 ? juce::jlimit (0.0f, 1.0f, (float) position / (float) cycleLength) : 0.0f;

    Diagram d;
    d.start = { xs, ys };
    d.end = { xe, ye };
    d.diameter = p < 0.5f ? circleGrowth * p : circleMaxDiameter - circleGrowth * (p - 0.5f);
    d.centre = d.start + (d.end - d.start) * p;
    return d;
}

juce::Rectangle<int> circleArea (const Diagram& d) noexcept
{
    const auto reach = d.diameter / 2.0f + ringThickness / 2.0f + antialiasMargin;
    return juce::Rectangle<float> (d.centre.x - reach, d.centre.y - reach, 2.0f * reach, 2.0f * reach)
        .getSmallestIntegerContainer();
}

juce::Rectangle<int> lineArea (const Diagram& d) noexcept
{
    return juce::Rectangle<float> (d.start, d.end)
        .expanded (lineThickness / 2.0f + antialiasMargin)
        .getSmallestIntegerContainer();
}

//==============================================================================
juce::RectangleList<int> ShownDiagram::update (const Diagram& next, float scale, juce::Rectangle<int> window)
{
    const auto same = [] (juce::Point<float> a, juce::Point<float> b)
    { return juce::exactlyEqual (a.x, b.x) && juce::exactlyEqual (a.y, b.y); };
    const bool lineMoved = ! same (next.start, shown.start) || ! same (next.end, shown.end);
    const bool circleMoved = ! same (next.centre, shown.centre) || ! juce::exactlyEqual (next.diameter, shown.diameter);

    juce::RectangleList<int> dirty;

    if (! juce::exactlyEqual (scale, shownScale))
    {
        dirty.add (window);
    }
    else if (lineMoved || circleMoved)
    {
        // The line runs under the circle: where the circle leaves, the line shows again,
        // and paint draws both within whatever area is repainted.
        // Two places that overlap go as the one box round both: each separate piece of a
        // repaint costs the window a copy to the screen, and a notice back, of its own.
        const auto was = circleArea (shown), now = circleArea (next);

        if (was.intersects (now))
        {
            dirty.add (was.getUnion (now));
        }
        else
        {
            dirty.add (was);
            dirty.add (now);
        }

        if (lineMoved)
        {
            dirty.add (lineArea (shown));
            dirty.add (lineArea (next));
        }

        // JUCE's renderer holds a shape that crosses the right edge of a repaint's
        // bounds just inside it, which leaves the last column of the line a step darker
        // than a full repaint paints it. A pixel at the window's right edge, where
        // nothing crosses, moves that edge away from the line.
        dirty.add ({ window.getRight() - 1, dirty.getBounds().getY(), 1, 1 });
    }

    shown = next;
    shownScale = scale;
    return dirty;
}

void ShownDiagram::paint (juce::Graphics& g) const
{
    g.setColour (juce::Colours::white);
    g.drawLine (shown.start.x, shown.start.y, shown.end.x, shown.end.y, lineThickness);

    const auto d = shown.diameter;
    g.setColour (EditorStyle::cyan());
    g.drawEllipse (shown.centre.x - d / 2.0f, shown.centre.y - d / 2.0f, d, d, ringThickness);
}
