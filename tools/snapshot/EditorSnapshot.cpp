// Renders the plug-in's editor into PNG files, in-process and without a host or a
// window: the editor component paints itself into a software image, 1x and 2x.
//
// Usage: tarnwell_snapshot [output-folder]         (default: docs)
// Writes editor.png and editor@2x.png (default settings, the circle 40 % into its
// pass) and editor-free.png (tempo sync off, angle 135, other values changed).
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "common/CyclePosition.h"

#include <iostream>

namespace
{
using tarnwell::test::runCycleTo;

void setParameter (QMTarnwellAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << "wrote " << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return true;
}

bool snapshot (QMTarnwellAudioProcessor& processor, const juce::File& file, float scale)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    return writePng (image, file);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "docs");
    folder.createDirectory();

    bool ok = true;
    {
        QMTarnwellAudioProcessor processor;
        runCycleTo (processor, 0.4);
        ok = snapshot (processor, folder.getChildFile ("editor.png"), 1.0f) && ok;
        ok = snapshot (processor, folder.getChildFile ("editor@2x.png"), 2.0f) && ok;
    }
    {
        QMTarnwellAudioProcessor processor;
        setParameter (processor, speedSyncID, 0.0f);
        setParameter (processor, angleID, 135.0f);
        setParameter (processor, speedFreeID, 2500.0f);
        setParameter (processor, volID, 80.0f);
        setParameter (processor, pitchID, 25.0f);
        setParameter (processor, verbID, 65.0f);
        setParameter (processor, inputID, -3.5f);
        setParameter (processor, mixID, 70.0f);
        setParameter (processor, outputID, 4.0f);
        runCycleTo (processor, 0.3);
        ok = snapshot (processor, folder.getChildFile ("editor-free.png"), 1.0f) && ok;
    }

    return ok ? 0 : 1;
}
