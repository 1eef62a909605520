/*
 * Engine::processBlock applies input gain and a soft clip, runs a copy of the block through
 * process, then mixes dry and wet, applies output gain and clips again. process walks the block
 * one sample at a time through a cycle of cycleLength samples, split at its midpoint into an
 * approaching half and a departing half. Each channel's direct signal goes through applyVolChange,
 * pan, filter and delayStep. A fully wet reverb copy at -9 dB takes the same route, without pan,
 * into its own delay line. counter, the faders and both delay lines persist across blocks, and
 * refreshCounter restarts them when a cycle ends, playback stops or prepare runs.
 */
#pragma once

// A deliberately plain, step-by-step model of the pass-by effect, written straight
// from the design's formulas with JUCE's own delay line and no shortcuts. The shipped
// engine caches and reorders work for speed; every sample it produces must still be
// bit-identical to this model.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace reference
{
// Linear ramp from `from` to `to` over sampleRate * seconds calls, which is 441 calls at the
// defaults. Both ends are read on every call, so a moving target is followed during the ramp. Once
// the ramp finishes it returns `to` until reset.
class Fader
{
public:
    float sampleRate = 44100.0f, seconds = 0.01f;
    int step = 0;
    bool done = false;

    void reset() { step = 0; done = false; }

    float fade (float from, float to)
    {
        if (done)
            return to;
        // The length is truncated, so if it comes out as zero the first call already finishes the
        // ramp.
        const int length = (int) (sampleRate * seconds);
        if (step < length)
        {
            // The weight starts at 0 on the first call. With a length of 441, step 220 gives r ≈
            // 0.499, almost an even blend.
            const float r = (float) step / (float) length;
            ++step;
            return r * to + (1.0f - r) * from;
        }
        done = true;
        return to;
    }
};

// Clamps to [-1, 1], then bends with 1.5y - 0.5y³ in double precision. An input of 0.5 becomes
// 0.6875 and 1 stays 1, so the curve meets the clamp without a step.
inline float softClip (float y)
{
    y = juce::jlimit (-1.0f, 1.0f, y);
    const double d = y;
    y = (float) (1.5 * d - 0.5 * d * d * d);
    return juce::jlimit (-1.0f, 1.0f, y);
}

// Faders and filters are chosen by channel parity, so channels of the same parity share one.
class Engine
{
public:
    // Parameter fields in engine units.
    float angle = 45, speedMs = 500, vol = 50, pitch = 50, verb = 50, inputDb = 0, mix = 100, outputDb = 0;
    // Index into beats. The default 16 selects 2 beats, so at 120 bpm and 44100 Hz a cycle lasts
    // 44100 samples.
    int syncIndex = 16;
    bool syncOn = true;

    float sampleRate = 44100, bpm = 120;
    // counter is the position inside the current cycle; only refreshCounter recomputes
    // cycleLength.
    int cycleLength = 44100, counter = 0;
    // Written by delayStep from pitch. applyVolChange reads whatever the last delayStep call left,
    // which is 0.1 before the first call.
    float maxDelaySeconds = 0.1f;

    void prepare (double rate, int blockSize, int channels)
    {
        sampleRate = (float) rate;
        refreshCounter();
        for (auto& f : faders)
            f.sampleRate = sampleRate;
        reverb.setSampleRate (sampleRate);
        juce::Reverb::Parameters p;
        p.roomSize = 0.8f;
        p.damping = 0.1f;
        p.wetLevel = 1.0f;
        p.dryLevel = 0.0f;
        reverb.setParameters (p);
        // Indices 0-1 and 4-5 are the 2400 Hz low-passes of the direct and reverb paths, and 2-3
        // and 6-7 their 7000 Hz ones. Each pair is split by channel parity, matching the lookups
        // in filter.
        const float cutoffs[] = { 2400, 2400, 7000, 7000, 2400, 2400, 7000, 7000 };
        for (int i = 0; i < 8; ++i)
        {
            filters[(size_t) i].reset();
            *filters[(size_t) i].coefficients = *juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, cutoffs[i], 0.7f);
        }
        const juce::dsp::ProcessSpec spec { rate, (juce::uint32) blockSize, (juce::uint32) channels };
        for (auto* line : { &direct, &reverbLine })
        {
            line->prepare (spec);
            // Ten seconds of capacity, the same upper bound that delayStep clamps the delay to.
            line->setMaximumDelayInSamples ((int) (sampleRate * 10.0f));
        }
        reverb.reset();
        direct.reset();
        reverbLine.reset();
    }

    void refreshCounter()
    {
        // Free-running length comes from speedMs. When sync is on it is replaced by beats at the
        // stored bpm, e.g. 60 / 120 * 2 = 1 s, which is 44100 samples at 44100 Hz.
        cycleLength = (int) ((speedMs / 1000.0f) * sampleRate);
        if (syncOn)
            cycleLength = (int) (sampleRate * ((60.0f / bpm) * beats[(size_t) syncIndex]));
        // Restarting the cycle also restarts every fade and empties both delay lines, so each
        // cycle begins from the same state.
        counter = 0;
        for (auto& f : faders)
            f.reset();
        direct.reset();
        reverbLine.reset();
    }

    float applyVolChange (float sample, int channel, bool reverbPath)
    {
        // D is the maximum attenuation in dB, so vol 50 gives -16 dB. The gain rises from D to 0
        // dB across the first half and falls back to D across the second.
        const float D = vol / 100.0f * -32.0f;
        const float N = (float) cycleLength, half = N * 0.5f, c = (float) counter;
        const int h = (int) half;
        const int parity = channel % 2;
        float result;
        if (counter < h)
        {
            const float g = juce::Decibels::decibelsToGain (D * (1.0f - c / half));
            // Fader 0/1 (direct) or 4/5 (reverb) fades the signal in from silence over the first
            // 10 ms of the approach. Meanwhile every departure fader is reset so it ramps again in
            // the next departure.
            result = faders[(size_t) ((reverbPath ? 4 : 0) + parity)].fade (0.0f, g * sample);
            for (int i : { 2, 3, 6, 7, 8, 9, 10, 11 })
                faders[(size_t) i].reset();
        }
        else
        {
            const float g = juce::Decibels::decibelsToGain (D * ((c - half) / half));
            // Fades to silence over the last (maxDelaySeconds + 10 ms) of the cycle using fader
            // 2/3 or 6/7. With pitch 50 at 44100 Hz that is 0.035 * 44100 ≈ 1543 samples.
            if (c >= N - (maxDelaySeconds + 0.01f) * sampleRate)
                result = faders[(size_t) ((reverbPath ? 6 : 2) + parity)].fade (g * sample, 0.0f);
            else
                result = g * sample;
            for (int i : { 0, 1, 4, 5 })
                faders[(size_t) i].reset();
        }
        return result;
    }

    void process (juce::AudioBuffer<float>& wet, float hostBpm, bool isPlaying)
    {
        if (! isPlaying)
        {
            refreshCounter();
            return;
        }

        // The reverb gets the block before any per-sample processing, and only when there are at
        // least two channels. With fewer channels, this buffer is just the dry copy at -9 dB.
        reverbBuffer.makeCopyOf (wet);
        if (reverbBuffer.getNumChannels() >= 2 && reverbBuffer.getNumSamples() >= 1)
            reverb.processStereo (reverbBuffer.getWritePointer (0), reverbBuffer.getWritePointer (1), reverbBuffer.getNumSamples());
        reverbBuffer.applyGain (juce::Decibels::decibelsToGain (-9.0f));

        if (wet.getNumSamples() == 0)
            return;
        // Tempo is compared at 0.01 bpm resolution. A change is stored in bpm but alters
        // cycleLength only at the next refreshCounter.
        const int mark = (int) (hostBpm * 100.0f);

        for (int s = 0; s < wet.getNumSamples(); ++s)
        {
            if (counter >= cycleLength)
                refreshCounter();
            if ((int) (bpm * 100.0f) != mark)
                bpm = hostBpm;

            const float half = (float) cycleLength * 0.5f;
            const int h = (int) half;
            const bool approach = counter < h;
            // t runs from 0 to 1 across the first half and u from 0 to 1 across the second; each
            // is used only in its own half.
            const float t = (float) counter / half, u = ((float) counter - half) / half;

            for (int ch = 0; ch < wet.getNumChannels(); ++ch)
            {
                const int parity = ch % 2;
                const float x = wet.getSample (ch, s), r = reverbBuffer.getSample (ch, s);

                float a = applyVolChange (x, ch, false);
                a = pan (a, parity, approach, t, u);
                a = filter (a, parity, false, approach, t, u);
                const float directDelayed = delayStep (direct, ch, a);

                float b = applyVolChange (r, ch, true);
                b = filter (b, parity, true, approach, t, u);
                const float reverbDelayed = delayStep (reverbLine, ch, b);

                // Below pitch 0.5 the delay output is ignored, but delayStep still runs, so both
                // lines keep being fed.
                const bool bypass = pitch / 100.0f < 0.005f;
                const float p = bypass ? a : directDelayed, q = bypass ? b : reverbDelayed;
                // The reverb share is full at both ends of the cycle and zero at the midpoint;
                // verb 50 gives at most 0.25.
                const float dw = approach ? 1.0f - t : u;
                const float wv = (float) ((double) (verb / 100.0f) * 0.5 * (double) dw);
                wet.setSample (ch, s, (1.0f - wv) * p + wv * q);
            }
            ++counter;
        }
    }

    void processBlock (juce::AudioBuffer<float>& buffer, float hostBpm, bool isPlaying)
    {
        // The dry signal for the final mix is this gain-staged, clipped input rather than the raw
        // one.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int s = 0; s < buffer.getNumSamples(); ++s)
                buffer.setSample (ch, s, softClip (buffer.getSample (ch, s) * juce::Decibels::decibelsToGain (inputDb)));

        juce::AudioBuffer<float> wet;
        wet.makeCopyOf (buffer);
        process (wet, hostBpm, isPlaying);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int s = 0; s < buffer.getNumSamples(); ++s)
            {
                // mix 100 outputs only the processed signal; output gain comes after the mix and
                // before the final clip.
                const float m = mix / 100.0f;
                float y = buffer.getSample (ch, s) * (1.0f - m) + wet.getSample (ch, s) * m;
                y = y * juce::Decibels::decibelsToGain (outputDb);
                buffer.setSample (ch, s, softClip (y));
            }
    }

