#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/** A control's own picture, opaque: what lies under the control in its window with the
    control painted over it, kept at the window's scale and painted again only where the
    control changes (a value, a text, the mouse over it). A whole frame copies it like
    the background, where a transparent picture would be blended pixel by pixel at
    several times the cost. Message thread only, as every JUCE component's picture. */
class OpaqueControlPicture final : public juce::CachedComponentImage
{
public:
    /** `paintUnder` paints what lies under the control, in the coordinates of the
        control's parent (the window's background: nothing else is drawn under a control). */
    OpaqueControlPicture (juce::Component& control, std::function<void (juce::Graphics&)> paintUnder);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>&) override;
    void releaseResources() override;

private:
    juce::Component& control;
    std::function<void (juce::Graphics&)> paintUnder;
    juce::Image image;
    juce::RectangleList<int> validArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpaqueControlPicture)
};
