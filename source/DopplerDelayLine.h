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

    /** Clears what was written since the last reset and rewinds the read and write
        positions; the delay setting stays. */
    void reset() noexcept;

    //==============================================================================
    /** Where a read lands: whole samples back, and the fraction towards the next. */
    struct Tap
    {
        int whole = 0;
        float fraction = 0.0f;
    };

    /** One channel's buffer and positions. A loop over a stretch of samples can work
        on a copy, which the compiler keeps in registers, and put it back afterwards. */
    struct Channel
    {
        float pop (Tap at) noexcept
        {
            auto index1 = readPos + at.whole;
            auto index2 = index1 + 1;

            if (index2 >= totalSize)
            {
                index1 %= totalSize;
                index2 %= totalSize;
            }

            const auto value1 = data[index1];
            const auto value2 = data[index2];
            readPos = (readPos == 0 ? totalSize : readPos) - 1;
            return value1 + at.fraction * (value2 - value1);
        }

        void push (float sample) noexcept
        {
            data[writePos] = sample;
            writePos = (writePos == 0 ? totalSize : writePos) - 1;

            if (written < totalSize)
                ++written;
        }

        /** Clears what was written since the last clear and rewinds both positions. */
        void clear() noexcept
        {
            // Out of line, and given values rather than this, so that a loop's copy of a
            // channel can stay in registers.
            clearWritten (data, totalSize, written);
            written = writePos = readPos = 0;
        }

        float* data = nullptr;
        int totalSize = 4;
        int readPos = 0, writePos = 0, written = 0;
    };

    /** The tap that setDelay() would set for this delay. */
    Tap tapFor (float delayInSamples) const noexcept
    {
        const auto upperLimit = static_cast<float> (getMaximumDelayInSamples());
        const auto limited = juce::jlimit (0.0f, upperLimit, delayInSamples);
        // Truncation is floor here: the delay is never negative.
        const auto whole = static_cast<int> (limited);
        return { whole, limited - static_cast<float> (whole) };
    }

    /** Sets the delay that getTap() reads at, limited to 0 to getMaximumDelayInSamples(). */
    void setDelay (float newDelayInSamples) noexcept { tap = tapFor (newDelayInSamples); }

    Tap getTap() const noexcept { return tap; }

    Channel& getChannel (int channel) noexcept { return channels[static_cast<size_t> (channel)]; }

private:
    static void clearWritten (float* data, int totalSize, int written) noexcept;
    void allocate();

    juce::HeapBlock<float> storage;
    std::vector<Channel> channels;
    int numChannels = 0;
    int totalSize = 4;
    Tap tap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DopplerDelayLine)
};
