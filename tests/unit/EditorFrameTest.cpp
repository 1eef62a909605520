// The editor window itself: its size and frames, its lifetime, the embedded resources
// and the pass-by diagram it paints.
#include "unit/EditorTestSupport.h"

#include <BinaryData.h>

using tarnwell::test::EditorHarness;
using tarnwell::test::pump;

namespace
{
using Editor = QMTarnwellAudioProcessorEditor;

juce::Image backgroundPicture()
{
    return juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_4, BinaryData::temp_binary_data_4Size);
}

// The label areas of the window, where the picture must stay plain surface.
const juce::Rectangle<int> labelAreas[] = {
    { 56, 275, 100, 20 },  { 645, 275, 100, 20 }, { 291, 404, 70, 20 }, { 366, 404, 70, 20 },
    { 441, 404, 70, 20 },  { 56, 473, 100, 20 },  { 350, 473, 100, 20 }, { 645, 473, 100, 20 },
    { 673, 302, 50, 20 } // the toggle's text
};
} // namespace

//==============================================================================
TEST (EditorFrame, IsEightHundredByFiveHundredAndRunsItsFramesRightAfterConstruction)
{
    EditorHarness h;
    EXPECT_EQ (h.ed().getBounds(), juce::Rectangle<int> (0, 0, 800, 500));
    EXPECT_FALSE (h.ed().isResizable());
    EXPECT_TRUE (EditorTestAccess::framesRun (h.ed()));
}

TEST (EditorFrame, ProcessorCreatesItsEditor)
{
    QMTarnwellAudioProcessor processor;
    EXPECT_TRUE (processor.hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (dynamic_cast<Editor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 500);
}

TEST (EditorFrame, RepeatedOpeningAndClosingWhileTheTimerFiresLeavesNothingBehind)
{
    // On screen the frames' repaints really paint; each editor lives through several
    // frames, and one is closed while a label is being edited and one mid-drag.
    EditorHarness h (true);

    for (int round = 0; round < 6; ++round)
    {
        pump (25);

        if (round == 2)
        {
            ASSERT_NE (h.openLabel (volID), nullptr);
        }

        if (round == 4)
        {
            h.press (h.centreOf (h.slider (angleID)));
            h.dragTo (h.centreOf (h.slider (angleID)).translated (0.0f, -20.0f));
        }

        h.reopen (true);
        EXPECT_EQ (h.ed().getWidth(), 800);
        EXPECT_TRUE (EditorTestAccess::framesRun (h.ed()));
    }

    // Closing removes the window; the frames and any posted message of the old editors
    // find nothing to call (a dangling one would crash the loop below).
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();
    h.close();
    pump (40);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore - 1);
}

TEST (EditorFrame, TypefacesAreLoadedOncePerProcessAndSharedByEditors)
{
    EditorHarness first, second;

    struct Case
    {
        const juce::String* id;
        const char* style;
        float height;
    };

    for (const auto& c : { Case { &angleID, "Bold", 18.0f }, Case { &volID, "Regular", 13.0f },
                           Case { &inputID, "Regular", 17.0f } })
    {
        const auto a = first.label (*c.id).getFont();
        const auto b = second.label (*c.id).getFont();

        SCOPED_TRACE (c.id->toStdString());
        ASSERT_NE (a.getTypefacePtr(), nullptr);
        EXPECT_EQ (a.getTypefacePtr().get(), b.getTypefacePtr().get()); // the same object, not a second load
        EXPECT_EQ (a.getTypefacePtr()->getName(), "DM Sans");
        EXPECT_EQ (a.getTypefacePtr()->getStyle(), c.style);
        EXPECT_FLOAT_EQ (a.getHeight(), c.height);
    }

    // The small and the horizontal labels use two typeface objects over the same font data.
    EXPECT_NE (first.label (volID).getFont().getTypefacePtr().get(),
               first.label (inputID).getFont().getTypefacePtr().get());
}

//==============================================================================
TEST (EditorResources, FontsAreDmSansBoldAndRegular)
{
    const struct
    {
        const char* data;
        int size;
        const char* style;
    } fonts[] = { { BinaryData::temp_binary_data_0, BinaryData::temp_binary_data_0Size, "Bold" },
                  { BinaryData::temp_binary_data_1, BinaryData::temp_binary_data_1Size, "Regular" } };

    for (const auto& font : fonts)
    {
        const auto typeface = juce::Typeface::createSystemTypefaceFor (font.data, (size_t) font.size);
        ASSERT_NE (typeface, nullptr) << font.style;
        EXPECT_EQ (typeface->getName(), "DM Sans");
        EXPECT_EQ (typeface->getStyle(), font.style);
    }

}

TEST (EditorResources, BackgroundIsAnOpaque3200By2000RgbaPng)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (BinaryData::temp_binary_data_4);
    ASSERT_GT (BinaryData::temp_binary_data_4Size, 33);

    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    EXPECT_EQ (std::memcmp (bytes, signature, sizeof (signature)), 0);
    EXPECT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);

    const auto bigEndian = [bytes] (int at)
    { return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]; };
    EXPECT_EQ (bigEndian (16), 3200);
    EXPECT_EQ (bigEndian (20), 2000);
    EXPECT_EQ (bytes[24], 8); // bits per channel
    EXPECT_EQ (bytes[25], 6); // colour type: RGBA
    EXPECT_EQ (bytes[28], 0); // not interlaced

    const auto picture = backgroundPicture();
    ASSERT_TRUE (picture.isValid());
    ASSERT_EQ (picture.getFormat(), juce::Image::ARGB);

    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    int translucent = 0;
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            translucent += reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getAlpha() != 255;

    EXPECT_EQ (translucent, 0);
}

