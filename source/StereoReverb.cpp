#include "StereoReverb.h"

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

// Bit-identity with juce::Reverb needs every product rounded before it is added, as
// JUCE's source is written. The x86-64 baseline has no fused multiply-add instruction,
// so GCC has nothing to fuse with; clang is told not to fuse in any case. A build for
// CPUs with FMA would need -ffp-contract=off here and wherever juce::Reverb is compiled.
#if defined(__clang__)
 #pragma clang fp contract(off)
#endif

namespace
{
// FreeVerb's tunings at 44.1 kHz, exactly as juce::Reverb sizes its lines.
constexpr std::array<int, 8> combTunings { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr std::array<int, 4> allPassTunings { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;

// juce::Reverb's scalings of the parameters.
constexpr float wetScaleFactor = 3.0f;
constexpr float dryScaleFactor = 2.0f;
constexpr float roomScaleFactor = 0.28f;
constexpr float roomOffset = 0.7f;
constexpr float dampScaleFactor = 0.4f;
constexpr float inputGain = 0.015f;
constexpr double smoothTime = 0.01;

int lineSize (int intSampleRate, int tuning) noexcept
{
    // juce::Reverb's integer sizing. A line of no samples would make JUCE divide by zero
    // at sample rates below 40 Hz; here it holds one sample instead.
    const auto size = (static_cast<juce::int64> (intSampleRate) * tuning) / 44100;
    return static_cast<int> (juce::jmax (static_cast<juce::int64> (1), size));
}
} // namespace

//==============================================================================
StereoReverb::StereoReverb()
{
    // juce::Reverb's order: the targets are set before the ramp length exists, so the
    // defaults start settled.
    setParameters (Parameters());
    setSampleRate (44100.0);
}

void StereoReverb::setParameters (const Parameters& newParameters) noexcept
{
    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (newParameters.dryLevel * dryScaleFactor);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    gain = isFrozen (newParameters.freezeMode) ? 0.0f : inputGain;

    if (isFrozen (newParameters.freezeMode))
    {
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
    }
    else
    {
        damping.setTargetValue (newParameters.damping * dampScaleFactor);
        feedback.setTargetValue (newParameters.roomSize * roomScaleFactor + roomOffset);
    }
}

void StereoReverb::setSampleRate (double sampleRate)
{
    jassert (sampleRate > 0.0);
    const auto intSampleRate = static_cast<int> (juce::jlimit (0.0, 1.0e7, sampleRate));

    std::array<int, numLines> sizes {};
    for (int i = 0; i < numCombs; ++i)
    {
        sizes[(size_t) i] = lineSize (intSampleRate, combTunings[(size_t) i]);
        sizes[(size_t) (numCombs + i)] = lineSize (intSampleRate, combTunings[(size_t) i] + stereoSpread);
    }
    for (int i = 0; i < numAllPasses; ++i)
    {
        sizes[(size_t) (numChannels * numCombs + i)] = lineSize (intSampleRate, allPassTunings[(size_t) i]);
        sizes[(size_t) (numChannels * numCombs + numAllPasses + i)] =
            lineSize (intSampleRate, allPassTunings[(size_t) i] + stereoSpread);
    }

    size_t total = 0;
    for (const int size : sizes)
        total += (size_t) (size + wrapRoom);

    if (total != storageSize)
    {
        storage.malloc (total);
        storageSize = total;
    }

    // Where a line starts reading makes no difference to its output while it holds
    // only zeros, so every line restarts at its first position.
    float* next = storage.get();
    linesHoldFour = true;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        lines[i] = { next, sizes[i], 0 };
        next += sizes[i] + wrapRoom;
        linesHoldFour = linesHoldFour && sizes[i] >= 4;
    }

    reset();

    for (auto* smoothed : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        smoothed->reset (sampleRate, smoothTime);
}

void StereoReverb::reset() noexcept
{
    storage.clear (storageSize);
    lastOutputs.fill (0.0f);
}

//==============================================================================
bool StereoReverb::isGliding() const noexcept
{
    return damping.isSmoothing() || feedback.isSmoothing() || dryGain.isSmoothing() || wetGain1.isSmoothing()
           || wetGain2.isSmoothing();
}

StereoReverb::SampleValues StereoReverb::nextValues() noexcept
{
    SampleValues v;
    v.damp = damping.getNextValue();
    v.feedback = feedback.getNextValue();
    v.dry = dryGain.getNextValue();
    v.wet1 = wetGain1.getNextValue();
    v.wet2 = wetGain2.getNextValue();
    return v;
}

namespace
{
// juce::Reverb's comb and all-pass steps, one sample of one line each.
template <typename Line>
float combStep (Line& line, float& last, float input, float damp, float feedbackLevel) noexcept
{
    const float output = line.read();
    last = (output * (1.0f - damp)) + (last * damp);
    JUCE_UNDENORMALISE (last);

    float temp = input + (last * feedbackLevel);
    JUCE_UNDENORMALISE (temp);
    line.writeAndAdvance (temp);
    return output;
}

template <typename Line>
float allPassStep (Line& line, float input) noexcept
{
    const float bufferedValue = line.read();
    float temp = input + (bufferedValue * 0.5f);
    JUCE_UNDENORMALISE (temp);
    line.writeAndAdvance (temp);
    return bufferedValue - input;
}
} // namespace

void StereoReverb::processStereoSamples (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float input = (left[i] + right[i]) * gain;
        float outL = 0, outR = 0;

        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        for (int j = 0; j < numCombs; ++j)
        {
            outL += combStep (comb (0, j), lastOutputs[(size_t) j], input, damp, feedbackLevel);
            outR += combStep (comb (1, j), lastOutputs[(size_t) (numCombs + j)], input, damp, feedbackLevel);
        }

        for (int j = 0; j < numAllPasses; ++j)
        {
            outL = allPassStep (allPass (0, j), outL);
            outR = allPassStep (allPass (1, j), outR);
        }

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();

        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }
}

//==============================================================================
#if JUCE_USE_SSE_INTRINSICS
namespace
{
// JUCE_UNDENORMALISE on four lanes: the same add and subtract.
forcedinline __m128 undenormalise (__m128 x, __m128 tenth) noexcept
{
    return _mm_sub_ps (_mm_add_ps (x, tenth), tenth);
}

/** The smoothed values of four samples: damping across the comb lanes, one register a
    sample; the rest along time. */
struct QuadValues
{
    __m128 damp[4];
    __m128 keep; // 1 - damping
    __m128 feedback, dry, wet1, wet2;
};

/** Four combs over four samples, from `lines[k] + offset` on; returns `sum` plus their
    outputs, added in comb order. */
forcedinline __m128 combQuad (float* const* lines, size_t offset, __m128& last, __m128 input, __m128 sum,
                                   const QuadValues& v, __m128 tenth) noexcept
{
    // Each comb's next four outputs, along time.
    auto a0 = _mm_loadu_ps (lines[0] + offset);
    auto a1 = _mm_loadu_ps (lines[1] + offset);
    auto a2 = _mm_loadu_ps (lines[2] + offset);
    auto a3 = _mm_loadu_ps (lines[3] + offset);
    sum = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_add_ps (sum, a0), a1), a2), a3);

    // output * (1 - damp), turned across the combs: a<j> is now sample j of all four.
    a0 = _mm_mul_ps (a0, v.keep);
    a1 = _mm_mul_ps (a1, v.keep);
    a2 = _mm_mul_ps (a2, v.keep);
    a3 = _mm_mul_ps (a3, v.keep);
    _MM_TRANSPOSE4_PS (a0, a1, a2, a3);

    last = undenormalise (_mm_add_ps (a0, _mm_mul_ps (last, v.damp[0])), tenth);
    a0 = last;
    last = undenormalise (_mm_add_ps (a1, _mm_mul_ps (last, v.damp[1])), tenth);
    a1 = last;
    last = undenormalise (_mm_add_ps (a2, _mm_mul_ps (last, v.damp[2])), tenth);
    a2 = last;
    last = undenormalise (_mm_add_ps (a3, _mm_mul_ps (last, v.damp[3])), tenth);
    a3 = last;

    // Back along time: input + last * feedback, written where the outputs were read.
    _MM_TRANSPOSE4_PS (a0, a1, a2, a3);
    _mm_storeu_ps (lines[0] + offset, undenormalise (_mm_add_ps (input, _mm_mul_ps (a0, v.feedback)), tenth));
    _mm_storeu_ps (lines[1] + offset, undenormalise (_mm_add_ps (input, _mm_mul_ps (a1, v.feedback)), tenth));
    _mm_storeu_ps (lines[2] + offset, undenormalise (_mm_add_ps (input, _mm_mul_ps (a2, v.feedback)), tenth));
    _mm_storeu_ps (lines[3] + offset, undenormalise (_mm_add_ps (input, _mm_mul_ps (a3, v.feedback)), tenth));
    return sum;
}

