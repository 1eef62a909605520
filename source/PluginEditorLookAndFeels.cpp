/*
 * Draws the editor's controls through five JUCE look-and-feel classes: the large knobs, the small
 * knobs, the horizontal sliders, the tempo-sync toggle and the labels' text fields. The
 * constructors set colour ids, and the draw overrides read them back through the component's
 * findColour, so a colour set on a component wins over its look-and-feel's. Both knob classes
 * split their work: a static, noexcept geometry function computes every shape from the slider's
 * area and position, and drawRotarySlider paints those shapes. The toggle's tick-box draw writes
 * the text colour into its own look-and-feel, and drawToggleButton reads that colour afterwards,
 * so the two must run in that order.
 */
#include "PluginEditor.h"

#include "EditorStyle.h"

#include <cmath>

// The editor's look-and-feels, in the order of the window's controls: the large knobs,
// the small knobs, the horizontal sliders, the tempo-sync toggle and the labels.

namespace
{
// Gives both knob looks a white thumb and fully transparent outline and fill colours, so the large
// knob skips both of its arcs unless a slider sets colours of its own.
void setRotaryColours (juce::LookAndFeel& lookAndFeel)
{
    lookAndFeel.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    lookAndFeel.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentWhite);
    lookAndFeel.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentWhite);
}
} // namespace

QMTarnwellAudioProcessorEditor::LargeRotarySliderLookAndFeel::LargeRotarySliderLookAndFeel()
{
    setRotaryColours (*this);
}

QMTarnwellAudioProcessorEditor::LargeRotarySliderLookAndFeel::~LargeRotarySliderLookAndFeel() = default;

QMTarnwellAudioProcessorEditor::LargeRotarySliderLookAndFeel::Geometry
    QMTarnwellAudioProcessorEditor::LargeRotarySliderLookAndFeel::geometry (int x, int y, int width, int height,
                                                                            float sliderPos, float rotaryStartAngle,
                                                                            float rotaryEndAngle) noexcept
{
    Geometry geo;
    // The disc is placed in the slider's own coordinates, one pixel in from each edge, so the
    // 1-pixel white ring drawn over it stays inside the area.
    geo.disc = { 1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f };
    // Example with x = y = 0 and an 80 x 80 area: bounds are 60 x 60 from (10, 10), radius 30,
    // lineW min(8, 15) = 8, arcRadius 26 and centre (40, 40).
    geo.bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (10.0f);
    geo.radius = juce::jmin (geo.bounds.getWidth(), geo.bounds.getHeight()) / 2.0f;
    // sliderPos runs from 0 to 1 across the rotary range, so the angle moves linearly from the
    // start angle to the end angle.
    geo.toAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // The stroke is capped at 8 pixels and at half the radius, so a small knob gets a thinner arc;
    // arcRadius centres the stroke so that its outer edge meets the radius.
    geo.lineW = juce::jmin (8.0f, geo.radius * 0.5f);
    geo.arcRadius = geo.radius - geo.lineW * 0.5f;
    geo.centre = geo.bounds.getCentre();

    const auto thumbWidth = geo.lineW * 2.0f;
    // JUCE rotary angles run clockwise from twelve o'clock, so subtracting half pi converts them
    // to the cos/sin convention; with toAngle 0 in the example, the thumb is a 16 x 16 circle
    // centred on (40, 40 - 26) = (40, 14).
    const juce::Point<float> thumbPoint (geo.centre.x + geo.arcRadius * std::cos (geo.toAngle - juce::MathConstants<float>::halfPi),
                                         geo.centre.y + geo.arcRadius * std::sin (geo.toAngle - juce::MathConstants<float>::halfPi));
    geo.thumb = juce::Rectangle<float> (thumbWidth, thumbWidth).withCentre (thumbPoint);
    return geo;
}

