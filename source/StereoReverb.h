#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** The engine's reverb: juce::Reverb's FreeVerb network with the same parameters and
    the same arithmetic, so every output sample has juce::Reverb's bits, but faster.

    juce::Reverb runs its 16 combs and 8 all-passes one after another, each with an
    integer division to wrap its index. Here, on x86 (SSE), four samples are taken at a
    time: the four combs of a register lane each run JUCE's recursion in JUCE's order,
    and the all-passes, whose shortest delay is far longer than four samples, run along
    time. Every lane performs exactly JUCE's operations, the comb outputs are summed in
    JUCE's order, and no product is fused with a sum. Other CPUs, the last samples of an
    odd-length block and delays shorter than four samples (sample rates below about
    800 Hz) take the plain per-sample loop, which is JUCE's own.

    Real-time contract: the constructor and setSampleRate() allocate; setParameters(),
    reset() and the process calls never allocate, lock or do I/O.
*/
class StereoReverb final
{
public:
    /** The same parameter set as juce::Reverb, with the same meaning. */
    using Parameters = juce::Reverb::Parameters;

    StereoReverb();

    //==============================================================================
    /** Sets new targets; the gains, damping and room size glide there over 10 ms, the
        way juce::Reverb's do. */
    void setParameters (const Parameters& newParameters) noexcept;

    /** Sizes the delay lines for `sampleRate`, clears them and sets the glide length.
        Allocates when the sizes change. */
    void setSampleRate (double sampleRate);

    /** Clears the delay lines; the parameters and any glide in progress stay. */
    void reset() noexcept;

    //==============================================================================
    /** Reverberates two channels in place. */
    void processStereo (float* left, float* right, int numSamples) noexcept;

private:
    //==============================================================================
    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;
    static constexpr int numChannels = 2;
    static constexpr int numLines = numChannels * (numCombs + numAllPasses);

    /** Room after a line's last position for a copy of its first four, so that four
        consecutive positions can be read and written across the wrap in one go. */
    static constexpr int wrapRoom = 4;

    /** One circular buffer of a comb or all-pass: read at `index`, then written there. */
    struct DelayLine
    {
        float read() const noexcept { return data[index]; }

        void writeAndAdvance (float value) noexcept
        {
            data[index] = value;
            if (++index == size)
                index = 0;
        }

        float* data = nullptr;
        int size = 1;
        int index = 0;
    };

    struct SampleValues
    {
        float damp, feedback, dry, wet1, wet2;
    };

    static bool isFrozen (float freezeMode) noexcept { return freezeMode >= 0.5f; }
    bool isGliding() const noexcept;
    SampleValues nextValues() noexcept;
    void processStereoSamples (float* left, float* right, int numSamples) noexcept;

   #if JUCE_USE_SSE_INTRINSICS
    int processQuads (float* left, float* right, int numSamples) noexcept;
   #endif

    DelayLine& comb (int channel, int index) noexcept { return lines[(size_t) (channel * numCombs + index)]; }
    DelayLine& allPass (int channel, int index) noexcept
    {
        return lines[(size_t) (numChannels * numCombs + channel * numAllPasses + index)];
    }

    //==============================================================================
    float gain = 0.015f;

    juce::HeapBlock<float> storage;
    size_t storageSize = 0;
    std::array<DelayLine, numLines> lines;
    bool linesHoldFour = false; // every line at least four long: the four-sample path may run

    // Each comb's low-pass state, the left channel's eight first.
    alignas (16) std::array<float, numChannels * numCombs> lastOutputs {};

    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoReverb)
};
