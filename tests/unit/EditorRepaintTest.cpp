// The window repaints only what moves: on each frame of the display, the area where the
// diagram was and where it now is. What the window then shows, built up from those
// partial repaints, must be exactly the frame a full repaint of the same state paints.
#include "unit/EditorTestSupport.h"

#include "TransportPlayHead.h"

#include <cstdlib>
#include <optional>
#include <utility>

using tarnwell::test::EditorHarness;
using tarnwell::test::pump;
using tarnwell::test::setCycle;
using tarnwell::test::setParameter;

namespace
{
using Editor = QMTarnwellAudioProcessorEditor;

/** A window's peer that notes what it is asked to repaint, and nothing more: what it
    collects between two frames is the region JUCE's Linux peer renders and copies to the
    screen on its next frame. */
class RecordingPeer final : public juce::ComponentPeer
{
public:
    RecordingPeer (juce::Component& c, int windowStyle) : juce::ComponentPeer (c, windowStyle) {}

    /** The region asked for since the last call, in the window's pixels. */
    juce::RectangleList<int> takeRegion() { return std::exchange (region, {}); }

    void repaint (const juce::Rectangle<int>& area) override { region.add (area); }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& b, bool) override { bounds = b; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    using juce::ComponentPeer::localToGlobal;
    using juce::ComponentPeer::globalToLocal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    bool isShowing() const override { return true; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    juce::ComponentPeer::OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
    juce::RectangleList<int> region;
};

/** The host's side of the plug-in's window, as JUCE's VST3 wrapper builds it: a
    top-level component holding the editor, which the host's scale turns into a
    transform of the editor. Its pixels are the screen's. */
class ScaledWindow final : public juce::Component
{
public:
    explicit ScaledWindow (QMTarnwellAudioProcessor& processor) : editor (processor, processor.valueTreeState)
    {
        addAndMakeVisible (editor);
        setScale (1.0f);
        addToDesktop (0);
        setVisible (true);
        takeRegion();
    }

    ~ScaledWindow() override { removeFromDesktop(); }

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new RecordingPeer (*this, styleFlags); }

    void setScale (float newScale)
    {
        scale = newScale;
        editor.setScaleFactor (scale);
        setSize (juce::roundToInt (800.0f * scale), juce::roundToInt (500.0f * scale));
    }

    RecordingPeer& peer() { return *static_cast<RecordingPeer*> (getPeer()); }
    juce::RectangleList<int> takeRegion() { return peer().takeRegion(); }

    /** One frame as the peer renders it: the region asked for is cleared and the window,
        clipped to it, painted into the screen's pixels. */
    void renderFrame (juce::Image& screen)
    {
        const auto region = takeRegion();
        if (region.isEmpty())
            return;

        for (const auto& r : region)
            screen.clear (r);

        juce::LowLevelGraphicsSoftwareRenderer context (screen, {}, region);
        juce::Graphics g (context);
        paintEntireComponent (g, true);
    }

    Editor editor;
    float scale = 1.0f;
};

juce::Image blankScreen (float scale)
{
    return juce::Image (juce::Image::ARGB, juce::roundToInt (800.0f * scale), juce::roundToInt (500.0f * scale), true,
                        juce::SoftwareImageType());
}

/** A whole frame painted by a fresh editor of the processor: what a full repaint of
    the same state gives, with nothing carried over from earlier frames. */
juce::Image fullFrame (QMTarnwellAudioProcessor& processor, float scale)
{
    Editor fresh (processor, processor.valueTreeState);
    auto frame = blankScreen (scale);
    juce::Graphics g (frame);
    g.addTransform (juce::AffineTransform::scale (scale));
    fresh.paintEntireComponent (g, true);
    return frame;
}

/** The first pixel at which a and b differ by more than `tolerance` in a channel. */
std::optional<juce::Point<int>> firstDifference (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    if (a.getBounds() != b.getBounds())
        return juce::Point<int> (-1, -1);

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < da.height; ++y)
        for (int x = 0; x < da.width; ++x)
        {
            const auto ca = da.getPixelColour (x, y), cb = db.getPixelColour (x, y);
            const auto apart = [tolerance] (juce::uint8 p, juce::uint8 q) { return std::abs ((int) p - (int) q) > tolerance; };

            if (apart (ca.getAlpha(), cb.getAlpha()) || apart (ca.getRed(), cb.getRed()) || apart (ca.getGreen(), cb.getGreen())
                || apart (ca.getBlue(), cb.getBlue()))
                return juce::Point<int> (x, y);
        }

    return std::nullopt;
}
} // namespace

TEST (EditorRepaint, PartialRepaintsShowExactlyTheFullFrameWhileAnimatingAcrossScalesAndAngles)
{
    QMTarnwellAudioProcessor processor;
    constexpr int length = 44100;
    setParameter (processor, angleID, 30.0f);
    setCycle (processor, 0, length);

    ScaledWindow window (processor);
    auto screen = fullFrame (processor, 1.0f);

    // Steps of the pass of a display frame each, the circle growing then shrinking; the
    // angle turned twice while it moves (its knob repainting itself as well), the scale
    // changed to 2 and back, the cycle wrapping round, and frames on which nothing moved.
    int position = 0;
    for (int step = 1; step <= 60; ++step)
    {
        SCOPED_TRACE ("step " + juce::String (step) + " at scale " + juce::String (window.scale));

        if (step == 12)
            setParameter (processor, angleID, 75.0f);
        if (step == 35)
            setParameter (processor, angleID, 212.5f);

        if (step == 20 || step == 45)
        {
            window.setScale (window.scale > 1.0f ? 1.0f : 2.0f);
            screen = blankScreen (window.scale); // a window of the new size shows nothing of the old
        }

        if (step % 7 != 0) // every seventh frame finds the transport where it was
            position = (position + 1733 + 97 * (step % 5)) % (length + 1);
        setCycle (processor, position, length);

        // The editor's own frames follow; what they repaint is rendered as it comes,
        // until the window shows the state (a second at most).
        const auto reference = fullFrame (processor, window.scale);
        auto difference = firstDifference (screen, reference);

        for (int waited = 0; waited < 1000 && difference.has_value(); waited += 10)
        {
            pump (10);
            window.renderFrame (screen);
            difference = firstDifference (screen, reference);
        }

        ASSERT_FALSE (difference.has_value())
            << "first differing pixel " << difference->toString() << ": window "
            << screen.getPixelAt (difference->x, difference->y).toString() << ", full repaint "
            << reference.getPixelAt (difference->x, difference->y).toString();
    }
}

