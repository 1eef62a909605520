#pragma once

#include <juce_dsp/juce_dsp.h>

/** A second-order IIR filter that computes exactly what
    juce::dsp::IIR::Filter<float>::processSample computes for second-order
    coefficients (same operations, same order, same state), but inline and without
    the per-sample check of the coefficients' order: the engine runs up to eight of
    these per stereo sample.

    Real-time contract: only assigning coefficients allocates; reset() and
    processSample() never allocate or lock.
*/
class LowPassFilter final
{
public:
    LowPassFilter() = default;

    /** Clears the state. */
    void reset() noexcept { state = { 0.0f, 0.0f }; }

    float processSample (float sample) noexcept
    {
        const float* c = raw;
        const float output = (c[0] * sample) + state[0];
        state[0] = (c[1] * sample) - (c[3] * output) + state[1];
        state[1] = (c[2] * sample) - (c[4] * output);
        return output;
    }

    /** Takes over a second-order set (b0, b1, b2, a1, a2 after normalisation). */
    void setCoefficients (const juce::dsp::IIR::Coefficients<float>& newCoefficients);

    const juce::dsp::IIR::Coefficients<float>& getCoefficients() const noexcept { return *coefficients; }

private:
    juce::dsp::IIR::Coefficients<float>::Ptr coefficients { new juce::dsp::IIR::Coefficients<float> (1, 0, 0, 1, 0, 0) };
    float raw[5] { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    std::array<float, 2> state { 0.0f, 0.0f };

    JUCE_LEAK_DETECTOR (LowPassFilter)
};
