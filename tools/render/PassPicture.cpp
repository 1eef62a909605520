/*
 * Draws a fixed-size picture of one rendered buffer and encodes it as PNG. drawPassPicture first
 * builds an Analysis, holding RMS levels per channel per pixel column and a spectrogram of the
 * channel sum, and writes the spectrogram's pixels straight into an RGB image. Only then, under a
 * static mutex, does it draw the headings, scales, grid, level curves, pass marks and legend with
 * juce::Graphics. All layout comes from the two rectangles levelArea and spectrumArea, which share
 * their x and width so that a time or pass position lands on the same column in both panels.
 * encodePng writes the finished image row by row through libpng and returns an empty block on any
 * failure.
 */
#include "PassPicture.h"

#include <BinaryData.h>
#include <png.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

namespace tarnwell::render
{
namespace
{
    constexpr int imageWidth = 1600;
    constexpr int imageHeight = 940;

    // The level panel starts 96 pixels in and leaves 40 on the right, so it is 1600 - 136 = 1464
    // pixels wide; the spectrum panel below uses the same x and width so the two time axes line
    // up.
    const juce::Rectangle<int> levelArea { 96, 182, imageWidth - 96 - 40, 340 };
    const juce::Rectangle<int> spectrumArea { 96, 590, imageWidth - 96 - 40, 300 };

    // The level swing of a pass is 32 dB at most; six 12 dB steps leave room for quiet input.
    constexpr float levelTopDb = 0.0f, levelBottomDb = -72.0f, levelStepDb = 12.0f;
    // RMS is taken over at least 20 ms, so at 48 kHz at least 960 samples, even when one column
    // covers fewer samples than that.
    constexpr double levelWindowSeconds = 0.02;

    // Colours span this many dB below the loudest cell of the spectrogram; anything quieter takes
    // the darkest colour.
    constexpr float spectrumRangeDb = 90.0f;
    // The frequency axis runs from 30 Hz up to 20 kHz, or up to half the sample rate when that is
    // lower.
    constexpr double lowestHz = 30.0, highestHz = 20000.0;
    // The FFT size is the power of two nearest this length: at 44100 Hz, 0.04 * 44100 = 1764
    // samples, log2 of which is about 10.78, rounding to order 11 and size 2048.
    constexpr double fftSeconds = 0.04;

    // One analysis per two pixels: the frames overlap at any length worth a picture, and
    // the FFTs are most of the picture's cost.
    const int spectrumColumns = spectrumArea.getWidth() / 2;

    // Passes closer than this many pixels would paint the level plot over with lines.
    constexpr float minimumMarkSpacing = 6.0f;

    namespace palette
    {
        const juce::Colour background { 0xff121418 };
        const juce::Colour panel { 0xff1b1e24 };
        const juce::Colour grid = juce::Colours::white.withAlpha (0.09f);
        const juce::Colour label { 0xffa9afba };
        const juce::Colour heading { 0xfff2f3f5 };
        const juce::Colour left { 0xff47c1ff };
        const juce::Colour right { 0xffff9d3c };
        const juce::Colour mono { 0xffe6e6e6 };
        const juce::Colour passMark = juce::Colours::white.withAlpha (0.42f);
    } // namespace palette

    //==============================================================================
    struct Fonts
    {
        // Both builders make a font from the embedded typeface at the given pixel height.
        juce::Font regular (float height) const { return juce::Font (juce::FontOptions (regularFace).withHeight (height)); }
        juce::Font bold (float height) const { return juce::Font (juce::FontOptions (boldFace).withHeight (height)); }

        // The plug-in's own typeface, embedded, so the picture looks the same on any machine.
        juce::Typeface::Ptr regularFace = juce::Typeface::createSystemTypefaceFor (BinaryData::temp_binary_data_0,
                                                                                   BinaryData::temp_binary_data_0Size);
        juce::Typeface::Ptr boldFace = juce::Typeface::createSystemTypefaceFor (BinaryData::temp_binary_data_1,
                                                                                BinaryData::temp_binary_data_1Size);
    };

    // Maps a sample index linearly across the area's width; jmax (1, ...) keeps an empty buffer
    // from dividing by zero. For example, sample 24000 of 48000 in the level area lands at 96 +
    // 0.5 * 1464 = 828.
    float xForSample (double sample, int totalSamples, const juce::Rectangle<int>& area)
    {
        return static_cast<float> (area.getX() + sample / juce::jmax (1, totalSamples) * area.getWidth());
    }

