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
    totalSize = juce::jmax (4, maxDelayInSamples + 2);
    allocate();
}

void DopplerDelayLine::allocate()
{
    const auto channels = static_cast<size_t> (numChannels);
    storage.allocate (channels * static_cast<size_t> (totalSize), true);
    channelData.resize (channels);

    for (size_t ch = 0; ch < channels; ++ch)
        channelData[ch] = storage.getData() + ch * static_cast<size_t> (totalSize);

    writePos.assign (channels, 0);
    readPos.assign (channels, 0);
    writtenSinceReset.assign (channels, 0);
}

void DopplerDelayLine::reset() noexcept
{
    for (size_t ch = 0; ch < channelData.size(); ++ch)
    {
        // Writes since the last reset went to index 0, then downwards from the top.
        const int written = writtenSinceReset[ch];
        float* data = channelData[ch];

        if (written >= totalSize)
        {
            std::fill (data, data + totalSize, 0.0f);
        }
        else if (written > 0)
        {
            data[0] = 0.0f;
            std::fill (data + (totalSize - written + 1), data + totalSize, 0.0f);
        }

        writtenSinceReset[ch] = 0;
        writePos[ch] = 0;
        readPos[ch] = 0;
    }
}
