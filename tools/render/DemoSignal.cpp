/*
 * Builds the demo signal sample by sample from a band-limited sawtooth, read from a wavetable with
 * linear interpolation. A decaying noise burst is added at fixed spacing, the ends are faded in
 * and out, and the result is copied to both channels. The noise comes from a fixed seed, so the
 * same rate and length always give the same buffer.
 */
#include "DemoSignal.h"

#include <cmath>
#include <vector>

namespace tarnwell::render
{
namespace
{
    constexpr double toneHz = 220.0;
    constexpr double highestHarmonicHz = 12000.0;
    constexpr float toneLevel = 0.2f;
    constexpr double burstSpacingSeconds = 0.25;
    constexpr double burstDecaySeconds = 0.012;
    constexpr double burstLengthSeconds = 0.06;
    constexpr float burstLevel = 0.3f;
    constexpr double edgeFadeSeconds = 0.005;

    /** One period of a band-limited sawtooth: its harmonics stop below the highest
        frequency the rate can carry, so nothing folds back. */
    std::vector<float> makeSawtoothTable (int size, double sampleRate)
    {
        // Example at 44100 Hz: min (12000, 19845) / 220 gives 54 harmonics. At 8000 Hz the 0.45
        // limit gives 3600 / 220, so 16.
        const int harmonics = juce::jmax (1, static_cast<int> (juce::jmin (highestHarmonicHz, 0.45 * sampleRate) / toneHz));
        std::vector<double> table ((size_t) size + 1, 0.0);
        double peak = 0.0;

        for (int i = 0; i < size; ++i)
        {
            for (int k = 1; k <= harmonics; ++k)
                table[(size_t) i] += std::sin (juce::MathConstants<double>::twoPi * k * i / size) / k;

            // Tracks the largest magnitude so the table can be scaled to peak at exactly 1.
            peak = juce::jmax (peak, std::abs (table[(size_t) i]));
        }

        table[(size_t) size] = table[0]; // lets the interpolation read one past the end
        std::vector<float> normalised (table.size());

        for (size_t i = 0; i < table.size(); ++i)
            normalised[i] = static_cast<float> (table[i] / peak);

        return normalised;
    }
} // namespace

juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds)
{
    // At least one sample is made, even for zero or negative seconds.
    const int length = juce::jmax (1, static_cast<int> (std::round (seconds * sampleRate)));
    juce::AudioBuffer<float> audio (2, length);

    constexpr int tableSize = 4096;
    const auto table = makeSawtoothTable (tableSize, sampleRate);
    // Table positions advanced per sample; at 44100 Hz, 220 * 4096 / 44100 is about 20.4.
    const double phaseStep = toneHz * tableSize / sampleRate;

    juce::Random random (0x7a12e11);
    const auto burstSpacing = static_cast<int> (std::round (burstSpacingSeconds * sampleRate));
    const auto burstLength = static_cast<int> (std::round (burstLengthSeconds * sampleRate));
    // The per-sample factor that shrinks the burst by e every 12 ms; at 44100 Hz the time constant
    // is about 529 samples.
    const double burstDecay = std::exp (-1.0 / (burstDecaySeconds * sampleRate));
    const double edgeFade = edgeFadeSeconds * sampleRate;

    auto* left = audio.getWritePointer (0);
    double phase = 0.0;
    double burstEnvelope = 0.0;

    for (int s = 0; s < length; ++s)
    {
        const auto index = static_cast<int> (phase);
        const auto fraction = static_cast<float> (phase - index);
        // The wrap below keeps index under tableSize, so index + 1 reads at most the duplicated
        // end entry.
        float sample = toneLevel * (table[(size_t) index] + fraction * (table[(size_t) index + 1] - table[(size_t) index]));

        phase += phaseStep;
        if (phase >= tableSize)
            phase -= tableSize;

        // At 44100 Hz a burst starts every 11025 samples and is cut to silence after 2646.
        const int sinceBurst = s % burstSpacing;
        if (sinceBurst == 0)
            burstEnvelope = 1.0;
        else if (sinceBurst >= burstLength)
            burstEnvelope = 0.0;
        else
            burstEnvelope *= burstDecay;

        // Noise between -1 and 1, scaled by the envelope.
        sample += burstLevel * static_cast<float> (burstEnvelope) * (random.nextFloat() * 2.0f - 1.0f);

        // Short fades at both ends keep the first and last sample free of clicks.
        const double edge = juce::jmin (static_cast<double> (s), static_cast<double> (length - 1 - s));
        // Within about 220 samples of either end at 44100 Hz the level ramps linearly, so the
        // first and last samples are zero.
        if (edge < edgeFade)
            sample *= static_cast<float> (edge / edgeFade);

        left[s] = sample;
    }

    // The right channel is an exact copy of the left, which keeps the signal centred.
    audio.copyFrom (1, 0, audio, 0, 0, length);
    return audio;
}
} // namespace tarnwell::render
