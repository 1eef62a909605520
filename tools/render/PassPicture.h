#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

namespace tarnwell::render
{
/** What the picture says about the render besides the audio itself. */
struct PassPictureInfo
{
    juce::String title;
    juce::StringArray details; // one line each, under the title
    double sampleRate = 44100.0;
    int cycleLength = 0; // samples per pass; 0 when no pass runs
};

/** A picture of one render, readable at a glance: the RMS level of left and right
    over time in dBFS with the start of every pass marked, and a spectrogram of their
    sum on a logarithmic frequency scale. */
juce::Image drawPassPicture (const juce::AudioBuffer<float>& audio, const PassPictureInfo& info);

/** The image as PNG file data. */
juce::MemoryBlock encodePng (const juce::Image& image);
} // namespace tarnwell::render
