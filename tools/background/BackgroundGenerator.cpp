// Draws the editor's background picture, resources/background.png: 3200 x 2000 RGBA
// (PNG colour type 6), every pixel opaque. Deterministic: the same source gives the
// same picture, byte for byte, on the same libraries.
//
// Usage: tarnwell_background [output.png]      (default: resources/background.png)
//
// Everything is drawn in editor pixels (800 x 500) through a 4x transform, so the
// numbers below are the editor's own control bounds.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

#ifndef TARNWELL_RESOURCES_DIR
 #error "TARNWELL_RESOURCES_DIR must name the repository's resources folder"
#endif

namespace
{
constexpr int pictureScale = 4;
constexpr int editorWidth = 800, editorHeight = 500;

// The diagram's rhombus and the controls' places, in editor pixels.
const juce::Point<float> diagramCentre { 399.625f, 223.75f };
const juce::Point<float> rhombus[4] { { 191.75f, 223.75f }, { 399.625f, 125.25f }, { 607.5f, 223.75f }, { 399.625f, 322.25f } };

const juce::Point<float> largeKnobCentres[2] { { 105.0f, 218.0f }, { 694.0f, 218.0f } };
const juce::Point<float> smallKnobCentres[3] { { 324.5f, 384.5f }, { 399.5f, 384.5f }, { 474.5f, 384.5f } };
const juce::Rectangle<float> horizontalSliders[3] { { 16, 455, 178, 15 }, { 311, 455, 178, 15 }, { 605, 455, 178, 15 } };

// JUCE's default rotary range, which the knobs keep: 216 to 504 degrees clockwise from 12 o'clock.
constexpr float rotaryStart = juce::MathConstants<float>::pi * 1.2f;
constexpr float rotaryEnd = juce::MathConstants<float>::pi * 2.8f;

// Palette of the surface: a dark blue-grey slate.
const juce::Colour surfaceTop { 0xff161a21 };
const juce::Colour surfaceBottom { 0xff0e1116 };
const juce::Colour glow { 0xff1f2731 };
const juce::Colour panelFill { 0xff181d24 };
const juce::Colour panelEdge { 0xff29303a };
const juce::Colour bandFill { 0xff0c0e12 };
const juce::Colour quietLine { 0x12ffffff };
const juce::Colour scaleColour { 0x33ffffff };
const juce::Colour scaleMajorColour { 0x5cffffff };
const juce::Colour accent { 0xff00d1ff };
const juce::Colour captionColour { 0xff6c7480 };

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

juce::Typeface::Ptr loadTypeface (const char* fileName)
{
    juce::MemoryBlock data;
    const auto file = juce::File (TARNWELL_RESOURCES_DIR).getChildFile (fileName);

    if (! file.loadFileAsData (data))
    {
        std::cerr << "cannot read " << file.getFullPathName() << "\n";
        return nullptr;
    }

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

void drawSurface (juce::Graphics& g)
{
    // A calm vertical slate gradient, a soft light behind the diagram, darker corners.
    g.setGradientFill ({ surfaceTop, 0.0f, 0.0f, surfaceBottom, 0.0f, (float) editorHeight, false });
    g.fillAll();

    g.setGradientFill ({ glow.withAlpha (0.9f), diagramCentre, glow.withAlpha (0.0f), diagramCentre.translated (270.0f, 0.0f), true });
    g.fillEllipse (juce::Rectangle<float> (540.0f, 540.0f).withCentre (diagramCentre));

    g.setGradientFill ({ juce::Colours::black.withAlpha (0.0f), diagramCentre,
                         juce::Colours::black.withAlpha (0.35f), { 0.0f, 0.0f }, true });
    g.fillAll();
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area)
{
    // A quiet raised panel: flat fill, faint top light, one hairline edge.
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (area.translated (0.0f, 2.0f).expanded (1.0f), 15.0f);

    g.setColour (panelFill);
    g.fillRoundedRectangle (area, 14.0f);

    g.setColour (panelEdge);
    g.drawRoundedRectangle (area.reduced (0.5f), 13.5f, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.035f));
    g.drawLine (area.getX() + 14.0f, area.getY() + 1.0f, area.getRight() - 14.0f, area.getY() + 1.0f, 1.0f);
}

// A scale around a knob over its rotary range: a thin arc and ticks outside it.
void drawKnobScale (juce::Graphics& g, juce::Point<float> centre, float arcRadius, float tickInner, float tickOuter,
                    float majorOuter, int ticks, float lineWidth)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStart, rotaryEnd, true);
    g.setColour (scaleColour);
    g.strokePath (arc, juce::PathStrokeType (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    for (int i = 0; i < ticks; ++i)
    {
        const auto angle = rotaryStart + (rotaryEnd - rotaryStart) * (float) i / (float) (ticks - 1);
        const bool major = (i == 0 || i == ticks - 1 || i == ticks / 2);
        g.setColour (major ? scaleMajorColour : scaleColour);
        g.drawLine ({ onCircle (centre, tickInner, angle), onCircle (centre, major ? majorOuter : tickOuter, angle) }, lineWidth);
    }
}

void drawLargeKnobFrame (juce::Graphics& g, juce::Point<float> centre)
{
    // A faint halo ring just outside the 100 x 100 knob, then the scale.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (juce::Rectangle<float> (104.0f, 104.0f).withCentre (centre.translated (0.0f, 1.5f)));
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.drawEllipse (juce::Rectangle<float> (108.0f, 108.0f).withCentre (centre), 1.0f);

    drawKnobScale (g, centre, 59.0f, 61.5f, 64.0f, 66.0f, 25, 1.0f);
}

void drawSmallKnobFrame (juce::Graphics& g, juce::Point<float> centre)
{
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillEllipse (juce::Rectangle<float> (35.0f, 35.0f).withCentre (centre));

    // Arc and end marks over the rotary range; the open end faces the label below.
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, 22.0f, 22.0f, 0.0f, rotaryStart, rotaryEnd, true);
    g.setColour (scaleColour);
    g.strokePath (arc, juce::PathStrokeType (0.75f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (scaleMajorColour);
    for (auto angle : { rotaryStart, (rotaryStart + rotaryEnd) * 0.5f, rotaryEnd })
        g.fillEllipse (juce::Rectangle<float> (2.0f, 2.0f).withCentre (onCircle (centre, 22.0f, angle)));
}

void drawDiagramGuide (juce::Graphics& g)
{
    // Faint axes through the centre.
    const float dashes[] = { 2.0f, 4.0f };
    juce::PathStrokeType thin (0.75f);

    juce::Path axes, dashedAxes;
    axes.startNewSubPath (rhombus[0]);
    axes.lineTo (rhombus[2]);
    axes.startNewSubPath (rhombus[1]);
    axes.lineTo (rhombus[3]);
    thin.createDashedStroke (dashedAxes, axes, dashes, 2);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillPath (dashedAxes);

    // The rhombus the line's ends run along.
    juce::Path outline;
    outline.startNewSubPath (rhombus[0]);
    for (int i = 1; i < 4; ++i)
        outline.lineTo (rhombus[i]);
    outline.closeSubPath();

    g.setColour (juce::Colours::white.withAlpha (0.03f));
    g.fillPath (outline);

    const float longDashes[] = { 5.0f, 4.0f };
    juce::Path dashedOutline;
    thin.createDashedStroke (dashedOutline, outline, longDashes, 2);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.fillPath (dashedOutline);

    // Corner marks in the accent colour, and the centre.
    for (const auto& corner : rhombus)
    {
        g.setColour (accent.withAlpha (0.18f));
        g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (corner));
        g.setColour (accent.withAlpha (0.55f));
        g.fillEllipse (juce::Rectangle<float> (2.5f, 2.5f).withCentre (corner));
    }

    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.drawEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (diagramCentre), 0.75f);

    // Quiet concentric rings about the centre: where the pass comes closest.
    g.setColour (juce::Colours::white.withAlpha (0.04f));
    for (auto diameter : { 44.0f, 88.0f })
        g.drawEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (diagramCentre), 0.75f);
}

