#include "AudioFiles.h"
#include "DemoSignal.h"
#include "PassPicture.h"
#include "RenderTestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace tarnwell::render
{
using namespace tarnwell::render::test;

namespace
{
    /** Writes a file in the given WAV sample format through JUCE's own writer. */
    void writeWavWithBits (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate,
                                                                              (unsigned int) audio.getNumChannels(), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    float rms (const juce::AudioBuffer<float>& audio, int channel, int start, int length)
    {
        double sum = 0.0;

        for (int s = start; s < start + length; ++s)
            sum += static_cast<double> (audio.getSample (channel, s)) * audio.getSample (channel, s);

        return static_cast<float> (std::sqrt (sum / length));
    }
} // namespace

//==============================================================================
TEST (RenderAudioFiles, FloatWavKeepsEverySampleExactly)
{
    const ScratchFolder folder;

    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        auto audio = makeTestSignal (channels, 3001, 48000.0);
        audio.setSample (0, 7, 1.75f); // beyond full scale: float files keep it
        audio.setSample (0, 8, 1.0e-30f);

        const auto file = folder.file ("round-trip.wav");
        ASSERT_TRUE (writeFloatWavFile (file, audio, 48000.0).wasOk());

        double rate = 0.0;
        const auto back = readWav (file, &rate);
        EXPECT_EQ (rate, 48000.0);
        ASSERT_EQ (back.getNumChannels(), channels);
        ASSERT_EQ (back.getNumSamples(), audio.getNumSamples());

        for (int ch = 0; ch < channels; ++ch)
            for (int s = 0; s < audio.getNumSamples(); ++s)
                ASSERT_EQ (back.getSample (ch, s), audio.getSample (ch, s)) << ch << " " << s;
    }
}

TEST (RenderAudioFiles, IntegerWavFilesAreReadToo)
{
    const ScratchFolder folder;
    const auto file = folder.file ("pcm16.wav");
    writeWavWithBits (file, makeSine (1, 1000, 441.0, 44100.0, 0.5f), 44100.0, 16);

    double rate = 0.0;
    const auto audio = readWav (file, &rate);
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (audio.getNumSamples(), 1000);
    EXPECT_NEAR (audio.getSample (0, 25), 0.5f, 1.0f / 32768.0f); // a quarter period of 441 Hz
}

TEST (RenderAudioFiles, UnusableInputsAreRefusedWithTheirReason)
{
    const ScratchFolder folder;
    folder.file ("text.wav").replaceWithText ("RIFF? no, just text");
    folder.file ("empty.wav").create();
    writeWavWithBits (folder.file ("six.wav"), juce::AudioBuffer<float> (6, 100), 48000.0, 24);
    writeWavWithBits (folder.file ("silent.wav"), juce::AudioBuffer<float> (2, 0), 48000.0, 24);
    folder.file ("folder.wav").createDirectory();

    const std::pair<const char*, const char*> cases[] {
        { "missing.wav", "no such file" },
        { "text.wav", "not a WAV file" },
        { "empty.wav", "not a WAV file" },
        { "six.wav", "it has 6 channels, and only mono and stereo are supported" },
        { "silent.wav", "it holds no samples" },
        { "folder.wav", "it is a folder" },
    };

    for (const auto& [name, reason] : cases)
    {
        SCOPED_TRACE (name);
        juce::AudioBuffer<float> audio;
        double rate = 0.0;
        const auto result = readWavFile (folder.file (name), audio, rate);
        ASSERT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (folder.file (name).getFullPathName()));
        EXPECT_TRUE (result.getErrorMessage().endsWith (reason)) << result.getErrorMessage();
    }
}