private:
    // The angle picks a quadrant, which decides which channel parity is scaled and in which half;
    // the other parity passes unchanged. The scaled gain moves from 1 - k to 1 over the approach
    // and back to 1 - k over the departure. At angle 45, k = 0.5, so it goes from 0.5 to 1.
    float pan (float a, int parity, bool approach, float t, float u) const
    {
        int scaled;
        float k;
        if (angle < 90) { scaled = approach ? 1 : 0; k = 1.0f - angle / 90.0f; }
        else if (angle < 180) { scaled = approach ? 0 : 1; k = (angle - 90.0f) / 90.0f; }
        else if (angle < 270) { scaled = approach ? 0 : 1; k = 1.0f - (angle - 180.0f) / 90.0f; }
        else { scaled = approach ? 1 : 0; k = (angle - 270.0f) / 90.0f; }

        if (parity != scaled)
            return a;
        return approach ? (1.0f - k) * a + a * k * t : (1.0f - k) * a + a * k * (1.0f - u);
    }

    // While approaching, the 2400 Hz output is blended out as t rises. While departing, fader 8/9
    // or 10/11 crossfades to the 7000 Hz output over 10 ms, then the 2400 Hz filter is blended
    // back in as u rises. The 2400 Hz filter runs on every sample, so its state carries across the
    // midpoint.
    float filter (float a, int parity, bool reverbPath, bool approach, float t, float u)
    {
        const int base = reverbPath ? 4 : 0;
        auto& lp2400 = filters[(size_t) (base + parity)];
        if (approach)
        {
            const float w = 1.0f - t;
            const float f = lp2400.processSample (a);
            return w * f + (1.0f - w) * a;
        }
        const float e = filters[(size_t) (base + 2 + parity)].processSample (a);
        const float b = faders[(size_t) ((reverbPath ? 10 : 8) + parity)].fade (a, e);
        const float w = u;
        const float f = lp2400.processSample (b);
        return w * f + (1.0f - w) * b;
    }

    // The sample is popped before the new delay is set, so each output follows the delay chosen on
    // the previous call.
    float delayStep (juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>& line, int ch, float x)
    {
        maxDelaySeconds = pitch / 100.0f * 0.05f;
        const float y = line.popSample (ch);
        // A raised cosine over the cycle, with 6.2831855 being 2π as a float. The delay is half
        // the maximum at counter 0, the maximum a quarter in, half at the midpoint and zero three
        // quarters in. With pitch 50 at 44100 Hz the maximum is 1102.5 samples.
        float d = maxDelaySeconds * sampleRate
                  * ((1.0f - std::cos (6.2831855f * ((float) counter / (float) cycleLength + 0.25f))) * 0.5f);
        // At least one sample, so the zero point still reads one sample back; at most the ten
        // seconds that prepare allocated.
        d = juce::jlimit (1.0f, 10.0f * sampleRate, d);
        line.setDelay (d);
        line.pushSample (ch, x);
        return y;
    }

    // Cycle lengths in beats for syncIndex, from 1/24 of a beat up to 32 beats.
    const std::array<float, 22> beats { 1.0f / 24, 1.0f / 16, 3.0f / 32, 1.0f / 12, 1.0f / 8, 3.0f / 16, 1.0f / 6, 1.0f / 4,
                                        3.0f / 8,  1.0f / 3,  1.0f / 2,  3.0f / 4,  2.0f / 3, 1,         3.0f / 2, 4.0f / 3,
                                        2,         3,         4,         8,         16,       32 };
    // Indices 0-1 and 4-5 are approach fade-ins, 2-3 and 6-7 departure fade-outs, and 8-11 filter
    // crossfades. The direct path comes first, and each pair is split by parity.
    std::array<Fader, 12> faders;
    juce::Reverb reverb;
    juce::AudioBuffer<float> reverbBuffer;
    std::array<juce::dsp::IIR::Filter<float>, 8> filters;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> direct, reverbLine;
};
} // namespace reference