void QMTarnwellAudioProcessorEditor::LargeRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y,
                                                                                     int width, int height,
                                                                                     float sliderPos,
                                                                                     float rotaryStartAngle,
                                                                                     float rotaryEndAngle,
                                                                                     juce::Slider& slider)
{
    const auto geo = geometry (x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle);

    // Paints back to front: the black disc, the optional arcs, the thumb, and last the white ring,
    // so that nothing covers it.
    g.setColour (juce::Colours::black);
    g.fillEllipse (geo.disc);

    const auto outline = slider.findColour (juce::Slider::rotarySliderOutlineColourId);
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const juce::PathStrokeType stroke (geo.lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // The arcs are see-through in this window's colours: a stroke in a colour of no
    // opacity changes no pixel, and is the dearest part of a knob to draw.
    if (! outline.isTransparent())
    {
        juce::Path backgroundArc;
        backgroundArc.addCentredArc (geo.centre.x, geo.centre.y, geo.arcRadius, geo.arcRadius, 0.0f,
                                     rotaryStartAngle, rotaryEndAngle, true);
        g.setColour (outline);
        g.strokePath (backgroundArc, stroke);
    }

    // A disabled slider loses only its value arc; the thumb still shows where the value is.
    if (slider.isEnabled() && ! fill.isTransparent())
    {
        juce::Path valueArc;
        valueArc.addCentredArc (geo.centre.x, geo.centre.y, geo.arcRadius, geo.arcRadius, 0.0f,
                                rotaryStartAngle, geo.toAngle, true);
        g.setColour (fill);
        g.strokePath (valueArc, stroke);
    }

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (geo.thumb);

    g.setColour (juce::Colours::white);
    g.drawEllipse (geo.disc, 1.0f);
}

QMTarnwellAudioProcessorEditor::SmallRotarySliderLookAndFeel::SmallRotarySliderLookAndFeel()
{
    setRotaryColours (*this);
}

QMTarnwellAudioProcessorEditor::SmallRotarySliderLookAndFeel::~SmallRotarySliderLookAndFeel() = default;

QMTarnwellAudioProcessorEditor::SmallRotarySliderLookAndFeel::Geometry
    QMTarnwellAudioProcessorEditor::SmallRotarySliderLookAndFeel::geometry (int x, int y, int width, int height,
                                                                            float sliderPos, float rotaryStartAngle,
                                                                            float rotaryEndAngle) noexcept
{
    Geometry geo;
    // Integer halves are taken first: a 40 x 40 area gives min(20, 20) = 20 and r = 16, and an odd
    // side drops its half pixel before the scaling.
    geo.r = (float) (0.8 * (double) juce::jmin (width / 2, height / 2));
    // The needle is built upright about the origin: with r = 16 it is 1.6 wide and spans y = -18.8
    // to y = -3.6, leaving a 3.6-pixel gap around the centre.
    geo.needle = { -0.05f * geo.r, (float) (-2.8 - (double) geo.r), 0.1f * geo.r, 0.95f * geo.r };
    geo.angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // The rotation is applied before the translation, so the needle turns about the origin, its
    // pivot, and is then moved to the centre of the area.
    geo.transform = juce::AffineTransform::rotation (geo.angle)
                        .translated ((float) x + (float) width * 0.5f, (float) y + (float) height * 0.5f);
    geo.rim = { 1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f };
    return geo;
}

void QMTarnwellAudioProcessorEditor::SmallRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y,
                                                                                     int width, int height,
                                                                                     float sliderPos,
                                                                                     float rotaryStartAngle,
                                                                                     float rotaryEndAngle,
                                                                                     juce::Slider&)
{
    // The small knob has no disc and no thumb, only the needle and the rim, both white whatever
    // the slider's colours are.
    const auto geo = geometry (x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle);

    juce::Path needle;
    needle.addRoundedRectangle (geo.needle.getX(), geo.needle.getY(), geo.needle.getWidth(), geo.needle.getHeight(),
                                0.2f, 0.2f, true, true, true, true);
    needle.applyTransform (geo.transform);

    g.setColour (juce::Colours::white);
    g.fillPath (needle);

    g.setColour (juce::Colours::white);
    g.drawEllipse (geo.rim, 1.0f);
}

QMTarnwellAudioProcessorEditor::HorizontalSliderLookAndFeel::HorizontalSliderLookAndFeel()
{
    // The background colour paints the whole track behind the value part; the value part's cyan is
    // fixed in the draw code rather than set as a colour id.
    setColour (juce::Slider::thumbColourId, juce::Colours::white);
    setColour (juce::Slider::backgroundColourId, EditorStyle::grey());
}

QMTarnwellAudioProcessorEditor::HorizontalSliderLookAndFeel::~HorizontalSliderLookAndFeel() = default;

