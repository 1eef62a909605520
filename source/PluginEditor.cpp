#include "PluginEditor.h"

#include "EditorStyle.h"
#include "OpaqueControlPicture.h"
#include "TypedValues.h"

// PluginEditor.cpp follows the window as it is built: its controls, their layout, the
// painting of the background and the diagram, and what the controls do when used. The
// look-and-feels that draw the controls are in PluginEditorLookAndFeels.cpp.

//==============================================================================
// The nine sliders and their labels, in the order initializeControls and resized
// treat them (the toggle comes between the large and the small knobs).
const std::array<QMTarnwellAudioProcessorEditor::SliderRow, 9>& QMTarnwellAudioProcessorEditor::sliderRows()
{
    using E = QMTarnwellAudioProcessorEditor;
    static const std::array<SliderRow, 9> rows { {
        { Shape::largeKnob, &E::angleSlider, &E::angleAttachment, &E::angleLabel, Parameters::angle, "ANGLE",
          Commit::angle, false, { 55, 168, 100, 100 }, { 56, 275, 100, 20 } },
        { Shape::largeKnob, &E::speedBpmSlider, &E::speedBpmAttachment, &E::speedBpmLabel, Parameters::speedBpm, "SPEED",
          Commit::division, true, { 644, 168, 100, 100 }, { 645, 275, 100, 20 } },
        { Shape::largeKnob, &E::speedFreeSlider, &E::speedFreeAttachment, &E::speedFreeLabel, Parameters::speedFree, "SPEED",
          Commit::freeSpeed, true, { 644, 168, 100, 100 }, { 645, 275, 100, 20 } },
        { Shape::smallKnob, &E::volSlider, &E::volAttachment, &E::volLabel, Parameters::vol, "VOL",
          Commit::name, false, { 306, 366, 37, 37 }, { 291, 404, 70, 20 } },
        { Shape::smallKnob, &E::pitchSlider, &E::pitchAttachment, &E::pitchLabel, Parameters::pitch, "PITCH",
          Commit::name, false, { 381, 366, 37, 37 }, { 366, 404, 70, 20 } },
        { Shape::smallKnob, &E::verbSlider, &E::verbAttachment, &E::verbLabel, Parameters::verb, "VERB",
          Commit::name, false, { 456, 366, 37, 37 }, { 441, 404, 70, 20 } },
        { Shape::horizontal, &E::inputSlider, &E::inputAttachment, &E::inputLabel, Parameters::input, "IN",
          Commit::name, false, { 16, 455, 178, 15 }, { 56, 473, 100, 20 } },
        { Shape::horizontal, &E::mixSlider, &E::mixAttachment, &E::mixLabel, Parameters::mix, "MIX",
          Commit::name, false, { 311, 455, 178, 15 }, { 350, 473, 100, 20 } },
        { Shape::horizontal, &E::outputSlider, &E::outputAttachment, &E::outputLabel, Parameters::output, "OUT",
          Commit::name, false, { 605, 455, 178, 15 }, { 645, 473, 100, 20 } },
    } };
    return rows;
}

const juce::String& QMTarnwellAudioProcessorEditor::idOf (const SliderRow& row)
{
    return Parameters::allIDs().getReference ((int) row.parameter);
}

//==============================================================================
QMTarnwellAudioProcessorEditor::QMTarnwellAudioProcessorEditor (QMTarnwellAudioProcessor& p,
                                                                juce::AudioProcessorValueTreeState& vts)
    : juce::AudioProcessorEditor (p),
      valueTreeState (vts),
      audioProcessor (p),
      divisionNames (Parameters::divisionTexts()),
      largeKnobFont (EditorStyle::fontOf (EditorStyle::Face::bold, 18.0f)),
      smallKnobFont (EditorStyle::fontOf (EditorStyle::Face::regular, 13.0f)),
      horizontalSliderFont (EditorStyle::fontOf (EditorStyle::Face::horizontalLabels, 17.0f))
{
    initializeControls();
    setSize (800, 500);
    updateDiagram();
    frames.start();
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
    control.setCachedComponentImage (new OpaqueControlPicture (control, [this] (juce::Graphics& g) { drawBackground (g); }));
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
                                                                                                   idOf (row), slider);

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
    diagram.paint (g);
}

void QMTarnwellAudioProcessorEditor::drawBackground (juce::Graphics& g)
{
    background.draw (g, getLocalBounds());
}

juce::RectangleList<int> QMTarnwellAudioProcessorEditor::updateDiagram()
{
    return diagram.update (computeDiagram (valueTreeState.getRawParameterValue (angleID)->load(),
                                           audioProcessor.getCycleCounter(), audioProcessor.getCycleLength()),
                           juce::Component::getApproximateScaleFactorForComponent (this), getLocalBounds());
}

bool QMTarnwellAudioProcessorEditor::showFrame()
{
    const auto dirty = updateDiagram();

    for (const auto& area : dirty)
        repaint (area);

    // The frame is painted at once: left to the window's own frame clock, it would wake
    // the message thread a second time.
    if (! dirty.isEmpty())
        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();

    return ! dirty.isEmpty();
}

//==============================================================================
// What the controls do: the toggle shows one speed knob, a slider shows its value on its
// label while it moves, and a label's text, once typed, sets its parameter.
void QMTarnwellAudioProcessorEditor::updateSpeedVisibility()
{
    const bool synced = Parameters::isOn (rawValue (speedSyncID));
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
    (this->*row.label).setText (Parameters::valueText (Parameters::table[row.parameter], rawValue (idOf (row))),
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
        const auto text = Parameters::entryText (Parameters::table[row.parameter], rawValue (idOf (row)));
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

            const auto x = TypedValues::decimalNumber (text);
            writeParameter (idOf (row), x);
            label.setText (Parameters::valueText (Parameters::table[row.parameter], x), juce::dontSendNotification);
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

            writeParameter (idOf (row), (double) index);
            label.setText (divisionNames[index], juce::dontSendNotification);
            return;
        }

        case Commit::freeSpeed:
        {
            if (text == row.name)
                return;

            const auto x = TypedValues::parseMilliseconds (text);
            writeParameter (idOf (row), x);
            label.setText (Parameters::valueText (Parameters::table[row.parameter], x), juce::dontSendNotification);
            return;
        }

        case Commit::name:
        {
            if (text == row.name)
                return;

            writeParameter (idOf (row), TypedValues::decimalNumber (text));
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
