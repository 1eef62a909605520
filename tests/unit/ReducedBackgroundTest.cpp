#include "ReducedBackground.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

namespace
{
juce::Image backgroundPicture()
{
    return juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_4, BinaryData::temp_binary_data_4Size);
}
} // namespace

TEST (ReducedBackground, LooksLikeThePictureStretchedIntoTheWindow)
{
    // The copy of the picture reduced once to the physical size must look like the
    // picture stretched into the window, at 1x and 2x.
    ReducedBackground background;

    for (const int scale : { 1, 2 })
    {
        juce::Image painted (juce::Image::RGB, 800 * scale, 500 * scale, true);
        juce::Image stretched (juce::Image::RGB, 800 * scale, 500 * scale, true);
        {
            juce::Graphics g (painted);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            background.draw (g, { 0, 0, 800, 500 });
        }
        {
            juce::Graphics g (stretched);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            g.drawImage (backgroundPicture(), juce::Rectangle<float> (0.0f, 0.0f, 800.0f, 500.0f));
        }

        // The mean difference per channel is below 1.5 steps of 255.
        double difference = 0.0;
        int count = 0;
        for (int y = 0; y < 500 * scale; ++y)
            for (int x = 0; x < 800 * scale; ++x)
            {
                const auto a = painted.getPixelAt (x, y), b = stretched.getPixelAt (x, y);
                difference += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                            + std::abs (a.getBlue() - b.getBlue());
                count += 3;
            }

        EXPECT_LT (difference / count, 1.5) << scale << "x";
    }
}