TEST (EditorResources, BackgroundLeavesEveryLabelAreaPlain)
{
    // Under each label (4x in the picture) only the calm surface: no text, line or ring.
    // The surface's own gradient and grain move a channel by a few steps at most.
    const auto picture = backgroundPicture();

    for (const auto& area : labelAreas)
    {
        int lo[3] = { 255, 255, 255 }, hi[3] = { 0, 0, 0 };
        const auto inPicture = area * 4;

        for (int y = inPicture.getY(); y < inPicture.getBottom(); ++y)
            for (int x = inPicture.getX(); x < inPicture.getRight(); ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                const int channels[3] = { c.getRed(), c.getGreen(), c.getBlue() };
                for (int i = 0; i < 3; ++i)
                {
                    lo[i] = std::min (lo[i], channels[i]);
                    hi[i] = std::max (hi[i], channels[i]);
                }
            }

        for (int i = 0; i < 3; ++i)
            EXPECT_LE (hi[i] - lo[i], 6) << "label area " << area.toString() << ", channel " << i;
    }
}

TEST (EditorResources, PrescaledBackgroundLooksLikeTheStretchedPicture)
{
    // The editor draws a copy of the picture reduced once to the physical size; it must
    // look like the picture stretched into the window, at 1x and 2x.
    EditorHarness h;
    tarnwell::test::setParameter (h.processor, angleID, 0.0f);

    for (const int scale : { 1, 2 })
    {
        juce::Image painted (juce::Image::RGB, 800 * scale, 500 * scale, true);
        juce::Image stretched (juce::Image::RGB, 800 * scale, 500 * scale, true);
        {
            juce::Graphics g (painted);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            h.ed().paint (g);
        }
        {
            juce::Graphics g (stretched);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            g.drawImage (backgroundPicture(), juce::Rectangle<float> (0.0f, 0.0f, 800.0f, 500.0f));
        }

        // Away from the diagram (rows above it), the mean difference per channel is
        // below 1.5 steps of 255.
        double difference = 0.0;
        int count = 0;
        for (int y = 0; y < 100 * scale; ++y)
            for (int x = 0; x < 800 * scale; ++x)
            {
                const auto a = painted.getPixelAt (x, y), b = stretched.getPixelAt (x, y);
                difference += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                            + std::abs (a.getBlue() - b.getBlue());
                count += 3;
            }

        EXPECT_LT (difference / count, 1.5) << scale << "x";
    }
}

//==============================================================================
TEST (EditorDiagram, LineEndsFollowTheAngleAlongTheRhombus)
{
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
        const auto d = Editor::computeDiagram (c.angle, 0, 44100);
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

TEST (EditorDiagram, CircleTravelsAlongTheLineGrowingToTheMiddle)
{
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
        const auto d = Editor::computeDiagram (c.angle, c.position, c.length);
        SCOPED_TRACE (juce::String (c.position) + " of " + juce::String (c.length));
        EXPECT_TRUE (std::isfinite (d.centre.x) && std::isfinite (d.centre.y) && std::isfinite (d.diameter));
        EXPECT_NEAR (d.centre.x, c.centre.x, 1.0e-3f);
        EXPECT_NEAR (d.centre.y, c.centre.y, 1.0e-3f);
        EXPECT_NEAR (d.diameter, c.diameter, 1.0e-3f);
    }
}

TEST (EditorDiagram, RenderedFrameShowsTheLineAndTheRing)
{
    using namespace tarnwell::test;
    EditorHarness h;

    const struct
    {
        float angle;
        double fraction;
    } cases[] = { { 0.0f, 0.25 }, { 45.0f, 0.5 }, { 90.0f, 0.25 }, { 180.0f, 1.0 }, { 270.0f, 0.5 }, { 360.0f, 0.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.angle) + " deg at " + juce::String (c.fraction));
        setParameter (h.processor, angleID, c.angle);
        setCycle (h.processor, juce::roundToInt (c.fraction * 44100.0), 44100);
        h.ed().updateDiagram(); // as the display's next frame does
        const auto frame = h.render();
        const auto d = Editor::computeDiagram (c.angle, juce::roundToInt (c.fraction * 44100.0), 44100);

        // A white line pixel three quarters along the line, clear of the circle.
        const auto onLine = d.start + (d.end - d.start) * (c.fraction < 0.6 ? 0.8f : 0.2f);
        EXPECT_TRUE (isWhitish (brightestNear (frame, onLine.x, onLine.y))) << brightestNear (frame, onLine.x, onLine.y).toString();

        if (d.diameter > 5.0f)
        {
            // Cyan on the ring, across the line, and not in its middle.
            const auto across = juce::Point<float> (-(d.end.y - d.start.y), d.end.x - d.start.x);
            const auto unit = across / across.getDistanceFromOrigin();

            for (const float side : { -1.0f, 1.0f })
            {
                const auto onRing = d.centre + unit * (side * d.diameter / 2.0f);
                EXPECT_TRUE (anyNear (frame, onRing.x, onRing.y, 1, isCyan)) << "ring at " << onRing.toString();
            }

            const auto inside = d.centre + unit * (d.diameter / 4.0f);
            EXPECT_FALSE (anyNear (frame, inside.x, inside.y, 1, isCyan));
        }
        else
        {
            // Diameter 0: no ring around the circle's place.
            for (int i = 0; i < 8; ++i)
            {
                const auto around = d.centre.getPointOnCircumference (9.0f, (float) i * juce::MathConstants<float>::pi / 4.0f);
                EXPECT_FALSE (anyNear (frame, around.x, around.y, 1, isCyan)) << around.toString();
            }
        }
    }
}
