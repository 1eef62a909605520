#include "ReducedBackground.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Keys of the pre-scaled backgrounds in juce::ImageCache. JUCE keys images that it
// decodes from memory by the data's address; these keys lie far above any user-space
// address (bit 62 set), so the two can never meet.
juce::int64 scaledBackgroundKey (int width, int height) noexcept
{
    return (juce::int64 (0x5457) << 48) | (juce::int64 (width) << 24) | juce::int64 (height);
}

/** The picture reduced to width x height by area averaging (every source pixel counts
    with the share of it that falls into the target pixel), as an RGB image: the picture
    is opaque, so the copy is the same picture and draws as a plain copy of pixels. */
juce::Image downscaledBackground (const juce::Image& picture, int width, int height)
{
    const auto source = picture.getFormat() == juce::Image::ARGB ? picture
                                                                  : picture.convertedToFormat (juce::Image::ARGB);
    const int srcW = source.getWidth(), srcH = source.getHeight();

    struct Tap
    {
        int index;
        float weight;
    };

    // For each target pixel along one axis: the source pixels it covers and their shares.
    const auto taps = [] (int srcN, int dstN)
    {
        std::vector<std::vector<Tap>> result ((size_t) dstN);
        const double ratio = (double) srcN / (double) dstN;

        for (int i = 0; i < dstN; ++i)
        {
            const double from = i * ratio, to = (i + 1) * ratio;
            for (int s = (int) std::floor (from); s < (int) std::ceil (to) && s < srcN; ++s)
            {
                const double cover = std::min (to, s + 1.0) - std::max (from, (double) s);
                if (cover > 0.0)
                    result[(size_t) i].push_back ({ s, (float) (cover / ratio) });
            }
        }

        return result;
    };

    const auto columns = taps (srcW, width);
    const auto rows = taps (srcH, height);

    juce::Image result (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);
    std::vector<float> line ((size_t) srcW * 3);

    for (int y = 0; y < height; ++y)
    {
        std::fill (line.begin(), line.end(), 0.0f);

        for (const auto& row : rows[(size_t) y])
        {
            const auto* p = src.getLinePointer (row.index);
            for (int x = 0; x < srcW; ++x)
            {
                const auto& px = *reinterpret_cast<const juce::PixelARGB*> (p + x * src.pixelStride);
                line[(size_t) x * 3 + 0] += row.weight * px.getRed();
                line[(size_t) x * 3 + 1] += row.weight * px.getGreen();
                line[(size_t) x * 3 + 2] += row.weight * px.getBlue();
            }
        }

        for (int x = 0; x < width; ++x)
        {
            float r = 0.0f, g = 0.0f, b = 0.0f;
            for (const auto& column : columns[(size_t) x])
            {
                r += column.weight * line[(size_t) column.index * 3 + 0];
                g += column.weight * line[(size_t) column.index * 3 + 1];
                b += column.weight * line[(size_t) column.index * 3 + 2];
            }

            const auto toByte = [] (float v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v)); };
            reinterpret_cast<juce::PixelRGB*> (dst.getPixelPointer (x, y))->setARGB (255, toByte (r), toByte (g), toByte (b));
        }
    }

    return result;
}

/** The background for a paint that fills width x height physical pixels: a copy of the
    picture reduced once to that size, shared by the editors of the process through
    JUCE's image cache; the picture itself when the size is not smaller than it. */
juce::Image backgroundOfSize (int width, int height)
{
    const auto picture = juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_4,
                                                          BinaryData::temp_binary_data_4Size);

    if (! picture.isValid() || width <= 0 || height <= 0 || width >= picture.getWidth() || height >= picture.getHeight())
        return picture;

    const auto key = scaledBackgroundKey (width, height);
    auto scaled = juce::ImageCache::getFromHashCode (key);

    if (! scaled.isValid())
    {
        scaled = downscaledBackground (picture, width, height);
        juce::ImageCache::addImageToCache (scaled, key);
    }

    return scaled;
}
} // namespace

void ReducedBackground::draw (juce::Graphics& g, juce::Rectangle<int> window)
{
    // The size in physical pixels this paint fills (twice the window's on a 2x display).
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Point<int> physical (juce::roundToInt ((float) window.getWidth() * scale),
                                     juce::roundToInt ((float) window.getHeight() * scale));

    // Shrinking the 3200 x 2000 picture costs several times a plain copy; the copy
    // reduced to the physical size is made once per size and drawn 1:1, whatever part
    // of the window a paint covers.
    if (physical != reducedSize)
    {
        reduced = backgroundOfSize (physical.x, physical.y);
        reducedSize = physical;
    }

    if (physical != reduced.getBounds().getBottomRight())
    {
        if (reduced.isValid())
            g.drawImage (reduced, window.toFloat());
        return;
    }

    // Only the part a repaint shows: JUCE clips a whole-image blit to the repaint's
    // region line by line over the image's full height, which would cost the most in
    // the smallest repaints, those of the moving diagram.
    const auto shownArea = g.getClipBounds().getIntersection (window);
    const auto source = (shownArea.toFloat() * scale).getSmallestIntegerContainer().getIntersection (reduced.getBounds());

    if (! source.isEmpty())
        g.drawImage (reduced.getClippedImage (source), source.toFloat() / scale);
}
