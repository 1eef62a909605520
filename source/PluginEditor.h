#pragma once

#include "Diagram.h"
#include "DiagramClock.h"
#include "PluginProcessor.h"
#include "ReducedBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

//==============================================================================
/** The plug-in's fixed 800 x 500 window: the background picture, the animated pass-by
    diagram, six knobs, three sliders, the tempo-sync toggle and nine editable labels.
    Message thread only, as every JUCE component; it reads the engine's cycle position. */
class QMTarnwellAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    QMTarnwellAudioProcessorEditor (QMTarnwellAudioProcessor&, juce::AudioProcessorValueTreeState&);
    ~QMTarnwellAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    class LargeRotarySliderLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        LargeRotarySliderLookAndFeel();
        ~LargeRotarySliderLookAndFeel() override;

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

        struct Geometry
        {
            juce::Rectangle<float> bounds;
            float radius, toAngle, lineW, arcRadius;
            juce::Point<float> centre;
            juce::Rectangle<float> thumb, disc;
        };

        static Geometry geometry (int x, int y, int width, int height, float sliderPos,
                                  float rotaryStartAngle, float rotaryEndAngle) noexcept;
    };

    class SmallRotarySliderLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        SmallRotarySliderLookAndFeel();
        ~SmallRotarySliderLookAndFeel() override;

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

        struct Geometry
        {
            float r;                        // R
            juce::Rectangle<float> needle;  // upright, before the rotation
            float angle;
            juce::AffineTransform transform;
            juce::Rectangle<float> rim;
        };

        static Geometry geometry (int x, int y, int width, int height, float sliderPos,
                                  float rotaryStartAngle, float rotaryEndAngle) noexcept;
    };

    class HorizontalSliderLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        HorizontalSliderLookAndFeel();
        ~HorizontalSliderLookAndFeel() override;

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                               juce::Slider&) override;
        int getSliderThumbRadius (juce::Slider&) override;

        static constexpr float trackWidth = 2.0f;
        static constexpr int thumbSize = 15;
    };

    class SyncButtonLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        SyncButtonLookAndFeel();
        ~SyncButtonLookAndFeel() override;

        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
        void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                          bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        /** The tick box's side for a button of height h, and the 10 x 10 circle it draws. */
        static float tickWidthFor (int buttonHeight) noexcept;
        static juce::Rectangle<float> circleFor (int buttonHeight) noexcept;

    private:
        const juce::Font textFont;
    };

    /** All nine labels: white text on nothing, edited in a centred field without outline. */
    class LabelLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        LabelLookAndFeel();
        ~LabelLookAndFeel() override;

        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    };

private:
    /** What committing a label's text does. */
    enum class Commit
    {
        angle,     // onEditorHide: write the number, show its read-out
        division,  // onEditorHide: exact entry text or nothing
        freeSpeed, // onEditorHide: write the time, show its read-out
        name       // onTextChange: write the number, show the name again
    };

    /** The three shapes of slider, each with its style, look, font and label kind. */
    enum class Shape
    {
        largeKnob,
        smallKnob,
        horizontal
    };

    using SliderAttachmentPtr = std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>;

    /** One row per slider and its label: everything that tells the nine apart. Each
        label reads its value with the text of its parameter's row of Parameters::table. */
    struct SliderRow
    {
        Shape shape;
        juce::Slider QMTarnwellAudioProcessorEditor::*slider;
        SliderAttachmentPtr QMTarnwellAudioProcessorEditor::*attachment;
        juce::Label QMTarnwellAudioProcessorEditor::*label;
        Parameters::Index parameter;
        const char* name;
        Commit commit;
        bool readOutOnEveryChange; // the speed knobs: not only while the button is down
        juce::Rectangle<int> sliderBounds, labelBounds;
    };

    static const std::array<SliderRow, 9>& sliderRows();
    static const juce::String& idOf (const SliderRow&);

    void initializeControls();
    void setUpSlider (const SliderRow&);
    void setUpSyncButton();
    void keepOwnPicture (juce::Component&);
    void updateSpeedVisibility();
    double rawValue (const juce::String& parameterID) const;
    void showReadOut (const SliderRow&);
    void showName (const SliderRow&);
    void preFill (const SliderRow&);
    void commitLabel (const SliderRow&);
    void writeParameter (const juce::String& parameterID, double value);
    void drawBackground (juce::Graphics&);
    juce::RectangleList<int> updateDiagram();
    bool showFrame();

    //==============================================================================
    juce::AudioProcessorValueTreeState& valueTreeState;
    QMTarnwellAudioProcessor& audioProcessor;
    ShownDiagram diagram;
    ReducedBackground background;

    juce::Slider inputSlider, mixSlider, outputSlider;
    SliderAttachmentPtr inputAttachment, mixAttachment, outputAttachment;
    juce::Label inputLabel, mixLabel, outputLabel;

    juce::Slider angleSlider, speedBpmSlider, speedFreeSlider, volSlider, pitchSlider, verbSlider;
    SliderAttachmentPtr angleAttachment, speedBpmAttachment, speedFreeAttachment, volAttachment,
        pitchAttachment, verbAttachment;
    juce::Label angleLabel, speedBpmLabel, speedFreeLabel, volLabel, pitchLabel, verbLabel;

    juce::ToggleButton speedSyncButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> speedSyncAttachment;

    juce::StringArray divisionNames;

    // The labels' fonts, by the shape of their slider.
    const juce::Font largeKnobFont, smallKnobFont, horizontalSliderFont;

    LargeRotarySliderLookAndFeel largeRotaryLookAndFeel;
    SmallRotarySliderLookAndFeel smallRotaryLookAndFeel;
    HorizontalSliderLookAndFeel horizontalSliderLookAndFeel;
    SyncButtonLookAndFeel syncButtonLookAndFeel;
    LabelLookAndFeel labelLookAndFeel;

    // Declared last, so that it stops first.
    DiagramClock frames { [this] { return showFrame(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QMTarnwellAudioProcessorEditor)
};
