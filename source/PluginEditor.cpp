#include "PluginEditor.h"

#include <BinaryData.h>

#include <cmath>
#include <utility>
#include <vector>

// PluginEditor.cpp follows the window as it is built: its controls, their layout, the
// painting of the background and the diagram, what the controls do when used, and last
// the look-and-feels that draw them.

namespace
{
// The editor's colours beyond juce::Colours' named ones.
juce::Colour cyanColour() { return juce::Colour::fromString ("FF00d1ff"); }
juce::Colour greyColour() { return juce::Colour::fromString ("FF8a8a8a"); }

// The strokes of the diagram: the direction line and the circle's ring.
constexpr float lineThickness = 1.0f, ringThickness = 3.0f;

/** The typefaces of the embedded font files, parsed on the first call only and shared by
    every editor of the process. The horizontal sliders' labels have always drawn with a
    typeface object of their own over the regular font data, and keep it. */
struct Typefaces
{
    static juce::Typeface::Ptr load (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    juce::Typeface::Ptr bold = load (BinaryData::temp_binary_data_0, BinaryData::temp_binary_data_0Size);
    juce::Typeface::Ptr regular = load (BinaryData::temp_binary_data_1, BinaryData::temp_binary_data_1Size);
    juce::Typeface::Ptr horizontalLabels = load (BinaryData::temp_binary_data_1, BinaryData::temp_binary_data_1Size);
};

const Typefaces& typefaces()
{
    static const Typefaces loaded;
    return loaded;
}

juce::Font fontOf (juce::Typeface::Ptr typeface, float height)
{
    juce::Font font { juce::FontOptions (typeface) };
    font.setHeight (height);
    return font;
}
} // namespace

//==============================================================================
// The nine sliders and their labels, in the order initializeControls and resized
// treat them (the toggle comes between the large and the small knobs).
const std::array<QMTarnwellAudioProcessorEditor::SliderRow, 9>& QMTarnwellAudioProcessorEditor::sliderRows()
{
    using E = QMTarnwellAudioProcessorEditor;
    static const std::array<SliderRow, 9> rows { {
        { Shape::largeKnob, &E::angleSlider, &E::angleAttachment, &E::angleLabel, &angleID, "ANGLE",
          ReadOut::degrees, Commit::angle, false, { 55, 168, 100, 100 }, { 56, 275, 100, 20 } },
        { Shape::largeKnob, &E::speedBpmSlider, &E::speedBpmAttachment, &E::speedBpmLabel, &speedBpmID, "SPEED",
          ReadOut::division, Commit::division, true, { 644, 168, 100, 100 }, { 645, 275, 100, 20 } },
        { Shape::largeKnob, &E::speedFreeSlider, &E::speedFreeAttachment, &E::speedFreeLabel, &speedFreeID, "SPEED",
          ReadOut::milliseconds, Commit::freeSpeed, true, { 644, 168, 100, 100 }, { 645, 275, 100, 20 } },
        { Shape::smallKnob, &E::volSlider, &E::volAttachment, &E::volLabel, &volID, "VOL",
          ReadOut::percent, Commit::name, false, { 306, 366, 37, 37 }, { 291, 404, 70, 20 } },
        { Shape::smallKnob, &E::pitchSlider, &E::pitchAttachment, &E::pitchLabel, &pitchID, "PITCH",
          ReadOut::percent, Commit::name, false, { 381, 366, 37, 37 }, { 366, 404, 70, 20 } },
        { Shape::smallKnob, &E::verbSlider, &E::verbAttachment, &E::verbLabel, &verbID, "VERB",
          ReadOut::percent, Commit::name, false, { 456, 366, 37, 37 }, { 441, 404, 70, 20 } },
        { Shape::horizontal, &E::inputSlider, &E::inputAttachment, &E::inputLabel, &inputID, "IN",
          ReadOut::decibels, Commit::name, false, { 16, 455, 178, 15 }, { 56, 473, 100, 20 } },
        { Shape::horizontal, &E::mixSlider, &E::mixAttachment, &E::mixLabel, &mixID, "MIX",
          ReadOut::percentPlain, Commit::name, false, { 311, 455, 178, 15 }, { 350, 473, 100, 20 } },
        { Shape::horizontal, &E::outputSlider, &E::outputAttachment, &E::outputLabel, &outputID, "OUT",
          ReadOut::decibels, Commit::name, false, { 605, 455, 178, 15 }, { 645, 473, 100, 20 } },
    } };
    return rows;
}

//==============================================================================
QMTarnwellAudioProcessorEditor::QMTarnwellAudioProcessorEditor (QMTarnwellAudioProcessor& p,
                                                                juce::AudioProcessorValueTreeState& vts)
    : juce::AudioProcessorEditor (p),
      valueTreeState (vts),
      audioProcessor (p),
      divisionNames (Parameters::divisionTexts()),
      largeKnobFont (fontOf (typefaces().bold, 18.0f)),
      smallKnobFont (fontOf (typefaces().regular, 13.0f)),
      horizontalSliderFont (fontOf (typefaces().horizontalLabels, 17.0f))
{
    initializeControls();
    setSize (800, 500);
    updateDiagram();
    frames.startTimer (movingFrameMs);
}

QMTarnwellAudioProcessorEditor::~QMTarnwellAudioProcessorEditor()
{
    // Every control lets go of its look-and-feel before the look-and-feels (declared
    // last) are destroyed. A slider destroyed mid-drag still reports the drag's end,
    // after the labels (declared later) are gone: the handlers must not outlive this point.
    for (const auto& row : sliderRows())
    {
        auto& slider = this->*row.slider;
        slider.setLookAndFeel (nullptr);
        slider.onDragStart = nullptr;
        slider.onValueChange = nullptr;
        slider.onDragEnd = nullptr;

        auto& label = this->*row.label;
        label.setLookAndFeel (nullptr);
        label.onEditorShow = nullptr;
        label.onEditorHide = nullptr;
        label.onTextChange = nullptr;
    }

    speedSyncButton.setLookAndFeel (nullptr);
    speedSyncButton.onStateChange = nullptr;
}

//==============================================================================
void QMTarnwellAudioProcessorEditor::initializeControls()
{
    const auto& rows = sliderRows();

    for (size_t i = 0; i < 3; ++i) // the large knobs
        setUpSlider (rows[i]);

    setUpSyncButton();

    for (size_t i = 3; i < rows.size(); ++i) // the small knobs, then the horizontal sliders
        setUpSlider (rows[i]);
}

void QMTarnwellAudioProcessorEditor::keepOwnPicture (juce::Component& control)
{
    // A control keeps its picture at the window's scale and paints it again only when
    // it changes (a value, a text, the mouse over it): a whole frame, painted on
    // opening, on a change of scale or where the window was covered, copies them.
    control.setCachedComponentImage (new OpaqueControlPicture (*this, control));
}

QMTarnwellAudioProcessorEditor::OpaqueControlPicture::OpaqueControlPicture (QMTarnwellAudioProcessorEditor& e,
                                                                            juce::Component& c)
    : editor (e), control (c)
{
}

void QMTarnwellAudioProcessorEditor::OpaqueControlPicture::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = control.getLocalBounds();
    const auto imageBounds = bounds * scale;

    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = juce::Image (juce::Image::RGB, juce::jmax (1, imageBounds.getWidth()), juce::jmax (1, imageBounds.getHeight()), false);
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        juce::Graphics imageGraphics (image);
        imageGraphics.addTransform (juce::AffineTransform::scale (scale));

