#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Hosting the plug-in and drawing need an initialised JUCE for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