TEST (EditorRepaint, TheControlsOwnPicturesShowWhatPaintingThemStraightOntoTheWindowDoes)
{
    // Each control keeps an opaque picture of itself over the background. A window of
    // the same state whose controls paint straight onto it is the reference: at both
    // scales, on the first frame and after values, a text and the toggle changed (which
    // repaint parts of those pictures). JUCE's renderer rounds some fills by their place
    // on the target, so a control painted at the origin of its picture may come out a
    // level apart from one painted at its place in the window (as JUCE's own transparent
    // pictures did); a stale or misplaced picture is far more apart than that.
    QMTarnwellAudioProcessor processor;
    setParameter (processor, angleID, 30.0f);
    setCycle (processor, 9000, 44100);

    const auto paintWindow = [] (Editor& editor, float scale)
    {
        juce::Image screen (juce::Image::RGB, juce::roundToInt (800.0f * scale), juce::roundToInt (500.0f * scale), true,
                            juce::SoftwareImageType());
        juce::Graphics g (screen);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paintEntireComponent (g, true);
        return screen;
    };

    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        Editor kept (processor, processor.valueTreeState);

        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE ("round " + juce::String (round));

            if (round == 1)
            {
                setParameter (processor, angleID, 140.0f);
                setParameter (processor, mixID, 35.0f);
                setParameter (processor, verbID, 80.0f);
                setParameter (processor, speedSyncID, 1.0f);
                kept.getChildComponent (0)->repaint (10, 10, 30, 30);
                pump (2 * DiagramClock::stillLookMs + 50); // the diagram's next look takes the angle
            }

            const auto window = paintWindow (kept, scale);

            Editor straight (processor, processor.valueTreeState);
            for (auto* control : straight.getChildren())
                control->setCachedComponentImage (nullptr);
            const auto reference = paintWindow (straight, scale);

            const auto difference = firstDifference (window, reference, 2);
            ASSERT_FALSE (difference.has_value())
                << "first pixel more than 2 apart " << difference->toString() << ": kept pictures "
                << window.getPixelAt (difference->x, difference->y).toString() << ", straight "
                << reference.getPixelAt (difference->x, difference->y).toString();
        }
    }
}

namespace
{
/** A see-through child that notes whether any repaint reached its area. */
struct PaintProbe final : public juce::Component
{
    PaintProbe()
    {
        setInterceptsMouseClicks (false, false);
        setOpaque (false);
    }

    void paint (juce::Graphics&) override { painted = true; }

    bool painted = false;
};
} // namespace

TEST (EditorRepaint, OnScreenTheFramesRepaintTheDiagramAndNothingElse)
{
    EditorHarness h (true);
    setParameter (h.processor, angleID, 0.0f);
    setCycle (h.processor, 11025, 44100);

    // One probe on the circle's path, one across the window above the diagram (clear of
    // the controls, which repaint themselves when the pointer passes over them).
    PaintProbe onPath, elsewhere;
    onPath.setBounds (380, 215, 40, 20);
    elsewhere.setBounds (0, 0, 800, 100);
    h.ed().addAndMakeVisible (onPath);
    h.ed().addAndMakeVisible (elsewhere);
    pump (200);

    onPath.painted = elsewhere.painted = false;
    pump (100); // nothing moves
    EXPECT_FALSE (onPath.painted);
    EXPECT_FALSE (elsewhere.painted);

    for (const int position : { 20000, 22050, 24000 })
    {
        setCycle (h.processor, position, 44100);
        pump (60);
    }

    EXPECT_TRUE (onPath.painted);
    EXPECT_FALSE (elsewhere.painted);

    h.ed().removeChildComponent (&onPath);
    h.ed().removeChildComponent (&elsewhere);
}

TEST (EditorRepaint, WithTheTransportStoppedNothingIsRepainted)
{
    EditorHarness h (true);
    tarnwell::hosting::TransportPlayHead head;
    h.processor.setPlayHead (&head);
    h.processor.setPlayConfigDetails (2, 2, 44100.0, 512);
    h.processor.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    const auto processBlocks = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            block.clear();
            h.processor.processBlock (block, midi);
        }
    };

    // A probe over the whole diagram, clear of the controls.
    PaintProbe diagram;
    diagram.setBounds (170, 100, 460, 245);
    h.ed().addAndMakeVisible (diagram);
    processBlocks (20);
    pump (200);

    head.playing = false;
    processBlocks (1);
    pump (200);

    diagram.painted = false;
    for (int tick = 0; tick < 5; ++tick)
    {
        processBlocks (3);
        pump (60);
    }
    EXPECT_FALSE (diagram.painted);

    // Playing again, the circle moves and the frames follow it.
    head.playing = true;
    for (int tick = 0; tick < 5; ++tick)
    {
        processBlocks (3);
        pump (60);
    }
    EXPECT_TRUE (diagram.painted);

    h.ed().removeChildComponent (&diagram);
    h.processor.setPlayHead (nullptr);
}