        for (const auto& valid : validArea)
            imageGraphics.excludeClipRegion (valid);

        {
            const juce::Graphics::ScopedSaveState state (imageGraphics);
            imageGraphics.setOrigin (-control.getPosition());
            editor.drawBackground (imageGraphics);
        }

        control.paintEntireComponent (imageGraphics, true);
    }

    validArea = bounds;
    g.setColour (juce::Colours::black.withAlpha (control.getAlpha()));
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) imageBounds.getWidth(),
                                                                 (float) bounds.getHeight() / (float) imageBounds.getHeight()),
                            false);
}

bool QMTarnwellAudioProcessorEditor::OpaqueControlPicture::invalidateAll()
{
    validArea.clear();
    return true;
}

bool QMTarnwellAudioProcessorEditor::OpaqueControlPicture::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void QMTarnwellAudioProcessorEditor::OpaqueControlPicture::releaseResources()
{
    image = juce::Image();
}

void QMTarnwellAudioProcessorEditor::setUpSlider (const SliderRow& row)
{
    auto& slider = this->*row.slider;
    auto& label = this->*row.label;

    if (row.shape == Shape::horizontal)
    {
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 40, 80);
        slider.setLookAndFeel (&horizontalSliderLookAndFeel);
        slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
        slider.setColour (juce::Slider::trackColourId, juce::Colours::white);
    }
    else
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setLookAndFeel (row.shape == Shape::largeKnob ? static_cast<juce::LookAndFeel*> (&largeRotaryLookAndFeel)
                                                             : &smallRotaryLookAndFeel);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 40, 80);
    }

    slider.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (slider);
    keepOwnPicture (slider);

    // The attachment moves the slider to the current value before any handler exists.
    this->*row.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (valueTreeState,
                                                                                                   *row.parameterID,
                                                                                                   slider);

    // The handlers capture the editor and their row of the static table.
    const auto* r = &row;
    slider.onDragStart = [this, r] { showReadOut (*r); };
    slider.onValueChange = [this, r]
    {
        if (r->readOutOnEveryChange || (this->*(r->slider)).isMouseButtonDown())
            showReadOut (*r);
    };
    slider.onDragEnd = [this, r] { showName (*r); };

    label.setText (row.name, juce::dontSendNotification);
    label.setFont (row.shape == Shape::largeKnob ? largeKnobFont
                   : row.shape == Shape::smallKnob ? smallKnobFont
                                                   : horizontalSliderFont);
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (true, false, false);
    label.setLookAndFeel (&labelLookAndFeel);
    addAndMakeVisible (label);
    keepOwnPicture (label);

    label.onEditorShow = [this, r] { preFill (*r); };

    if (row.shape == Shape::largeKnob)
        label.onEditorHide = [this, r] { commitLabel (*r); };
    else
        label.onTextChange = [this, r] { commitLabel (*r); };
}

