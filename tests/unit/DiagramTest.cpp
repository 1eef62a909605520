// The pass-by diagram: its geometry from the angle and the pass, and what of the window
// a new diagram repaints.
#include "Diagram.h"

#include "unit/EditorTestSupport.h"

namespace
{
// The window's bounds, passed to every update; the scale test expects a change of scale to return
// exactly this area.
const juce::Rectangle<int> window { 0, 0, 800, 500 };

/** The circle's place and the line's, by their geometry, with `margin` pixels around. */
juce::Rectangle<int> around (juce::Point<float> centre, float diameter, float margin)
{
    // The radius plus 1.5 pixels plus the margin, on each side of the centre: a diameter of 35
    // with margin 3 gives a reach of 22, so a 44 by 44 square before it is rounded outward to
    // whole pixels.
    const auto reach = diameter / 2.0f + 1.5f + margin;
    return juce::Rectangle<float> (centre.x - reach, centre.y - reach, 2.0f * reach, 2.0f * reach)
        .getSmallestIntegerContainer();
}

// Rectangle's two-point constructor orders the corners itself, so the box is right whichever way
// the line runs; it then grows by half a pixel plus the margin on every side.
juce::Rectangle<int> around (juce::Point<float> start, juce::Point<float> end, float margin)
{
    return juce::Rectangle<float> (start, end).expanded (0.5f + margin).getSmallestIntegerContainer();
}

// True when every pixel of area lies inside allowed. area is taken by value so the caller's list
// survives the subtraction; any leftover piece means the repaint reached outside what the test
// permits.
bool within (juce::RectangleList<int> area, const juce::RectangleList<int>& allowed)
{
    area.subtract (allowed);
    return area.isEmpty();
}

/** Beside the diagram, a repaint may take the window's last column, which the editor
    adds for the renderer's sake: nothing is drawn across it. */
const juce::Rectangle<int> rightEdge { 799, 0, 1, 500 };
} // namespace

//==============================================================================
TEST (Diagram, LineEndsFollowTheAngleAlongTheRhombus)
{
    // Traced from the rows, the ends sit on a rhombus centred at (399.625, 223.75) with
    // half-diagonals 207.875 across and 98.5 down. At 45 degrees the start lies (-103.9375,
    // -49.25) from the centre, halfway along the edge between those corners. At 90 the start is
    // above the centre, and 360 gives the same ends as 0.
    const struct
    {
        float angle;
        juce::Point<float> start, end;
    } cases[] = {
        { 0.0f, { 191.75f, 223.75f }, { 607.5f, 223.75f } },
        { 45.0f, { 295.6875f, 174.5f }, { 503.5625f, 273.0f } },
        { 90.0f, { 399.625f, 125.25f }, { 399.625f, 322.25f } },
        { 135.0f, { 503.5625f, 174.5f }, { 295.6875f, 273.0f } },
        { 180.0f, { 607.5f, 223.75f }, { 191.75f, 223.75f } },
        { 225.0f, { 503.5625f, 273.0f }, { 295.6875f, 174.5f } },
        { 270.0f, { 399.625f, 322.25f }, { 399.625f, 125.25f } },
        { 315.0f, { 295.6875f, 273.0f }, { 503.5625f, 174.5f } },
        { 360.0f, { 191.75f, 223.75f }, { 607.5f, 223.75f } },
    };

    for (const auto& c : cases)
    {
        // Position 0 of 44100 keeps the circle at the start; only the line's ends are checked
        // here.
        const auto d = computeDiagram (c.angle, 0, 44100);
        SCOPED_TRACE (c.angle);
        EXPECT_NEAR (d.start.x, c.start.x, 1.0e-3f);
        EXPECT_NEAR (d.start.y, c.start.y, 1.0e-3f);
        EXPECT_NEAR (d.end.x, c.end.x, 1.0e-3f);
        EXPECT_NEAR (d.end.y, c.end.y, 1.0e-3f);
        // Always symmetric about the rhombus' centre.
        EXPECT_NEAR ((d.start.x + d.end.x) / 2.0f, 399.625f, 1.0e-3f);
        EXPECT_NEAR ((d.start.y + d.end.y) / 2.0f, 223.75f, 1.0e-3f);
    }
}

TEST (Diagram, CircleTravelsAlongTheLineGrowingToTheMiddle)
{
    // The centre moves linearly from start to end with position over length, and the diameter
    // rises to 35 at the middle and falls to 0 at either end: 11025 of 44100 is a quarter, so x is
    // 191.75 + 0.25 × 415.75 = 295.6875 and the diameter is 17.5. A zero or negative length leaves
    // the circle at the start, and a position past the length puts it at the end.
    const struct
    {
        float angle;
        int position, length;
        juce::Point<float> centre;
        float diameter;
    } cases[] = {
        { 0.0f, 0, 44100, { 191.75f, 223.75f }, 0.0f },
        { 0.0f, 11025, 44100, { 295.6875f, 223.75f }, 17.5f },
        { 0.0f, 22050, 44100, { 399.625f, 223.75f }, 35.0f },
        { 45.0f, 22050, 44100, { 399.625f, 223.75f }, 35.0f },
        { 0.0f, 33075, 44100, { 503.5625f, 223.75f }, 17.5f },
        { 0.0f, 44100, 44100, { 607.5f, 223.75f }, 0.0f },          // the position may equal the length
        { 90.0f, 44100, 44100, { 399.625f, 322.25f }, 0.0f },
        { 0.0f, 500, 0, { 191.75f, 223.75f }, 0.0f },               // no stream prepared: at the start
        { 0.0f, 500, -7, { 191.75f, 223.75f }, 0.0f },
        { 0.0f, 50000, 44100, { 607.5f, 223.75f }, 0.0f },          // read across a cycle change
    };

    for (const auto& c : cases)
    {
        const auto d = computeDiagram (c.angle, c.position, c.length);
        SCOPED_TRACE (juce::String (c.position) + " of " + juce::String (c.length));
        // Checked on its own so that a NaN or an infinity shows plainly rather than as a failed
        // distance.
        EXPECT_TRUE (std::isfinite (d.centre.x) && std::isfinite (d.centre.y) && std::isfinite (d.diameter));
        EXPECT_NEAR (d.centre.x, c.centre.x, 1.0e-3f);
        EXPECT_NEAR (d.centre.y, c.centre.y, 1.0e-3f);
        EXPECT_NEAR (d.diameter, c.diameter, 1.0e-3f);
    }
}

