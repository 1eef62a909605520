/*
 * Reads and writes the WAV files the renderer uses, and converts audio between sample rates.
 * readWavFile checks each way a file can be unusable in turn and returns a one-line reason naming
 * the path. writeFloatWavFile writes 32-bit float and then reads the file back to confirm that
 * what is on disk is whole. resample runs JUCE's windowed-sinc interpolator on each channel,
 * compensates for its delay and its gain, and replaces the buffer in place.
 */
#include "AudioFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace tarnwell::render
{
juce::Result readWavFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    const auto path = file.getFullPathName();

    // The folder and missing-file checks come first so their messages are specific rather than a
    // generic open failure.
    if (file.isDirectory())
        return juce::Result::fail ("cannot read " + path + ": it is a folder");

    if (! file.existsAsFile())
        return juce::Result::fail ("cannot read " + path + ": no such file");

    juce::WavAudioFormat wav;
    auto stream = file.createInputStream();

    if (stream == nullptr)
        return juce::Result::fail ("cannot read " + path + ": the file cannot be opened");

    // release() hands the stream over. With the true flag it is deleted even when the format is
    // not recognised; otherwise the reader owns it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return juce::Result::fail ("cannot read " + path + ": not a WAV file");

    if (reader->numChannels != 1 && reader->numChannels != 2)
        return juce::Result::fail ("cannot render " + path + ": it has " + juce::String (reader->numChannels)
                                   + " channels, and only mono and stereo are supported");

    if (reader->lengthInSamples <= 0)
        return juce::Result::fail ("cannot render " + path + ": it holds no samples");

    // Lengths above half of the int range are refused; the cast to int below relies on the length
    // fitting.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        return juce::Result::fail ("cannot render " + path + ": it is too long");

    // The check is written as a negation so that a NaN rate fails too.
    if (! (reader->sampleRate > 0.0))
        return juce::Result::fail ("cannot read " + path + ": its sample rate is not valid");

    const auto length = static_cast<int> (reader->lengthInSamples);
    // The buffer is sized to exactly the file's channel count and length before reading from
    // sample 0.
    audio.setSize (static_cast<int> (reader->numChannels), length);

    // Both channel flags are true so a stereo file fills both channels.
    if (! reader->read (&audio, 0, length, 0, true, true))
        return juce::Result::fail ("cannot read " + path + ": the sample data is cut short or damaged");

    sampleRate = reader->sampleRate;
    return juce::Result::ok();
}

juce::Result writeFloatWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // A failure whose status message is empty still gets a reason.
    const auto failure = [&file] (const juce::String& reason)
    {
        return juce::Result::fail ("cannot write " + file.getFullPathName() + ": "
                                   + (reason.isNotEmpty() ? reason : juce::String ("the data could not be written")));
    };

    juce::WavAudioFormat wav;

    {
        // A large buffer: the file is written in one go and may be hundreds of megabytes.
        auto stream = std::make_unique<juce::FileOutputStream> (file, 1 << 20);

        // JUCE's FileOutputStream opens an existing file at its end. Rewinding and truncating
        // makes this write replace an old file instead of appending to it.
        if (! stream->openedOk() || ! stream->setPosition (0) || ! stream->truncate().wasOk())
            return failure (stream->getStatus().getErrorMessage());

        // This pointer is kept so the stream's status can still be read after ownership moves to
        // the writer.
        auto* const streamPointer = stream.get();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (streamPointer, sampleRate,
                                                                              static_cast<unsigned int> (audio.getNumChannels()),
                                                                              32, {}, 0));
        if (writer == nullptr)
            return failure ("no WAV writer for this format");

        // The stream is released only once the writer exists, so the early return above still
        // frees it.
        stream.release(); // the writer owns it now

        // flush pushes the samples out before the status is checked, so a write error the stream
        // recorded surfaces here.
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush()
            || streamPointer->getStatus().failed())
            return failure (streamPointer->getStatus().getErrorMessage());
    }

    // The header is rewritten when the writer closes; a full disk would show up here.
    std::unique_ptr<juce::AudioFormatReader> check (wav.createReaderFor (file.createInputStream().release(), true));

    // The inner block has ended, so the writer has closed the file. Reading it back confirms the
    // length, channel count and 32-bit float format actually on disk.
    if (check == nullptr || check->lengthInSamples != audio.getNumSamples()
        || check->numChannels != static_cast<unsigned int> (audio.getNumChannels()) || ! check->usesFloatingPointData
        || check->bitsPerSample != 32)
        return failure ("the file on disk is incomplete");

    return juce::Result::ok();
}

void resample (juce::AudioBuffer<float>& audio, double fromRate, double toRate)
{
    // Equal rates leave the buffer untouched.
    if (juce::exactlyEqual (fromRate, toRate))
        return;

    const double ratio = fromRate / toRate; // input samples per output sample
    const int inputLength = audio.getNumSamples();
    // Example: 48000 samples converted from 48000 Hz to 44100 Hz gives a ratio of about 1.088 and
    // 44100 output samples.
    const int outputLength = static_cast<int> (std::round (inputLength * toRate / fromRate));

    // The interpolator answers a fixed number of input samples late; the output starts
    // that much later and the input is padded with silence to feed it.
    const int skip = static_cast<int> (std::round (juce::WindowedSincInterpolator::getBaseLatency() / ratio));
    // Extra outputs are made so that outputLength remain after the first skip are dropped.
    const int produced = outputLength + skip;
    // This is enough input to produce every output at this ratio, plus an eight-sample margin. The
    // jmax below keeps room for the whole original when that is longer.
    const int paddedLength = static_cast<int> (std::ceil (ratio * produced)) + 8;

    juce::AudioBuffer<float> padded (audio.getNumChannels(), juce::jmax (paddedLength, inputLength));
    // The buffer is cleared so everything past the copied input is silence.
    padded.clear();
    juce::AudioBuffer<float> result (audio.getNumChannels(), outputLength);
    std::vector<float> scratch ((size_t) produced);

    // JUCE's kernel passes a steady signal slightly below unity (0.99); measuring
    // that once and dividing it out keeps the level as it was.
    const float gain = [ratio]
    {
        // Enough output for the whole kernel to rest on the steady input.
        std::vector<float> out ((size_t) std::ceil (250.0 / ratio) + 4);
        // A run of ones long enough to feed every output sample.
        std::vector<float> ones ((size_t) std::ceil (ratio * (double) out.size()) + 8, 1.0f);
        juce::WindowedSincInterpolator interpolator;
        interpolator.process (ratio, ones.data(), out.data(), static_cast<int> (out.size()));
        // The last output, made wholly from steady input, is the interpolator's gain at this
        // ratio.
        return out.back();
    }();

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        padded.copyFrom (ch, 0, audio, ch, 0, inputLength);
        // A fresh interpolator per channel keeps the previous channel's history out.
        juce::WindowedSincInterpolator interpolator;
        interpolator.process (ratio, padded.getReadPointer (ch), scratch.data(), produced);
        // Dropping the first skip outputs realigns the signal with the input, and scaling by 1 /
        // gain restores the level.
        result.copyFrom (ch, 0, scratch.data() + skip, outputLength, 1.0f / gain);
    }

    // The buffer now has the new length; callers must treat it as being at toRate from here on.
    audio = std::move (result);
}
} // namespace tarnwell::render