void QMTarnwellAudioProcessorEditor::setUpSyncButton()
{
    speedSyncButton.setLookAndFeel (&syncButtonLookAndFeel);
    speedSyncButton.setButtonText ("Sync");
    speedSyncButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    speedSyncButton.setToggleable (true);
    addAndMakeVisible (speedSyncButton);
    keepOwnPicture (speedSyncButton);

    speedSyncAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (valueTreeState,
                                                                                                 speedSyncID,
                                                                                                 speedSyncButton);
    updateSpeedVisibility();
    speedSyncButton.onStateChange = [this] { updateSpeedVisibility(); };
}

//==============================================================================
void QMTarnwellAudioProcessorEditor::resized()
{
    const auto& rows = sliderRows();

    for (size_t i = 0; i < rows.size(); ++i)
    {
        (this->*rows[i].slider).setBounds (rows[i].sliderBounds);
        (this->*rows[i].label).setBounds (rows[i].labelBounds);

        if (i == 2)
            speedSyncButton.setBounds (673, 302, 50, 20);
    }
}

//==============================================================================
void QMTarnwellAudioProcessorEditor::paint (juce::Graphics& g)
{
    // 1. The background, 2. the direction line and 3./4. the travelling circle.
    drawBackground (g);

    g.setColour (juce::Colours::white);
    g.drawLine (shown.start.x, shown.start.y, shown.end.x, shown.end.y, lineThickness);

    const auto d = shown.diameter;
    g.setColour (cyanColour());
    g.drawEllipse (shown.centre.x - d / 2.0f, shown.centre.y - d / 2.0f, d, d, ringThickness);
}

