#pragma once

#include "CrossFader.h"
#include "DopplerDelayLine.h"
#include "LowPassFilter.h"
#include "Parameters.h"
#include "StereoReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <limits>
#include <vector>

/** A value that one thread writes and another reads, each access whole and never
    blocking. Relaxed ordering: no field relies on the order of another's update.
*/
template <typename T>
class RelaxedAtomic final
{
public:
    constexpr RelaxedAtomic (T initial = {}) noexcept : value (initial) {}

    RelaxedAtomic& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    operator T() const noexcept { return load(); }
    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
    static_assert (std::atomic<T>::is_always_lock_free);
};

//==============================================================================
/** The pass-by engine: a source that approaches and recedes once per cycle, heard
    through a level trajectory, angle panning, distance filtering, a Doppler delay
    and a reverb blend.

    Real-time contract: prepare() allocates (message thread, no block running);
    process() never allocates, locks or does I/O. The parameter fields and the two
    cycle counters may be written and read from other threads at any time.
*/
template <typename SampleType>
class Tarnwell final
{
public:
    Tarnwell();

    //==============================================================================
    /** Sets up faders, reverb, filters and delay lines for the host's stream and
        restarts the cycle. `maximumBlockSize` sizes the scratch buffers; a longer block
        is processed in pieces of that size, with the same result. The pass-by is mono
        or stereo: `numChannels` above 2 prepares two. */
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    /** Runs the pass-by over one block, in place on `wet` (the block after the input
        stage). Channels beyond the prepared count are left as they are. */
    void process (juce::AudioBuffer<SampleType>& wet, float hostBpm, bool isPlaying) noexcept;

    /** Input stage, in place on the first `numChannels` channels of the host's block:
        "input" gain, then the soft clipper. */
    void processInputStage (juce::AudioBuffer<SampleType>& buffer, int numChannels) noexcept;

    /** Dry/wet mix by "mix", "output" gain and the soft clipper, in place on
        `numSamples` samples of `buffer` from `startSample`; `wet` holds the processed
        copy of that stretch from its sample 0. */
    void processOutputStage (juce::AudioBuffer<SampleType>& buffer, int startSample, int numSamples,
                             const juce::AudioBuffer<SampleType>& wet, int numChannels) noexcept;

    //==============================================================================
    /** The soft clipper of both gain stages. */
    static SampleType softClip (SampleType y) noexcept;

    /** Angle panning: in each half of the cycle one channel parity is scaled by
        (1 - k) + k * closeness, closeness running from 0 at the far ends to 1 at the
        middle; the other parity is left alone. */
    struct Panning
    {
        int scaledParity;
        float k;
    };
    static Panning panningFor (float angle, bool approach) noexcept;

    /** The Doppler delay in samples at `phase` (counter / cycle length) of the cycle: a
        cosine swing over `swingSamples`, longest at a quarter of the cycle and shortest at
        three quarters, limited to 1 to `longestDelay` samples. */
    static float dopplerDelay (float swingSamples, float phase, float longestDelay) noexcept;

    int getCycleLength() const noexcept { return _cycleLength; }
    int getCounter() const noexcept { return _counter; }
    int getPreparedChannels() const noexcept { return _preparedChannels; }
    int getPreparedBlockSize() const noexcept { return _preparedBlockSize; }

    //==============================================================================
    // Parameter snapshot, written by the processor whenever a parameter changes.
    float _sampleRate = 44100.0f;
    float _bpm = 120.0f;
    RelaxedAtomic<float> _angle { 45.0f };
    RelaxedAtomic<int> _syncIndex { 16 };
    RelaxedAtomic<float> _speedMs { 500.0f };
    RelaxedAtomic<bool> _syncOn { true };
    RelaxedAtomic<float> _vol { 50.0f };
    RelaxedAtomic<float> _pitch { 50.0f };
    RelaxedAtomic<float> _verb { 50.0f };
    RelaxedAtomic<float> _inputDb { 0.0f };
    RelaxedAtomic<float> _mix { 100.0f };
    RelaxedAtomic<float> _outputDb { 0.0f };

    // Written by the audio thread, read by the editor's diagram.
    RelaxedAtomic<int> _cycleLength { 44100 };
    RelaxedAtomic<int> _counter { 0 };

    //==============================================================================
    /** The level trajectory with the fade-in and fade-out of the cycle, for one sample of
        one path at the current position: the engine's level stage taken on its own. */
    SampleType _applyVolChange (SampleType sample, int channel, bool reverbPath) noexcept;

private:
    /** Starts a new cycle: new length, counter 0, faders rewound, delay lines cleared. */
    void _refreshCounter() noexcept;

    //==============================================================================
    struct GainCache
    {
        float gainFor (float db) noexcept;
        float lastDb = std::numeric_limits<float>::quiet_NaN();
        float gain = 1.0f;
    };

    struct Position
    {
        float half;
        bool approach;
        float t, u;
        float distance;
    };

    /** What the position gives every channel at one sample of a chunk. */
    struct SampleTrack
    {
        float gain, closeness, filterWeight, filterRest, verbWeight, panK, delay;
        float levelDb, swingSamples, phase; // what gain and delay are worked out from
        DopplerDelayLine::Tap tap;
        int scaledParity;
        bool approach, closingBefore, closingNow, bypassDelay;
        bool restart, rewind;
    };

    /** One path (direct or reverb) of one channel: its faders and filters, copied out of
        the engine for a chunk so that they stay in registers. */
    struct PathState
    {
        SampleType level (SampleType sample, bool approach, float gain, bool closing) noexcept;
        SampleType filterByDistance (SampleType a, bool approach, float w, float rest) noexcept;
        void rewind (bool approachHalf) noexcept;
        void restart() noexcept;

        CrossFader fadeIn, fadeOut, switchIn;
        LowPassFilter::Section lowPass2400, lowPass7000;
    };

    Position positionAt (int counter, int cycleLength) const noexcept;
    static float levelDepthDb (float vol) noexcept;
    static float trajectoryDb (const Position& pos, float depthDb) noexcept;
    void startCycle() noexcept;
    bool enterHalf (bool approach) noexcept;
    bool inClosingStretch (int counter, int cycleLength) const noexcept;
    PathState loadPath (bool reverbPath, int channel) noexcept;
    void storePath (const PathState& path, bool reverbPath, int channel) noexcept;
    void processChunk (juce::AudioBuffer<SampleType>& wet, int startSample, int numSamples, float hostBpm) noexcept;
    void trackChunk (int numSamples, bool anyChannel, float hostBpm) noexcept;
    void processChannel (int channel, SampleType* samples, const SampleType* send, int numSamples) noexcept;

    //==============================================================================
    std::array<CrossFader, 12> _faders;
    StereoReverb _reverb;
    juce::Reverb::Parameters _reverbParameters;
    juce::AudioBuffer<SampleType> _reverbBuffer;
    std::array<LowPassFilter, 8> _filters;
    DopplerDelayLine _directDelay;
    DopplerDelayLine _reverbDelay;
    float _maxDelaySeconds = 0.1f;
    std::vector<SampleTrack> _track;

    GainCache _inputGain, _outputGain;
    bool _approachFadersRewound = true, _recedeFadersRewound = true;
    int _preparedChannels = 0;
    int _preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarnwell)
};
