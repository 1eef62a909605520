#pragma once

// Shared by the editor tests: finding the editor's controls as its window lays them out,
// rendering it, and driving it as a user would (an on-screen editor under the test's X
// display, xvfb-run).
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace tarnwell::test
{
/** The three looks of slider. */
enum class Look
{
    largeKnob,
    smallKnob,
    horizontal
};

/** One slider and its label as the window shows them. */
struct ControlPlace
{
    const juce::String* id;
    Look look;
    juce::Rectangle<int> sliderBounds, labelBounds;
    const char* name;
    float fontHeight;
};

// The window's layout, control by control, in stacking order (toggle aside).
inline const ControlPlace controlPlaces[] = {
    { &angleID, Look::largeKnob, { 55, 168, 100, 100 }, { 56, 275, 100, 20 }, "ANGLE", 18.0f },
    { &speedBpmID, Look::largeKnob, { 644, 168, 100, 100 }, { 645, 275, 100, 20 }, "SPEED", 18.0f },
    { &speedFreeID, Look::largeKnob, { 644, 168, 100, 100 }, { 645, 275, 100, 20 }, "SPEED", 18.0f },
    { &volID, Look::smallKnob, { 306, 366, 37, 37 }, { 291, 404, 70, 20 }, "VOL", 13.0f },
    { &pitchID, Look::smallKnob, { 381, 366, 37, 37 }, { 366, 404, 70, 20 }, "PITCH", 13.0f },
    { &verbID, Look::smallKnob, { 456, 366, 37, 37 }, { 441, 404, 70, 20 }, "VERB", 13.0f },
    { &inputID, Look::horizontal, { 16, 455, 178, 15 }, { 56, 473, 100, 20 }, "IN", 17.0f },
    { &mixID, Look::horizontal, { 311, 455, 178, 15 }, { 350, 473, 100, 20 }, "MIX", 17.0f },
    { &outputID, Look::horizontal, { 605, 455, 178, 15 }, { 645, 473, 100, 20 }, "OUT", 17.0f },
};

inline const juce::Rectangle<int> toggleBounds { 673, 302, 50, 20 };

inline const ControlPlace& placeOf (const juce::String& id)
{
    for (const auto& place : controlPlaces)
        if (*place.id == id)
            return place;

    throw std::invalid_argument (id.toStdString());
}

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

    /** The slider of a parameter: the one at its place in the window whose range is the
        parameter's (the two speed knobs share their place). */
    juce::Slider& slider (const juce::String& id)
    {
        const auto range = processor.valueTreeState.getParameter (id)->getNormalisableRange();

        for (auto* child : editor->getChildren())
            if (auto* s = dynamic_cast<juce::Slider*> (child))
                if (s->getBounds() == placeOf (id).sliderBounds && juce::exactlyEqual (s->getMaximum(), (double) range.end))
                    return *s;

        throw std::invalid_argument ("no slider of " + id.toStdString());
    }

    /** A slider's label: the window adds each label right after its slider. */
    juce::Label& label (const juce::String& id)
    {
        const auto& children = editor->getChildren();
        const auto index = children.indexOf (&slider (id));

        if (auto* l = dynamic_cast<juce::Label*> (children[index + 1]))
            return *l;

        throw std::invalid_argument ("no label after the slider of " + id.toStdString());
    }

    /** The tempo-sync toggle, the window's only toggle button. */
    juce::ToggleButton& syncButton()
    {
        for (auto* child : editor->getChildren())
            if (auto* b = dynamic_cast<juce::ToggleButton*> (child))
                return *b;

        throw std::invalid_argument ("no toggle");
    }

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
