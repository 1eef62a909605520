#pragma once

// Shared by the editor tests: reaching the editor's members, rendering it, and driving
// it as a user would (an on-screen editor under the test's X display, xvfb-run).
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

/** The editor declares this struct its friend: the tests reach the members by name. */
struct EditorTestAccess
{
    using Editor = QMTarnwellAudioProcessorEditor;

    static const auto& rows() { return Editor::sliderRows(); }

    static const Editor::SliderRow& row (const juce::String& parameterID)
    {
        for (const auto& r : rows())
            if (*r.parameterID == parameterID)
                return r;

        throw std::invalid_argument (parameterID.toStdString());
    }

    static juce::Slider& slider (Editor& e, const juce::String& id) { return e.*(row (id).slider); }
    static juce::Label& label (Editor& e, const juce::String& id) { return e.*(row (id).label); }
    static bool hasAttachment (Editor& e, const juce::String& id) { return (e.*(row (id).attachment)) != nullptr; }
    static juce::ToggleButton& syncButton (Editor& e) { return e.speedSyncButton; }
    static bool hasSyncAttachment (Editor& e) { return e.speedSyncAttachment != nullptr; }
    static bool framesRun (Editor& e) { return e.frames.isTimerRunning(); }
    static int frameInterval (Editor& e) { return e.frames.getTimerInterval(); }
    static void frame (Editor& e) { e.showFrame(); }
    static const juce::StringArray& divisionNames (Editor& e) { return e.divisionNames; }

    static juce::LookAndFeel& largeKnobLook (Editor& e) { return e.largeRotaryLookAndFeel; }
    static juce::LookAndFeel& smallKnobLook (Editor& e) { return e.smallRotaryLookAndFeel; }
    static juce::LookAndFeel& horizontalLook (Editor& e) { return e.horizontalSliderLookAndFeel; }
    static juce::LookAndFeel& syncLook (Editor& e) { return e.syncButtonLookAndFeel; }
    // The labels of every size share one look.
    static juce::LookAndFeel& bigLabelLook (Editor& e) { return e.labelLookAndFeel; }
    static juce::LookAndFeel& smallLabelLook (Editor& e) { return e.labelLookAndFeel; }
};

namespace tarnwell::test
{
/** Runs the message loop for a while: timers, async updates, posted key commands. */
inline void pump (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

inline void setParameter (QMTarnwellAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float rawValue (QMTarnwellAudioProcessor& processor, const juce::String& id)
{
    return processor.valueTreeState.getRawParameterValue (id)->load();
}

/** Puts the engine's pass at `position` of `length` samples, as the audio thread would. */
inline void setCycle (QMTarnwellAudioProcessor& processor, int position, int length)
{
    processor.engine._cycleLength = length;
    processor.engine._counter = position;
}

inline juce::Colour pixel (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) std::floor (x), (int) std::floor (y));
}

/** The brightest, and the most cyan, pixel within `radius` pixels of (x, y). */
inline juce::Colour brightestNear (const juce::Image& image, float x, float y, int radius = 1)
{
    juce::Colour best;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
        {
            const auto c = pixel (image, x + (float) dx, y + (float) dy);
            if (c.getPerceivedBrightness() > best.getPerceivedBrightness())
                best = c;
        }
    return best;
}

inline bool isCyan (juce::Colour c)
{
    return c.getBlue() > 170 && c.getGreen() > 140 && c.getRed() < 90;
}

inline bool isWhitish (juce::Colour c, int minimum = 170)
{
    return c.getRed() > minimum && c.getGreen() > minimum && c.getBlue() > minimum
        && std::abs ((int) c.getRed() - (int) c.getBlue()) < 40;
}

inline bool anyNear (const juce::Image& image, float x, float y, int radius, bool (*predicate) (juce::Colour))
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (predicate (pixel (image, x + (float) dx, y + (float) dy)))
                return true;
    return false;
}

/** A processor with an editor; `onScreen` puts the editor in a window of the test's X
    display, so that mouse and keyboard reach it through JUCE's peer as a user's would. */
struct EditorHarness
{
    explicit EditorHarness (bool onScreen = false) { open (onScreen); }
    ~EditorHarness() { close(); }

    void open (bool onScreen)
    {
        editor = std::make_unique<QMTarnwellAudioProcessorEditor> (processor, processor.valueTreeState);

        if (onScreen)
        {
            editor->setTopLeftPosition (40, 40);
            editor->addToDesktop (0);
            editor->setVisible (true);
            editor->toFront (true);

            for (int i = 0; i < 50 && ! (editor->getPeer() != nullptr && editor->getPeer()->isFocused()); ++i)
            {
                pump (10);
                editor->getPeer()->grabFocus();
            }
            pump (20);
        }
    }

    void close()
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        editor.reset();
        pump (5);
    }

    void reopen (bool onScreen = false)
    {
        close();
        open (onScreen);
    }

    QMTarnwellAudioProcessorEditor& ed() { return *editor; }
    juce::Slider& slider (const juce::String& id) { return EditorTestAccess::slider (*editor, id); }
    juce::Label& label (const juce::String& id) { return EditorTestAccess::label (*editor, id); }
    juce::ToggleButton& syncButton() { return EditorTestAccess::syncButton (*editor); }

    juce::Image render (float scale = 1.0f)
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    }

    //==============================================================================
    // Mouse and keys through the window's peer: the same path as the X server's events.
    juce::Point<float> centreOf (const juce::Component& c) const
    {
        return editor->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    void mouse (juce::Point<float> where, juce::ModifierKeys mods)
    {
        time += 20;
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, mods,
                                             juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation, time);
    }

    /** A fresh press: long enough after the last one not to make a double click. */
    void press (juce::Point<float> where)
    {
        time += 1000;
        mouse (where, {});
        mouse (where, juce::ModifierKeys::leftButtonModifier);
    }

    void dragTo (juce::Point<float> where) { mouse (where, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<float> where) { mouse (where, {}); }

    void click (juce::Point<float> where)
    {
        press (where);
        release (where);
    }

    void doubleClick (juce::Point<float> where)
    {
        press (where);
        release (where);
        mouse (where, juce::ModifierKeys::leftButtonModifier);
        release (where);
    }

    void wheel (juce::Point<float> where, float deltaY)
    {
        time += 20;
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        editor->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, where, time, details);
    }

    void key (const juce::KeyPress& keyPress)
    {
        editor->getPeer()->handleKeyPress (keyPress);
        pump (20);
    }

    void type (const juce::String& text)
    {
        for (auto c : text)
            editor->getPeer()->handleKeyPress (juce::KeyPress ((int) c, {}, c));
        pump (20);
    }

    /** Clicks a label open, as a user does; returns its text field. */
    juce::TextEditor* openLabel (const juce::String& id)
    {
        click (centreOf (label (id)));
        pump (20);
        return label (id).getCurrentTextEditor();
    }

    QMTarnwellAudioProcessor processor;
    std::unique_ptr<QMTarnwellAudioProcessorEditor> editor;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace tarnwell::test
