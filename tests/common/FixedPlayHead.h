#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwell::test
{
/** A play head that reports a fixed tempo and transport state; tests, benchmarks and
    test hosts change them freely between blocks. */
class FixedPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        if (hasTempo)
            info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setTimeInSamples (timeInSamples);
        return info;
    }

    double bpm = 120.0;
    bool playing = true;
    bool hasTempo = true;
    bool hasPosition = true;
    juce::Optional<juce::int64> timeInSamples;
};
} // namespace tarnwell::test
