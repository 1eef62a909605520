#include "Tarnwell.h"

#include "Parameters.h"

#include <cstring>

namespace
{
    // Low-pass cutoffs of the eight filters: 2400 Hz dulls the far ends of the pass,
    // 7000 Hz is the extra darkening while the source recedes.
    constexpr std::array<float, 8> filterCutoffs { 2400.0f, 2400.0f, 7000.0f, 7000.0f,
                                                   2400.0f, 2400.0f, 7000.0f, 7000.0f };
    constexpr float filterQ = 0.7f;
    constexpr float maxCutoffRatio = 0.45f;

    // Sample rates outside this range are not audio; they would size the delay lines
    // absurdly or divide by zero, so such a host value falls back to a sane one.
    constexpr double minSampleRate = 1.0;
    constexpr double maxSampleRate = 768000.0;

    // A host tempo outside (0, maxBpm] or not finite is ignored: the last valid one stays.
    constexpr float maxBpm = 100000.0f;

    bool isValidTempo (float bpm) noexcept
    {
        return std::isfinite (bpm) && bpm > 0.0f && bpm <= maxBpm;
    }

    // Fader and filter indices of each path for an even channel; odd channels add 1.
    struct PathSlots
    {
        int fadeIn, fadeOut, switchIn, lowPass2400, lowPass7000;
    };

    constexpr PathSlots directSlots { 0, 2, 8, 0, 2 };
    constexpr PathSlots reverbSlots { 4, 6, 10, 4, 6 };

    constexpr const PathSlots& slotsFor (bool reverbPath) noexcept
    {
        return reverbPath ? reverbSlots : directSlots;
    }
} // namespace

//==============================================================================
template <typename SampleType>
Tarnwell<SampleType>::Tarnwell() = default;

template <typename SampleType>
void Tarnwell<SampleType>::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    if (! std::isfinite (sampleRate) || sampleRate < minSampleRate)
        sampleRate = 44100.0;
    sampleRate = juce::jmin (sampleRate, maxSampleRate);

    // The scratch buffers hold one block; longer blocks arrive in pieces of this size.
    _preparedBlockSize = maximumBlockSize > 0 ? juce::jmin (maximumBlockSize, 1 << 16) : 1024;
    _preparedChannels = juce::jlimit (1, 2, numChannels);
    _track.resize (static_cast<size_t> (_preparedBlockSize));

    _sampleRate = static_cast<float> (sampleRate);
    _refreshCounter();

    for (auto& fader : _faders)
        fader.setSampleRate (_sampleRate);

    // The reverb's gains glide from where they stand to new settings. Handing it a new
    // reverb's settings first makes every prepare start the glide from the same place,
    // so the sound does not depend on how often the host prepared.
    _reverb.setParameters (StereoReverb::Parameters());
    _reverb.setSampleRate (static_cast<double> (_sampleRate));
    _reverbParameters.roomSize = 0.8f;
    _reverbParameters.damping = 0.1f;
    _reverbParameters.wetLevel = 1.0f;
    _reverbParameters.dryLevel = 0.0f;
    _reverb.setParameters (_reverbParameters);

    for (auto& filter : _filters)
        filter.reset();

    for (size_t i = 0; i < _filters.size(); ++i)
    {
        // At sample rates below about 15.6 kHz the 7000 Hz cutoff would reach Nyquist,
        // where the bilinear low-pass becomes unstable and the output runs off to
        // infinity; such rates get the highest stable cutoff instead.
        const float cutoff = juce::jmin (filterCutoffs[i], maxCutoffRatio * _sampleRate);
        _filters[i].setCoefficients (*juce::dsp::IIR::Coefficients<SampleType>::makeLowPass (_sampleRate, cutoff, filterQ));
    }

    const juce::dsp::ProcessSpec spec { sampleRate,
                                        static_cast<juce::uint32> (_preparedBlockSize),
                                        static_cast<juce::uint32> (_preparedChannels) };
    const auto maxDelay = static_cast<int> (_sampleRate * 10.0f);
    _directDelay.prepare (spec);
    _directDelay.setMaximumDelayInSamples (maxDelay);
    _reverbDelay.prepare (spec);
    _reverbDelay.setMaximumDelayInSamples (maxDelay);

    _reverb.reset();
    _directDelay.reset();
    _reverbDelay.reset();

    _reverbBuffer.setSize (_preparedChannels, _preparedBlockSize, false, true, false);
}