void drawSliderWells (juce::Graphics& g)
{
    for (const auto& slider : horizontalSliders)
    {
        // The track runs from 15 pixels in from each end (the thumb radius).
        const auto left = slider.getX() + 15.0f, right = slider.getRight() - 15.0f;
        const auto y = slider.getCentreY();

        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle ({ left - 11.0f, y - 9.5f, right - left + 22.0f, 19.0f }, 9.5f);
        g.setColour (juce::Colours::white.withAlpha (0.045f));
        g.drawRoundedRectangle ({ left - 11.0f, y - 9.5f, right - left + 22.0f, 19.0f }, 9.5f, 0.75f);

        // Ticks above the track: the ends, the quarters and the middle.
        for (int i = 0; i <= 4; ++i)
        {
            const auto x = left + (right - left) * (float) i / 4.0f;
            const bool major = (i == 0 || i == 2 || i == 4);
            g.setColour (major ? scaleMajorColour : scaleColour);
            g.drawLine (x, slider.getY() - (major ? 6.5f : 5.0f), x, slider.getY() - 3.0f, 0.75f);
        }
    }
}

void drawHeader (juce::Graphics& g, const juce::Typeface::Ptr& bold, const juce::Typeface::Ptr& regular)
{
    // The product name, a quiet maker's mark and a hairline under both.
    juce::Font wordmark { juce::FontOptions (bold) };
    wordmark.setHeight (30.0f);
    wordmark.setExtraKerningFactor (0.01f);
    g.setColour (juce::Colours::white.withAlpha (0.92f));
    g.setFont (wordmark);
    g.drawText ("Tarnwell", juce::Rectangle<float> (32.0f, 26.0f, 240.0f, 40.0f), juce::Justification::centredLeft, false);

    const auto nameWidth = juce::GlyphArrangement::getStringWidth (wordmark, "Tarnwell");
    g.setColour (accent);
    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre ({ 32.0f + nameWidth + 7.0f, 53.5f }));

    juce::Font caption { juce::FontOptions (regular) };
    caption.setHeight (10.5f);
    caption.setExtraKerningFactor (0.22f);
    g.setColour (captionColour);
    g.setFont (caption);
    g.drawText ("PASS-BY DOPPLER", juce::Rectangle<float> (32.0f + nameWidth + 20.0f, 40.0f, 220.0f, 20.0f),
                juce::Justification::centredLeft, false);
    g.drawText ("QUILLMOOR", juce::Rectangle<float> (520.0f, 40.0f, 248.0f, 20.0f), juce::Justification::centredRight, false);

    g.setColour (quietLine);
    g.drawLine (32.0f, 84.0f, 768.0f, 84.0f, 1.0f);
}