// juce::LookAndFeel_V4::drawLinearSlider with a fixed 2-pixel track and a cyan value part.
void QMTarnwellAudioProcessorEditor::HorizontalSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y,
                                                                                    int width, int height,
                                                                                    float sliderPos,
                                                                                    float minSliderPos,
                                                                                    float maxSliderPos,
                                                                                    juce::Slider::SliderStyle style,
                                                                                    juce::Slider& slider)
{
    using juce::Slider;

    // Bar styles fill a rectangle from the slider's start up to the pixel position sliderPos, add
    // the outline, and draw no track or thumb.
    if (slider.isBar())
    {
        g.setColour (slider.findColour (Slider::trackColourId));
        g.fillRect (slider.isHorizontal() ? juce::Rectangle<float> ((float) x, (float) y + 0.5f, sliderPos - (float) x, (float) height - 1.0f)
                                          : juce::Rectangle<float> ((float) x + 0.5f, sliderPos, (float) width - 1.0f, (float) y + ((float) height - sliderPos)));
        drawLinearSliderOutline (g, x, y, width, height, style, slider);
        return;
    }

    const auto isTwoVal = (style == Slider::TwoValueVertical || style == Slider::TwoValueHorizontal);
    const auto isThreeVal = (style == Slider::ThreeValueVertical || style == Slider::ThreeValueHorizontal);
    const auto horizontal = slider.isHorizontal();

    // The track spans the whole area: left to right through the vertical middle, or bottom to top
    // through the horizontal middle.
    const juce::Point<float> startPoint (horizontal ? (float) x : (float) x + (float) width * 0.5f,
                                         horizontal ? (float) y + (float) height * 0.5f : (float) (height + y));
    const juce::Point<float> endPoint (horizontal ? (float) (width + x) : startPoint.x,
                                       horizontal ? startPoint.y : (float) y);
    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path backgroundTrack;
    backgroundTrack.startNewSubPath (startPoint);
    backgroundTrack.lineTo (endPoint);
    g.setColour (slider.findColour (Slider::backgroundColourId));
    g.strokePath (backgroundTrack, stroke);

    juce::Point<float> minPoint, maxPoint, thumbPoint;

    // With two or three values, the cyan part runs from the minimum position; a three-value slider
    // stops it at the middle thumb, and a two-value slider runs it on to the maximum.
    if (isTwoVal || isThreeVal)
    {
        minPoint = { horizontal ? minSliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : minSliderPos };

        if (isThreeVal)
            thumbPoint = { horizontal ? sliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : sliderPos };

        maxPoint = { horizontal ? maxSliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : maxSliderPos };
    }
    else
    {
        // With one value, the cyan part runs from the track's start to the current pixel position:
        // in a 200-pixel slider at x = 0, a value halfway along is filled from 0 to 100.
        minPoint = startPoint;
        maxPoint = { horizontal ? sliderPos : ((float) x + (float) width * 0.5f),
                     horizontal ? ((float) y + (float) height * 0.5f) : sliderPos };
    }

    // This value is used as a diameter, so the thumb is a 15 x 15 circle centred on the end of the
    // value part.
    const auto thumbWidth = getSliderThumbRadius (slider);

    juce::Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    valueTrack.lineTo (isThreeVal ? thumbPoint : maxPoint);
    g.setColour (EditorStyle::cyan());
    g.strokePath (valueTrack, stroke);

    // A two-value slider draws no round thumb; only its two pointers mark the ends.
    if (! isTwoVal)
    {
        g.setColour (slider.findColour (Slider::thumbColourId));
        g.fillEllipse (juce::Rectangle<float> ((float) thumbWidth, (float) thumbWidth).withCentre (isThreeVal ? thumbPoint : maxPoint));
    }

    if (isTwoVal || isThreeVal)
    {
        // sr caps the offset of the first pointer at the track width: a 20-pixel-high horizontal
        // slider gives min(2, 8) = 2.
        const auto sr = juce::jmin (trackWidth, (horizontal ? (float) height : (float) width) * 0.4f);
        const auto pointerColour = slider.findColour (Slider::thumbColourId);

        if (horizontal)
        {
            // Each pointer is 4 pixels (twice the track width), placed just before the minimum and
            // at the maximum, with a different direction code for each end.
            drawPointer (g, minSliderPos - sr, juce::jmax (0.0f, (float) y + (float) height * 0.5f - trackWidth * 2.0f),
                         trackWidth * 2.0f, pointerColour, 2);
            drawPointer (g, maxSliderPos - trackWidth,
                         juce::jmin ((float) (y + height) - trackWidth * 2.0f, (float) y + (float) height * 0.5f),
                         trackWidth * 2.0f, pointerColour, 4);
        }
        else
        {
            drawPointer (g, juce::jmax (0.0f, (float) x + (float) width * 0.5f - trackWidth * 2.0f), minSliderPos - trackWidth,
                         trackWidth * 2.0f, pointerColour, 1);
            drawPointer (g, juce::jmin ((float) (x + width) - trackWidth * 2.0f, (float) x + (float) width * 0.5f),
                         maxSliderPos - sr, trackWidth * 2.0f, pointerColour, 3);
        }
    }
}

int QMTarnwellAudioProcessorEditor::HorizontalSliderLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    // The radius is the same for every slider, whatever its size.
    return thumbSize;
}