    //==============================================================================
    /** RMS level in dBFS of one channel for every pixel column of the plot. */
    std::vector<float> levelPerColumn (const juce::AudioBuffer<float>& audio, int channel, int columns, double sampleRate)
    {
        const int total = audio.getNumSamples();
        // For 10 s at 48 kHz, 480000 / 1464 gives about 328 samples per column, so the 960-sample
        // window overlaps neighbouring columns and smooths the curve.
        const double samplesPerColumn = static_cast<double> (total) / columns;
        const double window = juce::jmax (samplesPerColumn, levelWindowSeconds * sampleRate);
        const auto* data = audio.getReadPointer (channel);
        std::vector<float> levels ((size_t) columns);

        for (int x = 0; x < columns; ++x)
        {
            const double centre = (x + 0.5) * samplesPerColumn;
            // The window is centred on the column's middle sample and clamped to the buffer; `to`
            // is at least from + 1, so every column averages at least one sample and never divides
            // by zero.
            const int from = juce::jlimit (0, total - 1, static_cast<int> (centre - window * 0.5));
            const int to = juce::jlimit (from + 1, total, static_cast<int> (centre + window * 0.5));
            double sum = 0.0;

            for (int s = from; s < to; ++s)
                sum += static_cast<double> (data[s]) * data[s];

            const double rms = std::sqrt (sum / (to - from));
            // The 1e-9 floor turns digital silence into -180 dB instead of the log of zero.
            levels[(size_t) x] = static_cast<float> (20.0 * std::log10 (juce::jmax (rms, 1.0e-9)));
        }

        return levels;
    }

    /** Spectrogram of the channels' sum: one column per pixel, one row per pixel (top row
        highest), in dB relative to a full-scale sine. */
    std::vector<float> spectrogram (const juce::AudioBuffer<float>& audio, double sampleRate, int columns, int rows)
    {
        // The order is clamped to 6 to 15, that is 64 to 32768 samples, whatever the sample rate.
        const int order = juce::jlimit (6, 15, static_cast<int> (std::round (std::log2 (fftSeconds * sampleRate))));
        juce::dsp::FFT fft (order);
        const int size = fft.getSize();
        const int total = audio.getNumSamples();
        // The width of one FFT bin in Hz: 48000 / 2048 is about 23.4 Hz.
        const double binHz = sampleRate / size;
        const double top = juce::jmin (highestHz, sampleRate * 0.5);

        std::vector<float> window ((size_t) size);
        double windowSum = 0.0;

        for (int i = 0; i < size; ++i)
        {
            // A Hann window; its sum, about size / 2, is kept to normalise magnitudes later.
            window[(size_t) i] = static_cast<float> (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / size));
            windowSum += window[(size_t) i];
        }

        // Which bins each row covers: a row narrower than a bin interpolates between two.
        struct RowBins
        {
            double centre;
            int first, last;
        };

        std::vector<RowBins> rowBins ((size_t) rows);

        for (int y = 0; y < rows; ++y)
        {
            // Row 0 is `top` and the last row is lowestHz, spaced logarithmically in between: with
            // 300 rows and top 20000, row 149.5 is sqrt (30 * 20000), about 775 Hz.
            const auto frequencyAt = [&] (double row) { return top * std::pow (lowestHz / top, row / (rows - 1)); };
            // Half a row above and below the centre give the row's frequency edges in bins;
            // `first` is the lowest whole bin inside the row and `last` the highest, so a row
            // narrower than a bin ends up with last below first.
            const double upper = frequencyAt (y - 0.5) / binHz;
            const double lower = frequencyAt (y + 0.5) / binHz;
            // Each row spans about 2.2 % of its frequency, so at 100 Hz a row is about 2.2 Hz wide
            // and falls between bins, while at 10 kHz it covers about 9 bins of 23.4 Hz.
            rowBins[(size_t) y] = { frequencyAt (y) / binHz, static_cast<int> (std::ceil (lower)),
                                    static_cast<int> (std::floor (upper)) };
        }

