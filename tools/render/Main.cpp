#include "RenderCommand.h"

#include <juce_events/juce_events.h>

// tarnwell-render: renders audio offline through the built Tarnwell.vst3, the way a
// host plays it; `tarnwell-render --help` lists the options.
int main (int argc, char* argv[])
{
    // Hosting a plug-in needs JUCE's message thread: this one.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    return tarnwell::render::runRenderCommand (arguments);
}
