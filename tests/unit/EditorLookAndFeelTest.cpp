// How the knobs, sliders, toggle and labels are drawn: their geometry as numbers, and
// the pixels of each control rendered on its own.
#include "unit/EditorTestSupport.h"

using namespace tarnwell::test;

namespace
{
using Editor = QMTarnwellAudioProcessorEditor;

constexpr float rotaryStart = juce::MathConstants<float>::pi * 1.2f; // JUCE's default rotary range
constexpr float rotaryEnd = juce::MathConstants<float>::pi * 2.8f;

/** A control alone, with the editor's look-and-feel, at its size, on transparent. */
juce::Image renderAlone (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

void setProportion (juce::Slider& s, double proportion)
{
    s.setValue (s.proportionOfLengthToValue (proportion), juce::dontSendNotification);
}
} // namespace

//==============================================================================
TEST (EditorLookAndFeel, LargeKnobGeometry)
{
    const struct
    {
        float position;
        juce::Point<float> dot;
    } cases[] = { { 0.0f, { 28.84f, 79.12f } }, { 0.5f, { 50.0f, 14.0f } }, { 1.0f, { 71.16f, 79.12f } } };

    for (const auto& c : cases)
    {
        const auto geo = Editor::LargeRotarySliderLookAndFeel::geometry (0, 0, 100, 100, c.position, rotaryStart, rotaryEnd);
        SCOPED_TRACE (c.position);
        EXPECT_EQ (geo.bounds, juce::Rectangle<float> (10.0f, 10.0f, 80.0f, 80.0f));
        EXPECT_FLOAT_EQ (geo.radius, 40.0f);
        EXPECT_FLOAT_EQ (geo.lineW, 8.0f);
        EXPECT_FLOAT_EQ (geo.arcRadius, 36.0f);
        EXPECT_EQ (geo.centre, juce::Point<float> (50.0f, 50.0f));
        EXPECT_FLOAT_EQ (geo.thumb.getWidth(), 16.0f);
        EXPECT_NEAR (geo.thumb.getCentreX(), c.dot.x, 0.01f);
        EXPECT_NEAR (geo.thumb.getCentreY(), c.dot.y, 0.01f);
        EXPECT_EQ (geo.disc, juce::Rectangle<float> (1.0f, 1.0f, 98.0f, 98.0f));
    }
}

TEST (EditorLookAndFeel, SmallKnobNeedleGeometry)
{
    const auto geo = Editor::SmallRotarySliderLookAndFeel::geometry (0, 0, 37, 37, 0.5f, rotaryStart, rotaryEnd);
    EXPECT_FLOAT_EQ (geo.r, 14.4f);
    EXPECT_NEAR (geo.needle.getWidth(), 1.44f, 1.0e-5f);
    EXPECT_NEAR (-geo.needle.getBottom(), 3.52f, 1.0e-4f); // from 3.52 ...
    EXPECT_NEAR (-geo.needle.getY(), 17.2f, 1.0e-4f);      // ... to 17.2 pixels from the centre
    EXPECT_EQ (geo.rim, juce::Rectangle<float> (1.0f, 1.0f, 35.0f, 35.0f)); // radius 17.5

    // At the middle of the range the needle stands straight up over the centre (18.5, 18.5).
    const auto tip = juce::Point<float> (0.0f, geo.needle.getY()).transformedBy (geo.transform);
    EXPECT_NEAR (tip.x, 18.5f, 1.0e-4f);
    EXPECT_NEAR (tip.y, 18.5f - 17.2f, 1.0e-4f);
}

TEST (EditorLookAndFeel, ToggleCircleSitsOnTheLeftCentredByTheTickWidth)
{
    const struct
    {
        int height;
        float tickWidth;
        juce::Rectangle<float> circle;
    } cases[] = { { 20, 16.5f, { 0.0f, 1.75f, 10.0f, 10.0f } }, { 16, 13.2f, { 0.0f, 1.4f, 10.0f, 10.0f } } };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (Editor::SyncButtonLookAndFeel::tickWidthFor (c.height), c.tickWidth, 1.0e-5f);
        const auto circle = Editor::SyncButtonLookAndFeel::circleFor (c.height);
        EXPECT_NEAR (circle.getY(), c.circle.getY(), 1.0e-5f);
        EXPECT_EQ (circle.getX(), 0.0f);
        EXPECT_EQ (circle.getWidth(), 10.0f);
    }
}

//==============================================================================
TEST (EditorLookAndFeel, LargeKnobPixelsShowDiscDotAndRim)
{
    EditorHarness h;
    auto& knob = h.slider (angleID);

    for (const auto& [proportion, dot] : { std::pair { 0.0, juce::Point<float> (28.84f, 79.12f) },
                                          std::pair { 0.5, juce::Point<float> (50.0f, 14.0f) },
                                          std::pair { 1.0, juce::Point<float> (71.16f, 79.12f) } })
    {
        setProportion (knob, proportion);
        const auto image = renderAlone (knob);
        SCOPED_TRACE (proportion);

        EXPECT_TRUE (isWhitish (pixel (image, dot.x, dot.y), 250));           // the value dot
        EXPECT_EQ (pixel (image, 50.0f, 50.0f), juce::Colours::black);        // the disc
        EXPECT_TRUE (isWhitish (brightestNear (image, 50.0f, 1.5f), 200));     // the rim
        EXPECT_EQ (pixel (image, 2.0f, 2.0f).getAlpha(), 0);                  // outside the disc
    }
}

