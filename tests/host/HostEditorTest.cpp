// The plug-in's window opened and closed by a VST3 host, through the built bundle.
#include "host/TestHost.h"
#include "host/XScreen.h"

#include <gtest/gtest.h>

namespace
{
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

TEST (HostEditor, OpensAtEightHundredByFiveHundredAndClosesAgain)
{
    auto plugin = tarnwell::test::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->hasEditor());

    // Open and close twice, with the plug-in's timer running in between, then check
    // the plug-in is still well: it processes a block and answers for its state.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        editor->addToDesktop (0);
        editor->setVisible (true);

        EXPECT_EQ (editor->getWidth(), 800);
        EXPECT_EQ (editor->getHeight(), 500);
        EXPECT_TRUE (editor->isShowing());

        // What the X server shows there is the plug-in's picture, not an empty window:
        // its dark surface (pure black only in the two large knobs' discs, about 4 %)
        // with the white of rims, thumbs and labels on it. The embedded view attaches
        // and paints within a few frames; on a busy machine that can take a while.
        const auto origin = editor->getScreenPosition();
        std::ptrdiff_t black = 0, white = 0;

        for (int waited = 0; waited < 10000; waited += 50)
        {
            pump (50);
            const auto pixels = tarnwell::test::readScreen (origin.x, origin.y, 800, 500);
            ASSERT_EQ (pixels.size(), 800u * 500u);
            black = std::count (pixels.begin(), pixels.end(), 0u);
            white = std::count (pixels.begin(), pixels.end(), 0xffffffu);

            if (waited >= 200 && black < 800 * 500 / 10 && white > 500)
                break;
        }

        EXPECT_LT (black, 800 * 500 / 10);
        EXPECT_GT (white, 500);

        editor->removeFromDesktop();
        editor.reset();
        pump (50);
    }

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (block, midi);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);
}