//==============================================================================
template <typename SampleType>
SampleType Tarnwell<SampleType>::softClip (SampleType y) noexcept
{
    y = juce::jlimit (SampleType (-1), SampleType (1), y);
    const double d = static_cast<double> (y);
    y = static_cast<SampleType> (1.5 * d - 0.5 * d * d * d);
    return juce::jlimit (SampleType (-1), SampleType (1), y);
}

template <typename SampleType>
float Tarnwell<SampleType>::GainCache::gainFor (float db) noexcept
{
    // The gain stages read their decibels at every sample; the power is only
    // recomputed when the value actually changed (the first call always misses).
    if (! juce::exactlyEqual (db, lastDb))
    {
        lastDb = db;
        gain = juce::Decibels::decibelsToGain (db);
    }
    return gain;
}

namespace
{
#if JUCE_USE_SSE_INTRINSICS
    /** Four soft clips at once, with the same operations in the same order as
        softClip(), so every lane is bit-identical to the scalar curve for finite input. */
    inline __m128 softClip4 (__m128 y) noexcept
    {
        const auto one = _mm_set1_ps (1.0f);
        const auto minusOne = _mm_set1_ps (-1.0f);
        const auto limit = [&] (__m128 v) { return _mm_max_ps (minusOne, _mm_min_ps (one, v)); };

        const auto curve = [] (__m128d d)
        {
            const auto cube = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (0.5), d), d), d);
            return _mm_sub_pd (_mm_mul_pd (_mm_set1_pd (1.5), d), cube);
        };

        y = limit (y);
        const auto low = _mm_cvtpd_ps (curve (_mm_cvtps_pd (y)));
        const auto high = _mm_cvtpd_ps (curve (_mm_cvtps_pd (_mm_movehl_ps (y, y))));
        return limit (_mm_movelh_ps (low, high));
    }
#endif
} // namespace

template <typename SampleType>
void Tarnwell<SampleType>::processInputStage (juce::AudioBuffer<SampleType>& buffer, int numChannels) noexcept
{
    numChannels = juce::jmin (numChannels, buffer.getNumChannels());

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        // A parameter change from another thread lands between two samples at an
        // arbitrary point anyway; taking it once per channel lets this loop vectorise.
        const float gain = _inputGain.gainFor (_inputDb.load());
        int s = 0;

       #if JUCE_USE_SSE_INTRINSICS
        if constexpr (std::is_same_v<SampleType, float>)
        {
            const auto gains = _mm_set1_ps (gain);
            const auto absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            const auto largest = _mm_set1_ps (std::numeric_limits<float>::max());

            for (; s + 4 <= buffer.getNumSamples(); s += 4)
            {
                auto x = _mm_loadu_ps (data + s);
                x = _mm_and_ps (x, _mm_cmple_ps (_mm_and_ps (x, absMask), largest)); // non-finite -> 0
                _mm_storeu_ps (data + s, softClip4 (_mm_mul_ps (x, gains)));
            }
        }
       #endif

        for (; s < buffer.getNumSamples(); ++s)
        {
            // A NaN or infinity from the host would poison every filter, the reverb and
            // the delay lines until the next prepare: it enters as silence instead.
            const SampleType x = std::isfinite (data[s]) ? data[s] : SampleType (0);
            data[s] = softClip (x * gain);
        }
    }
}

template <typename SampleType>
void Tarnwell<SampleType>::processOutputStage (juce::AudioBuffer<SampleType>& buffer, int startSample, int numSamples,
                                               const juce::AudioBuffer<SampleType>& wet, int numChannels) noexcept
{
    numChannels = juce::jmin (numChannels, buffer.getNumChannels());

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* dry = buffer.getWritePointer (ch, startSample);
        // A channel the engine did not process mixes with itself.
        const auto* processed = ch < wet.getNumChannels() ? wet.getReadPointer (ch) : dry;

        const float m = _mix.load() / 100.0f;
        const float gain = _outputGain.gainFor (_outputDb.load());
        int s = 0;

       #if JUCE_USE_SSE_INTRINSICS
        if constexpr (std::is_same_v<SampleType, float>)
        {
            const auto dryWeight = _mm_set1_ps (1.0f - m);
            const auto wetWeight = _mm_set1_ps (m);
            const auto gains = _mm_set1_ps (gain);

            for (; s + 4 <= numSamples; s += 4)
            {
                const auto y = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (dry + s), dryWeight),
                                           _mm_mul_ps (_mm_loadu_ps (processed + s), wetWeight));
                _mm_storeu_ps (dry + s, softClip4 (_mm_mul_ps (y, gains)));
            }
        }
       #endif

        for (; s < numSamples; ++s)
        {
            SampleType y = dry[s] * (1.0f - m) + processed[s] * m;
            y = y * gain;
            dry[s] = softClip (y);
        }
    }
}

