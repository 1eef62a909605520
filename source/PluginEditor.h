#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** Repaints its owner on every tick: the pass-by diagram is animated this way. */
class RepaintTimer final : public juce::Timer
{
public:
    explicit RepaintTimer (juce::Component& ownerToRepaint) : owner (ownerToRepaint) {}
    ~RepaintTimer() override = default;

    void timerCallback() override { owner.repaint(); }

private:
    juce::Component& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RepaintTimer)
};

//==============================================================================
class QMTarnwellAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    QMTarnwellAudioProcessorEditor (QMTarnwellAudioProcessor&, juce::AudioProcessorValueTreeState&);
    ~QMTarnwellAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& valueTreeState;
    QMTarnwellAudioProcessor& audioProcessor;
    std::unique_ptr<RepaintTimer> repaintTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QMTarnwellAudioProcessorEditor)
};
