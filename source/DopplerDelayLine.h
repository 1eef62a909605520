#pragma once

#include <juce_dsp/juce_dsp.h>

/** A multi-channel delay line with linear interpolation that behaves sample for
    sample like juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>
    (same buffer size, read/write positions, interpolation and limits), but whose
    reset() clears only the part of the buffer written since the previous reset.

    The pass-by restarts its cycle, and clears both 10-second lines, every few
    milliseconds at the shortest cycles and on every block while the transport is
    stopped; clearing megabytes each time would dominate the processing cost.

    Real-time contract: prepare() and setMaximumDelayInSamples() allocate; every
    other call is allocation- and lock-free.
*/
class DopplerDelayLine final
{
public:
    DopplerDelayLine();

    //==============================================================================
    void prepare (const juce::dsp::ProcessSpec& spec);
    void setMaximumDelayInSamples (int maxDelayInSamples);
    int getMaximumDelayInSamples() const noexcept { return totalSize - 2; }
    int getNumChannels() const noexcept { return numChannels; }

    /** Clears what was written since the last reset and rewinds the read and write
        positions; the delay setting stays. */
    void reset() noexcept;

    //==============================================================================
    void setDelay (float newDelayInSamples) noexcept
    {
        const auto upperLimit = static_cast<float> (getMaximumDelayInSamples());
        delay = juce::jlimit (0.0f, upperLimit, newDelayInSamples);
        // Truncation is floor here: the delay is never negative.
        delayInt = static_cast<int> (delay);
        delayFrac = delay - static_cast<float> (delayInt);
    }

    float getDelay() const noexcept { return delay; }

    void pushSample (int channel, float sample) noexcept
    {
        auto& pos = writePos[static_cast<size_t> (channel)];
        channelData[static_cast<size_t> (channel)][pos] = sample;
        pos = (pos == 0 ? totalSize : pos) - 1;

        auto& written = writtenSinceReset[static_cast<size_t> (channel)];
        if (written < totalSize)
            ++written;
    }

    float popSample (int channel) noexcept
    {
        auto& pos = readPos[static_cast<size_t> (channel)];
        const float* data = channelData[static_cast<size_t> (channel)];

        auto index1 = pos + delayInt;
        auto index2 = index1 + 1;

        if (index2 >= totalSize)
        {
            index1 %= totalSize;
            index2 %= totalSize;
        }

        const auto value1 = data[index1];
        const auto value2 = data[index2];
        pos = (pos == 0 ? totalSize : pos) - 1;
        return value1 + delayFrac * (value2 - value1);
    }

private:
    void allocate();

    juce::HeapBlock<float> storage;
    std::vector<float*> channelData;
    std::vector<int> writePos, readPos, writtenSinceReset;
    int numChannels = 0;
    int totalSize = 4;
    float delay = 0.0f, delayFrac = 0.0f;
    int delayInt = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DopplerDelayLine)
};
