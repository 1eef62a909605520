// The window's controls: where they sit, how they are set up, which speed knob shows,
// and that they follow and set their parameters.
#include "unit/EditorTestSupport.h"

#include <algorithm>

using namespace tarnwell::test;

namespace
{
using Editor = QMTarnwellAudioProcessorEditor;

// Each place gives a parameter id, the bounds of the slider and of its label, a look, the label's
// text and its font height; the tests below read only these.
const auto& controls = controlPlaces;

/** The look a slider of that look is drawn with, or nullptr when it has another. */
const juce::LookAndFeel* lookOf (const juce::Slider& slider, Look look)
{
    // The editor's nested look classes are told apart by dynamic_cast, so a slider with some other
    // look yields nullptr.
    auto& lookAndFeel = slider.getLookAndFeel();
    switch (look)
    {
        case Look::largeKnob:  return dynamic_cast<const Editor::LargeRotarySliderLookAndFeel*> (&lookAndFeel);
        case Look::smallKnob:  return dynamic_cast<const Editor::SmallRotarySliderLookAndFeel*> (&lookAndFeel);
        case Look::horizontal: return dynamic_cast<const Editor::HorizontalSliderLookAndFeel*> (&lookAndFeel);
    }
    // Reached only for a Look value outside the three cases.
    return nullptr;
}

/** A slider is attached to its parameter: moving the parameter moves the slider, and
    moving the slider moves the parameter. Leaves the parameter at its default. */
void expectAttachedBothWays (EditorHarness& h, juce::Slider& slider, const juce::String& id)
{
    // Used without a null check, so id must name an existing parameter in the state.
    auto* parameter = h.processor.valueTreeState.getParameter (id);
    const auto& range = parameter->getNormalisableRange();
    // Snapped so that a stepped range still yields a legal value, which lets the slider's readback
    // be compared for equality.
    const auto quarter = range.snapToLegalValue (range.convertFrom0to1 (0.25f));
    const auto threeQuarters = range.snapToLegalValue (range.convertFrom0to1 (0.75f));

    setParameter (h.processor, id, quarter);
    EXPECT_FLOAT_EQ ((float) slider.getValue(), quarter);

    // A synchronous notification, so the attachment writes the parameter before the check that
    // follows.
    slider.setValue (threeQuarters, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rawValue (h.processor, id), threeQuarters);

    // Takes the normalised default, so each control leaves its parameter as it found it for later
    // cases.
    parameter->setValueNotifyingHost (parameter->getDefaultValue());
}
} // namespace