void QMTarnwellAudioProcessorEditor::showFrame()
{
    const auto dirty = updateDiagram();

    for (const auto& area : dirty)
        repaint (area);

    // The frame is painted at once: left to the window's own frame clock, it would wake
    // the message thread a second time.
    if (! dirty.isEmpty())
        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();

    const auto interval = dirty.isEmpty() ? stillLookMs : movingFrameMs;

    if (frames.getTimerInterval() != interval)
        frames.startTimer (interval);
}

juce::RectangleList<int> QMTarnwellAudioProcessorEditor::updateDiagram()
{
    const auto next = computeDiagram (valueTreeState.getRawParameterValue (angleID)->load(),
                                      audioProcessor.getCycleCounter(), audioProcessor.getCycleLength());
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (this);

    const auto same = [] (juce::Point<float> a, juce::Point<float> b)
    { return juce::exactlyEqual (a.x, b.x) && juce::exactlyEqual (a.y, b.y); };
    const bool lineMoved = ! same (next.start, shown.start) || ! same (next.end, shown.end);
    const bool circleMoved = ! same (next.centre, shown.centre) || ! juce::exactlyEqual (next.diameter, shown.diameter);

    juce::RectangleList<int> dirty;

    if (! juce::exactlyEqual (scale, shownScale))
    {
        dirty.add (getLocalBounds());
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
        dirty.add ({ getWidth() - 1, dirty.getBounds().getY(), 1, 1 });
    }

    shown = next;
    shownScale = scale;
    return dirty;
}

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

// Antialiasing touches only the pixels an outline passes through, which the whole pixels
// around the exact outline already hold; one more leaves room for the flattening of the
// ring's curves.
constexpr float antialiasMargin = 1.0f;
} // namespace

juce::Rectangle<int> QMTarnwellAudioProcessorEditor::circleArea (const Diagram& d) noexcept
{
    const auto reach = d.diameter / 2.0f + ringThickness / 2.0f + antialiasMargin;
    return juce::Rectangle<float> (d.centre.x - reach, d.centre.y - reach, 2.0f * reach, 2.0f * reach)
        .getSmallestIntegerContainer();
}

juce::Rectangle<int> QMTarnwellAudioProcessorEditor::lineArea (const Diagram& d) noexcept
{
    return juce::Rectangle<float> (d.start, d.end)
        .expanded (lineThickness / 2.0f + antialiasMargin)
        .getSmallestIntegerContainer();
}

QMTarnwellAudioProcessorEditor::Diagram QMTarnwellAudioProcessorEditor::computeDiagram (float angle, int position,
                                                                                        int cycleLength) noexcept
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

