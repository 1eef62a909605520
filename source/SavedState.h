#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's saved state: the parameter tree as XML in JUCE's binary state block
// ("VC2!", the length of the XML text, the text, a zero byte). Reading checks a block
// before JUCE's XML parser sees it, because hosts hand over whatever a project file holds.
namespace SavedState
{
    /** Replaces `destData` with a state block of the tree, each parameter's element holding
        the value the parameter itself holds. */
    void write (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destData);

    /** Restores the tree from a state block. A block that could not have come from this
        plug-in, or that the parser could not read safely, changes nothing. Values are
        clamped and snapped, a parameter the block doesn't name keeps its value, and
        elements the plug-in doesn't know are kept, to be written back by the next save. */
    void read (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes);
}
