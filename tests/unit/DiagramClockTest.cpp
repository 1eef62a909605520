#include "DiagramClock.h"

#include <gtest/gtest.h>

namespace
{
/** Runs the message loop until the clock has shown `count` more frames, for at most a second. */
bool runFrames (const int& frames, int count)
{
    const auto target = frames + count;
    for (int waited = 0; waited < 1000 && frames < target; waited += 5)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return frames >= target;
}
} // namespace

TEST (DiagramClock, FramesWhileTheDiagramMovesAndOnlyLooksWhileItStands)
{
    EXPECT_EQ (DiagramClock::movingFrameMs, 40);
    EXPECT_EQ (DiagramClock::stillLookMs, 100);

    bool moving = true;
    int frames = 0;
    DiagramClock clock ([&] { ++frames; return moving; });
    EXPECT_EQ (clock.getInterval(), 0);

    clock.start();
    EXPECT_EQ (clock.getInterval(), DiagramClock::movingFrameMs);

    ASSERT_TRUE (runFrames (frames, 1));
    EXPECT_EQ (clock.getInterval(), DiagramClock::movingFrameMs);

    // Standing still, the clock only looks now and then; a moving diagram brings back
    // the frame rate on the next look.
    moving = false;
    ASSERT_TRUE (runFrames (frames, 1));
    EXPECT_EQ (clock.getInterval(), DiagramClock::stillLookMs);
    ASSERT_TRUE (runFrames (frames, 1));
    EXPECT_EQ (clock.getInterval(), DiagramClock::stillLookMs);

    moving = true;
    ASSERT_TRUE (runFrames (frames, 1));
    EXPECT_EQ (clock.getInterval(), DiagramClock::movingFrameMs);
}