TEST (EditorLookAndFeel, SmallKnobPixelsShowNeedleAndRim)
{
    EditorHarness h;
    auto& knob = h.slider (volID);
    setProportion (knob, 0.5);
    const auto image = renderAlone (knob);

    EXPECT_TRUE (isWhitish (brightestNear (image, 18.5f, 8.0f, 0), 200));  // the needle, pointing up
    EXPECT_EQ (pixel (image, 18.5f, 28.0f).getAlpha(), 0);                 // nothing below the centre
    EXPECT_EQ (pixel (image, 18.5f, 18.5f).getAlpha(), 0);                 // no disc: see-through
    EXPECT_TRUE (isWhitish (brightestNear (image, 18.5f, 35.5f), 200));    // the rim at radius 17.5
}

TEST (EditorLookAndFeel, HorizontalSliderTrackRunsFrom15To163)
{
    EditorHarness h;
    auto& slider = h.slider (mixID);
    ASSERT_EQ (slider.getWidth(), 178);

    // The layout leaves the thumb radius free at each end.
    EXPECT_EQ (Editor::HorizontalSliderLookAndFeel().getSliderLayout (slider).sliderBounds,
               juce::Rectangle<int> (15, 0, 148, 15));

    const struct
    {
        double proportion;
        float thumbX;
    } cases[] = { { 0.0, 15.0f }, { 0.5, 89.0f }, { 1.0, 163.0f } };

    for (const auto& c : cases)
    {
        setProportion (slider, c.proportion);
        const auto image = renderAlone (slider);
        SCOPED_TRACE (c.proportion);

        EXPECT_TRUE (isWhitish (pixel (image, c.thumbX, 7.5f), 250));        // the thumb's centre
        EXPECT_TRUE (isWhitish (pixel (image, c.thumbX, 1.5f), 120));        // 15 across: reaches row 1
        if (c.thumbX + 9.0f < 178.0f)
        {
            EXPECT_EQ (pixel (image, c.thumbX + 9.0f, 1.5f).getAlpha(), 0);  // ... and no further
        }

        if (c.proportion > 0.0)
        {
            EXPECT_TRUE (isCyan (pixel (image, 20.0f, 7.5f)));                // the value part, cyan
        }
        if (c.proportion < 1.0)
        {
            const auto grey = pixel (image, 158.0f, 7.5f);                      // the rest, grey
            EXPECT_NEAR (grey.getRed(), 0x8a, 12);
            EXPECT_NEAR (grey.getBlue(), 0x8a, 12);
        }
        EXPECT_EQ (pixel (image, 120.0f, 5.5f).getAlpha(), 0);              // a 2-pixel track: rows 6 to 8 only
    }
}

TEST (EditorLookAndFeel, ToggleShowsWhiteDiscAndTextWhenOnGreyOutlineWhenOff)
{
    EditorHarness h;
    auto& toggle = h.syncButton();

    for (const bool on : { true, false })
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        const auto image = renderAlone (toggle);
        SCOPED_TRACE (on);

        // The circle (0, 1.75, 10, 10): filled white when on, see-through inside when off.
        const auto middle = pixel (image, 5.0f, 6.75f);
        if (on)
        {
            EXPECT_TRUE (isWhitish (middle, 250));
        }
        else
            EXPECT_EQ (middle.getAlpha(), 0);

        // Its outline on the left edge is the grey one when off.
        if (! on)
        {
            EXPECT_NEAR (brightestNear (image, 0.5f, 6.75f, 0).getRed(), 0x8a, 40);
        }

        // The text "Sync" right of the circle, white when on and grey when off.
        juce::Colour text;
        for (int x = 15; x < 50; ++x)
            for (int y = 0; y < 20; ++y)
                if (image.getPixelAt (x, y).getAlpha() > text.getAlpha())
                    text = image.getPixelAt (x, y);

        ASSERT_GT (text.getAlpha(), 200);
        EXPECT_NEAR (text.getRed(), on ? 255 : 0x8a, 3);
    }
}

TEST (EditorLookAndFeel, LabelsAreWhiteTextOnNothingAndEditCentredWithoutOutline)
{
    EditorHarness h (true);
    auto& label = h.label (angleID);
    const auto image = renderAlone (label);

    juce::Colour brightest;
    int opaque = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            opaque += c.getAlpha() > 0;
            if (c.getAlpha() > brightest.getAlpha())
                brightest = c;
        }

    EXPECT_EQ (brightest, juce::Colours::white); // the text
    EXPECT_LT (opaque, image.getWidth() * image.getHeight() / 4); // and only the text

    auto* field = h.openLabel (angleID);
    ASSERT_NE (field, nullptr);
    juce::Image scratch (juce::Image::ARGB, 800, 500, true);
    {
        juce::Graphics g (scratch);
        h.ed().paintEntireComponent (g, true); // a paint of the field sets its justification
    }
    EXPECT_EQ (field->getJustificationType(), juce::Justification (juce::Justification::centred));

    // No outline: a rendered field shows its background colour right up to its edge.
    const auto fieldImage = renderAlone (*field);
    const auto background = field->findColour (juce::TextEditor::backgroundColourId);
    for (const auto& corner : { juce::Point<int> (0, fieldImage.getHeight() / 2), juce::Point<int> (fieldImage.getWidth() - 1, 0) })
    {
        const auto c = fieldImage.getPixelAt (corner.x, corner.y);
        EXPECT_NEAR (c.getRed(), background.getRed(), 2) << corner.toString();
        EXPECT_NEAR (c.getGreen(), background.getGreen(), 2) << corner.toString();
        EXPECT_NEAR (c.getBlue(), background.getBlue(), 2) << corner.toString();
    }
    h.key (juce::KeyPress (juce::KeyPress::escapeKey));
}