namespace
{
// Keys of the pre-scaled backgrounds in juce::ImageCache. JUCE keys images that it
// decodes from memory by the data's address; these keys lie far above any user-space
// address (bit 62 set), so the two can never meet.
juce::int64 scaledBackgroundKey (int width, int height) noexcept
{
    return (juce::int64 (0x5457) << 48) | (juce::int64 (width) << 24) | juce::int64 (height);
}

/** The picture reduced to width x height by area averaging (every source pixel counts
    with the share of it that falls into the target pixel), as an RGB image: the picture
    is opaque, so the copy is the same picture and draws as a plain copy of pixels. */
juce::Image downscaledBackground (const juce::Image& picture, int width, int height)
{
    const auto source = picture.getFormat() == juce::Image::ARGB ? picture
                                                                  : picture.convertedToFormat (juce::Image::ARGB);
    const int srcW = source.getWidth(), srcH = source.getHeight();

    struct Tap
    {
        int index;
        float weight;
    };

    // For each target pixel along one axis: the source pixels it covers and their shares.
    const auto taps = [] (int srcN, int dstN)
    {
        std::vector<std::vector<Tap>> result ((size_t) dstN);
        const double ratio = (double) srcN / (double) dstN;

        for (int i = 0; i < dstN; ++i)
        {
            const double from = i * ratio, to = (i + 1) * ratio;
            for (int s = (int) std::floor (from); s < (int) std::ceil (to) && s < srcN; ++s)
            {
                const double cover = std::min (to, s + 1.0) - std::max (from, (double) s);
                if (cover > 0.0)
                    result[(size_t) i].push_back ({ s, (float) (cover / ratio) });
            }
        }

        return result;
    };

    const auto columns = taps (srcW, width);
    const auto rows = taps (srcH, height);

    juce::Image result (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);
    std::vector<float> line ((size_t) srcW * 3);

    for (int y = 0; y < height; ++y)
    {
        std::fill (line.begin(), line.end(), 0.0f);

        for (const auto& row : rows[(size_t) y])
        {
            const auto* p = src.getLinePointer (row.index);
            for (int x = 0; x < srcW; ++x)
            {
                const auto& px = *reinterpret_cast<const juce::PixelARGB*> (p + x * src.pixelStride);
                line[(size_t) x * 3 + 0] += row.weight * px.getRed();
                line[(size_t) x * 3 + 1] += row.weight * px.getGreen();
                line[(size_t) x * 3 + 2] += row.weight * px.getBlue();
            }
        }

        for (int x = 0; x < width; ++x)
        {
            float r = 0.0f, g = 0.0f, b = 0.0f;
            for (const auto& column : columns[(size_t) x])
            {
                r += column.weight * line[(size_t) column.index * 3 + 0];
                g += column.weight * line[(size_t) column.index * 3 + 1];
                b += column.weight * line[(size_t) column.index * 3 + 2];
            }

            const auto toByte = [] (float v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v)); };
            reinterpret_cast<juce::PixelRGB*> (dst.getPixelPointer (x, y))->setARGB (255, toByte (r), toByte (g), toByte (b));
        }
    }

    return result;
}
} // namespace

namespace
{
/** The background for a paint that fills width x height physical pixels: a copy of the
    picture reduced once to that size, shared by the editors of the process through
    JUCE's image cache; the picture itself when the size is not smaller than it. */
juce::Image backgroundOfSize (int width, int height)
{
    const auto picture = juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_4,
                                                          BinaryData::temp_binary_data_4Size);

    if (! picture.isValid() || width <= 0 || height <= 0 || width >= picture.getWidth() || height >= picture.getHeight())
        return picture;

    const auto key = scaledBackgroundKey (width, height);
    auto scaled = juce::ImageCache::getFromHashCode (key);

    if (! scaled.isValid())
    {
        scaled = downscaledBackground (picture, width, height);
        juce::ImageCache::addImageToCache (scaled, key);
    }

    return scaled;
}
} // namespace

void QMTarnwellAudioProcessorEditor::drawBackground (juce::Graphics& g)
{
    // The size in physical pixels this paint fills (twice the editor's on a 2x display).
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Point<int> physical (juce::roundToInt ((float) getWidth() * scale),
                                     juce::roundToInt ((float) getHeight() * scale));

    // Shrinking the 3200 x 2000 picture costs several times a plain copy; the copy
    // reduced to the physical size is made once per size and drawn 1:1, whatever part
    // of the window a paint covers.
    if (physical != backgroundSize)
    {
        background = backgroundOfSize (physical.x, physical.y);
        backgroundSize = physical;
    }

    if (physical != background.getBounds().getBottomRight())
    {
        if (background.isValid())
            g.drawImage (background, getLocalBounds().toFloat());
        return;
    }

    // Only the part a repaint shows: JUCE clips a whole-image blit to the repaint's
    // region line by line over the image's full height, which would cost the most in
    // the smallest repaints, those of the moving diagram.
    const auto shownArea = g.getClipBounds().getIntersection (getLocalBounds());
    const auto source = (shownArea.toFloat() * scale).getSmallestIntegerContainer().getIntersection (background.getBounds());

    if (! source.isEmpty())
        g.drawImage (background.getClippedImage (source), source.toFloat() / scale);
}