        // The channels are averaged rather than summed, so two equal full-scale channels still
        // read as full scale.
        const float channelScale = 1.0f / static_cast<float> (audio.getNumChannels());
        // A full-scale sine gives a peak magnitude of about windowSum / 2, so scaling by 2 /
        // windowSum places it at 1, which is 0 dB.
        const double amplitudeScale = 2.0 / windowSum;
        // performFrequencyOnlyForwardTransform needs twice the FFT size in floats: input in the
        // first half, working space in the second.
        std::vector<float> frame ((size_t) size * 2);
        std::vector<float> result ((size_t) (columns * rows));

        for (int x = 0; x < columns; ++x)
        {
            // Each frame is centred on the column's middle sample; samples before the start or
            // past the end stay zero.
            const int start = static_cast<int> ((x + 0.5) * total / columns) - size / 2;

            for (int i = 0; i < size; ++i)
            {
                const int s = start + i;
                float sample = 0.0f;

                if (s >= 0 && s < total)
                    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                        sample += audio.getSample (ch, s);

                frame[(size_t) i] = sample * channelScale * window[(size_t) i];
            }

            // The previous transform left its values in the second half, so it is zeroed before
            // each new frame.
            std::fill (frame.begin() + size, frame.end(), 0.0f);

            // Leaves |X[k]| in the first half of the frame.
            fft.performFrequencyOnlyForwardTransform (frame.data(), true);
            const auto magnitudeAt = [&] (int k) { return static_cast<float> (frame[(size_t) k] * amplitudeScale); };

            for (int y = 0; y < rows; ++y)
            {
                const auto& bins = rowBins[(size_t) y];
                float magnitude = 0.0f;

                if (bins.last >= bins.first)
                {
                    // Rows covering whole bins take the loudest of them, capped at the Nyquist bin
                    // size / 2.
                    for (int k = bins.first; k <= juce::jmin (bins.last, size / 2); ++k)
                        magnitude = juce::jmax (magnitude, magnitudeAt (k));
                }
                else
                {
                    // Rows narrower than a bin interpolate linearly at the fractional bin centre:
                    // a centre of 4.3 takes bin 4 plus 0.3 of the step to bin 5. Clamping k to
                    // size / 2 - 1 keeps k + 1 in range.
                    const int k = juce::jlimit (0, size / 2 - 1, static_cast<int> (bins.centre));
                    const auto fraction = static_cast<float> (bins.centre - k);
                    magnitude = magnitudeAt (k) + fraction * (magnitudeAt (k + 1) - magnitudeAt (k));
                }

                // The result is stored row by row, top row first, at y * columns + x.
                result[(size_t) (y * columns + x)] = 20.0f * std::log10 (juce::jmax (magnitude, 1.0e-9f));
            }
        }

        return result;
    }

    /** A dark-to-bright colour scale that stays readable in grey. */
    std::vector<juce::PixelRGB> heatColours()
    {
        // The gradient runs from position 0 to 1 along x, with intermediate stops added below.
        juce::ColourGradient gradient (juce::Colour (0xff000004), 0.0f, 0.0f, juce::Colour (0xfffcfdbf), 1.0f, 0.0f, false);
        gradient.addColour (0.15, juce::Colour (0xff1c1044));
        gradient.addColour (0.3, juce::Colour (0xff51127c));
        gradient.addColour (0.45, juce::Colour (0xff832681));
        gradient.addColour (0.6, juce::Colour (0xffc03a76));
        gradient.addColour (0.75, juce::Colour (0xffed6925));
        gradient.addColour (0.9, juce::Colour (0xfffbb61a));

        // A 256-entry lookup sampled at i / 255, so index 0 is the gradient's first colour and 255
        // its last.
        std::vector<juce::PixelRGB> colours (256);

        for (size_t i = 0; i < colours.size(); ++i)
        {
            const auto colour = gradient.getColourAtPosition (static_cast<double> (i) / 255.0);
            colours[i].setARGB (255, colour.getRed(), colour.getGreen(), colour.getBlue());
        }

        return colours;
    }

    //==============================================================================
    /** What the picture plots, measured from the audio. */
    struct Analysis
    {
        // Everything the picture plots is measured here, before any drawing begins.
        explicit Analysis (const juce::AudioBuffer<float>& audio, double sampleRate)
            : numChannels (audio.getNumChannels()),
              numSamples (audio.getNumSamples()),
              spectrogramDb (spectrogram (audio, sampleRate, spectrumColumns, spectrumArea.getHeight()))
        {
            for (int ch = 0; ch < numChannels; ++ch)
                levelsDb.push_back (levelPerColumn (audio, ch, levelArea.getWidth(), sampleRate));
        }