//==============================================================================
TEST (ShownDiagram, WhileTheCircleMovesOnlyItsOldAndNewPlaceAreRepainted)
{
    // The first update only records a starting state; the area it returns is not checked.
    ShownDiagram shown;
    // Tracks the position last given to shown, so each step's before diagram is the one shown last
    // saw.
    int previous = 8000;
    shown.update (computeDiagram (45.0f, previous, 44100), 1.0f, window);

    // Built after the first update; only the bounds of its editor's children are used.
    tarnwell::test::EditorHarness h; // for the places of the window's controls

    // Steps of varying size, ending with the jump to the end, where the diameter returns to 0.
    for (const int position : { 8400, 15000, 22050, 30000, 44100 })
    {
        SCOPED_TRACE (position);
        const auto before = computeDiagram (45.0f, previous, 44100);
        const auto after = computeDiagram (45.0f, position, 44100);
        const auto area = shown.update (after, 1.0f, window);
        previous = position;

        // Moving the circle must always repaint something.
        ASSERT_FALSE (area.isEmpty());
        // Places that overlap may go as the one box round both.
        juce::RectangleList<int> allowed (rightEdge);
        // Both boxes carry a margin of 3, so a repaint that pads each place by up to 3 pixels
        // still passes.
        const auto was = around (before.centre, before.diameter, 3.0f), now = around (after.centre, after.diameter, 3.0f);
        // When the two boxes don't touch, each must stay a rectangle of its own; a single box
        // spanning the gap would fail.
        allowed.add (was.intersects (now) ? was.getUnion (now) : was);
        allowed.add (now);
        EXPECT_TRUE (within (area, allowed)) << area.getBounds().toString();

        // Not the rest of the line, and none of the controls.
        EXPECT_FALSE (area.containsPoint (before.start.toInt()));
        for (auto* child : h.ed().getChildren())
            EXPECT_FALSE (area.intersects (child->getBounds())) << child->getName();
    }
}

TEST (ShownDiagram, TurningTheAngleRepaintsTheOldAndNewLineOnly)
{
    ShownDiagram shown;
    // The same position before and after, so only the angle differs between the two diagrams.
    const auto before = computeDiagram (10.0f, 5000, 44100);
    shown.update (before, 1.0f, window);

    const auto after = computeDiagram (60.0f, 5000, 44100);
    const auto area = shown.update (after, 1.0f, window);

    juce::RectangleList<int> allowed (rightEdge);
    allowed.add (around (before.start, before.end, 3.0f));
    allowed.add (around (after.start, after.end, 3.0f));
    // The circle's centre lies on the line, so turning the line moves the circle as well, and both
    // of its places are allowed.
    allowed.add (around (before.centre, before.diameter, 3.0f));
    allowed.add (around (after.centre, after.diameter, 3.0f));
    EXPECT_TRUE (within (area, allowed)) << area.getBounds().toString();
    // Shrunk by a pixel so that rounding at the box's edge does not fail it; the new line must be
    // repainted in full.
    EXPECT_TRUE (area.containsRectangle (around (after.start, after.end, 0.0f).reduced (1)));
    // With the rhombus' top corner at y 125.25, neither line comes near the top 100 rows; this
    // checks that the repaint does not spill up into them.
    EXPECT_FALSE (area.intersects (juce::Rectangle<int> (0, 0, 800, 100)));
}

TEST (ShownDiagram, AChangeOfScaleRepaintsTheWholeWindowAndNoChangeNothing)
{
    ShownDiagram shown;
    const auto diagram = computeDiagram (45.0f, 11025, 44100);
    shown.update (diagram, 1.0f, window);
    // An identical diagram at the same scale needs no repaint at all.
    EXPECT_TRUE (shown.update (diagram, 1.0f, window).isEmpty());

    // Scale doubled: the area must equal the window, neither less nor more.
    auto area = shown.update (diagram, 2.0f, window);
    EXPECT_TRUE (area.containsRectangle (window) && within (area, window)) << area.getBounds().toString();
    // The new scale is remembered, so repeating it repaints nothing.
    EXPECT_TRUE (shown.update (diagram, 2.0f, window).isEmpty());

    // Going back down repaints everything again, so any change of scale does this, not only an
    // increase.
    area = shown.update (diagram, 1.0f, window);
    EXPECT_TRUE (area.containsRectangle (window) && within (area, window)) << area.getBounds().toString();
}