//==============================================================================
// What the controls do: the toggle shows one speed knob, a slider shows its value on its
// label while it moves, and a label's text, once typed, sets its parameter.
void QMTarnwellAudioProcessorEditor::updateSpeedVisibility()
{
    const bool synced = rawValue (speedSyncID) > 0.5;
    speedBpmSlider.setVisible (synced);
    speedBpmLabel.setVisible (synced);
    speedFreeSlider.setVisible (! synced);
    speedFreeLabel.setVisible (! synced);
}

double QMTarnwellAudioProcessorEditor::rawValue (const juce::String& parameterID) const
{
    // The same number as the tree's raw value, computed the same way from the parameter
    // itself: JUCE tells a parameter's listeners in reverse order of joining, so when a
    // change arrives on the message thread (a state restore, a commit from a label, host
    // automation delivered there) the attachments move the controls, and run these
    // handlers, before the tree has refreshed its raw value.
    if (auto* parameter = valueTreeState.getParameter (parameterID))
        return (double) parameter->convertFrom0to1 (parameter->getValue());

    return (double) valueTreeState.getRawParameterValue (parameterID)->load();
}

void QMTarnwellAudioProcessorEditor::showReadOut (const SliderRow& row)
{
    (this->*row.label).setText (readOutText (row.readOut, rawValue (*row.parameterID), divisionNames),
                                juce::dontSendNotification);
}

void QMTarnwellAudioProcessorEditor::showName (const SliderRow& row)
{
    (this->*row.label).setText (row.name, juce::dontSendNotification);
}

void QMTarnwellAudioProcessorEditor::preFill (const SliderRow& row)
{
    if (auto* textEditor = (this->*row.label).getCurrentTextEditor())
    {
        const auto text = preFillText (row.readOut, rawValue (*row.parameterID), divisionNames);
        textEditor->setText (text, true);
        textEditor->setHighlightedRegion ({ 0, text.length() });
    }
}

void QMTarnwellAudioProcessorEditor::commitLabel (const SliderRow& row)
{
    auto& label = this->*row.label;
    const auto text = label.getText();

    switch (row.commit)
    {
        case Commit::angle:
        {
            if (text == row.name)
                return;

            const auto x = text.getDoubleValue();
            writeParameter (*row.parameterID, x);
            label.setText (readOutText (row.readOut, x, divisionNames), juce::dontSendNotification);
            return;
        }

        case Commit::division:
        {
            const auto index = divisionNames.indexOf (text, false);

            if (index < 0)
            {
                showReadOut (row);
                return;
            }

            writeParameter (*row.parameterID, (double) index);
            label.setText (divisionNames[index], juce::dontSendNotification);
            return;
        }

        case Commit::freeSpeed:
        {
            if (text == row.name)
                return;

            const auto x = parseMilliseconds (text);
            writeParameter (*row.parameterID, x);
            label.setText (formatMsToString ((float) x), juce::dontSendNotification);
            return;
        }

        case Commit::name:
        {
            if (text == row.name)
                return;

            writeParameter (*row.parameterID, text.getDoubleValue());
            label.setText (row.name, juce::dontSendNotification);
            return;
        }
    }
}

void QMTarnwellAudioProcessorEditor::writeParameter (const juce::String& parameterID, double value)
{
    if (auto* parameter = valueTreeState.getParameter (parameterID))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
}

//==============================================================================
// The labels' texts.
namespace
{
bool insideZeroBand (double v) noexcept { return v > -0.005 && v < 0.005; }
} // namespace

juce::String QMTarnwellAudioProcessorEditor::formatMsToString (float milliseconds)
{
    if (insideZeroBand ((double) milliseconds))
        return "0 ms";

    if (milliseconds >= 1000.0f)
        return juce::String ((double) (milliseconds / 1000.0f), 2) + " s";

    return juce::String ((double) milliseconds, 2) + " ms";
}

