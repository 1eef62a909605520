// Cost of one editor frame, side by side with a plain blit of an already-scaled
// picture of the same physical size. Prints the ratios the targets are set in, at 1x into
// 800 x 500 and at 2x into 1600 x 1000:
//   editor paint / blit              (goal: at most 3)
//   whole frame with controls / blit (goal: at most 3; painted on opening, on a change of
//                                     scale, and where the window was covered)
// and what a frame of the moving diagram paints (its repaint area only), for comparison.
//
// Run:  bash scripts/build.sh tarnwell_editor_benchmarks
//       xvfb-run -a build/benchmarks/tarnwell_editor_benchmarks
#include "Diagram.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include "common/CyclePosition.h"

#include <BinaryData.h>

#include <benchmark/benchmark.h>

#include <map>

namespace
{

/** One processor with its editor, the cycle 40 % through so that the circle shows. */
struct Fixture
{
    Fixture()
    {
        tarnwell::test::runCycleTo (processor, 0.4);
        editor.reset (processor.createEditor());
    }

    QMTarnwellAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

std::unique_ptr<Fixture> theFixture; // made and released by main, inside JUCE's lifetime

Fixture& fixture()
{
    return *theFixture;
}

/** The window's back buffer: an opaque software image, as JUCE's Linux peer uses. */
juce::Image target (int scale)
{
    return juce::Image (juce::Image::RGB, 800 * scale, 500 * scale, true, juce::SoftwareImageType());
}

juce::Image picture()
{
    return juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_4, BinaryData::temp_binary_data_4Size);
}

/** Paints the editor at the benchmark's scale into a window-sized back buffer. */
template <typename PaintFunction>
void paintRepeatedly (benchmark::State& state, PaintFunction&& paint)
{
    const auto scale = (int) state.range (0);
    auto& editor = *fixture().editor;
    auto image = target (scale);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        paint (editor, g);
    }

    benchmark::DoNotOptimize (image.getPixelAt (400, 250));
}

/** The editor's paint: background, direction line and circle. */
void BM_EditorPaint (benchmark::State& state)
{
    paintRepeatedly (state, [] (auto& editor, juce::Graphics& g) { editor.paint (g); });
}

/** The whole window as the peer repaints it: the editor and its nineteen controls. */
void BM_EditorFrameWithControls (benchmark::State& state)
{
    paintRepeatedly (state, [] (auto& editor, juce::Graphics& g) { editor.paintEntireComponent (g, true); });
}

/** A frame of the animation as the window paints it: the editor with its controls,
    clipped to the area a frame repaints while the circle moves along the line. The areas
    come from a ShownDiagram fed as the editor's frames feed theirs; the editor itself
    draws the circle where its last frame left it, a few strokes within the same areas. */
void BM_EditorMovingFrame (benchmark::State& state)
{
    const auto scale = (int) state.range (0);
    auto& processor = fixture().processor;
    auto& editor = *fixture().editor;
    auto image = target (scale);
    const auto length = processor.getCycleLength();
    const auto start = processor.getCycleCounter();
    const auto angle = processor.valueTreeState.getRawParameterValue (angleID)->load();
    ShownDiagram shown;
    shown.update (computeDiagram (angle, start, length), (float) scale, editor.getLocalBounds());
    int frame = 0;

    for (auto _ : state)
    {
        // About a 60th of a second further on each frame, as at 120 BPM.
        const auto position = (start + 735 * (++frame % 8)) % (length + 1);
        const auto area = shown.update (computeDiagram (angle, position, length), (float) scale, editor.getLocalBounds());

        juce::RectangleList<int> physical;
        for (const auto& r : area)
            physical.add (r * scale);

        juce::LowLevelGraphicsSoftwareRenderer context (image, {}, physical);
        context.addTransform (juce::AffineTransform::scale ((float) scale));
        juce::Graphics g (context);
        editor.paintEntireComponent (g, true);
    }

    benchmark::DoNotOptimize (image.getPixelAt (400, 250));
}

/** The reference: a plain 1:1 blit of an already-scaled picture of the frame's size. */
void BM_Blit (benchmark::State& state)
{
    const auto scale = (int) state.range (0);
    const auto format = state.range (1) == 0 ? juce::Image::RGB : juce::Image::ARGB;
    auto image = target (scale);
    const auto scaled = picture().rescaled (800 * scale, 500 * scale, juce::Graphics::highResamplingQuality)
                            .convertedToFormat (format);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.drawImageAt (scaled, 0, 0);
    }

    benchmark::DoNotOptimize (image.getPixelAt (400, 250));
}

/** What the frame would cost without the pre-scaled copy: the 3200 x 2000 picture
    stretched into the frame on every paint. */
void BM_StretchFullPicture (benchmark::State& state)
{
    const auto scale = (int) state.range (0);
    auto image = target (scale);
    const auto full = picture();

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        g.drawImage (full, juce::Rectangle<float> (0.0f, 0.0f, 800.0f, 500.0f));
    }

    benchmark::DoNotOptimize (image.getPixelAt (400, 250));
}

BENCHMARK (BM_EditorPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorFrameWithControls)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorMovingFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Blit)->Args ({ 1, 0 })->Args ({ 1, 1 })->Args ({ 2, 0 })->Args ({ 2, 1 })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_StretchFullPicture)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

/** Collects the timings to print the ratios after the run. */
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void printRatios() const
    {
        for (const auto* scale : { "1", "2" })
        {
            const auto s = std::string (scale);
            const auto blitRgb = times.at ("BM_Blit/" + s + "/0");
            const auto blitArgb = times.at ("BM_Blit/" + s + "/1");
            const auto paint = times.at ("BM_EditorPaint/" + s);
            const auto frame = times.at ("BM_EditorFrameWithControls/" + s);
            const auto moving = times.at ("BM_EditorMovingFrame/" + s);
            const auto stretch = times.at ("BM_StretchFullPicture/" + s);

            std::printf ("%sx: paint %.1f us = %.2fx the RGB blit (%.1f us), %.2fx the ARGB blit (%.1f us) [goal <= 3]; "
                         "whole frame with controls %.1f us = %.2fx [goal <= 3]; a frame of the moving diagram "
                         "%.1f us = %.3fx; stretching the full picture instead %.2fx\n",
                         scale, paint, paint / blitRgb, blitRgb, paint / blitArgb, blitArgb, frame, frame / blitRgb,
                         moving, moving / blitRgb, stretch / blitRgb);
        }
    }

private:
    std::map<std::string, double> times;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    theFixture = std::make_unique<Fixture>();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    try
    {
        reporter.printRatios();
    }
    catch (const std::out_of_range&)
    {
        // A filtered run: not every figure is there.
    }

    theFixture.reset();
    benchmark::Shutdown();
    return 0;
}