        int numChannels, numSamples;
        std::vector<float> spectrogramDb;        // row by row, highest frequency first
        std::vector<std::vector<float>> levelsDb; // per channel, one per column of the level plot
    };

    /** The spectrogram's pixels, which fill its area completely. */
    void fillSpectrogram (juce::Image& image, const Analysis& analysis)
    {
        const int columns = spectrumColumns;
        const int rows = spectrumArea.getHeight();
        const auto& values = analysis.spectrogramDb;
        // The loudest cell is the colour reference, so the scale is relative to this picture
        // rather than to full scale.
        const float loudest = *std::max_element (values.begin(), values.end());
        const auto colours = heatColours();
        juce::Image::BitmapData pixels (image, spectrumArea.getX(), spectrumArea.getY(), spectrumArea.getWidth(), rows,
                                        juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < rows; ++y)
        {
            for (int x = 0; x < spectrumArea.getWidth(); ++x)
            {
                // Each analysis column covers two pixel columns; the jmin keeps an odd area width
                // from reading past the last column.
                const auto value = values[(size_t) (y * columns + juce::jmin (x / 2, columns - 1))];
                // Position 1 is the loudest cell and 0 is 90 dB below it: a cell 45 dB down gives
                // 0.5 and colour index 128.
                const float position = 1.0f - (loudest - value) / spectrumRangeDb;
                const auto& colour = colours[(size_t) juce::jlimit (0, 255, juce::roundToInt (position * 255.0f))];
                // The image is created as RGB, so each pixel is written directly as a PixelRGB.
                reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y))->set (colour);
            }
        }
    }

    //==============================================================================
    juce::String secondsText (double seconds, double step)
    {
        // Decimals follow the grid step, so a 0.05 s step labels "0.15 s" and a 1 s step labels "3
        // s".
        const int decimals = step >= 1.0 ? 0 : (step >= 0.1 ? 1 : 2);
        return juce::String (seconds, decimals) + " s";
    }

    void drawTimeGrid (juce::Graphics& g, const Fonts& fonts, double seconds)
    {
        // Takes the smallest step giving at most 12 intervals: 10 s fails at 0.5 s, which gives
        // 20, and settles on 1 s. Anything longer than 7200 s falls back to 600 s.
        static constexpr double steps[] { 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0 };
        double step = steps[std::size (steps) - 1];

        for (const auto candidate : steps)
        {
            if (seconds / candidate <= 12.0)
            {
                step = candidate;
                break;
            }
        }

        g.setFont (fonts.regular (17.0f));

        // The small tolerance keeps the last line when the length is an exact multiple of the step
        // but rounding lands just past it.
        for (int i = 0; i * step <= seconds + 1.0e-9; ++i)
        {
            const double t = i * step;
            const auto x = static_cast<float> (levelArea.getX() + t / seconds * levelArea.getWidth());

            g.setColour (palette::grid);
            g.drawVerticalLine (juce::roundToInt (x), static_cast<float> (levelArea.getY()), static_cast<float> (levelArea.getBottom()));
            g.drawVerticalLine (juce::roundToInt (x), static_cast<float> (spectrumArea.getY()), static_cast<float> (spectrumArea.getBottom()));

            g.setColour (palette::label);
            g.drawText (secondsText (t, step), juce::roundToInt (x) - 50, spectrumArea.getBottom() + 8, 100, 22,
                        juce::Justification::centredTop, false);
        }
    }

    void drawLevelPanel (juce::Graphics& g, const Fonts& fonts, const Analysis& analysis)
    {
        const auto dbToY = [] (float db)
        {
            // The level scale is clamped to -72..0 dB, with 0 dB at the panel's top and -72 dB at
            // its bottom.
            const float clamped = juce::jlimit (levelBottomDb, levelTopDb, db);
            return juce::jmap (clamped, levelTopDb, levelBottomDb, static_cast<float> (levelArea.getY()),
                               static_cast<float> (levelArea.getBottom()));
        };

        g.setFont (fonts.regular (17.0f));

        // Draws seven lines: 0, -12, -24 and so on down to -72 dB.
        for (float db = levelTopDb; db >= levelBottomDb; db -= levelStepDb)
        {
            const auto y = dbToY (db);
            g.setColour (palette::grid);
            g.drawHorizontalLine (juce::roundToInt (y), static_cast<float> (levelArea.getX()), static_cast<float> (levelArea.getRight()));
            g.setColour (palette::label);
            g.drawText (juce::String (juce::roundToInt (db)), levelArea.getX() - 60, juce::roundToInt (y) - 11, 50, 22,
                        juce::Justification::centredRight, false);
        }

        const bool stereo = analysis.numChannels > 1;

        // Right first and wider, so that where the two agree it still shows around the left.
        for (int ch = analysis.numChannels - 1; ch >= 0; --ch)
        {
            const auto& levels = analysis.levelsDb[(size_t) ch];
            juce::Path path;

            for (size_t x = 0; x < levels.size(); ++x)
            {
                // One point per pixel column, placed at the column's centre.
                const juce::Point<float> point (static_cast<float> (levelArea.getX()) + static_cast<float> (x) + 0.5f, dbToY (levels[x]));

                if (x == 0)
                    path.startNewSubPath (point);
                else
                    path.lineTo (point);
            }

            g.setColour (! stereo ? palette::mono : (ch == 0 ? palette::left : palette::right));
            // The right channel is drawn twice as thick as the left.
            const float thickness = stereo && ch == 1 ? 3.5f : 1.75f;
            g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    void drawFrequencyScale (juce::Graphics& g, const Fonts& fonts, double sampleRate)
    {
        const int rows = spectrumArea.getHeight();
        const double top = juce::jmin (highestHz, sampleRate * 0.5);
        g.setFont (fonts.regular (17.0f));

        for (const double hz : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
        {
            // Labels outside the plotted range are skipped: at 32 kHz the top is 16000 Hz, so no
            // 20k line is drawn.
            if (hz < lowestHz || hz > top)
                continue;

            // Inverts the spectrogram's row mapping: row = (rows - 1) * ln (top / hz) / ln (top /
            // lowestHz). For 1000 Hz with top 20000, that is 299 * 2.996 / 6.502, about row 138.
            const auto y = static_cast<float> (spectrumArea.getY() + std::log (top / hz) / std::log (top / lowestHz) * (rows - 1));
            g.setColour (juce::Colours::white.withAlpha (0.16f));
            g.drawHorizontalLine (juce::roundToInt (y), static_cast<float> (spectrumArea.getX()), static_cast<float> (spectrumArea.getRight()));
            g.setColour (palette::label);
            const auto text = hz >= 1000.0 ? juce::String (juce::roundToInt (hz / 1000.0)) + "k" : juce::String (juce::roundToInt (hz));
            g.drawText (text, spectrumArea.getX() - 60, juce::roundToInt (y) - 11, 50, 22, juce::Justification::centredRight, false);
        }
    }

    /** Pixels from one pass start to the next. */
    float passSpacing (const PassPictureInfo& info, int totalSamples)
    {
        // A pass of 96000 samples in a 480000-sample render spans 0.2 * 1464, about 293 pixels.
        return static_cast<float> (info.cycleLength) / static_cast<float> (juce::jmax (1, totalSamples)) * static_cast<float> (levelArea.getWidth());
    }

    void drawPassMarks (juce::Graphics& g, const Fonts& fonts, int totalSamples, const PassPictureInfo& info)
    {
        // A cycle length of zero or less means no pass runs, so nothing is marked.
        if (info.cycleLength <= 0)
            return;

        const float spacing = passSpacing (info, totalSamples);

        if (spacing < minimumMarkSpacing)
            return;

        const float dashes[] { 7.0f, 5.0f };
        g.setFont (fonts.regular (16.0f));

        // A mark goes at every multiple of the cycle length from sample 0; int64 keeps the running
        // start from overflowing as passes are added.
        for (juce::int64 start = 0, pass = 1; start < totalSamples; start += info.cycleLength, ++pass)
        {
            const float x = xForSample (static_cast<double> (start), totalSamples, levelArea);

            g.setColour (palette::passMark);
            for (const auto& area : { levelArea, spectrumArea })
                g.drawDashedLine ({ x, static_cast<float> (area.getY()), x, static_cast<float> (area.getBottom()) }, dashes, 2, 1.5f);

            // Numbers only where they fit between two marks.
            if (spacing >= 28.0f)
            {
                const float middle = xForSample (static_cast<double> (start) + info.cycleLength * 0.5, totalSamples, levelArea);

                if (middle < static_cast<float> (levelArea.getRight()))
                {
                    g.setColour (palette::label);
                    g.drawText (juce::String (pass), juce::Rectangle<float> (middle - 30.0f, static_cast<float> (levelArea.getY() + 4), 60.0f, 20.0f),
                                juce::Justification::centredTop, false);
                }
            }
        }
    }

    juce::String passDescription (const PassPictureInfo& info, int totalSamples)
    {
        if (info.cycleLength <= 0)
            return "transport stopped: no pass";

        // Integer samples divided by a double sample rate give fractional seconds.
        const double seconds = info.cycleLength / info.sampleRate;
        // 96000 samples at 48 kHz reads "2.00 s"; 4800 samples reads "100.0 ms".
        const auto length = seconds >= 1.0 ? juce::String (seconds, 2) + " s" : juce::String (seconds * 1000.0, 1) + " ms";
        const float spacing = passSpacing (info, totalSamples);

        if (spacing < minimumMarkSpacing)
            return "passes of " + length + ", too short to mark";

        return "pass starts, every " + length;
    }

    void drawLegend (juce::Graphics& g, const Fonts& fonts, const Analysis& analysis, const PassPictureInfo& info)
    {
        // The legend sits on the same line as the level heading, right-aligned against the panel's
        // right edge.
        const int y = levelArea.getY() - 30;
        g.setFont (fonts.regular (17.0f));
        float x = static_cast<float> (levelArea.getRight());

        // Laid out from the right edge leftwards.
        const auto item = [&] (const juce::String& text, const std::function<void (float, float)>& drawSwatch)
        {
            // Each item measures its text, moves left by that width, draws the text, then steps 34
            // pixels left for the swatch and 26 more as the gap before the next item.
            const float textWidth = juce::GlyphArrangement::getStringWidth (g.getCurrentFont(), text);
            x -= textWidth;
            g.setColour (palette::label);
            g.drawText (text, juce::Rectangle<float> (x, static_cast<float> (y), textWidth + 2.0f, 22.0f), juce::Justification::centredLeft, false);
            x -= 34.0f;
            drawSwatch (x, static_cast<float> (y) + 11.0f);
            x -= 26.0f;
        };

        // Marks and their legend swatch use the same spacing test as drawPassMarks, so the legend
        // shows a dash exactly when marks were drawn.
        const float spacing = passSpacing (info, analysis.numSamples);

        if (info.cycleLength > 0 && spacing >= minimumMarkSpacing)
        {
            item (passDescription (info, analysis.numSamples), [&] (float left, float middle)
            {
                const float dashes[] { 7.0f, 5.0f };
                g.setColour (palette::passMark);
                g.drawDashedLine ({ left + 13.0f, middle - 10.0f, left + 13.0f, middle + 10.0f }, dashes, 2, 1.5f);
            });
        }
        else
        {
            // With no marks there is no dash, but the item still reserves the swatch's space.
            item (passDescription (info, analysis.numSamples), [] (float, float) {});
        }

        // Builds a swatch drawer for one colour; the colour is captured by value, and g by
        // reference, which is valid for the duration of drawLegend.
        const auto swatch = [&g] (juce::Colour colour)
        {
            return [&g, colour] (float left, float middle)
            {
                g.setColour (colour);
                g.fillRoundedRectangle (left, middle - 1.5f, 26.0f, 3.0f, 1.5f);
            };
        };

        // Items are laid out from the right, so the legend reads left, right, then the pass
        // description.
        if (analysis.numChannels > 1)
        {
            item ("right", swatch (palette::right));
            item ("left", swatch (palette::left));
        }
        else
        {
            item ("mono", swatch (palette::mono));
        }
    }
} // namespace

//==============================================================================
juce::Image drawPassPicture (const juce::AudioBuffer<float>& audio, const PassPictureInfo& info)
{
    // The measuring and the pixels of the spectrogram touch nothing shared: a batch's
    // workers do those side by side.
    const Analysis analysis (audio, info.sampleRate);
    // An RGB image without alpha, matching the PixelRGB writes of fillSpectrogram.
    juce::Image image (juce::Image::RGB, imageWidth, imageHeight, false);
    image.clear (image.getBounds(), palette::background);
    // The spectrogram is written through BitmapData before the lock, since it draws no text.
    fillSpectrogram (image, analysis);

    // JUCE's text rendering shares its glyph caches between threads: pictures drawn at
    // the same time came out with differing pixels. One drawing at a time.
    static std::mutex drawingLock;
    // The lock is held for the rest of the function, so creating the typefaces and every drawing
    // call below happen one picture at a time.
    const std::scoped_lock lock (drawingLock);
    const Fonts fonts;
    juce::Graphics g (image);

    g.setColour (palette::panel);
    g.fillRect (levelArea);

    g.setColour (palette::heading);
    g.setFont (fonts.bold (30.0f));
    g.drawText (info.title, 40, 22, imageWidth - 80, 38, juce::Justification::centredLeft, true);

    g.setColour (palette::label);
    g.setFont (fonts.regular (19.0f));

    // Detail lines go 26 pixels apart, starting just under the title.
    for (int i = 0; i < info.details.size(); ++i)
        g.drawText (info.details[i], 40, 66 + i * 26, imageWidth - 80, 24, juce::Justification::centredLeft, true);

    g.setColour (palette::heading);
    g.setFont (fonts.bold (18.0f));
    g.drawText ("LEVEL, RMS dBFS", levelArea.getX(), levelArea.getY() - 30, 400, 22, juce::Justification::centredLeft, false);
    g.drawText (analysis.numChannels > 1 ? "SPECTROGRAM OF LEFT + RIGHT, Hz" : "SPECTROGRAM, Hz", spectrumArea.getX(),
                spectrumArea.getY() - 30, 600, 22, juce::Justification::centredLeft, false);

    // Later calls paint over earlier ones: level curves over their grid, pass marks over the
    // curves, and the legend last.
    drawFrequencyScale (g, fonts, info.sampleRate);
    drawTimeGrid (g, fonts, analysis.numSamples / info.sampleRate);
    drawLevelPanel (g, fonts, analysis);
    drawPassMarks (g, fonts, analysis.numSamples, info);
    drawLegend (g, fonts, analysis, info);

    return image;
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    // libpng directly rather than JUCE's writer, for a faster compression level: the
    // spectrogram hardly compresses, and the picture's time counts against the render.
    juce::MemoryOutputStream out;
    // Pixels are read back through getPixelColour, which works whatever the image's pixel format.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // One row of 8-bit RGB, three bytes per pixel, reused for every row.
    std::vector<png_byte> row ((size_t) image.getWidth() * 3);

    auto* writer = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // The info struct is only created when the writer was.
    auto* info = writer != nullptr ? png_create_info_struct (writer) : nullptr;

    if (info == nullptr)
    {
        png_destroy_write_struct (&writer, &info);
        return {};
    }

    // libpng reports its errors by jumping back here.
    if (setjmp (png_jmpbuf (writer)))
    {
        png_destroy_write_struct (&writer, &info);
        return {};
    }

    // libpng's output is appended to `out` through the I/O pointer set here.
    png_set_write_fn (writer, &out, [] (png_structp pngStruct, png_bytep data, png_size_t size)
    {
        static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (pngStruct))->write (data, size);
    }, nullptr);

    // Compression level 3 with the SUB filter on every row.
    png_set_compression_level (writer, 3);
    png_set_filter (writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    // 8 bits per channel, RGB without alpha, not interlaced, matching the three bytes per pixel
    // written into `row`.
    png_set_IHDR (writer, info, (png_uint_32) image.getWidth(), (png_uint_32) image.getHeight(), 8, PNG_COLOR_TYPE_RGB,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info (writer, info);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            row[(size_t) x * 3] = colour.getRed();
            row[(size_t) x * 3 + 1] = colour.getGreen();
            row[(size_t) x * 3 + 2] = colour.getBlue();
        }

        png_write_row (writer, row.data());
    }

    // Finishing the stream flushes the compressed data into `out` before its block is returned.
    png_write_end (writer, nullptr);
    png_destroy_write_struct (&writer, &info);
    return out.getMemoryBlock();
}
} // namespace tarnwell::render