juce::String QMTarnwellAudioProcessorEditor::readOutText (ReadOut kind, double v, const juce::StringArray& divisions)
{
    switch (kind)
    {
        case ReadOut::degrees:
            return (insideZeroBand (v) ? juce::String ("0") : juce::String (v)) + " deg";

        case ReadOut::division:
            // The index truncated toward zero; outside the list: an empty text.
            if (v > -1.0 && v < (double) divisions.size())
                return divisions[(int) v];
            return {};

        case ReadOut::milliseconds:
            return formatMsToString ((float) v);

        case ReadOut::percent:
            return (insideZeroBand (v) ? juce::String ("0") : juce::String (v, 2)) + " %";

        case ReadOut::percentPlain:
            return juce::String (v, 2) + " %";

        case ReadOut::decibels:
            return (insideZeroBand (v) ? juce::String ("0") : juce::String (v, 2)) + " dB";
    }

    return {};
}

juce::String QMTarnwellAudioProcessorEditor::preFillText (ReadOut kind, double v, const juce::StringArray& divisions)
{
    if (kind == ReadOut::degrees)
        return juce::String (v);

    return readOutText (kind, v, divisions);
}

double QMTarnwellAudioProcessorEditor::parseMilliseconds (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    const auto value = trimmed.getDoubleValue();

    // Find where the leading number ends: sign, digits, fraction, exponent.
    const auto n = trimmed.length();
    int i = 0;
    bool digits = false;

    if (i < n && (trimmed[i] == '+' || trimmed[i] == '-'))
        ++i;

    while (i < n && juce::CharacterFunctions::isDigit (trimmed[i]))
        ++i, digits = true;

    if (i < n && trimmed[i] == '.')
        for (++i; i < n && juce::CharacterFunctions::isDigit (trimmed[i]); ++i)
            digits = true;

    if (! digits)
        return value;

    if (i < n && (trimmed[i] == 'e' || trimmed[i] == 'E'))
    {
        int j = i + 1;
        if (j < n && (trimmed[j] == '+' || trimmed[j] == '-'))
            ++j;
        if (j < n && juce::CharacterFunctions::isDigit (trimmed[j]))
        {
            while (j < n && juce::CharacterFunctions::isDigit (trimmed[j]))
                ++j;
            i = j;
        }
    }

    // The mend: "1.50 s", as the label pre-fills 1500 ms, is seconds; "ms" or no unit
    // is milliseconds.
    const auto unit = trimmed.substring (i).trimStart();

    if (unit.startsWithIgnoreCase ("ms"))
        return value;

    if (unit.startsWithIgnoreCase ("s"))
        return value * 1000.0;

    return value;
}

//==============================================================================
// The look-and-feels: the large knobs, the small knobs, the horizontal sliders, the
// tempo-sync toggle and the labels.
namespace
{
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
    geo.disc = { 1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f };
    geo.bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (10.0f);
    geo.radius = juce::jmin (geo.bounds.getWidth(), geo.bounds.getHeight()) / 2.0f;
    geo.toAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    geo.lineW = juce::jmin (8.0f, geo.radius * 0.5f);
    geo.arcRadius = geo.radius - geo.lineW * 0.5f;
    geo.centre = geo.bounds.getCentre();

    const auto thumbWidth = geo.lineW * 2.0f;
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
    geo.r = (float) (0.8 * (double) juce::jmin (width / 2, height / 2));
    geo.needle = { -0.05f * geo.r, (float) (-2.8 - (double) geo.r), 0.1f * geo.r, 0.95f * geo.r };
    geo.angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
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
    setColour (juce::Slider::thumbColourId, juce::Colours::white);
    setColour (juce::Slider::backgroundColourId, greyColour());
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

    if (isTwoVal || isThreeVal)
    {
        minPoint = { horizontal ? minSliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : minSliderPos };

        if (isThreeVal)
            thumbPoint = { horizontal ? sliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : sliderPos };

        maxPoint = { horizontal ? maxSliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : maxSliderPos };
    }
    else
    {
        minPoint = startPoint;
        maxPoint = { horizontal ? sliderPos : ((float) x + (float) width * 0.5f),
                     horizontal ? ((float) y + (float) height * 0.5f) : sliderPos };
    }