/** Four all-passes in series over four samples. Each is at least four samples long, so
    none of the four samples reads what another of them wrote. */
forcedinline __m128 allPassQuad (float* const* lines, size_t offset, __m128 x, __m128 half, __m128 tenth) noexcept
{
    for (size_t k = 0; k < 4; ++k)
    {
        const auto buffered = _mm_loadu_ps (lines[k] + offset);
        _mm_storeu_ps (lines[k] + offset, undenormalise (_mm_add_ps (x, _mm_mul_ps (buffered, half)), tenth));
        x = _mm_sub_ps (buffered, x);
    }
    return x;
}
} // namespace

int StereoReverb::processQuads (float* left, float* right, int numSamples) noexcept
{
    const int numQuads = numSamples / 4;

    const auto tenth = _mm_set1_ps (0.1f);
    const auto half = _mm_set1_ps (0.5f);
    const auto inputGains = _mm_set1_ps (gain);

    // Four combs a register, one per lane: left 0-3, left 4-7, right 0-3, right 4-7.
    constexpr size_t numGroups = 4;
    __m128 last[numGroups];
    for (size_t g = 0; g < numGroups; ++g)
        last[g] = _mm_load_ps (lastOutputs.data() + 4 * g);

    // The combs come first among the lines, then the all-passes.
    constexpr size_t numCombLines = 4 * numGroups;
    constexpr auto numUsed = static_cast<size_t> (numLines);

    QuadValues v {};
    bool settled = false;

    for (int q = 0; q < numQuads;)
    {
        if (! settled)
        {
            // Once no value glides, each stays at its target for good.
            settled = ! isGliding();
            alignas (16) std::array<float, 4> keeps, feedbacks, drys, wets1, wets2;

            for (size_t j = 0; j < 4; ++j)
            {
                const auto next = nextValues();
                v.damp[j] = _mm_set1_ps (next.damp);
                keeps[j] = 1.0f - next.damp;
                feedbacks[j] = next.feedback;
                drys[j] = next.dry;
                wets1[j] = next.wet1;
                wets2[j] = next.wet2;
            }

            v.keep = _mm_load_ps (keeps.data());
            v.feedback = _mm_load_ps (feedbacks.data());
            v.dry = _mm_load_ps (drys.data());
            v.wet1 = _mm_load_ps (wets1.data());
            v.wet2 = _mm_load_ps (wets2.data());
        }

        // A run of quads in which no line wraps; if one wraps inside the very next quad,
        // that quad alone, reading and writing its first positions in the room after
        // its end.
        int run = settled ? numQuads - q : 1;
        for (size_t u = 0; u < numUsed; ++u)
            run = juce::jmin (run, (lines[u].size - lines[u].index) / 4);
        const bool acrossWrap = run == 0;
        run = juce::jmax (run, 1);

        float* p[numUsed];
        for (size_t u = 0; u < numUsed; ++u)
        {
            auto& line = lines[u];
            p[u] = line.data + line.index;
            if (acrossWrap && line.index > line.size - 4)
                std::copy_n (line.data, wrapRoom, line.data + line.size);
        }

        for (int r = 0; r < run; ++r)
        {
            const auto offset = (size_t) (4 * r);
            float* const l = left + 4 * (q + r);
            const auto inL = _mm_loadu_ps (l);

            float* const rr = right + 4 * (q + r);
            const auto inR = _mm_loadu_ps (rr);
            const auto input = _mm_mul_ps (_mm_add_ps (inL, inR), inputGains);

            auto outL = combQuad (p, offset, last[0], input, _mm_setzero_ps(), v, tenth);
            outL = combQuad (p + 4, offset, last[1], input, outL, v, tenth);
            auto outR = combQuad (p + 8, offset, last[2], input, _mm_setzero_ps(), v, tenth);
            outR = combQuad (p + 12, offset, last[3], input, outR, v, tenth);

            outL = allPassQuad (p + numCombLines, offset, outL, half, tenth);
            outR = allPassQuad (p + numCombLines + numAllPasses, offset, outR, half, tenth);

            _mm_storeu_ps (l, _mm_add_ps (_mm_add_ps (_mm_mul_ps (outL, v.wet1), _mm_mul_ps (outR, v.wet2)),
                                          _mm_mul_ps (inL, v.dry)));
            _mm_storeu_ps (rr, _mm_add_ps (_mm_add_ps (_mm_mul_ps (outR, v.wet1), _mm_mul_ps (outL, v.wet2)),
                                           _mm_mul_ps (inR, v.dry)));
        }

        for (size_t u = 0; u < numUsed; ++u)
        {
            auto& line = lines[u];
            // What went into the room after the end belongs at the start.
            if (acrossWrap && line.index > line.size - 4)
                std::copy_n (line.data + line.size, wrapRoom, line.data);
            line.index += 4 * run;
            if (line.index >= line.size)
                line.index -= line.size;
        }

        q += run;
    }

    for (size_t g = 0; g < numGroups; ++g)
        _mm_store_ps (lastOutputs.data() + 4 * g, last[g]);

    return 4 * numQuads;
}
#endif

//==============================================================================
void StereoReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    jassert (left != nullptr && right != nullptr);
    int done = 0;

   #if JUCE_USE_SSE_INTRINSICS
    if (linesHoldFour)
        done = processQuads (left, right, numSamples);
   #endif

    processStereoSamples (left + done, right + done, numSamples - done);
}
