#include "PluginEditor.h"

#include <BinaryData.h>

QMTarnwellAudioProcessorEditor::QMTarnwellAudioProcessorEditor (QMTarnwellAudioProcessor& p,
                                                                juce::AudioProcessorValueTreeState& vts)
    : juce::AudioProcessorEditor (p), valueTreeState (vts), audioProcessor (p)
{
    setSize (800, 500);
    repaintTimer = std::make_unique<RepaintTimer> (*this);
    repaintTimer->startTimer (8);
}

QMTarnwellAudioProcessorEditor::~QMTarnwellAudioProcessorEditor() = default;

void QMTarnwellAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto background = juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_4,
                                                              BinaryData::temp_binary_data_4Size);
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat());
}

void QMTarnwellAudioProcessorEditor::resized() {}
