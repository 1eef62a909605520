#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwell::hosting
{
/** A host's transport as the plug-in sees it through its play head: a tempo and a play
    state that the host sets between blocks, and a timeline position that moves on with
    every block the host processes. Set and read on the thread that processes.

    What a host leaves out can be left out here too: no position at all, a position
    without a tempo, or a tempo without a timeline (`timeInSamples` unset). With a
    timeline and a sample rate the position carries seconds, quarter notes and a 4/4
    bar, as a DAW's does. */
class TransportPlayHead final : public juce::AudioPlayHead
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

        if (timeInSamples.hasValue())
        {
            info.setTimeInSamples (*timeInSamples);

            if (sampleRate > 0.0)
            {
                const auto seconds = static_cast<double> (*timeInSamples) / sampleRate;
                info.setTimeInSeconds (seconds);
                info.setTimeSignature (TimeSignature { 4, 4 });

                if (hasTempo)
                    info.setPpqPosition (seconds * bpm / 60.0);
            }
        }

        return info;
    }

    /** Moves the timeline on by one processed block. */
    void advance (int numSamples) noexcept
    {
        if (timeInSamples.hasValue())
            timeInSamples = *timeInSamples + numSamples;
    }

    double bpm = 120.0;
    bool playing = true;
    bool hasTempo = true;
    bool hasPosition = true;
    juce::Optional<juce::int64> timeInSamples;
    double sampleRate = 0.0;
};
} // namespace tarnwell::hosting
