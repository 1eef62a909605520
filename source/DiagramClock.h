#pragma once

#include <juce_events/juce_events.h>

#include <functional>

//==============================================================================
/** The pass-by diagram's clock: a frame every movingFrameMs while the diagram moves, and
    only a look every stillLookMs while it stands, for the transport or the angle to move
    it again. Message thread only: its frames run there, and it is started and destroyed there. */
class DiagramClock final
{
public:
    /** `frame` shows one frame of the diagram and tells whether anything moved. */
    explicit DiagramClock (std::function<bool()> frame);

    /** Starts the frames at the moving rate. */
    void start();

    /** The time between two frames, in milliseconds; 0 while the clock stands. */
    int getInterval() const noexcept;

    /** 25 frames a second while the diagram moves (each frame wakes the host's message
        thread, and 25 keep an open window well under 1 % of a core), and 10 looks a
        second while it stands. */
    static constexpr int movingFrameMs = 40, stillLookMs = 100;

private:
    void tick();

    std::function<bool()> frame;
    juce::TimedCallback timer { [this] { tick(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiagramClock)
};