QMTarnwellAudioProcessorEditor::SyncButtonLookAndFeel::SyncButtonLookAndFeel()
    : textFont (EditorStyle::fontOf (EditorStyle::Face::regular, 14.0f))
{
    // The tick colour fills a ticked circle; the disabled tick colour is used for the ring in
    // every state, not only when disabled.
    setColour (juce::ToggleButton::tickColourId, juce::Colours::white);
    setColour (juce::ToggleButton::tickDisabledColourId, EditorStyle::grey());
    setColour (juce::ToggleButton::textColourId, juce::Colours::white);
}

QMTarnwellAudioProcessorEditor::SyncButtonLookAndFeel::~SyncButtonLookAndFeel() = default;

float QMTarnwellAudioProcessorEditor::SyncButtonLookAndFeel::tickWidthFor (int buttonHeight) noexcept
{
    const auto h = (float) buttonHeight;
    // Three quarters of the height, grown by a tenth, with a cap of 16.5 once three quarters
    // reaches 15: a height of 16 gives 13.2, and a height of 20 or more gives 16.5.
    return 0.75f * h < 15.0f ? 1.1f * (0.75f * h) : 16.5f;
}

juce::Rectangle<float> QMTarnwellAudioProcessorEditor::SyncButtonLookAndFeel::circleFor (int buttonHeight) noexcept
{
    // The circle is centred vertically as if it were tickWidth tall, but it is drawn 10 x 10 at
    // the left edge: a height of 20 puts its top at (20 - 16.5) / 2 = 1.75.
    return { 0.0f, ((float) buttonHeight - tickWidthFor (buttonHeight)) / 2.0f, 10.0f, 10.0f };
}

void QMTarnwellAudioProcessorEditor::SyncButtonLookAndFeel::drawToggleButton (juce::Graphics& g,
                                                                              juce::ToggleButton& button,
                                                                              bool shouldDrawButtonAsHighlighted,
                                                                              bool shouldDrawButtonAsDown)
{
    const auto h = button.getHeight();
    const auto tickWidth = tickWidthFor (h);
    const auto circle = circleFor (h);

    // tickWidth is passed as the box size, but drawTickBox ignores it and always draws 10 x 10.
    drawTickBox (g, button, circle.getX(), circle.getY(), tickWidth, tickWidth, button.getToggleState(),
                 button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // Looked up after the tick box, which has just set this look-and-feel's text colour.
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (textFont);

    // Only the text is dimmed; the tick box has already been drawn at full opacity.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The text starts 15 pixels in, clear of the 10-pixel circle, is raised by 3 pixels, and is
    // fitted into at most one line.
    g.drawFittedText (button.getButtonText(), juce::Rectangle<int> (15, -3, button.getWidth(), button.getHeight()),
                      juce::Justification::centredLeft, 1);
}

void QMTarnwellAudioProcessorEditor::SyncButtonLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component,
                                                                         float x, float y, float, float, bool ticked,
                                                                         bool, bool, bool)
{
    // The given width and height are ignored: the box is always 10 x 10 at (x, y).
    const juce::Rectangle<float> box (x, y, 10.0f, 10.0f);

    // The ring is drawn in every state; when ticked, the filled circle covers it.
    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawEllipse (box, 1.0f);

    if (ticked)
    {
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (box);
        // The colour is set on this look-and-feel itself, not on the button, so the text that
        // drawToggleButton draws next follows the tick state; a text colour set on the button
        // itself would take precedence.
        setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    }
    else
    {
        setColour (juce::ToggleButton::textColourId, EditorStyle::grey());
    }
}

QMTarnwellAudioProcessorEditor::LabelLookAndFeel::LabelLookAndFeel()
{
    // Transparent background and outlines leave only the white text on top of the window's
    // background, whether or not the label is being edited.
    setColour (juce::Label::textColourId, juce::Colours::white);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentWhite);
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentWhite);
}

QMTarnwellAudioProcessorEditor::LabelLookAndFeel::~LabelLookAndFeel() = default;

void QMTarnwellAudioProcessorEditor::LabelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width,
                                                                                int height, juce::TextEditor& textEditor)
{
    // Set at every background fill, so a label's edit field is centred whatever justification it
    // was created with.
    textEditor.setJustification (juce::Justification::centred);

    // Inside an alert window, only the given width and height are filled; anywhere else the whole
    // editor is filled with its background colour.
    if (dynamic_cast<juce::AlertWindow*> (textEditor.getParentComponent()) != nullptr)
    {
        g.setColour (textEditor.findColour (juce::TextEditor::backgroundColourId));
        g.fillRect (0, 0, width, height);
    }
    else
    {
        g.fillAll (textEditor.findColour (juce::TextEditor::backgroundColourId));
    }
}

// Left empty, so an edit field has no outline, focused or not.
void QMTarnwellAudioProcessorEditor::LabelLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int,
                                                                             juce::TextEditor&)
{
}