//==============================================================================
TEST (RenderAudioFiles, ResamplingKeepsDurationPitchAndLevel)
{
    struct Case
    {
        double from, to;
    };

    for (const auto& c : { Case { 44100.0, 48000.0 }, Case { 48000.0, 44100.0 }, Case { 44100.0, 96000.0 } })
    {
        SCOPED_TRACE (juce::String (c.from) + " to " + juce::String (c.to));
        constexpr double hz = 1000.0;
        auto audio = makeSine (2, static_cast<int> (c.from / 2), hz, c.from, 0.5f);
        resample (audio, c.from, c.to);

        ASSERT_EQ (audio.getNumSamples(), static_cast<int> (std::round (c.to / 2)));

        // In the steady middle the result is the same sine at the new rate: the best
        // fitting amplitude and phase (by projection on sine and cosine) give level
        // and timing; the timing may be off by less than one sample of the new rate.
        const int from = static_cast<int> (c.to * 0.05), to = static_cast<int> (c.to * 0.45);
        double inPhase = 0.0, quadrature = 0.0;

        for (int s = from; s < to; ++s)
        {
            const double angle = juce::MathConstants<double>::twoPi * hz * s / c.to;
            inPhase += audio.getSample (1, s) * std::sin (angle);
            quadrature += audio.getSample (1, s) * std::cos (angle);
        }

        const double amplitude = 2.0 * std::hypot (inPhase, quadrature) / (to - from);
        const double delaySamples = -std::atan2 (quadrature, inPhase) / juce::MathConstants<double>::twoPi * c.to / hz;
        EXPECT_NEAR (amplitude, 0.5, 0.005);
        EXPECT_LT (std::abs (delaySamples), 1.0);

        double worst = 0.0;
        for (int s = from; s < to; ++s)
        {
            const double fitted = amplitude * std::sin (juce::MathConstants<double>::twoPi * hz * (s - delaySamples) / c.to);
            worst = juce::jmax (worst, std::abs (audio.getSample (1, s) - fitted));
        }

        EXPECT_LT (worst, 0.002); // nothing but the sine
    }
}

//==============================================================================
TEST (RenderDemoSignal, IsCentredSteadyAndRepeatable)
{
    const auto demo = makeDemoSignal (44100.0, 2.0);
    ASSERT_EQ (demo.getNumChannels(), 2);
    ASSERT_EQ (demo.getNumSamples(), 88200);

    // The pass alone should move the source: left and right are the same.
    for (int s = 0; s < demo.getNumSamples(); ++s)
        ASSERT_EQ (demo.getSample (0, s), demo.getSample (1, s)) << s;

    // Loud enough to see, clear of the soft clipper's limit.
    EXPECT_LT (demo.getMagnitude (0, 0, demo.getNumSamples()), 0.75f);

    // Every quarter of a second holds the same mix of tone and burst.
    for (int quarter = 0; quarter < 8; ++quarter)
        EXPECT_NEAR (rms (demo, 0, quarter * 11025, 11025), rms (demo, 0, 11025, 11025), 0.01f) << quarter;

    // Starts and ends without a click.
    EXPECT_EQ (demo.getSample (0, 0), 0.0f);
    EXPECT_EQ (demo.getSample (0, demo.getNumSamples() - 1), 0.0f);

    const auto again = makeDemoSignal (44100.0, 2.0);
    for (int s = 0; s < demo.getNumSamples(); ++s)
        ASSERT_EQ (again.getSample (0, s), demo.getSample (0, s)) << s;
}

TEST (RenderDemoSignal, CarriesNothingAboveWhatTheRateHolds)
{
    // At 8 kHz the tone's harmonics must stop below 4 kHz: a harmonic above would fold
    // back between the others. 220 Hz harmonics sit at whole multiples; a folded one
    // would not. The bursts are removed by taking a stretch between two of them.
    constexpr double rate = 8000.0;
    const auto demo = makeDemoSignal (rate, 1.0);
    const int start = 1000, length = 800; // 60 ms after a burst, 100 ms long
    double worstOffHarmonic = 0.0, fundamental = 0.0;

    for (double hz = 50.0; hz < rate / 2; hz += 10.0)
    {
        double re = 0.0, im = 0.0;

        for (int s = start; s < start + length; ++s)
        {
            const double window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (s - start) / length);
            re += window * demo.getSample (0, s) * std::cos (juce::MathConstants<double>::twoPi * hz * s / rate);
            im += window * demo.getSample (0, s) * std::sin (juce::MathConstants<double>::twoPi * hz * s / rate);
        }

        const double magnitude = std::hypot (re, im);
        const double nearestHarmonic = 220.0 * std::round (hz / 220.0);

        if (juce::exactlyEqual (hz, 220.0))
            fundamental = magnitude;
        else if (std::abs (hz - nearestHarmonic) >= 60.0)
            worstOffHarmonic = juce::jmax (worstOffHarmonic, magnitude);
    }

    EXPECT_LT (worstOffHarmonic, fundamental * 0.01); // 40 dB down
}

//==============================================================================
TEST (RenderPicture, IsAPngOfTheFixedSize)
{
    for (const int channels : { 1, 2 })
    {
        PassPictureInfo info;
        info.title = "title";
        info.details.add ("details");
        info.sampleRate = 44100.0;
        info.cycleLength = 44100;

        const auto png = encodePng (drawPassPicture (makeTestSignal (channels, 44100 * 3, 44100.0), info));
        const auto image = juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());

        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 1600);
        EXPECT_EQ (image.getHeight(), 940);
    }
}
} // namespace tarnwell::render