template <typename SampleType>
typename Tarnwell<SampleType>::Panning Tarnwell<SampleType>::panningFor (float angle, bool approach) noexcept
{
    // The same k serves both halves on opposite sides, so the end of a pass mirrors
    // its start; each range continues the previous one without a jump.
    if (angle < 90.0f)
        return { approach ? 1 : 0, 1.0f - angle / 90.0f };
    if (angle < 180.0f)
        return { approach ? 0 : 1, (angle - 90.0f) / 90.0f };
    if (angle < 270.0f)
        return { approach ? 0 : 1, 1.0f - (angle - 180.0f) / 90.0f };
    return { approach ? 1 : 0, (angle - 270.0f) / 90.0f };
}

template <typename SampleType>
float Tarnwell<SampleType>::dopplerDelay (float swingSamples, float phase, float longestDelay) noexcept
{
    return juce::jlimit (1.0f, longestDelay, swingSamples * ((1.0f - std::cos (6.2831855f * (phase + 0.25f))) * 0.5f));
}

//==============================================================================
template <typename SampleType>
void Tarnwell<SampleType>::_refreshCounter() noexcept
{
    startCycle();

    for (auto& fader : _faders)
        fader.reset();

    _directDelay.reset();
    _reverbDelay.reset();
}

template <typename SampleType>
void Tarnwell<SampleType>::startCycle() noexcept
{
    _cycleLength = Parameters::cycleLengthInSamples (_syncOn.load(), _syncIndex.load(), _speedMs.load(), _bpm, _sampleRate);

    _counter = 0;
    _approachFadersRewound = _recedeFadersRewound = true;
}

template <typename SampleType>
typename Tarnwell<SampleType>::Position Tarnwell<SampleType>::positionAt (int counter, int cycleLength) const noexcept
{
    Position pos;
    pos.half = static_cast<float> (cycleLength) * 0.5f;
    const auto h = static_cast<int> (pos.half);
    const auto c = static_cast<float> (counter);
    pos.approach = counter < h;

    // Only the progress of the current half is ever read.
    if (pos.approach)
    {
        pos.t = c / pos.half;
        pos.u = 0.0f;
        pos.distance = 1.0f - pos.t;
    }
    else
    {
        pos.t = 0.0f;
        pos.u = (c - pos.half) / pos.half;
        pos.distance = pos.u;
    }

    return pos;
}

template <typename SampleType>
float Tarnwell<SampleType>::levelDepthDb (float vol) noexcept
{
    return vol / 100.0f * -32.0f;
}

template <typename SampleType>
float Tarnwell<SampleType>::trajectoryDb (const Position& pos, float depthDb) noexcept
{
    // Falls linearly in decibels from the middle of the pass towards both far ends.
    return pos.approach ? depthDb * (1.0f - pos.t) : depthDb * pos.u;
}

template <typename SampleType>
bool Tarnwell<SampleType>::enterHalf (bool approach) noexcept
{
    // Each half rewinds the faders of the other half, so that every fader starts from
    // its beginning when its own half begins. A fader only advances in its own half,
    // so rewinding once per change of half is the same as rewinding on every sample.
    auto& ownRewound = approach ? _approachFadersRewound : _recedeFadersRewound;
    auto& otherRewound = approach ? _recedeFadersRewound : _approachFadersRewound;
    ownRewound = false;

    if (otherRewound)
        return false;

    otherRewound = true;
    return true;
}

template <typename SampleType>
bool Tarnwell<SampleType>::inClosingStretch (int counter, int cycleLength) const noexcept
{
    // The closing stretch lasts the delay swing plus 10 ms, so the delayed signal has
    // faded out too before the cycle restarts and clears the lines.
    const float closingStart = static_cast<float> (cycleLength) - (_maxDelaySeconds + 0.01f) * _sampleRate;
    return static_cast<float> (counter) >= closingStart;
}

