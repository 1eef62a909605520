#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

//==============================================================================
/** The plug-in's fixed 800 x 500 window: the background picture, the animated pass-by
    diagram, six knobs, three sliders, the tempo-sync toggle and nine editable labels. */
class QMTarnwellAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    QMTarnwellAudioProcessorEditor (QMTarnwellAudioProcessor&, juce::AudioProcessorValueTreeState&);
    ~QMTarnwellAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    /** A time in milliseconds as the free-speed label shows it ("500.00 ms", "1.00 s"). */
    static juce::String formatMsToString (float milliseconds);

    /** How a label shows its control's value. */
    enum class ReadOut
    {
        degrees,      // zero rule, default number form, " deg"; pre-fill: the number alone
        division,     // the "speedBpm" entry text
        milliseconds, // formatMsToString
        percent,      // zero rule, two decimals, " %"
        percentPlain, // two decimals, " %", no zero rule (mix)
        decibels      // zero rule, two decimals, " dB"
    };

    /** What committing a label's text does. */
    enum class Commit
    {
        angle,     // onEditorHide: write the number, show its read-out
        division,  // onEditorHide: exact entry text or nothing
        freeSpeed, // onEditorHide: write the time, show formatMsToString of it
        name       // onTextChange: write the number, show the name again
    };

    /** The three shapes of slider, each with its style, look, font and label kind. */
    enum class Shape
    {
        largeKnob,
        smallKnob,
        horizontal
    };

    /** The read-out text of value v, and the pre-fill of the label's text field. */
    static juce::String readOutText (ReadOut, double v, const juce::StringArray& divisions);
    static juce::String preFillText (ReadOut, double v, const juce::StringArray& divisions);

    /** Reads a committed free-speed text as milliseconds: the leading number, taken as
        seconds when "s" (not "ms") follows it, else as milliseconds. */
    static double parseMilliseconds (const juce::String& text);

    /** The pass-by diagram in editor pixels. A cycle length that is not
        positive draws the circle at the line's start with diameter 0; a position
        outside the cycle is held to its ends, so nothing is ever NaN. */
    struct Diagram
    {
        juce::Point<float> start, end, centre;
        float diameter = 0.0f;
    };

    static Diagram computeDiagram (float angleDegrees, int position, int cycleLength) noexcept;

    /** Takes the angle, the cycle position and the scale the window shows from now on, and
        returns the area, in editor pixels, that has to be painted again for it to show
        them: where the circle was and now is, the line's old and new place too when the
        angle moved it, the whole window when the scale changed; nothing when nothing did.
        Each frame of the window's clock repaints exactly this area. */
    juce::RectangleList<int> updateDiagram();

    /** The diagram the window shows, as of the last updateDiagram (or the construction). */
    const Diagram& shownDiagram() const noexcept { return shown; }

    /** What of the window the circle of a diagram covers, and what its line covers, in
        editor pixels, with a margin for the antialiased edges. */
    static juce::Rectangle<int> circleArea (const Diagram&) noexcept;
    static juce::Rectangle<int> lineArea (const Diagram&) noexcept;

    /** How often the diagram is looked at: 25 frames a second while it moves (each frame
        wakes the host's message thread, and 25 keep an open window well under 1 % of a
        core), and 10 looks a second while it stands. */
    static constexpr int movingFrameMs = 40, stillLookMs = 100;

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
    friend struct EditorTestAccess;

    using SliderAttachmentPtr = std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>;

    /** One row per slider and its label: everything that tells the nine apart. */
    struct SliderRow
    {
        Shape shape;
        juce::Slider QMTarnwellAudioProcessorEditor::*slider;
        SliderAttachmentPtr QMTarnwellAudioProcessorEditor::*attachment;
        juce::Label QMTarnwellAudioProcessorEditor::*label;
        const juce::String* parameterID;
        const char* name;
        ReadOut readOut;
        Commit commit;
        bool readOutOnEveryChange; // the speed knobs: not only while the button is down
        juce::Rectangle<int> sliderBounds, labelBounds;
    };

    static const std::array<SliderRow, 9>& sliderRows();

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
    void showFrame();

    //==============================================================================
    /** A control's own picture, opaque: the window's background at the control's place
        with the control painted over it. A whole frame copies it like the background,
        where a transparent picture would be blended pixel by pixel at several times the
        cost. Nothing else of the window is drawn under a control (the diagram keeps to
        the rhombus between the knobs), so the background is all it covers. */
    class OpaqueControlPicture final : public juce::CachedComponentImage
    {
    public:
        OpaqueControlPicture (QMTarnwellAudioProcessorEditor&, juce::Component& control);

        void paint (juce::Graphics&) override;
        bool invalidateAll() override;
        bool invalidate (const juce::Rectangle<int>&) override;
        void releaseResources() override;

    private:
        QMTarnwellAudioProcessorEditor& editor;
        juce::Component& control;
        juce::Image image;
        juce::RectangleList<int> validArea;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpaqueControlPicture)
    };

    //==============================================================================
    juce::AudioProcessorValueTreeState& valueTreeState;
    QMTarnwellAudioProcessor& audioProcessor;
    // What paint draws: the diagram as the last frame took it, so that every pixel the
    // window shows of it is repainted when it moves, and the scale it was taken at.
    Diagram shown;
    float shownScale = 0.0f;

    // The background reduced to the physical size it was last painted at, kept for as
    // long as that size (the window's at its scale) stays.
    juce::Image background;
    juce::Point<int> backgroundSize;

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

    // The diagram's clock (declared last, so it stops first): a frame each movingFrameMs
    // while the diagram moves, and only a look each stillLookMs while nothing does, for
    // the transport or the angle to move it again.
    juce::TimedCallback frames { [this] { showFrame(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QMTarnwellAudioProcessorEditor)
};
