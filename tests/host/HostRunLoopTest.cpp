// The host's run loop, which the plug-in's message queue joins, outlives nothing it is
// not given: a plug-in deleted by one message of a turn of the loop must not be called
// back by the same turn, whose list of ready descriptors was taken before.
#include "host/TestHost.h"

#include <gtest/gtest.h>

namespace juce::detail
{
// One turn of JUCE's message loop on Linux: every descriptor found ready by one poll is
// handled, in the order of their numbers.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

TEST (HostRunLoop, ThePlugInCanGoInTheTurnThatAlsoHasItsOwnMessagesReady)
{
    // The plug-in's parameter store flushes on a timer of its own (at least ten times a
    // second), which posts to the plug-in's queue and so makes its descriptor ready.
    // The host's queue was opened first, so its message (deleting the plug-in and, as
    // the last instance, the host's run loop) runs first in the turn.
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE (round);
        auto plugin = tarnwell::test::loadPlugin();
        ASSERT_NE (plugin, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        juce::MessageManager::callAsync ([&plugin] { plugin.reset(); });
        juce::Thread::sleep (250);
        juce::detail::dispatchNextMessageOnSystemQueue (true);

        EXPECT_EQ (plugin, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
}
