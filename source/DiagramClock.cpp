/*
 * Calls the frame on a timer, and after each frame switches the interval to the moving or still
 * rate by whether anything moved.
 */
#include "DiagramClock.h"

#include <utility>

DiagramClock::DiagramClock (std::function<bool()> f) : frame (std::move (f))
{
}

void DiagramClock::start()
{
    timer.startTimer (movingFrameMs);
}

int DiagramClock::getInterval() const noexcept
{
    return timer.getTimerInterval();
}

void DiagramClock::tick()
{
    const auto interval = frame() ? movingFrameMs : stillLookMs;

    if (getInterval() != interval)
        timer.startTimer (interval);
}
