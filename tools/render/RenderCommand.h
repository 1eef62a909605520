#pragma once

#include <juce_core/juce_core.h>

namespace tarnwell::render
{
/** Exit statuses of tarnwell-render. */
enum ExitStatus
{
    exitSuccess = 0,
    exitFailure = 1,     // the input, the plug-in or the output let the render down
    exitUsage = 2,       // the command line is wrong
    exitInterrupted = 130
};

/** The whole program: reads the arguments (without the program name), renders, writes
    the WAV and the PNG, and reports. Must run on JUCE's message thread. */
int runRenderCommand (const juce::StringArray& arguments);
} // namespace tarnwell::render
