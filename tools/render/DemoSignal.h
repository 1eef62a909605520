#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwell::render
{
/** The built-in source for renders without an input file: a bright, steady stereo
    signal (a harmonic tone with short noise bursts on every eighth note at 120 BPM),
    centred so that the pass alone moves it. The same for every call with the same
    settings. */
juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds);
} // namespace tarnwell::render
