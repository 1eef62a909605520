#pragma once

#include "PluginProcessor.h"
#include "TransportPlayHead.h"

namespace tarnwell::test
{
/** Prepares the processor at 44.1 kHz, 512 samples, and processes silence with a playing
    120 BPM transport until the engine's cycle is `fraction` of the way through, so that
    the editor's diagram shows the circle on its way. */
inline void runCycleTo (QMTarnwellAudioProcessor& processor, double fraction)
{
    hosting::TransportPlayHead head;
    processor.setPlayHead (&head);
    processor.setPlayConfigDetails (2, 2, 44100.0, 512);
    processor.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    const auto target = juce::roundToInt (fraction * processor.getCycleLength());

    while (processor.getCycleCounter() < target)
    {
        block.setSize (2, juce::jmin (512, target - processor.getCycleCounter()), false, false, true);
        block.clear();
        processor.processBlock (block, midi);
    }

    processor.setPlayHead (nullptr);
}
} // namespace tarnwell::test
