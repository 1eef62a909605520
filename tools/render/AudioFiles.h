#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace tarnwell::render
{
/** Reads a mono or stereo WAV file whole. Fails with a one-line reason for anything
    else: a missing or unreadable file, another format, more channels, no samples. */
juce::Result readWavFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate);

/** Writes 32-bit float samples, all channels, at the given rate; checks what landed on disk. */
juce::Result writeFloatWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

/** Converts the audio to another sample rate with windowed-sinc interpolation, keeping
    its duration: the result has round (length * toRate / fromRate) samples. */
void resample (juce::AudioBuffer<float>& audio, double fromRate, double toRate);
} // namespace tarnwell::render
