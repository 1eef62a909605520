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

/** Moves the pass to `position` and waits, a second at most, for the editor's own frames
    to show it: its diagram's area then looks as a fresh editor of the same state paints it. */
bool framesFollowThePass (EditorHarness& h, int position)
{
    tarnwell::test::setCycle (h.processor, position, 44100);
    const juce::Rectangle<int> diagramArea { 170, 100, 460, 245 }; // clear of the controls

    Editor fresh (h.processor, h.processor.valueTreeState);
    const auto reference = fresh.createComponentSnapshot (diagramArea, true, 1.0f);

    for (int waited = 0; waited < 1000; waited += 10)
    {
        pump (10);
        const auto shown = h.ed().createComponentSnapshot (diagramArea, true, 1.0f);
        bool same = true;

        for (int y = 0; y < shown.getHeight() && same; ++y)
            for (int x = 0; x < shown.getWidth() && same; ++x)
                same = shown.getPixelAt (x, y) == reference.getPixelAt (x, y);

        if (same)
            return true;
    }

    return false;
}
} // namespace

//==============================================================================
TEST (EditorFrame, IsEightHundredByFiveHundredAndRunsItsFramesRightAfterConstruction)
{
    EditorHarness h;
    EXPECT_EQ (h.ed().getBounds(), juce::Rectangle<int> (0, 0, 800, 500));
    EXPECT_FALSE (h.ed().isResizable());
    EXPECT_TRUE (framesFollowThePass (h, 11025));
    EXPECT_TRUE (framesFollowThePass (h, 30000));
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
        EXPECT_TRUE (framesFollowThePass (h, 4000 * (round + 1)));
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

//==============================================================================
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
        h.reopen(); // a new editor shows the state at once
        const auto frame = h.render();
        const auto d = computeDiagram (c.angle, juce::roundToInt (c.fraction * 44100.0), 44100);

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