//==============================================================================
TEST (EditorControls, EveryControlIsSetUpInItsPlaceAndLook)
{
    EditorHarness h;
    auto& e = h.ed();

    for (const auto& c : controls)
    {
        SCOPED_TRACE (c.id->toStdString());
        auto& slider = h.slider (*c.id);
        auto& label = h.label (*c.id);

        // Bounds must match exactly, to the pixel.
        EXPECT_EQ (slider.getBounds(), c.sliderBounds);
        EXPECT_EQ (label.getBounds(), c.labelBounds);
        EXPECT_EQ (slider.getParentComponent(), &e);
        EXPECT_EQ (label.getParentComponent(), &e);

        // Sliders: style, look (one object for each look), no text box (though sized
        // 40 x 80), hand cursor.
        const auto* look = lookOf (slider, c.look);
        EXPECT_NE (look, nullptr);
        // c itself lies in controls, so find_if always finds a match and the dereference has a
        // target.
        const auto& firstOfLook = *std::find_if (std::begin (controls), std::end (controls),
                                                 [&c] (const ControlPlace& other) { return other.look == c.look; });
        // Every slider of one look must hold the very object the first slider of that look holds.
        EXPECT_EQ (look, lookOf (h.slider (*firstOfLook.id), c.look));
        EXPECT_EQ (slider.getSliderStyle(), c.look == Look::horizontal ? juce::Slider::LinearHorizontal
                                                                       : juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        // The text box keeps this size even though its position is NoTextBox.
        EXPECT_EQ (slider.getTextBoxWidth(), 40);
        EXPECT_EQ (slider.getTextBoxHeight(), 80);
        EXPECT_TRUE (slider.isTextBoxEditable() == false);
        EXPECT_EQ (slider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        for (auto* child : slider.getChildren())
            EXPECT_FALSE (child->isVisible()) << "a slider shows a text box";

        // Only the horizontal sliders set colours of their own: thumb and track white.
        EXPECT_EQ (slider.isColourSpecified (juce::Slider::thumbColourId), c.look == Look::horizontal);
        EXPECT_EQ (slider.isColourSpecified (juce::Slider::trackColourId), c.look == Look::horizontal);
        if (c.look == Look::horizontal)
        {
            EXPECT_EQ (slider.findColour (juce::Slider::trackColourId), juce::Colours::white);
        }

        // Labels: the name, font, centred, one click opens the field, focus loss commits.
        EXPECT_EQ (label.getText(), c.name);
        // The height is taken from each place, since labels come in different sizes.
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.fontHeight);
        EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_TRUE (label.isEditableOnSingleClick());
        EXPECT_FALSE (label.isEditableOnDoubleClick());
        // Losing focus keeps what was typed instead of throwing it away.
        EXPECT_FALSE (label.doesLossOfFocusDiscardChanges());
        // The labels of every size share one look.
        EXPECT_NE (dynamic_cast<const Editor::LabelLookAndFeel*> (&label.getLookAndFeel()), nullptr);
        // The angle label serves as the reference object for every other label's look.
        EXPECT_EQ (&label.getLookAndFeel(), &h.label (angleID).getLookAndFeel());

        // The attachment gives the slider its parameter's range and current value.
        auto* parameter = h.processor.valueTreeState.getParameter (*c.id);
        // The slider's minimum and maximum are the parameter's raw range ends, not 0 and 1.
        EXPECT_DOUBLE_EQ (slider.getMinimum(), parameter->getNormalisableRange().start);
        EXPECT_DOUBLE_EQ (slider.getMaximum(), parameter->getNormalisableRange().end);
        // Compared with a tolerance because the slider holds a double while the parameter is a
        // float.
        EXPECT_NEAR (slider.getValue(), rawValue (h.processor, *c.id), 1.0e-4);
        // Leaves the parameter at its default, so the next control starts clean.
        expectAttachedBothWays (h, slider, *c.id);
    }

    auto& toggle = h.syncButton();
    EXPECT_EQ (toggle.getBounds(), toggleBounds);
    EXPECT_EQ (toggle.getButtonText(), "Sync");
    EXPECT_TRUE (toggle.isToggleable());
    EXPECT_TRUE (toggle.isVisible());
    EXPECT_NE (dynamic_cast<const Editor::SyncButtonLookAndFeel*> (&toggle.getLookAndFeel()), nullptr);
    EXPECT_EQ (toggle.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // A fresh harness shows the default, so the toggle starts on.
    EXPECT_TRUE (toggle.getToggleState()); // tempo sync is on by default

    // The toggle's attachment, both ways.
    setParameter (h.processor, speedSyncID, 0.0f);
    EXPECT_FALSE (toggle.getToggleState());
    // Set through the toggle, so this checks the other direction.
    toggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (rawValue (h.processor, speedSyncID), 1.0f);
}

TEST (EditorControls, StackingOrderIsTheOrderOfSetUp)
{
    EditorHarness h;
    std::vector<juce::Component*> expected;
    // The first three controls, each slider followed by its label, then the sync button, then the
    // other six: 3 × 2 + 1 + 6 × 2 = 19 components.
    for (int i = 0; i < 3; ++i)
    {
        expected.push_back (&h.slider (*controls[i].id));
        expected.push_back (&h.label (*controls[i].id));
    }
    expected.push_back (&h.syncButton());
    for (int i = 3; i < 9; ++i)
    {
        expected.push_back (&h.slider (*controls[i].id));
        expected.push_back (&h.label (*controls[i].id));
    }

    const auto& children = h.ed().getChildren();
    // The whole child list is compared, so no extra child may exist, and JUCE keeps children back
    // to front, so later components lie on top.
    EXPECT_EQ (std::vector<juce::Component*> (children.begin(), children.end()), expected);
}

TEST (EditorControls, SpeedKnobShownFollowsTempoSyncAndNothingVisibleOverlaps)
{
    for (const bool synced : { true, false })
    {
        EditorHarness h;
        setParameter (h.processor, speedSyncID, synced ? 1.0f : 0.0f);
        // Reopened after setting the parameter, so the new editor's constructor must choose the
        // visible knob itself.
        h.reopen();
        SCOPED_TRACE (synced);

        EXPECT_EQ (h.slider (speedBpmID).isVisible(), synced);
        EXPECT_EQ (h.label (speedBpmID).isVisible(), synced);
        EXPECT_EQ (h.slider (speedFreeID).isVisible(), ! synced);
        EXPECT_EQ (h.label (speedFreeID).isVisible(), ! synced);
        EXPECT_EQ (h.syncButton().getToggleState(), synced);

        std::vector<juce::Component*> visible;
        for (auto* child : h.ed().getChildren())
            if (child->isVisible())
                visible.push_back (child);

        EXPECT_EQ (visible.size(), 17u); // nineteen, less the hidden speed knob and its label
        // Each of the 17 × 16 / 2 = 136 pairs is checked; Rectangle::intersects is false for
        // rectangles that only share an edge, so controls may touch.
        for (size_t i = 0; i < visible.size(); ++i)
            for (size_t j = i + 1; j < visible.size(); ++j)
                EXPECT_FALSE (visible[i]->getBounds().intersects (visible[j]->getBounds()))
                    << visible[i]->getBounds().toString() << " and " << visible[j]->getBounds().toString();
    }
}

TEST (EditorControls, ClickingTheToggleSwapsTheSpeedKnobsAndAReopenedEditorKeepsIt)
{
    EditorHarness h (true);
    // Distinct values for the two knobs, so one knob overwriting the other would show at the end.
    setParameter (h.processor, speedBpmID, 5.0f);
    setParameter (h.processor, speedFreeID, 3000.0f);

    // Tempo sync starts on, so the first click turns it off.
    h.click (h.centreOf (h.syncButton()));
    EXPECT_EQ (rawValue (h.processor, speedSyncID), 0.0f);
    EXPECT_FALSE (h.slider (speedBpmID).isVisible());
    EXPECT_TRUE (h.slider (speedFreeID).isVisible());
    EXPECT_TRUE (h.label (speedFreeID).isVisible());

    // The reopened editor reads the sync state from the parameter.
    h.reopen (true);
    EXPECT_FALSE (h.syncButton().getToggleState());
    EXPECT_FALSE (h.slider (speedBpmID).isVisible());
    EXPECT_TRUE (h.slider (speedFreeID).isVisible());

    h.click (h.centreOf (h.syncButton()));
    EXPECT_EQ (rawValue (h.processor, speedSyncID), 1.0f);
    EXPECT_TRUE (h.slider (speedBpmID).isVisible());
    EXPECT_FALSE (h.label (speedFreeID).isVisible());

    // Each knob keeps its own value.
    EXPECT_EQ (h.slider (speedBpmID).getValue(), 5.0);
    EXPECT_EQ (h.slider (speedFreeID).getValue(), 3000.0);
}

TEST (EditorControls, HostChangeOfTempoSyncSwapsTheKnobs)
{
    EditorHarness h;
    // No reopen follows, so the open editor must swap the knobs on the parameter change alone.
    setParameter (h.processor, speedSyncID, 0.0f);
    EXPECT_FALSE (h.slider (speedBpmID).isVisible());
    EXPECT_TRUE (h.slider (speedFreeID).isVisible());
}

TEST (EditorControls, DoubleClickReturnsToTheDefault)
{
    EditorHarness h (true);
    // Each changed value differs from its default, so a double-click that did nothing would fail.
    const struct
    {
        const juce::String* id;
        float changed, defaultValue;
    } cases[] = { { &angleID, 200.0f, 45.0f }, { &volID, 80.0f, 50.0f }, { &mixID, 30.0f, 100.0f },
                  { &inputID, 6.0f, 0.0f }, { &speedBpmID, 3.0f, 16.0f } };

    for (const auto& c : cases)
    {
        setParameter (h.processor, *c.id, c.changed);
        h.doubleClick (h.centreOf (h.slider (*c.id)));
        EXPECT_NEAR (rawValue (h.processor, *c.id), c.defaultValue, 1.0e-3f) << c.id->toStdString();
    }
}

TEST (EditorControls, DraggingSetsTheParameterKnobsVerticallySlidersHorizontally)
{
    EditorHarness h (true);

    // A knob ignores a sideways drag and follows an upward one.
    const auto knob = h.centreOf (h.slider (angleID));
    h.press (knob);
    // A knob dragged vertically ignores 60 pixels sideways, so the angle stays at its default of
    // 45 exactly.
    h.dragTo (knob.translated (60.0f, 0.0f));
    EXPECT_EQ (rawValue (h.processor, angleID), 45.0f);
    h.dragTo (knob.translated (60.0f, -50.0f));
    h.release (knob.translated (60.0f, -50.0f));
    EXPECT_GT (rawValue (h.processor, angleID), 45.0f);

    // A horizontal slider follows the mouse along its track (15 to 163 in the slider).
    auto& mix = h.slider (mixID);
    // The track runs 148 pixels, from 15 to 163 in the slider, so 74 pixels along is the middle
    // and 37 pixels along is a quarter. Pressing at the middle sets the slider there, and dragging
    // back to the quarter leaves mix at 25, within half a step.
    const auto trackStart = h.ed().getLocalPoint (&mix, juce::Point<float> (15.0f, 7.5f));
    h.press (trackStart.translated (74.0f, 0.0f));
    h.dragTo (trackStart.translated (37.0f, 0.0f));
    h.release (trackStart.translated (37.0f, 0.0f));
    EXPECT_NEAR (rawValue (h.processor, mixID), 25.0f, 0.5f);
}
