/*
 * Lays out the delay line's storage as one zero-filled block with a slice per channel, rebuilt on
 * each size or channel change.
 */
#include "DopplerDelayLine.h"

DopplerDelayLine::DopplerDelayLine()
{
    allocate();
}

void DopplerDelayLine::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = static_cast<int> (spec.numChannels);
    allocate();
}

void DopplerDelayLine::setMaximumDelayInSamples (int maxDelayInSamples)
{
    jassert (maxDelayInSamples >= 0);
    // Keeps two slots beyond the longest delay and never fewer than 4; e.g. 480000 gives 480002.
    totalSize = juce::jmax (4, maxDelayInSamples + 2);
    allocate();
}

void DopplerDelayLine::allocate()
{
    const auto count = static_cast<size_t> (numChannels);
    storage.allocate (count * static_cast<size_t> (totalSize), true);
    channels.assign (count, Channel {});

    for (size_t ch = 0; ch < count; ++ch)
    {
        channels[ch].data = storage.getData() + ch * static_cast<size_t> (totalSize);
        channels[ch].totalSize = totalSize;
    }
}

void DopplerDelayLine::reset() noexcept
{
    for (auto& channel : channels)
        channel.clear();
}

void DopplerDelayLine::clearWritten (float* data, int totalSize, int written) noexcept
{
    // Writes since the last clear went to index 0, then downwards from the top.
    if (written >= totalSize)
    {
        std::fill (data, data + totalSize, 0.0f);
    }
    else if (written > 0)
    {
        data[0] = 0.0f;
        // Pushes go to index 0 and then downwards, so 3 writes in a size-10 buffer touched 0, 9
        // and 8, and the fill covers 8 and 9.
        std::fill (data + (totalSize - written + 1), data + totalSize, 0.0f);
    }
}