template <typename SampleType>
typename Tarnwell<SampleType>::PathState Tarnwell<SampleType>::loadPath (bool reverbPath, int channel) noexcept
{
    const auto& slots = slotsFor (reverbPath);
    const auto parity = channel & 1;
    const auto fader = [&] (int slot) { return _faders[(size_t) (slot + parity)]; };
    const auto filter = [&] (int slot) { return _filters[(size_t) (slot + parity)].getSection(); };

    return { fader (slots.fadeIn), fader (slots.fadeOut), fader (slots.switchIn),
             filter (slots.lowPass2400), filter (slots.lowPass7000) };
}

template <typename SampleType>
void Tarnwell<SampleType>::storePath (const PathState& path, bool reverbPath, int channel) noexcept
{
    const auto& slots = slotsFor (reverbPath);
    const auto parity = channel & 1;
    _faders[(size_t) (slots.fadeIn + parity)] = path.fadeIn;
    _faders[(size_t) (slots.fadeOut + parity)] = path.fadeOut;
    _faders[(size_t) (slots.switchIn + parity)] = path.switchIn;
    _filters[(size_t) (slots.lowPass2400 + parity)].getSection() = path.lowPass2400;
    _filters[(size_t) (slots.lowPass7000 + parity)].getSection() = path.lowPass7000;
}

template <typename SampleType>
forcedinline SampleType Tarnwell<SampleType>::PathState::level (SampleType sample, bool approach, float gain, bool closing) noexcept
{
    if (approach)
        return fadeIn.fade (0.0f, gain * sample);

    if (closing)
        return fadeOut.fade (gain * sample, 0.0f);

    return gain * sample;
}

template <typename SampleType>
forcedinline SampleType Tarnwell<SampleType>::PathState::filterByDistance (SampleType a, bool approach, float w, float rest) noexcept
{
    // w is the distance weight of the dull (2400 Hz) version, rest is 1 - w.
    if (approach)
        return w * lowPass2400.processSample (a) + rest * a;

    const SampleType e = lowPass7000.processSample (a);
    const SampleType b = switchIn.fade (a, e);
    return w * lowPass2400.processSample (b) + rest * b;
}

template <typename SampleType>
forcedinline void Tarnwell<SampleType>::PathState::rewind (bool approachHalf) noexcept
{
    if (approachHalf)
    {
        fadeIn.reset();
    }
    else
    {
        fadeOut.reset();
        switchIn.reset();
    }
}

template <typename SampleType>
forcedinline void Tarnwell<SampleType>::PathState::restart() noexcept
{
    rewind (true);
    rewind (false);
}

template <typename SampleType>
SampleType Tarnwell<SampleType>::_applyVolChange (SampleType sample, int channel, bool reverbPath) noexcept
{
    const int counter = _counter;
    const int cycleLength = _cycleLength;
    const auto pos = positionAt (counter, cycleLength);

    auto path = loadPath (reverbPath, channel);
    const auto result = path.level (sample, pos.approach, juce::Decibels::decibelsToGain (trajectoryDb (pos, levelDepthDb (_vol.load()))),
                                    ! pos.approach && inClosingStretch (counter, cycleLength));
    storePath (path, reverbPath, channel);

    if (enterHalf (pos.approach))
    {
        for (const bool otherPath : { false, true })
        {
            for (const int parity : { 0, 1 })
            {
                auto other = loadPath (otherPath, parity);
                other.rewind (! pos.approach);
                storePath (other, otherPath, parity);
            }
        }
    }

    return result;
}

//==============================================================================
template <typename SampleType>
void Tarnwell<SampleType>::process (juce::AudioBuffer<SampleType>& wet, float hostBpm, bool isPlaying) noexcept
{
    if (! isPlaying)
    {
        _refreshCounter();
        return;
    }

    if (_preparedBlockSize <= 0)
        return;

    // The reverb send only needs the part of the block that is still dry, so a block
    // longer than the scratch buffer runs in pieces with the same result.
    const int numSamples = wet.getNumSamples();
    for (int start = 0; start < numSamples; start += _preparedBlockSize)
        processChunk (wet, start, juce::jmin (_preparedBlockSize, numSamples - start), hostBpm);
}