    const auto thumbWidth = getSliderThumbRadius (slider);

    juce::Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    valueTrack.lineTo (isThreeVal ? thumbPoint : maxPoint);
    g.setColour (cyanColour());
    g.strokePath (valueTrack, stroke);

    if (! isTwoVal)
    {
        g.setColour (slider.findColour (Slider::thumbColourId));
        g.fillEllipse (juce::Rectangle<float> ((float) thumbWidth, (float) thumbWidth).withCentre (isThreeVal ? thumbPoint : maxPoint));
    }

    if (isTwoVal || isThreeVal)
    {
        const auto sr = juce::jmin (trackWidth, (horizontal ? (float) height : (float) width) * 0.4f);
        const auto pointerColour = slider.findColour (Slider::thumbColourId);

        if (horizontal)
        {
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
    return thumbSize;
}

QMTarnwellAudioProcessorEditor::SyncButtonLookAndFeel::SyncButtonLookAndFeel()
    : textFont (fontOf (typefaces().regular, 14.0f))
{
    setColour (juce::ToggleButton::tickColourId, juce::Colours::white);
    setColour (juce::ToggleButton::tickDisabledColourId, greyColour());
    setColour (juce::ToggleButton::textColourId, juce::Colours::white);
}

QMTarnwellAudioProcessorEditor::SyncButtonLookAndFeel::~SyncButtonLookAndFeel() = default;

float QMTarnwellAudioProcessorEditor::SyncButtonLookAndFeel::tickWidthFor (int buttonHeight) noexcept
{
    const auto h = (float) buttonHeight;
    return 0.75f * h < 15.0f ? 1.1f * (0.75f * h) : 16.5f;
}

juce::Rectangle<float> QMTarnwellAudioProcessorEditor::SyncButtonLookAndFeel::circleFor (int buttonHeight) noexcept
{
    return { 0.0f, ((float) buttonHeight - tickWidthFor (buttonHeight)) / 2.0f, 10.0f, 10.0f };
}

void QMTarnwellAudioProcessorEditor::SyncButtonLookAndFeel::drawToggleButton (juce::Graphics& g,
                                                                              juce::ToggleButton& button,
                                                                              bool shouldDrawButtonAsHighlighted,
                                                                              bool shouldDrawButtonAsDown)
{
    const auto h = button.getHeight();
    const auto tickWidth = tickWidthFor (h);

    drawTickBox (g, button, 0.0f, ((float) h - tickWidth) / 2.0f, tickWidth, tickWidth, button.getToggleState(),
                 button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // Looked up after the tick box, which has just set this look-and-feel's text colour.
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (textFont);

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    g.drawFittedText (button.getButtonText(), juce::Rectangle<int> (15, -3, button.getWidth(), button.getHeight()),
                      juce::Justification::centredLeft, 1);
}

void QMTarnwellAudioProcessorEditor::SyncButtonLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component,
                                                                         float x, float y, float, float, bool ticked,
                                                                         bool, bool, bool)
{
    const juce::Rectangle<float> box (x, y, 10.0f, 10.0f);

    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawEllipse (box, 1.0f);

    if (ticked)
    {
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (box);
        setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    }
    else
    {
        setColour (juce::ToggleButton::textColourId, greyColour());
    }
}

QMTarnwellAudioProcessorEditor::LabelLookAndFeel::LabelLookAndFeel()
{
    setColour (juce::Label::textColourId, juce::Colours::white);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentWhite);
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentWhite);
}

QMTarnwellAudioProcessorEditor::LabelLookAndFeel::~LabelLookAndFeel() = default;

void QMTarnwellAudioProcessorEditor::LabelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width,
                                                                                int height, juce::TextEditor& textEditor)
{
    textEditor.setJustification (juce::Justification::centred);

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

void QMTarnwellAudioProcessorEditor::LabelLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int,
                                                                             juce::TextEditor&)
{
}
