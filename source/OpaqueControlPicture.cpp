/*
 * Keeps an opaque RGB image of a control over its background, at the physical pixel scale. paint
 * redraws into the image only what invalidate or invalidateAll took out of validArea, then draws
 * the image scaled back to the control's size. A new size or scale rebuilds the image and empties
 * validArea, so the next paint redraws all of it.
 */
#include "OpaqueControlPicture.h"

#include <utility>

OpaqueControlPicture::OpaqueControlPicture (juce::Component& c, std::function<void (juce::Graphics&)> under)
    : control (c), paintUnder (std::move (under))
{
}

void OpaqueControlPicture::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = control.getLocalBounds();
    const auto imageBounds = bounds * scale;

    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = juce::Image (juce::Image::RGB, juce::jmax (1, imageBounds.getWidth()), juce::jmax (1, imageBounds.getHeight()), false);
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        juce::Graphics imageGraphics (image);
        imageGraphics.addTransform (juce::AffineTransform::scale (scale));

        // Excluding the still-valid rectangles limits this redraw to the invalidated parts.
        for (const auto& valid : validArea)
            imageGraphics.excludeClipRegion (valid);

        {
            const juce::Graphics::ScopedSaveState state (imageGraphics);
            // The background is drawn in the parent's coordinates, so the origin moves back by the
            // control's position.
            imageGraphics.setOrigin (-control.getPosition());
            paintUnder (imageGraphics);
        }

        control.paintEntireComponent (imageGraphics, true);
    }

    validArea = bounds;
    // The image has no alpha of its own, so the colour's alpha fades it with the control.
    g.setColour (juce::Colours::black.withAlpha (control.getAlpha()));
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) imageBounds.getWidth(),
                                                                 (float) bounds.getHeight() / (float) imageBounds.getHeight()),
                            false);
}

bool OpaqueControlPicture::invalidateAll()
{
    validArea.clear();
    return true;
}

bool OpaqueControlPicture::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void OpaqueControlPicture::releaseResources()
{
    image = juce::Image();
}