namespace
{
    // Whether a parameter still holds the value a cached result was worked out from;
    // the bits decide, so that a change of the sign of zero counts too.
    bool sameBits (float a, float b) noexcept
    {
        juce::uint32 x, y;
        std::memcpy (&x, &a, sizeof (x));
        std::memcpy (&y, &b, sizeof (y));
        return x == y;
    }
} // namespace

template <typename SampleType>
void Tarnwell<SampleType>::processChunk (juce::AudioBuffer<SampleType>& wet, int startSample, int numSamples,
                                         float hostBpm) noexcept
{
    const int numChannels = juce::jmin (wet.getNumChannels(), _preparedChannels);

    // Reverb send: the dry block, fully reverberated when stereo, 9 dB down.
    _reverbBuffer.setSize (numChannels, numSamples, false, false, true);
    for (int ch = 0; ch < numChannels; ++ch)
        _reverbBuffer.copyFrom (ch, 0, wet, ch, startSample, numSamples);

    if (numChannels >= 2 && numSamples >= 1)
        _reverb.processStereo (_reverbBuffer.getWritePointer (0), _reverbBuffer.getWritePointer (1), numSamples);

    _reverbBuffer.applyGain (juce::Decibels::decibelsToGain (-9.0f));

    // The position first, for the whole chunk; then each channel on its own, so that its
    // filters, faders and delay lines stay in registers from one sample to the next.
    trackChunk (numSamples, numChannels > 0, hostBpm);

    for (int ch = 0; ch < _preparedChannels; ++ch)
    {
        // A prepared channel the host sent no audio for still restarts and rewinds with
        // the cycle.
        const bool heard = ch < numChannels;
        processChannel (ch, heard ? wet.getWritePointer (ch, startSample) : nullptr,
                        heard ? _reverbBuffer.getReadPointer (ch) : nullptr, numSamples);
    }

    if (numChannels > 0)
    {
        const float lastDelay = _track[(size_t) (numSamples - 1)].delay;
        _directDelay.setDelay (lastDelay);
        _reverbDelay.setDelay (lastDelay);
    }
}

template <typename SampleType>
void Tarnwell<SampleType>::trackChunk (int numSamples, bool anyChannel, float hostBpm) noexcept
{
    const bool tempoValid = isValidTempo (hostBpm);
    const int tempoMark = tempoValid ? static_cast<int> (hostBpm * 100.0f) : 0;
    const float longestDelay = 10.0f * _sampleRate;

    // What follows from a parameter alone is worked out again only when the parameter
    // changes. Each parameter is still read at every sample, so a change from another
    // thread takes effect at the next sample.
    bool cached = false;
    float volSeen = 0.0f, angleSeen = 0.0f, pitchSeen = 0.0f, verbSeen = 0.0f;
    float depthDb = 0.0f, maxDelaySeconds = 0.0f, swingSamples = 0.0f;
    bool bypassDelay = false;
    double verbHalf = 0.0;
    Panning approachPanning {}, recedePanning {};

    for (int s = 0; s < numSamples; ++s)
    {
        auto& track = _track[(size_t) s];

        // The faders and delay lines restart when each channel reaches this sample.
        track.restart = _counter.load() >= _cycleLength.load();
        if (track.restart)
            startCycle();

        if (tempoValid && static_cast<int> (_bpm * 100.0f) != tempoMark)
            _bpm = hostBpm;

        const float vol = _vol;
        if (! cached || ! sameBits (vol, volSeen))
        {
            volSeen = vol;
            depthDb = levelDepthDb (vol);
        }

        const float angle = _angle;
        if (! cached || ! sameBits (angle, angleSeen))
        {
            angleSeen = angle;
            approachPanning = panningFor (angle, true);
            recedePanning = panningFor (angle, false);
        }

        const float pitch = _pitch;
        if (! cached || ! sameBits (pitch, pitchSeen))
        {
            pitchSeen = pitch;
            const float pitchFraction = pitch / 100.0f;
            maxDelaySeconds = pitchFraction * 0.05f;
            bypassDelay = pitchFraction < 0.005f;
            swingSamples = maxDelaySeconds * _sampleRate;
        }

        const float verb = _verb;
        if (! cached || ! sameBits (verb, verbSeen))
        {
            verbSeen = verb;
            verbHalf = static_cast<double> (verb / 100.0f) * 0.5;
        }

        cached = true;

        const int counter = _counter;
        const int cycleLength = _cycleLength;
        const auto pos = positionAt (counter, cycleLength);
        track.approach = pos.approach;
        track.levelDb = trajectoryDb (pos, depthDb);

        track.swingSamples = swingSamples;
        track.phase = static_cast<float> (counter) / static_cast<float> (cycleLength);
        track.bypassDelay = bypassDelay;
        track.verbWeight = static_cast<float> (verbHalf * static_cast<double> (pos.distance));

        const auto& panning = pos.approach ? approachPanning : recedePanning;
        track.scaledParity = panning.scaledParity;
        track.panK = panning.k;
        track.closeness = pos.approach ? pos.t : 1.0f - pos.u;
        track.filterWeight = pos.approach ? 1.0f - pos.t : pos.u;
        track.filterRest = 1.0f - track.filterWeight;

        // The fade-out test uses the delay swing as the previous delay step left it: for
        // the direct path of the first channel that is the previous sample's swing.
        track.closingBefore = ! pos.approach && inClosingStretch (counter, cycleLength);
        if (anyChannel)
            _maxDelaySeconds = maxDelaySeconds;
        track.closingNow = ! pos.approach && inClosingStretch (counter, cycleLength);

        // At the first sample of a half the other half's faders rewind.
        track.rewind = anyChannel && enterHalf (pos.approach);

        _counter = counter + 1;
    }

    // The calls into the maths library on their own: a loop this small lets the processor
    // overlap the calls of several samples.
    for (int s = 0; s < numSamples; ++s)
    {
        auto& track = _track[(size_t) s];
        track.gain = juce::Decibels::decibelsToGain (track.levelDb);
        track.delay = dopplerDelay (track.swingSamples, track.phase, longestDelay);
        // Both lines have the same length, so one tap serves both.
        track.tap = _directDelay.tapFor (track.delay);
    }
}