void drawBottomBand (juce::Graphics& g)
{
    g.setColour (bandFill.withAlpha (0.55f));
    g.fillRect (juce::Rectangle<float> (0.0f, 440.0f, (float) editorWidth, (float) editorHeight - 440.0f));
    g.setColour (quietLine);
    g.drawLine (0.0f, 440.0f, (float) editorWidth, 440.0f, 1.0f);
}

juce::Image drawPicture()
{
    const auto bold = loadTypeface ("DMSans_700Bold.ttf");
    const auto regular = loadTypeface ("DMSans_400Regular.ttf");

    if (bold == nullptr || regular == nullptr)
        return {};

    juce::Image picture (juce::Image::ARGB, editorWidth * pictureScale, editorHeight * pictureScale, true,
                         juce::SoftwareImageType());
    {
        juce::Graphics g (picture);
        g.addTransform (juce::AffineTransform::scale ((float) pictureScale));

        drawSurface (g);
        drawHeader (g, bold, regular);

        // Panels framing the large knobs (and their labels, and the toggle on the right),
        // the small knobs and, in the bottom band, the horizontal sliders.
        drawPanel (g, { 28.0f, 132.0f, 154.0f, 204.0f });
        drawPanel (g, { 617.0f, 132.0f, 154.0f, 204.0f });
        drawPanel (g, { 268.0f, 346.0f, 264.0f, 86.0f });

        drawDiagramGuide (g);

        for (const auto& centre : largeKnobCentres)
            drawLargeKnobFrame (g, centre);

        for (const auto& centre : smallKnobCentres)
            drawSmallKnobFrame (g, centre);

        drawBottomBand (g);
        drawSliderWells (g);
    }

    // Opaque everywhere, and a faint fixed grain (at most one step per channel) so that
    // the dark gradients do not band. The grain is a hash of the pixel position.
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < data.height; ++y)
    {
        for (int x = 0; x < data.width; ++x)
        {
            auto& px = *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            auto h = (juce::uint32) (x * 73856093) ^ (juce::uint32) (y * 19349663);
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            h ^= h >> 15;
            const int grain = (h % 5u == 0u) ? 1 : ((h % 5u == 1u) ? -1 : 0);

            const auto channel = [grain] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) v + grain); };
            px.setARGB (255, channel (px.getRed()), channel (px.getGreen()), channel (px.getBlue()));
        }
    }

    return picture;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    const auto output = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                 : juce::File (TARNWELL_RESOURCES_DIR).getChildFile ("background.png");

    const auto picture = drawPicture();

    if (! picture.isValid())
        return 1;

    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (picture, stream))
    {
        std::cerr << "cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << output.getFullPathName() << " (" << picture.getWidth() << " x " << picture.getHeight()
              << ")\n";
    return 0;
}
