#pragma once

#include <juce_dsp/juce_dsp.h>

/** A second-order IIR filter that computes exactly what
    juce::dsp::IIR::Filter<float>::processSample computes for second-order
    coefficients (same operations, same order, same state), but inline and without
    the per-sample check of the coefficients' order: the engine runs up to eight of
    these per stereo sample.

    Real-time contract: no call allocates or locks.
*/
class LowPassFilter final
{
public:
    LowPassFilter() = default;

    /** The coefficients and state as plain values: a loop over a stretch of samples can
        work on a copy, which the compiler keeps in registers, and put it back afterwards. */
    struct Section
    {
        float processSample (float sample) noexcept
        {
            const float output = (c[0] * sample) + state[0];
            state[0] = (c[1] * sample) - (c[3] * output) + state[1];
            state[1] = (c[2] * sample) - (c[4] * output);
            return output;
        }

        float c[5] { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        float state[2] { 0.0f, 0.0f };
    };

    /** Clears the state. */
    void reset() noexcept { section.state[0] = section.state[1] = 0.0f; }

    /** Takes over a second-order set (b0, b1, b2, a1, a2 after normalisation); the state stays. */
    void setCoefficients (const juce::dsp::IIR::Coefficients<float>& newCoefficients) noexcept;

    Section& getSection() noexcept { return section; }

private:
    Section section;

    JUCE_LEAK_DETECTOR (LowPassFilter)
};