template <typename SampleType>
void Tarnwell<SampleType>::processChannel (int channel, SampleType* samples, const SampleType* send,
                                           int numSamples) noexcept
{
    auto direct = loadPath (false, channel);
    auto reverb = loadPath (true, channel);
    auto directLine = _directDelay.getChannel (channel);
    auto reverbLine = _reverbDelay.getChannel (channel);

    // The first channel of a sample still reads at the previous sample's delay; every
    // later channel reads at this sample's.
    const bool first = channel == 0;
    auto directTap = _directDelay.getTap();
    auto reverbTap = _reverbDelay.getTap();

    for (int s = 0; s < numSamples; ++s)
    {
        const auto& track = _track[(size_t) s];

        if (track.restart)
        {
            direct.restart();
            reverb.restart();
            directLine.clear();
            reverbLine.clear();
        }

        if (track.rewind)
        {
            direct.rewind (! track.approach);
            reverb.rewind (! track.approach);
        }

        if (samples == nullptr)
            continue;

        SampleType a = direct.level (samples[s], track.approach, track.gain,
                                     first ? track.closingBefore : track.closingNow);
        if (channel == track.scaledParity)
            a = (1.0f - track.panK) * a + a * track.panK * track.closeness;
        const SampleType directOut = direct.filterByDistance (a, track.approach, track.filterWeight, track.filterRest);

        const SampleType b = reverb.level (send[s], track.approach, track.gain, track.closingNow);
        const SampleType reverbOut = reverb.filterByDistance (b, track.approach, track.filterWeight, track.filterRest);

        if (! first)
            directTap = reverbTap = track.tap;

        const SampleType directDelayed = directLine.pop (directTap);
        directLine.push (directOut);
        const SampleType reverbDelayed = reverbLine.pop (reverbTap);
        reverbLine.push (reverbOut);

        if (first)
            directTap = reverbTap = track.tap;

        const SampleType p = track.bypassDelay ? directOut : directDelayed;
        const SampleType q = track.bypassDelay ? reverbOut : reverbDelayed;
        samples[s] = (1.0f - track.verbWeight) * p + track.verbWeight * q;
    }

    storePath (direct, false, channel);
    storePath (reverb, true, channel);
    _directDelay.getChannel (channel) = directLine;
    _reverbDelay.getChannel (channel) = reverbLine;
}

template class Tarnwell<float>;
